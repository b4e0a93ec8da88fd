/*
 * Filters a file's start into message text, piece by piece; the callback returns false to stop the
 * reading.
 */
#include "screens/messages/message_file.h"

namespace pisko {

bool is_letter_or_digit(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

FileResult read_message(FileSystem& files, const std::string& name, SignalText& text) {
    text = SignalText{};
    return files.read_file_start(name, [&text](std::string_view piece) {
        for (char ch : piece) {
            auto c = static_cast<std::uint8_t>(ch);
            // A line feed is not skipped, so a CR LF pair becomes one space.
            if (c == 0x0D) continue;
            if (c == 0x1A) return false;
            text.buffer[static_cast<std::size_t>(text.length)] = is_letter_or_digit(c) ? c : ' ';
            // Stopping at 565 keeps the index above at 564 or less.
            if (++text.length == kLongestLoadedText) return false;
        }
        return true;
    });
}

}  // namespace pisko
