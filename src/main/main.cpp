#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/audio/make_speaker.h"
#include "platform/posix/posix_devices.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"
#if PISKO_WINDOW
#include "platform/window/window_face.h"
#endif

int main(int argc, char** argv) {
    using namespace pisko;
    open_missing_standard_descriptors();  // before anything else takes descriptor 0, 1 or 2
    SignalBreak breaks;  // first of all, so a Ctrl-C during start-up is a break
    // A write over the file-size limit fails with EFBIG, which the file code reports.
    signal(SIGXFSZ, SIG_IGN);
    FdOutput out(STDOUT_FILENO);
    FdOutput err(STDERR_FILENO);
    Terminal terminal;
    PosixFiles files;
    CRandom random;
    std::vector<std::string> args(argv, argv + argc);
#if PISKO_WINDOW
    const WindowRequest window_request = take_window_request(args);
    if (!window_request.error.empty()) {
        err.write(window_request.error);
        return 1;
    }
#endif
    // The device is opened when the first tone is due, so a start that sounds
    // nothing (the usage, --help, a refusal) touches none.
    std::unique_ptr<Speaker> speaker =
        make_speaker(std::getenv("PISKO_AUDIO"), err, [&terminal] { return terminal.is_open(); });

    const bool command_line = args.size() >= 2;
    Display* display = &terminal;
    InputDevice* input = &terminal;
#if PISKO_WINDOW
    // The window is the menu program's face: a command line only sounds.
    std::unique_ptr<SdlWindow> window;
    if (window_request.wanted && !command_line) {
        window = make_window(window_request, err);
        if (!window) return 1;
        display = window.get();
        input = window.get();
    }
#endif
    const char* term = std::getenv("TERM");
    if (display == &terminal && !command_line && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !terminal_can_move_cursor(term)) {
        err.write(std::string("pisko: terminal ") + (term && *term ? term : "bez imena (TERM)") +
                  " ne moze pomicati kursor; izbornik treba terminal koji to moze, npr. xterm\n");
        return 1;
    }
    // In command-line mode the terminal cursor is hidden while the text sounds.
    if (command_line && terminal_can_move_cursor(term)) terminal.hide_cursor();

    Context ctx(Devices{*input, *display, *speaker, files, out, err, random, breaks});
    ProgramEnd end = run_pisko(ctx, args);

    speaker->finish();
    // The terminal is given back here on an orderly end, a status-1 end and
    // Ctrl-Break alike; signals and fatal errors give it back on their own.
    if (terminal.is_open()) terminal.close(end.farewell);
#if PISKO_WINDOW
    if (window && window->is_open()) {
        window->close(end.farewell);
        out.write(end.farewell);  // on the terminal the window was started from, if any
    }
#endif
    terminal.show_cursor();
    // The shell's prompt goes on a line of its own, as it did after the
    // reproach on DOS; a pipe or a file gets the texts exactly.
    if (command_line && out.mid_line() && isatty(STDOUT_FILENO)) out.write("\n");
    // Sound that did not get where it was sent (a full disk) is an error.
#if PISKO_WINDOW
    if (window && !window->script_failure().empty()) {
        err.write("pisko: " + window->script_failure() + "\n");
        if (end.status == 0) end.status = 1;
    }
#endif
    if (std::string failure = speaker->failure(); !failure.empty()) {
        err.write(failure);
        if (end.status == 0) end.status = 1;
    }
    return end.status;
}
