#pragma once
#include <string>

#include "devices/file_system.h"
#include "platform/web/page_drive.h"

namespace pisko {

// The browser's storage behind the page's drive: every file of the drive
// kept there, one record a file, shared by every tab of the site.
class DriveKeeper {
public:
    virtual ~DriveKeeper() = default;
    // Stores the file at path (absolute) as it is, and nothing else: true
    // once it is in the storage.
    virtual bool store(const std::string& path, const PageDrive::Entry& file) = 0;
    // Brings into the drive what other tabs have stored since.
    virtual void refresh() = 0;
};

// The files of the page: the drive in memory, each file kept in the
// browser's storage. A file replaced is stored before it counts as saved;
// a store the browser refuses leaves the storage as it was, and the drive
// is put back to match it. Before a folder is listed or a file read, the
// drive takes what other tabs of the site have stored since.
class WebFiles final : public FileSystem {
public:
    // Starts in the folder home, made where missing.
    WebFiles(PageDrive& drive, DriveKeeper& keeper, const std::string& home);

    FileResult read_file_start(const std::string& path, const FileSink& take) override;
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override { return current_; }
    FileResult change_dir(const std::string& path) override;
    FileResult list_dir(std::vector<DirEntry>& entries) override;
    FileResult hold_start_dir() override;
    FileResult read_start_file(const std::string& name, const FileSink& take) override;
    FileResult replace_start_file(const std::string& name, std::string_view contents) override;
    FileResult change_to_start_dir() override;

private:
    FileResult read(const PageDrive::Place& place, const FileSink& take);
    FileResult replace(const PageDrive::Place& place, std::string_view contents);
    PageDrive& drive_;
    DriveKeeper& keeper_;
    std::string current_;
    std::string start_;
};

}  // namespace pisko
