// A message file of any bytes loads as at most 565 letters, digits and spaces,
// ended by a zero, and no more of the file is read than that needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_devices.h"
#include "screens/messages/message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pisko::FakeFiles files;
    files.add_file("/m", std::string(reinterpret_cast<const char*>(data), size));
    pisko::SignalText text;
    if (!pisko::read_message(files, "/m", text).ok()) std::abort();
    if (text.length < 0 || text.length > pisko::kLongestLoadedText) std::abort();
    for (int i = 0; i < text.length; ++i) {
        auto c = text.buffer[static_cast<std::size_t>(i)];
        if (c != ' ' && !pisko::is_letter_or_digit(c)) std::abort();
    }
    if (text.buffer[static_cast<std::size_t>(text.length)] != 0) std::abort();
    // Pieces come 4096 bytes at a time: one piece holds 565 characters unless
    // carriage returns fill it.
    if (text.length == pisko::kLongestLoadedText && files.bytes_read > size) std::abort();
    return 0;
}
