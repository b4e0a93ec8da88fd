#pragma once
#include "devices/file_system.h"

namespace pisko {

// Gives the new file every extended attribute of the old one (its access
// ACL, its user.* and security.* attributes, whatever else it carries) and
// takes away any the new file has that the old one lacked (an ACL inherited
// from the directory's default ACL), so that the new file gives no one a
// right the old one did not. Fails, having changed only the new file, when
// one cannot be read, set or taken away: the caller then keeps the old file.
// A file capability is not carried: the kernel drops it whenever the file is
// written, and a saved text is no program.
FileResult carry_attributes(int from, int to);

}  // namespace pisko
