#pragma once
#include "devices/file_system.h"

namespace pisko {

// Opens each of standard input, output and error that is closed on /dev/null,
// so that no file opened later takes its number and receives what was meant
// for the terminal. Called first thing at start-up.
void open_missing_standard_descriptors();

// The Linux file tree through POSIX calls.
class PosixFiles final : public FileSystem {
public:
    PosixFiles() = default;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;
    ~PosixFiles() override;

    FileResult read_file_start(const std::string& path, const FileSink& take) override;
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override;
    FileResult change_dir(const std::string& path) override;
    FileResult list_dir(std::vector<DirEntry>& entries) override;

    FileResult hold_start_dir() override;
    FileResult read_start_file(const std::string& name, const FileSink& take) override;
    FileResult replace_start_file(const std::string& name, std::string_view contents) override;
    FileResult change_to_start_dir() override;

private:
    int start_dir_ = -1;  // a descriptor on the start directory, once held
};

}  // namespace pisko
