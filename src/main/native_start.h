#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/speaker.h"
#include "platform/posix/posix_devices.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/terminal.h"
#include "screens/common/program_end.h"

namespace pisko {

// What both native programs start with, made in this order: descriptors 0, 1
// and 2 open before anything else can take one, SIGINT a break from here on
// (the face whose input the program reads hands it on), a write over the
// file-size limit an error that the file code reports.
class NativeStart {
    struct StandardDescriptors {
        StandardDescriptors();
    } descriptors_;

public:
    NativeStart(int argc, char** argv);
    std::vector<std::string> args;
    FdOutput out{1};
    FdOutput err{2};
    PosixFiles files;
    CRandom random;
};

// The sound device named by PISKO_AUDIO, opened when the first tone is due, so
// a start that sounds nothing (the usage, --help, a refusal) touches none.
// When it cannot be opened, face() (the terminal unless given) shows so while
// the program runs.
std::unique_ptr<Speaker> make_native_speaker(NativeStart& start, Terminal& terminal,
                                             std::function<Display&()> face = {});

// The terminal given back after the program (its screen, when it had it, is
// given back with the farewell before): the cursor shown, and after a
// command line the shell's prompt on a line of its own, as after the reproach
// on DOS (a pipe or a file gets the texts exactly). Signals and fatal errors
// give it back on their own.
void give_back_terminal(Terminal& terminal, bool command_line, FdOutput& out);

// The command line's text sounds with the terminal's cursor hidden.
void hide_cursor_for_command_line(Terminal& terminal);

}  // namespace pisko
