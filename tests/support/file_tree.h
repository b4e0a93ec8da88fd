#pragma once
// Real files in a scratch directory, for the tests of the file layer: a tree
// set up by root for the owners a case names, a child process that saves as
// an ordinary user, and a listing of everything the directory then holds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace pisko::test {

// Root may write anywhere: the cases run as an ordinary user (nobody) then.
constexpr uid_t kNobody = 65534;
inline const bool kRoot = ::geteuid() == 0;
// The user the cases save as: nobody under root, else whoever runs the tests.
inline const uid_t kUser = kRoot ? kNobody : ::geteuid();
inline const gid_t kUserGroup = kRoot ? kNobody : ::getegid();

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

inline std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
    return names;
}

// Through descriptors, so a tree deeper than PATH_MAX goes too.
inline void remove_inside(int dir) {
    DIR* d = ::fdopendir(dir);
    if (d == nullptr) return;
    std::set<std::string> names;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    for (const std::string& name : names) {
        if (::unlinkat(dir, name.c_str(), 0) == 0) continue;
        std::ignore = ::fchmodat(dir, name.c_str(), 0700, 0);
        int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) remove_inside(sub);
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(d);
}

inline void remove_tree(const std::string& path) {
    ::chmod(path.c_str(), 0700);
    int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) remove_inside(dir);
    ::rmdir(path.c_str());
}

