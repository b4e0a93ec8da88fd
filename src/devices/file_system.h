#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// The outcome of a file operation: 0 or the errno value of the failure.
// device: the name is a device or a pipe, no file on a disk, which a message
// or a parameter file never is.
struct FileResult {
    int error = 0;
    bool device = false;
    bool ok() const { return error == 0; }
};

struct DirEntry {
    std::string name;
    bool is_directory = false;
    bool writable = true;  // false: the read-only attribute, which only files carry
    std::uint32_t size = 0;
};

// Receives a file's bytes piece by piece; returning false stops the reading.
using FileSink = std::function<bool(std::string_view)>;

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The file's bytes from its start, handed to take piece by piece until take
    // returns false or the file ends: a reader that needs only the start of a
    // file never reads more of it, however large the file is. The text read is
    // one save's, never a save's half (a save of it by another Pisko is waited
    // for); a device or a pipe is refused as one, without being opened.
    virtual FileResult read_file_start(const std::string& path, const FileSink& take) = 0;
    // The whole file, for files known to be small.
    FileResult read_file(const std::string& path, std::string& contents) {
        contents.clear();
        return read_file_start(path, [&contents](std::string_view piece) {
            contents.append(piece);
            return true;
        });
    }
    // Puts contents under the name so that the old file stays whole until the
    // new one is complete: a new file in the same directory, every write, the
    // sync and the close checked, then a rename over the name; the new file
    // keeps the old one's owner, group, read and write bits and extended
    // attributes. Where it could not (hard links, a directory that takes no
    // new file, an owner, group or attribute the user cannot give) the file
    // is written where it stands, its old text recorded first and put back if
    // the writing fails; a file whose old text cannot be read is then refused.
    // A symlink is followed, as editors do; in a sticky directory that anyone
    // may write to, another user's link is not followed anywhere in the path,
    // nor another user's file written into. A read-only file is refused, for
    // root too; a device or a pipe is refused as one. Two saves of a file at
    // once take turns; a kill at any moment leaves the old text or the new,
    // and the next start, save or load in the directory removes what it left.
    virtual FileResult replace_file(const std::string& path, std::string_view contents) = 0;
    // Absolute, "/" separated; a removed current directory keeps its last name
    // with " (deleted)" after it; empty when the directory has no name at all.
    virtual std::string current_dir() = 0;
    virtual FileResult change_dir(const std::string& path) = 0;
    // The entries of the current directory, "." and ".." first, then by name.
    virtual FileResult list_dir(std::vector<DirEntry>& entries) = 0;

    // Keeps the current directory as the start directory. The start calls
    // reach it from then on, even once it has been renamed, deleted or lies
    // too deep to be named by a path. What killed saves left there is put
    // right, as at any save in a directory.
    virtual FileResult hold_start_dir() = 0;
    virtual FileResult read_start_file(const std::string& name, const FileSink& take) = 0;
    virtual FileResult replace_start_file(const std::string& name, std::string_view contents) = 0;
    virtual FileResult change_to_start_dir() = 0;
};

}  // namespace pisko
