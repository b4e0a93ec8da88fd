#pragma once
#include "model/disk_error_codes.h"
#include "screens/common/context.h"

namespace pisko {

// The disk-error hook's part: records the text to show; draws nothing.
inline void record_disk_error(Context& ctx, int error, DiskOperation op) {
    ctx.memory.disk_error_text = std::string(disk_error_text(error, op));
}

}  // namespace pisko
