// A message file of any bytes loads as at most 565 letters, digits and spaces,
// ended by a zero, and no more of the file is read than that needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/fake_devices.h"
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
    // The reading stops in the piece (4096 bytes) that holds the 565th
    // character or the 0x1A: a huge file costs no more than its start.
    std::size_t stop = 0;
    for (int kept = 0; stop < size; ++stop) {
        if (data[stop] == 0x1A) break;
        if (data[stop] != 0x0D && ++kept == pisko::kLongestLoadedText) break;
    }
    if (files.bytes_read > (stop / 4096 + 1) * 4096) std::abort();
    return 0;
}
