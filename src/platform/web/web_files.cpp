/*
 * Serves the program's file calls from the drive in memory and passes each write on to the keeper.
 * A path is first resolved against the current or the start folder, and the outcome, error
 * included, goes to the shared read or replace, which turns it into an errno result. Reads and
 * listings refresh the drive first. Both folders are held as absolute, resolved paths.
 */
#include "platform/web/web_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace pisko {

WebFiles::WebFiles(PageDrive& drive, DriveKeeper& keeper, const std::string& home)
    : drive_(drive), keeper_(keeper), current_("/") {
    // Where a file stands on the way, put_folder fails and both folders stay at the root. resolve
    // tidies the path: "/a//b/" becomes "/a/b", the form of the drive's keys.
    if (drive_.put_folder(home)) current_ = drive_.resolve("/", home).path;
    start_ = current_;
}

FileResult WebFiles::read(const PageDrive::Place& place, const FileSink& take) {
    if (place.error != 0) return {place.error};
    const PageDrive::Entry* entry = drive_.find(place.path);
    if (entry == nullptr) return {ENOENT};
    if (entry->folder) return {EISDIR};
    // An empty file is read with success, but take is not called.
    if (!entry->contents.empty()) take(entry->contents);
    return {};
}

FileResult WebFiles::replace(const PageDrive::Place& place, std::string_view contents) {
    if (place.error != 0) return {place.error};
    const PageDrive::Entry* entry = drive_.find(place.path);
    if (entry != nullptr && entry->folder) return {EISDIR};
    if (entry != nullptr && (entry->mode & 0200) == 0) return {EACCES};
    // A copy, since put_file overwrites the very entry the pointer leads to.
    const std::optional<PageDrive::Entry> old = entry ? std::optional(*entry) : std::nullopt;
    // This put succeeds: resolve found the parent to be a folder, and a folder at the path itself
    // was turned away above. So the find below gives an entry.
    drive_.put_file(place.path, contents, old ? old->mode : PageDrive::kNewFileMode);
    if (keeper_.store(place.path, *drive_.find(place.path))) return {};
    // Refused (the storage is full, or gone): the drive goes back to what the
    // storage holds, the old file or none (or what another tab stored since),
    // and the save is a write that failed, as on a full disk.
    if (old) drive_.put_file(place.path, old->contents, old->mode);
    else drive_.remove_file(place.path);
    // Comes last, so that the old copy put back cannot overwrite a newer one from another tab.
    keeper_.refresh();
    return {EIO};
}

FileResult WebFiles::read_file_start(const std::string& path, const FileSink& take) {
    keeper_.refresh();
    return read(drive_.resolve(current_, path), take);
}

FileResult WebFiles::replace_file(const std::string& path, std::string_view contents) {
    return replace(drive_.resolve(current_, path), contents);
}

FileResult WebFiles::change_dir(const std::string& path) {
    const PageDrive::Place place = drive_.resolve(current_, path);
    if (place.error != 0) return {place.error};
    const PageDrive::Entry* entry = drive_.find(place.path);
    if (entry == nullptr) return {ENOENT};
    if (!entry->folder) return {ENOTDIR};
    current_ = place.path;
    return {};
}

FileResult WebFiles::list_dir(std::vector<DirEntry>& entries) {
    keeper_.refresh();
    entries.clear();
    // A folder carries the folder's attribute alone; only a file without
    // its write bit is read-only.
    entries.push_back({".", true, true, 0});
    entries.push_back({"..", true, true, 0});
    const std::string prefix = current_ == "/" ? "/" : current_ + "/";
    for (std::string& name : drive_.names(current_)) {
        // Hidden names are not listed.
        if (name[0] == '.') continue;
        const PageDrive::Entry& e = *drive_.find(prefix + name);
        // Sizes are listed in 32 bits: a file of 4 GiB or more shows as 0xFFFFFFFF.
        const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(e.contents.size(), 0xFFFFFFFF));
        entries.push_back({std::move(name), e.folder, e.folder || (e.mode & 0200) != 0, e.folder ? 0 : size});
    }
    return {};
}

FileResult WebFiles::hold_start_dir() {
    start_ = current_;
    return {};
}

FileResult WebFiles::read_start_file(const std::string& name, const FileSink& take) {
    keeper_.refresh();
    return read(drive_.resolve(start_, name), take);
}

FileResult WebFiles::replace_start_file(const std::string& name, std::string_view contents) {
    return replace(drive_.resolve(start_, name), contents);
}

FileResult WebFiles::change_to_start_dir() {
    current_ = start_;
    return {};
}

}  // namespace pisko
