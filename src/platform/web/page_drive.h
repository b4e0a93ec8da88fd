#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// The program's drive on the page: its folders and files, in memory, each
// by its absolute path ("/" is the root, which is always there). A path
// from the program is taken as the kernel takes one: part by part from a
// folder, "." and empty parts left out, ".." one folder up (the root is its
// own parent), every folder on the way one that exists.
class PageDrive {
public:
    // The mode bits of a new file, as the browser's storage keeps them.
    static constexpr unsigned kNewFileMode = 0100666;

    struct Entry {
        bool folder = false;
        std::string contents;
        unsigned mode = kNewFileMode;  // a file's; without 0200 it is read-only
    };

    // Where a path leads: 0 and an absolute path (which may name nothing
    // yet), or the errno of a part on the way (ENOENT, ENOTDIR).
    struct Place {
        int error = 0;
        std::string path;
    };

    PageDrive();

    // path (absolute, or relative to the folder dir) resolved.
    Place resolve(const std::string& dir, const std::string& path) const;
    // The entry at an absolute path, or nullptr.
    const Entry* find(const std::string& path) const;
    // The names in the folder at path, in byte order.
    std::vector<std::string> names(const std::string& path) const;

    // A file put at an absolute path, with the folders on the way made;
    // false (nothing changed) where a file stands on the way or a folder at
    // the path itself.
    bool put_file(const std::string& path, std::string_view contents, unsigned mode);
    // A folder, with the ones on the way; false where a file stands.
    bool put_folder(const std::string& path);
    // The file at path gone (a folder stays).
    void remove_file(const std::string& path);

private:
    bool no_file_on(const std::vector<std::string_view>& parts, std::size_t count) const;
    void make_folders(const std::vector<std::string_view>& parts, std::size_t count);
    std::map<std::string, Entry> entries_;
};

}  // namespace pisko
