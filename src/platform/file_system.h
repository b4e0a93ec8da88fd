#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// The outcome of a file operation: 0 or the errno value of the failure.
struct FileResult {
    int error = 0;
    bool ok() const { return error == 0; }
};

struct DirEntry {
    std::string name;
    bool is_directory = false;
    bool writable = true;  // false: the read-only attribute, which only files carry
    std::uint32_t size = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole file, bytes as stored.
    virtual FileResult read_file(const std::string& path, std::string& contents) = 0;
    // The file's bytes from its start, handed to take piece by piece until take
    // returns false or the file ends: a reader that needs only the start of a
    // file (or of an endless device) never reads more of it.
    virtual FileResult read_file_start(const std::string& path, const std::function<bool(std::string_view)>& take) {
        std::string contents;
        FileResult result = read_file(path, contents);
        if (result.ok()) take(contents);
        return result;
    }
    // Creates or truncates, writes everything, closes; every write and the close are checked.
    virtual FileResult write_file(const std::string& path, std::string_view contents) = 0;
    // Like write_file, but through a temporary file and a rename, so the old file stays
    // whole until the new one is.
    virtual FileResult replace_file(const std::string& path, std::string_view contents) = 0;
    // Absolute, "/" separated; a removed current directory keeps its last name
    // with " (deleted)" after it.
    virtual std::string current_dir() = 0;
    virtual FileResult change_dir(const std::string& path) = 0;
    // The entries of the current directory, "." and ".." first, then by name.
    virtual FileResult list_dir(std::vector<DirEntry>& entries) = 0;
};

}  // namespace pisko
