#include "platform/web/page_drive.h"

#include <cerrno>

namespace pisko {

namespace {

// The names of a path, without the empty ones.
std::vector<std::string_view> parts_of(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) (out += '/') += parts[i];
    return out.empty() ? "/" : out;
}

}  // namespace

PageDrive::PageDrive() { entries_["/"].folder = true; }

PageDrive::Place PageDrive::resolve(const std::string& dir, const std::string& path) const {
    if (path.empty()) return {ENOENT, {}};
    std::vector<std::string_view> at = path[0] == '/' ? std::vector<std::string_view>{} : parts_of(dir);
    // Each name is looked up in the folder reached so far, which must be one.
    auto folder_here = [&]() -> int {
        const Entry* here = find(joined(at, at.size()));
        if (here == nullptr) return ENOENT;
        return here->folder ? 0 : ENOTDIR;
    };
    for (const std::string_view step : parts_of(path)) {
        if (const int error = folder_here()) return {error, {}};
        if (step == "..") {
            if (!at.empty()) at.pop_back();
        } else if (step != ".") {
            at.push_back(step);
        }
    }
    // A name with a slash after it names a folder.
    if (path.back() == '/')
        if (const int error = folder_here()) return {error, {}};
    return {0, joined(at, at.size())};
}

const PageDrive::Entry* PageDrive::find(const std::string& path) const {
    const auto found = entries_.find(path);
    return found == entries_.end() ? nullptr : &found->second;
}

std::vector<std::string> PageDrive::names(const std::string& path) const {
    const std::string prefix = path == "/" ? "/" : path + "/";
    std::vector<std::string> out;
    // A folder's entries follow it in the map's order, each name's own
    // entries after it: the names come out in byte order.
    for (auto it = entries_.lower_bound(prefix); it != entries_.end(); ++it) {
        const std::string& p = it->first;
        if (p.compare(0, prefix.size(), prefix) != 0) break;
        if (p.size() > prefix.size() && p.find('/', prefix.size()) == std::string::npos)
            out.push_back(p.substr(prefix.size()));
    }
    return out;
}

// Whether the first count names of parts lead through folders alone
// (those missing to be made).
bool PageDrive::no_file_on(const std::vector<std::string_view>& parts, std::size_t count) const {
    for (std::size_t n = 1; n <= count; ++n)
        if (const Entry* e = find(joined(parts, n)); e != nullptr && !e->folder) return false;
    return true;
}

void PageDrive::make_folders(const std::vector<std::string_view>& parts, std::size_t count) {
    for (std::size_t n = 1; n <= count; ++n) entries_[joined(parts, n)].folder = true;
}

bool PageDrive::put_folder(const std::string& path) {
    const std::vector<std::string_view> parts = parts_of(path);
    if (!no_file_on(parts, parts.size())) return false;
    make_folders(parts, parts.size());
    return true;
}

bool PageDrive::put_file(const std::string& path, std::string_view contents, unsigned mode) {
    const std::vector<std::string_view> parts = parts_of(path);
    if (parts.empty() || !no_file_on(parts, parts.size() - 1)) return false;
    const std::string where = joined(parts, parts.size());
    if (const Entry* e = find(where); e != nullptr && e->folder) return false;
    make_folders(parts, parts.size() - 1);
    Entry& file = entries_[where];
    file.contents.assign(contents);
    file.mode = mode;
    return true;
}

void PageDrive::remove_file(const std::string& path) {
    const std::vector<std::string_view> parts = parts_of(path);
    const auto found = entries_.find(joined(parts, parts.size()));
    if (found != entries_.end() && !found->second.folder) entries_.erase(found);
}

}  // namespace pisko
