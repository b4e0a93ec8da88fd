#pragma once
#include <array>
#include <string_view>

#include "app/context.h"
#include "base/states.h"

namespace pisko {

// The texts for the disk-error codes 0 to 15.
extern const std::array<std::string_view, 16> disk_error_texts;
// For an error on a device that is not a disk. Linux reports no such errors to
// the file operations, so nothing records it today.
constexpr std::string_view kDeviceErrorText = "Device error";

enum class DiskOperation { read, write };

// The code a failure would have had as a critical disk error, or -1 for an
// ordinary failure that the operation handles itself (no such file, no access).
int disk_error_code(int error, DiskOperation op);
inline bool is_disk_error(int error, DiskOperation op) { return disk_error_code(error, op) >= 0; }

// The hook's part: records the text to show; draws nothing. A code beyond the
// table shows the general failure's text.
void record_disk_error(Context& ctx, int error, DiskOperation op);

// Waits for one key and uses it up whole: of an extended key the scan code too,
// so it cannot turn up later in an entry field. Returns read_char's first value.
std::uint8_t wait_for_key(Io& io);

// The recovery state after a disk error, by disk_error_context.
Move disk_error_recovery(Context& ctx);

// The red parameter-file box after a disk error; ends the program with status 1.
[[noreturn]] void config_error_screen(Context& ctx);

}  // namespace pisko
