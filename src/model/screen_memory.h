#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/cell_grid.h"
#include "devices/file_system.h"

namespace pisko {

// What each screen keeps between its states, for the whole run.

struct ChartMemory {
    std::int8_t marker_col = 5;
    std::int8_t marker_row = 2;
};

struct ParametersMemory {
    std::uint8_t row = 0;
};

struct FilesMenuMemory {
    std::uint8_t row = 0;
};

struct MessageEditorMemory {
    std::string typing;  // what is typed so far, until Enter makes it the message
};

enum class ActionFocus : std::uint8_t { signaliziraj, pohrani, izlaz };

struct MessageActionsMemory {
    ActionFocus focus = ActionFocus::signaliziraj;
    bool focus_used = false;        // a button has had the focus in this run
    ScreenSave name_box_save{};     // under the file-name box, while screen_save holds the message box's
    bool name_box_open = false;     // name_box_save holds the cells under a drawn file-name box
};

// The file browser's directory search.
struct BrowserMemory {
    std::vector<DirEntry> entries;
    std::size_t next = 0;        // the entry at hand for the next page
    bool later_page = false;
    bool just_opened = false;
};

// What the program was doing when a disk error came: the recovery of an
// error met while listing a directory or loading a message stays in the
// browser whatever disk_error_context says, so it never leads into the save
// of a message the user did not ask to save.
enum class DiskErrorWhere : std::uint8_t { saving, listing, loading };

struct ScreenMemory {
    ChartMemory chart;
    ParametersMemory parameters;
    FilesMenuMemory files;
    MessageEditorMemory editor;
    MessageActionsMemory actions;
    BrowserMemory browser;
    std::string disk_error_text;  // recorded by the disk-error hook, shown by the recovery
    DiskErrorWhere disk_error_where = DiskErrorWhere::saving;
};

}  // namespace pisko
