#pragma once
#include <string>

#include "platform/web/web_files.h"

namespace pisko {

// The browser's storage as the page keeps it (storage.js): what it gives
// comes into the drive through the page's exports.
class PageStorage final : public DriveKeeper {
public:
    // Opens the storage and brings every kept file into the drive; home is
    // the program's folder. False where the browser keeps nothing: then the
    // files last as long as the page.
    bool open(const std::string& home);
    bool store(const std::string& path, const PageDrive::Entry& file) override;
    void refresh() override;
};

}  // namespace pisko
