#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/posix_io/descriptor.h"

namespace pisko {

// The names a save gives its own files beside the file it saves:
// ".pisko-XXXXXX.tmp" for a new text on its way to the name, ".pisko-XXXXXX.bak"
// for the record of a file being written where it stands. The browser hides
// dot-names, so they are never listed. Each is locked by the process that
// made it for as long as it is there: a name nobody holds is a leftover of a
// save that was killed, which the next start or save in that directory puts
// right; a held one is never touched.
constexpr const char* kNewTextSuffix = ".tmp";
constexpr const char* kRecordSuffix = ".bak";

// A new name of that kind, unused as far as chance goes.
std::string own_name(const char* suffix);

// Creates a file of Pisko's under a new name in dir and locks it.
FileResult create_own_name(int dir, const char* suffix, int flags, mode_t mode, Fd& fd, std::string& name);

// The file a save has locked while it tidies: the records that belong to it
// are settled through this descriptor.
struct HeldFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Removes what killed saves left in dir, and in the user's folder of records:
// a new text that never reached its name is dropped (the file is still the
// old one); a file whose writing in place was cut off gets its old text back
// when it holds a mixture of old and new, and is left as it is when it holds
// either text whole or has been changed by someone since.
void tidy_leftovers(int dir, const HeldFile* held = nullptr);

// The old text of a file while it is written where it stands, kept in a
// record on disk before the file is touched, so that a kill at any moment
// leaves what the next start needs to put the old text back. The record goes
// beside the file or, in a directory that takes no new file, into the user's
// own folder of records ($XDG_STATE_HOME/pisko, else ~/.local/state/pisko);
// where neither can take it, the old text is kept in memory, which serves a
// failed write but not a kill.
class OldTextRecord {
public:
    OldTextRecord() = default;
    OldTextRecord(const OldTextRecord&) = delete;
    OldTextRecord& operator=(const OldTextRecord&) = delete;
    // A record that was not removed stays, for the next start to settle.
    ~OldTextRecord() = default;

    // file: the locked file, readable, described by st; name: its name in dir.
    FileResult keep(int dir, const std::string& name, int file, const struct stat& st, std::string_view contents);
    // Puts the old text back; true when it is whole again.
    bool put_back(int file);
    // Once the new text is on disk.
    void remove();

private:
    Fd folder_;            // the user's folder of records, when the record is there
    int folder_dir_ = -1;  // the directory the record is in
    Fd fd_;
    std::string name_;
    off_t old_at_ = 0, old_length_ = 0;
    std::string in_memory_;
    bool kept_in_memory_ = false;
};

}  // namespace pisko
