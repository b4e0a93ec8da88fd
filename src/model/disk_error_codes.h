#pragma once
#include <array>
#include <string_view>

namespace pisko {

// The texts for the disk-error codes 0 to 15.
extern const std::array<std::string_view, 16> disk_error_texts;

enum class DiskOperation { read, write };

// The code a failure would have had as a critical disk error, or -1 for an
// ordinary failure that the operation handles itself (no such file, no access).
int disk_error_code(int error, DiskOperation op);
inline bool is_disk_error(int error, DiskOperation op) { return disk_error_code(error, op) >= 0; }

// The text to show for a failure; a code beyond the table shows the general failure's.
std::string_view disk_error_text(int error, DiskOperation op);

}  // namespace pisko
