#pragma once
#include "devices/file_system.h"

namespace pisko {

// The files of the page: the real file layer on emscripten's file system,
// whose folder of the program is kept in the browser's storage. Every file
// replaced is stored before it counts as saved; the storage takes all of a
// change or none, so the stored file is the old one or the new one, whole.
class WebFiles final : public FileSystem {
public:
    explicit WebFiles(FileSystem& files) : files_(files) {}

    FileResult read_file_start(const std::string& path, const FileSink& take) override {
        return files_.read_file_start(path, take);
    }
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override { return files_.current_dir(); }
    FileResult change_dir(const std::string& path) override { return files_.change_dir(path); }
    FileResult list_dir(std::vector<DirEntry>& entries) override { return files_.list_dir(entries); }
    FileResult hold_start_dir() override { return files_.hold_start_dir(); }
    FileResult read_start_file(const std::string& name, const FileSink& take) override {
        return files_.read_start_file(name, take);
    }
    FileResult replace_start_file(const std::string& name, std::string_view contents) override;
    FileResult change_to_start_dir() override { return files_.change_to_start_dir(); }

private:
    static FileResult stored(FileResult written);
    FileSystem& files_;
};

}  // namespace pisko
