#include "platform/web/web_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/web/web_js.h"

namespace pisko {

namespace {

// emscripten's own folders at the root: devices and the process's view.
constexpr std::array<std::string_view, 2> kSystemFolders = {"dev", "proc"};

bool system_folder(std::string_view name) {
    return std::find(kSystemFolders.begin(), kSystemFolders.end(), name) != kSystemFolders.end();
}

std::optional<std::string> old_copy(FileResult read, std::string text) {
    if (!read.ok()) return std::nullopt;
    return text;
}

// path (relative to dir, or absolute) as an absolute path with no ".", ".."
// or empty parts; nothing when it lies outside the program's drive.
std::optional<std::string> drive_path(const std::string& dir, const std::string& path) {
    std::vector<std::string_view> parts;
    const std::string whole = !path.empty() && path[0] == '/' ? path : dir + "/" + path;
    std::string_view rest = whole;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();  // the root is its own parent
            continue;
        }
        parts.push_back(part);
    }
    if (!parts.empty() && system_folder(parts.front())) return std::nullopt;
    std::string out;
    for (std::string_view part : parts) (out += '/') += part;
    return out.empty() ? "/" : out;
}

}  // namespace

FileResult WebFiles::kept(const std::string& path, std::optional<std::string> old, std::string_view contents,
                          const Write& write) {
    const FileResult written = write(contents);
    if (!written.ok() || pisko_js_store_file(path.c_str()) == 0) return written;
    // Refused (the storage is full, or gone): the memory goes back to what
    // the storage holds, the old file or none (or what another tab stored
    // since), and the save is a write that failed, as on a full disk.
    if (old) write(*old);
    else unlink(path.c_str());
    pisko_js_refresh_storage();
    return {EIO};
}

FileResult WebFiles::replace_file(const std::string& path, std::string_view contents) {
    const std::optional<std::string> where = drive_path(files_.current_dir(), path);
    if (!where) return {ENOENT};
    std::string text;
    const FileResult read = files_.read_file(path, text);
    return kept(*where, old_copy(read, std::move(text)), contents,
                [&](std::string_view c) { return files_.replace_file(path, c); });
}

FileResult WebFiles::replace_start_file(const std::string& name, std::string_view contents) {
    std::string text;
    const FileResult read = files_.read_start_file(name, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return kept(start_dir_ + "/" + name, old_copy(read, std::move(text)), contents,
                [&](std::string_view c) { return files_.replace_start_file(name, c); });
}

FileResult WebFiles::read_file_start(const std::string& path, const FileSink& take) {
    pisko_js_refresh_storage();
    return files_.read_file_start(path, take);
}

FileResult WebFiles::read_start_file(const std::string& name, const FileSink& take) {
    pisko_js_refresh_storage();
    return files_.read_start_file(name, take);
}

FileResult WebFiles::change_dir(const std::string& path) {
    if (!drive_path(files_.current_dir(), path)) return {ENOENT};
    return files_.change_dir(path);
}

FileResult WebFiles::list_dir(std::vector<DirEntry>& entries) {
    pisko_js_refresh_storage();
    const FileResult listed = files_.list_dir(entries);
    if (listed.ok() && files_.current_dir() == "/")
        std::erase_if(entries, [](const DirEntry& e) { return system_folder(e.name); });
    return listed;
}

FileResult WebFiles::hold_start_dir() {
    start_dir_ = files_.current_dir();
    if (start_dir_ == "/") start_dir_.clear();  // so start_dir_ + "/" + name has one slash
    return files_.hold_start_dir();
}

}  // namespace pisko
