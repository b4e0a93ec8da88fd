#include "platform/web/web_files.h"

#include <cerrno>

#include "platform/web/web_js.h"

namespace pisko {

// A change the storage refused (full, or taken away) is a write that failed,
// as a full disk's would be.
FileResult WebFiles::stored(FileResult written) {
    if (written.ok() && pisko_js_sync_storage() != 0) return {EIO};
    return written;
}

FileResult WebFiles::replace_file(const std::string& path, std::string_view contents) {
    return stored(files_.replace_file(path, contents));
}

FileResult WebFiles::replace_start_file(const std::string& name, std::string_view contents) {
    return stored(files_.replace_start_file(name, contents));
}

}  // namespace pisko
