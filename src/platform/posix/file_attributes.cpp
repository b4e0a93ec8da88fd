#include "platform/posix/file_attributes.h"

#include <cerrno>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif

namespace pisko {

#ifdef __EMSCRIPTEN__

// The page's file system keeps no extended attributes.
FileResult carry_attributes(int, int) { return {}; }

#else

namespace {

constexpr std::string_view kCapability = "security.capability";

// Calls fill(buffer, size) with a growing buffer until it fits: the bytes.
template <class Fill>
FileResult sized(std::string& bytes, Fill&& fill) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t need = fill(nullptr, 0);
        if (need < 0) return {errno};
        bytes.resize(static_cast<std::size_t>(need));
        ssize_t got = fill(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return {};
        }
        if (errno != ERANGE) return {errno};  // it grew meanwhile: ask again
    }
    return {ERANGE};
}

FileResult names_of(int fd, std::set<std::string>& names) {
    std::string list;
    FileResult listed = sized(list, [fd](char* b, std::size_t n) { return ::flistxattr(fd, b, n); });
    // A file system without extended attributes: the file has none.
    if (listed.error == ENOTSUP) return {};
    if (!listed.ok()) return listed;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) names.insert(list.substr(at, end - at));
        at = end + 1;
    }
    return {};
}

FileResult value_of(int fd, const std::string& name, std::string& value) {
    return sized(value, [&](char* b, std::size_t n) { return ::fgetxattr(fd, name.c_str(), b, n); });
}

}  // namespace

FileResult carry_attributes(int from, int to) {
    std::set<std::string> old_names, new_names;
    if (FileResult r = names_of(from, old_names); !r.ok()) return r;
    if (FileResult r = names_of(to, new_names); !r.ok()) return r;
    old_names.erase(std::string(kCapability));
    for (const std::string& name : new_names)
        if (!old_names.count(name) && ::fremovexattr(to, name.c_str()) != 0) return {errno};
    for (const std::string& name : old_names) {
        std::string value, present;
        if (FileResult r = value_of(from, name, value); !r.ok()) return r;
        // A label the system gave the new file already is not set again,
        // which could take a right the user lacks.
        if (new_names.count(name) && value_of(to, name, present).ok() && present == value) continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return {errno};
    }
    return {};
}

#endif

}  // namespace pisko
