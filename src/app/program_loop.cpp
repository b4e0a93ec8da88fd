/*
 * Turns the program's screens into a state machine driven by a lookup table. Each state is an
 * operation that does its work on the shared Context and returns a Move, which names the next
 * state and carries one integer for it. run_states feeds each returned move back into run_state,
 * which picks the operation from the table by the state's number. No state is called from another
 * through this table, so the call stack does not grow as the user moves between screens.
 */
#include "app/program_loop.h"

#include <array>

#include "screens/chart/chart.h"
#include "screens/disk_errors/disk_errors.h"
#include "screens/hangman/hangman.h"
#include "screens/info/info_boxes.h"
#include "screens/leaving/leaving.h"
#include "screens/menu_bar/menu_bar.h"
#include "screens/messages/file_browser.h"
#include "screens/messages/files_menu.h"
#include "screens/messages/message_actions.h"
#include "screens/messages/message_editor.h"
#include "screens/messages/message_saving.h"
#include "screens/params/parameter_entry.h"
#include "screens/params/parameters_menu.h"

namespace pisko {

namespace {

using StateFunction = Move (*)(Context&, int);

// Gives an operation that needs no argument the table's signature by dropping the integer. The
// operation is a template parameter, so each one gets a function of its own whose address fits the
// table.
template <Move (*F)(Context&)>
Move plain(Context& ctx, int) {
    return F(ctx);
}

// The state graph in one place: each state and the operation that runs it.
constexpr std::array<StateFunction, static_cast<std::size_t>(State::count_)> kStates = [] {
    // Every slot starts as a null pointer and run_state does not test for one, so a new State
    // needs its own set line below.
    std::array<StateFunction, static_cast<std::size_t>(State::count_)> t{};
    auto set = [&t](State s, StateFunction f) { t[static_cast<std::size_t>(s)] = f; };
    set(State::idle_menu_bar, [](Context& c, int) { return idle_menu_bar(c); });
    set(State::highlighted_item, [](Context& c, int item) { return highlighted_item(c, static_cast<MenuItem>(item)); });
    set(State::show_info_box, plain<show_info_box>);
    set(State::show_intro_box, plain<show_intro_box>);
    set(State::confirm_exit, plain<confirm_exit>);
    set(State::leave_program, plain<leave_program>);
    set(State::open_parameters_menu, plain<open_parameters_menu>);
    set(State::parameters_menu, plain<parameters_menu>);
    set(State::set_frequency, plain<set_frequency>);
    set(State::set_unit_length, plain<set_unit_length>);
    set(State::reset_parameters, plain<reset_parameters>);
    set(State::open_files_menu, plain<open_files_menu>);
    set(State::files_menu, plain<files_menu>);
    set(State::open_message_editor, plain<open_message_editor>);
    set(State::message_actions, plain<message_actions>);
    set(State::sound_message, plain<sound_message>);
    set(State::save_message, plain<save_message>);
    set(State::message_name_entry, plain<message_name_entry>);
    set(State::open_file_browser, plain<open_file_browser>);
    set(State::show_directory_screen, plain<show_directory_screen>);
    set(State::browse_files, plain<browse_files>);
    set(State::leave_file_browser, plain<leave_file_browser>);
    set(State::open_chart, plain<open_chart>);
    set(State::chart, plain<chart>);
    set(State::start_hangman, plain<start_hangman>);
    set(State::hangman_game, plain<hangman_game>);
    set(State::disk_error_recovery, plain<disk_error_recovery>);
    return t;
}();

}  // namespace

Move run_state(Context& ctx, Move move) {
    // Half of an extended key read by the last state is not a key for this one.
    ctx.pending_scan_code.reset();
    // Only highlighted_item uses the argument, as the menu item; the other entries ignore it.
    return kStates[static_cast<std::size_t>(move.state)](ctx, move.arg);
}

void run_states(Context& ctx, Move first) {
    Move move = first;
    // The loop has no exit of its own: only an exception thrown inside a state leaves it.
    for (;;) move = run_state(ctx, move);
}

}  // namespace pisko
