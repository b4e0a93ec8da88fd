/*
 * Plays the user, the speaker, the random source and the file system for tests, without real time
 * or a real disk. The program's loop alternates take and wait on FakeInput: a wait lets the next
 * scripted step come, and the following take hands it over. Time moves when FakeSpeaker::delay_ms
 * adds to its clock, which FakeInput reads to release timed input. A session that would wait or
 * sound for ever ends by throwing ScriptExhausted. FakeFiles keeps its tree in maps keyed by
 * absolute path, so names go through absolute first.
 */
#include "fakes/fake_devices.h"

#include <algorithm>
#include <cerrno>

#include "base/pc_keys.h"

namespace pisko {

void FakeInput::type(std::string_view text) {
    // Each character is a step of its own, so the program has to wait once for each.
    for (char c : text) key(plain_key(static_cast<std::uint8_t>(c)));
}

std::uint16_t FakeInput::read_key() {
    // A step that isn't a key throws and stays in the script. Timed input and on_read_key play no
    // part here.
    if (script_.empty() || !std::holds_alternative<std::uint16_t>(script_.front())) throw ScriptExhausted{};
    const std::uint16_t k = std::get<std::uint16_t>(script_.front());
    script_.pop_front();
    return k;
}

void FakeInput::deliver(const Event& e, std::vector<InputEvent>& events) {
    InputEvent in;
    if (auto* k = std::get_if<std::uint16_t>(&e)) {
        // The hook runs before the key is added, so it sees the screen as it was before the
        // program could react.
        if (on_read_key) on_read_key();
        in.kind = InputEvent::Kind::key;
        in.key = *k;
    } else if (auto* m = std::get_if<MouseReport>(&e)) {
        in.kind = InputEvent::Kind::pointer;
        in.pointer = *m;
    } else {
        in.kind = InputEvent::Kind::brk;
    }
    events.push_back(in);
}

void FakeInput::take(std::vector<InputEvent>& events) {
    // An interrupt or a timed close needs no wait before it and doesn't count as input taken, and
    // the same look may still bring a timed group or a step.
    if (interrupted_) {
        interrupted_ = false;
        events.push_back(InputEvent{InputEvent::Kind::brk});
    }
    if (close_at_ && now_ms() >= *close_at_ && !closed_) {
        closed_ = true;
        events.push_back(InputEvent{InputEvent::Kind::close});
    }
    // What the user typed meanwhile comes first; the program has it to take
    // before the user goes on.
    if (!timed_.empty() && now_ms() >= timed_.front().ms) {
        for (const Event& e : timed_.front().events) deliver(e, events);
        taken_since_wait_ = true;
        timed_.pop_front();
        return;
    }
    if (!acting_) return;  // the user acts when the program waits for them
    if (script_.empty()) return;
    // One wait buys one step; further looks bring no more of the script until the program waits
    // again.
    acting_ = false;
    const Step& step = script_.front();
    if (auto* t = std::get_if<Together>(&step)) {
        for (const Event& e : t->events) deliver(e, events);
    } else if (std::holds_alternative<Close>(step)) {
        events.push_back(InputEvent{InputEvent::Kind::close});
    } else if (auto* k = std::get_if<std::uint16_t>(&step)) {
        deliver(*k, events);
    } else if (auto* m = std::get_if<MouseReport>(&step)) {
        deliver(*m, events);
    }
    // The step is removed only after its delivery, because step refers to the front of the queue.
    script_.pop_front();
    taken_since_wait_ = true;
}

void FakeInput::wait() {
    ++waits;
    // Timed input still ahead lets a wait through, but if the clock hasn't reached it by the next
    // look, nothing is taken and the following wait throws. The first wait passes this test
    // because taken_since_wait_ starts true.
    if (!taken_since_wait_ || (script_.empty() && timed_.empty())) throw ScriptExhausted{};
    taken_since_wait_ = false;
    acting_ = true;
}

void FakeSpeaker::tone_on(std::uint16_t frequency_hz) {
    // Repeating the sounding frequency adds no edge, so edges holds changes only and tones() sees
    // one long tone.
    if (current_ == frequency_hz) return;
    current_ = frequency_hz;
    edges.push_back({now_ms, frequency_hz});
}

void FakeSpeaker::tone_off() {
    if (current_ == 0) return;
    current_ = 0;
    edges.push_back({now_ms, 0});
}

void FakeSpeaker::delay_ms(std::uint16_t ms) {
    delays.push_back(ms);
    now_ms += ms;
    // The hook runs before the limit is checked, so it also sees the wait that ends the session.
    if (on_delay) on_delay(now_ms);
    if (now_ms > limit_ms) throw ScriptExhausted{};
}

std::vector<Tone> FakeSpeaker::tones() const {
    std::vector<Tone> result;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].frequency_hz == 0) continue;
        // A tone lasts until the next edge, or until now if it still sounds. Edges 440 at 0, 880
        // at 100 and 0 at 150 give 440 for 100 ms and 880 for 50 ms.
        std::uint64_t end = i + 1 < edges.size() ? edges[i + 1].at_ms : now_ms;
        result.push_back({edges[i].at_ms, end - edges[i].at_ms, edges[i].frequency_hz});
    }
    return result;
}

unsigned FakeRandom::next() {
    if (!values.empty()) {
        unsigned v = values.front();
        values.pop_front();
        return v;
    }
    // Unsigned overflow wraps, which the sequence relies on. Results lie from 0 to 32767; queued
    // values are returned as they are and don't advance the state, and seed() doesn't change it
    // either.
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
}

