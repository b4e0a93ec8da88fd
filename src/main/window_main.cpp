// pisko-window: the menu program in a window of its own (SDL2). A command
// line only sounds, on the terminal it was started from, as pisko does.
#include <string>

#include "main/native_start.h"
#include "main/run_program.h"
#include "platform/window/window_face.h"

int main(int argc, char** argv) {
    using namespace pisko;
    NativeStart start(argc, argv);
    std::vector<std::string> args = start.args;
    WindowRequest window_request = take_window_request(args, true);
    if (!window_request.error.empty()) {
        start.err.write(window_request.error);
        return 1;
    }
    const bool command_line = args.size() >= 2;

    // Order matters: the speaker's callback refers to terminal and window, so both are declared
    // before it and outlive it.
    Terminal terminal;
    std::unique_ptr<SdlWindow> window;
    // window is still empty here; the callback looks at it on each call, so notes go to the window
    // once it exists and to the terminal on a command line.
    std::unique_ptr<Speaker> speaker = make_native_speaker(
        start, terminal, [&]() -> Display& { return window ? static_cast<Display&>(*window) : terminal; });
    if (!command_line) {
        window = make_window(window_request, start.out, start.err);
        if (!window) return 1;
    } else {
        hide_cursor_for_command_line(terminal);
    }
    // The cast gives both branches the common type Display; the two face classes have none of
    // their own.
    Display& display = window ? static_cast<Display&>(*window) : terminal;
    InputDevice& input = window ? static_cast<InputDevice&>(*window) : terminal;

    const Devices devices{input, display, *speaker, start.files, start.out, start.err, start.random};
    // Called after the display is closed. A text returned here goes to standard error and turns
    // status 0 into 1.
    return run_program(devices, args, [&](const ProgramEnd&) {
        std::string failure;
        give_back_terminal(terminal, command_line, start.out);
        if (window && !window->script_failure().empty()) failure = "pisko: " + window->script_failure() + "\n";
        return failure;
    });
}
