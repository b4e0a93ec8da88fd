/*
 * Sends text to a descriptor in full, tracking whether a line is left open, and wraps the C
 * library's process-wide random state.
 */
#include "platform/posix/posix_devices.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pisko {

void FdOutput::write(std::string_view bytes) {
    for (char c : bytes) {
        // Other control bytes change nothing: "ab\t" stays mid-line, "\n\t" does not.
        if (c == '\n' || c == '\r') mid_line_ = false;
        else if (static_cast<unsigned char>(c) >= 0x20) mid_line_ = true;
    }
    // A write may take only part: 2 of "abcd" leaves "cd" for the next turn.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CRandom::seed(unsigned value) { std::srand(value); }
unsigned CRandom::next() { return static_cast<unsigned>(std::rand()); }

}  // namespace pisko