// The root must exist from the start, as it is the first current directory and the parent of
// top-level files.
FakeFiles::FakeFiles() { dirs["/"] = true; }

// Works on the text alone, whether or not the path exists: from /a/b, "../c//./d" becomes /a/c/d.
// A ".." at the root stays there, and an empty path gives the current directory.
std::string FakeFiles::absolute(const std::string& path) const {
    std::vector<std::string> parts;
    auto push_parts = [&parts](const std::string& p) {
        std::size_t i = 0;
        while (i <= p.size()) {
            std::size_t j = p.find('/', i);
            if (j == std::string::npos) j = p.size();
            std::string part = p.substr(i, j - i);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            i = j + 1;
        }
    };
    if (path.empty() || path[0] != '/') push_parts(cwd_);
    push_parts(path);
    std::string result;
    for (const auto& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

// Parents are not created, and adding a directory again just sets whether it is writable.
void FakeFiles::add_dir(const std::string& path, bool writable) { dirs[absolute(path)] = writable; }

FileResult FakeFiles::read_file_start(const std::string& path, const FileSink& take) {
    std::string abs = absolute(path);
    if (fault)
        if (int e = fault(Op::read, abs)) return {e};
    if (dirs.count(abs)) return {EISDIR};
    if (devices.count(abs)) return {ENODEV, true};
    auto it = files.find(abs);
    if (it == files.end()) return {ENOENT};
    // In pieces, as a real file is read.
    std::string_view rest = it->second;
    while (!rest.empty()) {
        // 10000 bytes come as 4096, 4096 and 1808. An empty file succeeds without calling take,
        // and a piece counts in bytes_read even if take then stops the reading.
        std::string_view piece = rest.substr(0, 4096);
        rest.remove_prefix(piece.size());
        bytes_read += piece.size();
        if (!take(piece)) break;
    }
    return {};
}

FileResult FakeFiles::replace_file(const std::string& path, std::string_view contents) {
    std::string abs = absolute(path);
    if (dirs.count(abs)) return {EISDIR};
    if (devices.count(abs)) return {ENODEV, true};
    // For /x the last slash is at 0, and the minimum of 1 keeps "/" as the parent; /a/b gives /a.
    std::string parent = abs.substr(0, std::max<std::size_t>(1, abs.rfind('/')));
    auto dir = dirs.find(parent);
    if (dir == dirs.end()) return {ENOENT};
    auto old = files.find(abs);
    // A read-only directory refuses a new file but lets an existing one be overwritten, so old is
    // valid in the in-place branch below.
    if (!dir->second && old == files.end()) return {EACCES};
    // The fault is asked only after the checks, so a path that is refused anyway never reaches it.
    int e = fault ? fault(Op::replace, abs) : 0;
    if (e == 0) {
        files[abs] = std::string(contents);
    } else if (!dir->second) {
        // Overwritten in place: the bytes written before the failure stay.
        std::string& bytes = old->second;
        // Half the new contents arrive: "WXYZ" over "abcdefgh" leaves "WXcdefgh".
        std::size_t written = contents.size() / 2;
        bytes.replace(0, std::min(written, bytes.size()), contents.substr(0, written));
    }
    return {e};
}

FileResult FakeFiles::hold_start_dir() {
    // Until this is called the start directory is the root. Later changes of directory don't
    // affect it, since the names built from it are absolute.
    start_dir_ = cwd_;
    return {};
}

std::string FakeFiles::in_start_dir(const std::string& name) const {
    return start_dir_ == "/" ? "/" + name : start_dir_ + "/" + name;
}

FileResult FakeFiles::read_start_file(const std::string& name, const FileSink& take) {
    return read_file_start(in_start_dir(name), take);
}

FileResult FakeFiles::replace_start_file(const std::string& name, std::string_view contents) {
    return replace_file(in_start_dir(name), contents);
}

FileResult FakeFiles::change_to_start_dir() { return change_dir(start_dir_); }

FileResult FakeFiles::change_dir(const std::string& path) {
    std::string abs = absolute(path);
    if (fault)
        if (int e = fault(Op::change_dir, abs)) return {e};
    // On any failure the current directory stays as it was.
    if (!dirs.count(abs)) return {files.count(abs) ? ENOTDIR : ENOENT};
    cwd_ = abs;
    return {};
}

FileResult FakeFiles::list_dir(std::vector<DirEntry>& entries) {
    if (fault)
        if (int e = fault(Op::list_dir, cwd_)) return {e};
    // Cleared only after the fault check, so a failed call leaves the caller's list untouched.
    entries.clear();
    // As on the real tree: a directory is never read-only, whoever may write to it.
    entries.push_back({".", true, true, 0});
    entries.push_back({"..", true, true, 0});
    std::string prefix = cwd_ == "/" ? "/" : cwd_ + "/";
    std::vector<DirEntry> found;
    auto direct_child = [&prefix](const std::string& p) {
        // With the prefix /a/, the path /a/b is a child, while /ab lacks the prefix and /a/b/c has
        // a further slash. The length test keeps the root from listing itself.
        return p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
               p.find('/', prefix.size()) == std::string::npos;
    };
    for (const auto& entry : dirs)
        if (direct_child(entry.first)) found.push_back({entry.first.substr(prefix.size()), true, true, 0});
    for (const auto& [p, data] : files)
        if (direct_child(p)) found.push_back({p.substr(prefix.size()), false, true, static_cast<std::uint32_t>(data.size())});
    // Directories and files were gathered one after the other, so they are merged by name here.
    // "." and ".." are already in entries and stay first.
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (auto& e : found)
        if (e.name[0] != '.') entries.push_back(std::move(e));
    return {};
}

}  // namespace pisko
