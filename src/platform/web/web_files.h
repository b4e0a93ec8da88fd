#pragma once
#include <functional>
#include <optional>
#include <string>

#include "devices/file_system.h"

namespace pisko {

// The files of the page: the real file layer on emscripten's file system in
// memory, every file of the program's drive kept in the browser's storage,
// one record a file. A file replaced is stored before it counts as saved;
// a store the browser refuses leaves the storage as it was, and the memory
// is put back to match it. Before a folder is listed or a file read, the
// memory takes what other tabs of the site have stored since.
//
// The drive is the whole of emscripten's tree but its own /dev and /proc,
// which the program neither sees nor writes.
class WebFiles final : public FileSystem {
public:
    explicit WebFiles(FileSystem& files) : files_(files) {}

    FileResult read_file_start(const std::string& path, const FileSink& take) override;
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override { return files_.current_dir(); }
    FileResult change_dir(const std::string& path) override;
    FileResult list_dir(std::vector<DirEntry>& entries) override;
    FileResult hold_start_dir() override;
    FileResult read_start_file(const std::string& name, const FileSink& take) override;
    FileResult replace_start_file(const std::string& name, std::string_view contents) override;
    FileResult change_to_start_dir() override { return files_.change_to_start_dir(); }

private:
    using Write = std::function<FileResult(std::string_view contents)>;
    // Writes contents through write, then stores the file at path (absolute).
    FileResult kept(const std::string& path, std::optional<std::string> old, std::string_view contents,
                    const Write& write);
    FileSystem& files_;
    std::string start_dir_;
};

}  // namespace pisko
