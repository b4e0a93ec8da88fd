#pragma once
#include <cstdint>

namespace pisko {

// Every screen state of the interactive program. A state runs, then names the
// next one; the program loop dispatches it, so states never nest.
enum class State : std::uint8_t {
    idle_menu_bar,
    highlighted_item,  // arg: the MenuItem
    show_info_box,
    show_intro_box,
    confirm_exit,
    leave_program,
    open_parameters_menu,
    parameters_menu,
    set_frequency,
    set_unit_length,
    reset_parameters,
    open_files_menu,
    files_menu,
    open_message_editor,
    message_actions,
    sound_message,
    save_message,
    message_name_entry,
    open_file_browser,
    show_directory_screen,
    browse_files,
    leave_file_browser,
    open_chart,
    chart,
    start_hangman,
    hangman_game,
    disk_error_recovery,
    count_,
};

struct Move {
    State state;
    int arg = 0;
    bool operator==(const Move&) const = default;
};

// The menu-bar items, left to right.
enum class MenuItem : std::uint8_t { info, parameters, files, chart, quiz, intro, exit };

}  // namespace pisko
