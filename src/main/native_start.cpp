/*
 * Startup and terminal handling around a native program's run. Building a NativeStart readies
 * descriptors and signals, and the free functions then connect the speaker's notes to a face and
 * hide or restore the terminal's cursor.
 */
#include "main/native_start.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/audio/make_speaker.h"
#include "platform/posix_signals/interrupt_signal.h"
#include "platform/terminal/terminfo.h"

namespace pisko {

// Members are built in declaration order and descriptors_ comes first, so this runs before args,
// out, err and files exist.
NativeStart::StandardDescriptors::StandardDescriptors() { open_missing_standard_descriptors(); }

NativeStart::NativeStart(int argc, char** argv) : args(argv, argv + argc) {
    InterruptSignal::install();
    // A write over the file-size limit fails with EFBIG, which the file code reports.
    signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<Speaker> make_native_speaker(NativeStart& start, Terminal& terminal, std::function<Display&()> face) {
    // face is called anew for each note, so it may name a display made after the speaker.
    return make_speaker(
        std::getenv("PISKO_AUDIO"), start.err, [&terminal] { return terminal.is_open(); },
        [&terminal, face](const std::string& note) { (face ? face() : terminal).show_note(note); });
}

void give_back_terminal(Terminal& terminal, bool command_line, FdOutput& out) {
    terminal.show_cursor();
    if (command_line && out.mid_line() && isatty(STDOUT_FILENO)) out.write("\n");
}

void hide_cursor_for_command_line(Terminal& terminal) {
    if (terminal_can_move_cursor(std::getenv("TERM"))) terminal.hide_cursor();
}

}  // namespace pisko
