#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/file_system.h"
#include "signal/signalling.h"
#include "ui/io.h"

namespace pisko {

// Where the program was started; every orderly end goes back there.
struct StartPlace {
    std::uint16_t drive = 2;  // C:, the one drive of a Linux file tree
    std::string dir;          // without the leading "/", empty at the root
    bool named = true;        // false when the directory had no name (deleted)
    std::string path() const { return "/" + dir; }
};

enum class ActionFocus : std::uint8_t { signaliziraj, pohrani, izlaz };

// The file browser's directory search, kept for the whole run.
struct BrowserMemory {
    std::vector<DirEntry> entries;
    std::size_t next = 0;        // the entry at hand for the next page
    bool later_page = false;
    bool just_opened = false;
};

// What screens keep between their states, for the whole run.
struct ScreenMemory {
    std::int8_t chart_marker_col = 5;
    std::int8_t chart_marker_row = 2;
    std::uint8_t parameters_row = 0;
    std::uint8_t files_row = 0;
    ActionFocus action_focus = ActionFocus::signaliziraj;
    bool action_focus_used = false;  // a button has had the focus in this run
    BrowserMemory browser;
    std::string disk_error_text;  // recorded by the disk-error hook
    ScreenSave name_box_save{};   // under the file-name box, while screen_save holds the message box's
    bool name_box_open = false;   // name_box_save holds the cells under a drawn file-name box
    // The buttons stand in the browser after a disk error there: its rows 19-21
    // are still on the screen, and screen_save holds the cells under them.
    bool browser_bottom_left = false;
};

// The whole program's state: the console and devices, the signal parameters,
// the text that gets sounded, and what the screens keep.
struct Context : Io {
    explicit Context(const Devices& devices) : Io(devices) {}

    Parameters params;
    SignalText text;
    StartPlace start;
    std::uint8_t disk_error_context = 0;
    bool disk_hook_installed = false;  // from the end of the interactive start-up on
    ScreenMemory memory;
};

inline void signal_char(Context& ctx, std::uint16_t index) {
    signal_char(ctx, ctx.params, ctx.text, index);
}

}  // namespace pisko