// A scratch directory under /tmp, removed with everything in it, given to
// the user the cases save as.
struct Scratch {
    std::string dir;
    Scratch() {
        char pattern[] = "/tmp/pisko-files-XXXXXX";
        dir = ::mkdtemp(pattern);
        if (kRoot) std::ignore = ::chown(dir.c_str(), kNobody, kNobody);
    }
    ~Scratch() { remove_tree(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// Runs body in a child process, as the ordinary user unless as_root, with
// umask 022; the child's exit status is body's result.
inline int in_child(const std::function<int()>& body, bool as_root = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (kRoot && !as_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(250);
        ::umask(022);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// A POSIX access ACL as its extended attribute holds it, from and to the
// short text form getfacl -c prints on one line: "u::rw-,u:1:rw-,g::r--,m::rw-,o::r--".
inline std::string acl_bytes(const std::string& text) {
    std::string bytes("\x02\0\0\0", 4);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(at, end - at);
        const std::size_t colon = entry.find(':', 2);
        const char kind = entry[0];
        const std::string id = entry.substr(2, colon - 2), perms = entry.substr(colon + 1);
        std::uint16_t tag = kind == 'u' ? (id.empty() ? 0x01 : 0x02)
                          : kind == 'g' ? (id.empty() ? 0x04 : 0x08)
                          : kind == 'm' ? 0x10
                                        : 0x20;
        std::uint16_t perm = static_cast<std::uint16_t>((perms[0] == 'r' ? 4 : 0) | (perms[1] == 'w' ? 2 : 0) |
                                                        (perms[2] == 'x' ? 1 : 0));
        std::uint32_t number = id.empty() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::stoul(id));
        char e[8];
        std::memcpy(e, &tag, 2);
        std::memcpy(e + 2, &perm, 2);
        std::memcpy(e + 4, &number, 4);
        bytes.append(e, 8);
        at = end + 1;
    }
    return bytes;
}

inline std::string acl_text(const std::string& bytes) {
    std::string text;
    for (std::size_t at = 4; at + 8 <= bytes.size(); at += 8) {
        std::uint16_t tag, perm;
        std::uint32_t number;
        std::memcpy(&tag, bytes.data() + at, 2);
        std::memcpy(&perm, bytes.data() + at + 2, 2);
        std::memcpy(&number, bytes.data() + at + 4, 4);
        const char kind = tag <= 0x02 ? 'u' : tag <= 0x08 ? 'g' : tag == 0x10 ? 'm' : 'o';
        if (!text.empty()) text += ',';
        text += std::string(1, kind) + ":" + (number == 0xFFFFFFFFu ? "" : std::to_string(number)) + ":" +
                ((perm & 4) ? "r" : "-") + ((perm & 2) ? "w" : "-") + ((perm & 1) ? "x" : "-");
    }
    return text;
}

// A file's extended attributes, sorted, as " acl=..." for its access ACL and
// " name=value" for the others; empty when it has none.
inline std::string attributes_of(const std::string& path) {
    char names[4096];
    ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
    std::set<std::string> sorted;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) sorted.insert(names + at);
    std::string shown;
    for (const std::string& name : sorted) {
        char value[4096];
        ssize_t v = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        const std::string bytes(value, v > 0 ? static_cast<std::size_t>(v) : 0);
        if (name == "system.posix_acl_access")
            shown += " acl=" + acl_text(bytes);
        else
            shown += " " + name + "=" + bytes;
    }
    return shown;
}

inline std::string owner_name(unsigned id, unsigned user) {
    if (id == user) return "user";
    if (id == 0) return "root";
    return std::to_string(id);
}

// Everything a directory holds, hidden names too, in byte order, one line a
// name: "m 0640 user:root 'text'" (" links=2" for a second hard link, then
// its extended attributes), "m -> target" for a symlink, "sub/ 0755
// user:user" for a directory, whose entries follow as "sub/...".
inline void list_into(const std::string& dir, const std::string& prefix, std::vector<std::string>& lines) {
    for (const std::string& name : names_in(dir)) {
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char aim[4096];
            ssize_t n = ::readlink(path.c_str(), aim, sizeof aim);
            lines.push_back(prefix + name + " -> " + std::string(aim, n > 0 ? static_cast<std::size_t>(n) : 0));
            continue;
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string line = prefix + name + (S_ISDIR(st.st_mode) ? "/ " : " ") + mode + " " +
                           owner_name(st.st_uid, kUser) + ":" + owner_name(st.st_gid, kUserGroup);
        if (S_ISDIR(st.st_mode)) {
            lines.push_back(line);
            list_into(path, prefix + name + "/", lines);
            continue;
        }
        if (st.st_nlink > 1) line += " links=" + std::to_string(st.st_nlink);
        lines.push_back(line + " '" + read_bytes(path) + "'" + attributes_of(path));
    }
}

inline std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> lines;
    list_into(dir, "", lines);
    return lines;
}

// What a case sets up in the scratch directory, made by the tests' own user
// (root, where owners matter) and given to the owners it names.
struct Tree {
    std::string root;
    std::string at(const std::string& name) const { return root + "/" + name; }
    void file(const std::string& name, const std::string& bytes, mode_t mode, uid_t uid = kUser,
              gid_t gid = kUserGroup) const {
        write_bytes(at(name), bytes, 0600);
        std::ignore = ::chown(at(name).c_str(), uid, gid);  // first: a change of owner clears setuid
        ::chmod(at(name).c_str(), mode);
    }
    void link(const std::string& name, const std::string& aim, uid_t uid = kUser) const {
        std::ignore = ::symlink(aim.c_str(), at(name).c_str());
        std::ignore = ::lchown(at(name).c_str(), uid, kUserGroup);
    }
    void hard_link(const std::string& name, const std::string& existing) const {
        std::ignore = ::link(at(existing).c_str(), at(name).c_str());
    }
    void dir(const std::string& name) const {
        ::mkdir(at(name).c_str(), 0755);
        std::ignore = ::chown(at(name).c_str(), kUser, kUserGroup);
    }
    void mode(mode_t mode) const { ::chmod(root.c_str(), mode); }
    // name empty: the scratch directory itself.
    void attribute(const std::string& name, const std::string& key, const std::string& value) const {
        (void)::lsetxattr(name.empty() ? root.c_str() : at(name).c_str(), key.c_str(), value.data(), value.size(), 0);
    }
    void acl(const std::string& name, const std::string& text) const {
        attribute(name, "system.posix_acl_access", acl_bytes(text));
    }
    void default_acl(const std::string& text) const { attribute("", "system.posix_acl_default", acl_bytes(text)); }
};

// The file system of the scratch directories, and whether it keeps the
// attributes the attribute cases set: empty when it does, else why not.
inline std::string attributes_missing() {
    Scratch scratch;
    const std::string probe = scratch.dir + "/probe";
    write_bytes(probe, "", 0644);
    struct statfs fs {};
    ::statfs(scratch.dir.c_str(), &fs);
    char kind[32];
    std::snprintf(kind, sizeof kind, "type 0x%lx", static_cast<unsigned long>(fs.f_type));
    const std::string where = std::string("the scratch file system (/tmp, ") +
                              (fs.f_type == 0xEF53 ? "ext4" : fs.f_type == 0x01021994 ? "tmpfs" : kind) + ")";
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) return where + " keeps no user.* attributes";
    const std::string acl = acl_bytes("u::rw-,u:1:r--,g::r--,m::r--,o::r--");
    if (::setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        return where + " keeps no POSIX ACLs";
    if (kRoot && ::setxattr(probe.c_str(), "security.probe", "1", 1, 0) != 0)
        return where + " keeps no security.* attributes";
    return {};
}

}  // namespace pisko::test
