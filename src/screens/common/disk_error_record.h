#pragma once
#include "model/disk_error_codes.h"
#include "screens/common/context.h"

namespace pisko {

// The disk-error hook's part: records the text to show and where the error
// was met; draws nothing.
inline void record_disk_error(Context& ctx, const FileResult& failure, DiskOperation op,
                              DiskErrorWhere where = DiskErrorWhere::saving) {
    ctx.memory.disk_error_text = std::string(disk_error_text(failure, op));
    ctx.memory.disk_error_where = where;
}

}  // namespace pisko
