#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/audio/make_speaker.h"
#include "platform/posix/posix_devices.h"
#include "platform/posix/posix_files.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
    using namespace pisko;
    open_missing_standard_descriptors();  // before anything else takes descriptor 0, 1 or 2
    SignalBreak breaks;  // first of all, so a Ctrl-C during start-up is a break
    FdOutput out(STDOUT_FILENO);
    FdOutput err(STDERR_FILENO);
    Terminal terminal;
    PosixFiles files;
    CRandom random;
    std::vector<std::string> args(argv, argv + argc);
    // No sound device is opened, nor its failure told, for an answer that sounds nothing.
    std::unique_ptr<Speaker> speaker =
        make_speaker(asks_for_help_or_version(args) ? "none" : std::getenv("PISKO_AUDIO"), err);

    // In command-line mode the terminal cursor is hidden while the text sounds.
    const bool command_line = args.size() >= 2;
    if (command_line) terminal.hide_cursor();

    Context ctx(Devices{terminal, terminal, *speaker, files, out, err, random, breaks});
    ProgramEnd end = run_pisko(ctx, args);

    speaker->finish();
    // The terminal is given back here on an orderly end, a status-1 end and
    // Ctrl-Break alike; signals and fatal errors give it back on their own.
    if (terminal.is_open()) terminal.close(end.farewell);
    terminal.show_cursor();
    // The shell's prompt goes on a line of its own, as it did after the
    // reproach on DOS; a pipe or a file gets the texts exactly.
    if (command_line && out.mid_line() && isatty(STDOUT_FILENO)) out.write("\n");
    return end.status;
}
