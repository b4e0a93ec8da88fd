/*
 * Hands the drive keeper's calls straight to the page's storage functions, taking a status of 0 as
 * success and anything else as false.
 */
#include "platform/web/page_storage.h"

#include "platform/web/web_js.h"

namespace pisko {

bool PageStorage::open(const std::string& home) { return pisko_js_open_storage(home.c_str()) == 0; }

bool PageStorage::store(const std::string& path, const PageDrive::Entry& file) {
    return pisko_js_store_file(path.c_str(), file.contents.data(), static_cast<int>(file.contents.size()), file.mode) ==
           0;
}

void PageStorage::refresh() { pisko_js_refresh_storage(); }

}  // namespace pisko
