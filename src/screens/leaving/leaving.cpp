/*
 * Ends the program, either after a confirmed exit or at once on a break. confirm_exit asks first
 * and hands over to leave_program, which reuses the box still on the screen to ask about saving
 * changed parameters. Both endings throw ProgramEnd, so control returns to the menu only when the
 * exit is refused.
 */
#include "screens/leaving/leaving.h"

#include "screens/common/parameter_file.h"
#include "screens/common/program_end.h"
#include "ui/desktop.h"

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
    std::string farewell = ctx.dev.display.is_open() ? std::string(kReproach) + std::string(kFarewell) + "\n" : std::string();
    throw ProgramEnd{0, farewell};
}

namespace {

// The mouse cells of the "d" and "n" of a question's "(d/n)".
struct Answer {
    int x, y;
    // The pointer must be in exactly this cell, with button value 1 alone.
    bool hit(const MouseState& m) const { return m.buttons == 1 && m.x == x && m.y == y; }
};
// Mouse positions are zero-based cells times 8: the first question's "d" stands at screen column
// 54, row 11, so x = 53 * 8 = 424 and y = 10 * 8 = 80. Moving or rewording a question means
// recomputing these.
constexpr Answer kConfirmYes{424, 80}, kConfirmNo{440, 80};
constexpr Answer kSaveYes{504, 80}, kSaveNo{520, 80};

// Black screen, normal cursor, the start directory, status 0.
[[noreturn]] void shut_down(Context& ctx) {
    black_screen_at_start_place(ctx);
    mouse_reset(ctx);
    throw ProgramEnd{0, {}};
}

}  // namespace

Move confirm_exit(Context& ctx) {
    Console& con = ctx.con;
    write_status(con, " [\xFE] Izlazak iz programa");
    dim_menu_letters(con);
    con.save_rect(8, 10, 74, 13, ctx.screen_save);
    con.set_window(8, 10, 72, 12);
    con.clear_window();
    draw_frame(con, 64, 3);
    put_at(con, 15, 2, "Zaista zelite izlaz iz      -a (d/n)?");
    con.set_text_color(1);
    put_at(con, 38, 2, "Pisko");
    con.set_text_color(0);
    draw_shadow(con, 8, 72, 10, 12);

    auto back_to_menu = [&] {
        mouse_hide(ctx);
        con.restore_rect(8, 10, 74, 13, ctx.screen_save);
        return Move{State::idle_menu_bar};
    };
    mouse_show(ctx);
    for (;;) {
        mouse_poll(ctx);
        if (kConfirmNo.hit(ctx.mouse)) return back_to_menu();
        if (kConfirmYes.hit(ctx.mouse)) {
            mouse_hide(ctx);
            return {State::leave_program};
        }
        // The loop only notices the key; it is still waiting for the read below.
        if (key_waiting(ctx)) break;
    }
    if (read_char(ctx) == 'd') return {State::leave_program};
    return back_to_menu();
}

Move leave_program(Context& ctx) {
    if (!ctx.params.changed()) shut_down(ctx);
    Console& con = ctx.con;
    con.set_window(8, 10, 72, 12);
    // The new text starts further left and ends further right than the first question, so it
    // covers it without a clear. Its answer cells differ too: a button still held from the first
    // click answers nothing here.
    put_at(con, 5, 2, "Zelite li sacuvati trenutne vrijednosti parametara (d/n)?");
    mouse_show(ctx);
    for (;;) {
        mouse_poll(ctx);
        if (kSaveNo.hit(ctx.mouse)) shut_down(ctx);
        if (kSaveYes.hit(ctx.mouse)) {
            // A failed write ends the program with status 1 inside this call, so shut_down is then
            // not reached.
            save_parameters(ctx);
            shut_down(ctx);
        }
        if (key_waiting(ctx)) break;
    }
    if (read_char(ctx) == 'd') save_parameters(ctx);
    shut_down(ctx);
}

}  // namespace pisko
