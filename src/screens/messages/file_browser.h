#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// Saves the cells under the browser and draws it.
Move open_file_browser(Context& ctx);
// The browser box for the current drive and directory.
Move show_directory_screen(Context& ctx);
// The browser's input: paging, drive and directory changes, the file to load.
Move browse_files(Context& ctx);
// Closes the browser: the cells under it back, then the idle menu bar.
Move leave_file_browser(Context& ctx);

// Clears the list box and lists up to 36 entries, from the start of the
// directory (restart) or from where the last page stopped. False when reading
// the directory met a disk error, which is then recorded.
bool list_page(Context& ctx, bool restart);

}  // namespace pisko
