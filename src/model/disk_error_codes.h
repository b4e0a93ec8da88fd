#pragma once
#include <array>
#include <string_view>

#include "devices/file_system.h"

namespace pisko {

// The texts for the disk-error codes 0 to 15.
extern const std::array<std::string_view, 16> disk_error_texts;

enum class DiskOperation { read, write };

// The code a failure would have had as a critical disk error, or -1 for an
// ordinary failure that the operation handles itself (no such file, no access).
int disk_error_code(int error, DiskOperation op);

// Shown instead of the table's text for a failure on a device that is no
// disk: a message name that names a terminal, another device or a pipe.
constexpr std::string_view kDeviceErrorText = "Device error";

// A failure that the disk-error recovery handles rather than the operation.
inline bool is_disk_error(const FileResult& r, DiskOperation op) {
    return r.device || disk_error_code(r.error, op) >= 0;
}

// The text to show for a failure; a code beyond the table shows the general failure's.
std::string_view disk_error_text(const FileResult& r, DiskOperation op);

}  // namespace pisko
