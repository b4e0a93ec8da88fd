/*
 * A break ends the program here: the window goes black, the reproach stands for ten seconds, and a
 * thrown ProgramEnd carries the result out.
 */
#include "app/leaving.h"

#include "app/parameter_file.h"
#include "app/program_end.h"

namespace pisko {

namespace {
constexpr std::string_view kReproach =
    "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.";
constexpr std::string_view kFarewell = "\nStay beautiful!";
}  // namespace

void break_handler(Context& ctx) {
    ctx.con.set_back_color(0);
    ctx.con.clear_window();
    print_plain(ctx, "\a");
    print_plain(ctx, kReproach);
    sleep_s(ctx, 10);
    print_plain(ctx, kFarewell);
    // The lines stay readable after the terminal is given back.
    std::string farewell = ctx.interactive ? std::string(kReproach) + std::string(kFarewell) + "\n" : std::string();
    // Status 0 makes a break an orderly end; without an interactive session the farewell stays
    // empty.
    throw ProgramEnd{0, farewell};
}

Move confirm_exit(Context&) { return {State::idle_menu_bar}; }
Move leave_program(Context&) { return {State::idle_menu_bar}; }

}  // namespace pisko
