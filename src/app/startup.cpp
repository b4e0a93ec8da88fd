#include "app/startup.h"

#include <cctype>
#include <ctime>
#include <optional>

#include "app/program_loop.h"
#include "screens/common/parameter_file.h"
#include "screens/leaving/leaving.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

constexpr std::string_view kUsageText[] = {
    "\nPisko ver1.0t",
    "\nZa ispravno pokretanje programa iz parametarske linije koristite:",
    "\n\n  pisko10t \"tekst za signaliziranje\" [duzina_jedinice frekvencija]",
    "\n\n gdje je:",
    "\n tekst za signaliziranje - skup slova engleske abecede, brojeva i razmaknica",
    "\n duzina_jedinice         - cijelobrijna vrijednost duzine trajanja osnovne",
    "\n                           jedinice signala izrazene u milisekundama",
    "\n frekvencija             - cijelobrojna vrijednost frekvencije izrazene u Hz",
    "\n\n",
};

// What --help adds below the usage lines: the environment Pisko reads.
constexpr std::string_view kEnvironmentHelp =
    "Varijable okoline:\n"
    "  PISKO_AUDIO  zvucni uredaj: alsa (zadano), alsa:UREDAJ, pcspkr, wav:PUTANJA ili none\n"
    "  ESCDELAY     cekanje na tipku Esc u milisekundama\n";

constexpr std::string_view kVersionText =
    "pisko " PISKO_VERSION "\n"
    "Copyright (c) 2026 The Pisko developers\n"
    "MIT licenca: slobodan softver bez ikakvog jamstva.\n";

// Text that did not reach standard output (a full disk) is an error, as it
// is for GNU programs: status 1 and a line saying so.
ProgramEnd written_end(Context& ctx) {
    if (!ctx.dev.out.failed()) return {0, {}};
    ctx.dev.err.write("pisko: standardni izlaz se ne moze zapisati\n");
    return {1, {}};
}

// --help and --version answer as GNU programs do: on standard output, before
// anything else is touched, so neither sounds nor creates pisko.cfg.
std::optional<ProgramEnd> answer_gnu_option(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() < 2 || (args[1] != "--help" && args[1] != "--version")) return std::nullopt;
    if (args[1] == "--help") {
        for (std::string_view line : kUsageText) ctx.dev.out.write(line);
        ctx.dev.out.write(kEnvironmentHelp);
    } else {
        ctx.dev.out.write(kVersionText);
    }
    return written_end(ctx);
}

void record_start_place(Context& ctx) {
    // Held open, pisko.cfg is found there even when the directory cannot be named.
    ctx.dev.files.hold_start_dir();
    std::string cwd = ctx.dev.files.current_dir();
    ctx.start.named = !cwd.empty();
    ctx.start.dir = cwd.size() > 1 ? cwd.substr(1) : std::string();
    if (!ctx.start.dir.empty() && ctx.start.dir.back() == '/') ctx.start.dir.pop_back();
}

ProgramEnd run_command_line(Context& ctx, const std::string& text) {
    std::size_t n = std::min(text.size(), kLongestCommandLineText);
    ctx.text.buffer.fill(0);
    for (std::size_t i = 0; i < n; ++i) ctx.text.buffer[i] = static_cast<std::uint8_t>(text[i]);
    ctx.text.length = static_cast<std::int16_t>(n);
    if (n >= 2 && text[0] == '/' && text[1] == '?') {
        for (std::string_view line : kUsageText) print_plain(ctx, line);
        ctx.con.set_cursor_shape(2);
        return written_end(ctx);
    }
    // A file that cannot take the sound whole ends the program before its
    // first sample; otherwise the sound is what the command line makes, in a
    // file even when nothing sounds.
    if (std::string refused = ctx.dev.speaker.refuse_length(sounded_ms(ctx.params, ctx.text, ctx.text.length));
        !refused.empty()) {
        ctx.dev.err.write(refused);
        ctx.con.set_cursor_shape(2);
        return {1, {}};
    }
    ctx.dev.speaker.sound_is_the_output();
    // Sound that cannot be written ends the text; main says why.
    for (int i = 0; i <= ctx.text.length && ctx.dev.speaker.failure().empty(); ++i)
        signal_char(ctx, static_cast<std::uint16_t>(i));
    ctx.con.set_cursor_shape(2);
    return {0, {}};
}

ProgramEnd run_interactive(Context& ctx) {
    if (!ctx.dev.display.open()) {
        ctx.dev.err.write("pisko: izbornik treba terminal; tekst za signaliziranje zadajte kao prvi argument (pisko /? za upute)\n");
        return {1, {}};
    }
    prepare_desktop(ctx);
    run_states(ctx, Move{State::idle_menu_bar});
}

}  // namespace

void prepare_desktop(Context& ctx) {
    ctx.interactive = true;
    Console& con = ctx.con;
    con.set_back_color(7);
    mouse_reset(ctx);
    mouse_move(ctx, 0, 0);
    mouse_ratio(ctx, 8, 8);
    mouse_x_range(ctx, 0, 632);
    mouse_y_range(ctx, 0, 184);
    paint_background(con);
    ctx.disk_hook_installed = true;
}

std::int16_t command_line_number(const std::string& arg) {
    std::size_t i = 0;
    while (i < arg.size() && std::isspace(static_cast<unsigned char>(arg[i]))) ++i;
    bool negative = false;
    if (i < arg.size() && (arg[i] == '+' || arg[i] == '-')) negative = arg[i++] == '-';
    std::uint32_t value = 0;
    for (; i < arg.size() && std::isdigit(static_cast<unsigned char>(arg[i])); ++i)
        value = (value * 10 + static_cast<std::uint32_t>(arg[i] - '0')) & 0xFFFF;
    if (negative) value = (0x10000 - value) & 0xFFFF;
    return static_cast<std::int16_t>(value);
}

ProgramEnd run_pisko(Context& ctx, const std::vector<std::string>& args) {
    if (auto answered = answer_gnu_option(ctx, args)) return *answered;
    try {
        try {
            ctx.dev.random.seed(static_cast<unsigned>(std::time(nullptr)));
            record_start_place(ctx);
            ctx.con.set_cursor_shape(0);
            load_parameters(ctx);
            if (args.size() >= 3) ctx.params.unit_ms = command_line_number(args[2]);
            if (args.size() >= 4) ctx.params.frequency_hz = command_line_number(args[3]);
            if (args.size() >= 2) return run_command_line(ctx, args[1]);
            return run_interactive(ctx);
        } catch (const BreakRequested&) {
            break_handler(ctx);
        }
    } catch (const CloseRequested&) {
        // As the exit box ends, without asking: nothing is saved.
        return ProgramEnd{0, {}};
    } catch (const ProgramEnd& end) {
        return end;
    }
}

}  // namespace pisko
