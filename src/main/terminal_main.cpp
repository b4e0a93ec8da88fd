// pisko: the terminal face and the command line. It links no window library:
// --window hands the run to pisko-window of the same installation.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "main/native_start.h"
#include "main/run_program.h"
#include "platform/terminal/terminfo.h"
#include "platform/window/window_request.h"

namespace {

// pisko-window beside this binary: both are installed into one folder, and a
// build folder has both too. Returns only when it cannot be run.
void run_window_face(char** argv, pisko::FdOutput& err) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<std::size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + "pisko-window";
        argv[0] = const_cast<char*>("pisko-window");
        execv(path.c_str(), argv);
    }
    err.write("pisko: prozor daje program pisko-window, a on nije instaliran (paket pisko-window)\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pisko;
    NativeStart start(argc, argv);
    std::vector<std::string> args = start.args;
    const WindowRequest window_request = take_window_request(args);
    if (!window_request.error.empty()) {
        start.err.write(window_request.error);
        return 1;
    }
    const bool command_line = args.size() >= 2;
    // The window is the menu program's face: a command line only sounds.
    if (window_request.wanted && !command_line) {
        run_window_face(argv, start.err);
        return 1;
    }

    Terminal terminal;
    std::unique_ptr<Speaker> speaker = make_native_speaker(start, terminal);
    const char* term = std::getenv("TERM");
    if (!command_line && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !terminal_can_move_cursor(term)) {
        start.err.write(std::string("pisko: terminal ") + (term && *term ? term : "bez imena (TERM)") +
                        " ne moze pomicati kursor; izbornik treba terminal koji to moze, npr. xterm\n");
        return 1;
    }
    if (command_line) hide_cursor_for_command_line(terminal);

    const Devices devices{terminal, terminal, *speaker, start.files, start.out, start.err, start.random};
    return run_program(devices, args, [&](const ProgramEnd&) {
        give_back_terminal(terminal, command_line, start.out);
        return std::string();
    });
}
