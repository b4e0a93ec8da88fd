#pragma once
#include "platform/file_system.h"

namespace pisko {

// The Linux file tree through POSIX calls.
class PosixFiles : public FileSystem {
public:
    FileResult read_file(const std::string& path, std::string& contents) override;
    FileResult read_file_start(const std::string& path, const std::function<bool(std::string_view)>& take) override;
    FileResult write_file(const std::string& path, std::string_view contents) override;
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override;
    FileResult change_dir(const std::string& path) override;
    FileResult list_dir(std::vector<DirEntry>& entries) override;
};

}  // namespace pisko
