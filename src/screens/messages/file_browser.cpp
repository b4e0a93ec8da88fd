#include "screens/messages/file_browser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/utf8.h"
#include "screens/common/disk_error_record.h"
#include "screens/messages/message_box.h"
#include "screens/messages/message_file.h"
#include "ui/desktop.h"
#include "ui/entry_field.h"

namespace pisko {

namespace {


constexpr int kBlack = 0, kBlue = 1, kRed = 4;
constexpr int kCursorHidden = 0, kCursorSolid = 1;

// Only entries this small can be messages.
constexpr std::uint32_t kMessageSizeLimit = 570;
constexpr int kPageEntries = 36;
constexpr int kPageRows = 9;
constexpr std::size_t kNameLength = 14;

constexpr std::string_view kPrompt = "             <ENTER> za unosenje imena datoteke! ";
constexpr std::string_view kMissingFile = "               Uneseno ime nepostojece datoteke!               ";

// Places in the browser box (columns 5-75, rows 3-20).
constexpr int kLabelCol = 4, kDriveRow = 4, kDirRow = 5, kValueCol = 21;
constexpr int kPromptCol = 5, kPromptRow = 17, kFieldCol = 19;
constexpr int kMarkCol = 66, kMoreBelowRow = 15, kMoreAboveRow = 7;
// The directory line ends before the box's right frame.
constexpr std::size_t kDirLineRoom = 49;

void save_browser_area(Context& ctx) { ctx.con.save_rect(5, 3, 77, 21, ctx.screen_save); }
void restore_browser_area(Context& ctx) { ctx.con.restore_rect(5, 3, 77, 21, ctx.screen_save); }
void set_browser_window(Console& con) { con.set_window(5, 3, 75, 20); }
void set_list_window(Console& con) { con.set_window(7, 8, 73, 18); }

// A name from the file tree as the screen shows it, one cell per character:
// printable ASCII as it is; a control byte, a character beyond ASCII or what
// strict UTF-8 cannot read as one becomes one "?", so nothing shows as
// mojibake, moves the cursor or rings the bell.
std::string screen_name(std::string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b >= 0x20 && b < 0x7F) {
            shown += name[i++];
            continue;
        }
        shown += '?';
        next_code_point(name, i);  // past the character, or past what cannot be one
    }
    return shown;
}

// A list entry fills its place; a longer name is cut and marked with "~" in the last place.
std::string entry_name(std::string_view name) {
    std::string shown = screen_name(name);
    if (shown.size() > kNameLength) shown = shown.substr(0, kNameLength - 1) + '~';
    return shown;
}

// The current directory as a name is typed: "\" between directories, a leading
// and a closing one ("\\" at the root). A path too long for the box keeps its
// end, the part that tells where one is.
std::string directory_line(const std::string& cwd) {
    std::string line = "\\";
    for (char c : cwd) {
        if (c != '/') {
            line += c;
        } else if (line.back() != '\\') {
            line += '\\';
        }
    }
    if (line.back() != '\\') line += '\\';
    if (line.size() == 1) line += '\\';
    line = screen_name(line);
    if (line.size() > kDirLineRoom) line = "..." + line.substr(line.size() - (kDirLineRoom - 3));
    return line;
}

void put_mark(Console& con, int row, char mark) {
    int color = con.text_color();
    con.set_text_color(kBlue);
    con.goto_xy(kMarkCol, row);
    con.put_char(static_cast<std::uint8_t>(mark));
    con.set_text_color(color);
}

bool entries_remain(const BrowserMemory& b) { return b.next < b.entries.size(); }

bool browser_name_char(std::uint8_t c) {
    return is_letter_or_digit(c) || c == ' ' || c == '.' || c == '-' || c == '_' || c == '+';
}

// The field at the prompt line; shared by the directory and the file-name entry.
std::string enter_name(Context& ctx, std::string_view label) {
    Console& con = ctx.con;
    put_at(con, kPromptCol, kPromptRow, std::string(48, ' '));
    con.set_text_color(kBlack);
    put_at(con, kPromptCol, kPromptRow, label);
    con.set_cursor_shape(kCursorSolid);
    con.set_text_color(kBlue);
    return enter_field(ctx, {kNameLength, browser_name_char, FieldEnd::at_key_after_full});
}

Move drive_entry(Context& ctx) {
    Console& con = ctx.con;
    ctx.disk_error_context = DiskErrorContext::browser_drive;
    con.goto_xy(kValueCol, kDriveRow);
    con.set_text_color(kBlue);
    con.set_cursor_shape(kCursorSolid);
    wait_for_key(ctx);
    // Only "c" names a drive, C:, the one file tree, which is always current.
    con.goto_xy(kValueCol, kDriveRow);
    con.put_char('C');
    con.set_text_color(kBlack);
    con.set_cursor_shape(kCursorHidden);
    return {State::show_directory_screen};
}

Move directory_entry(Context& ctx) {
    std::string name = enter_name(ctx, "Direktorij  : ");
    // A directory that cannot be entered leaves the current one as it is.
    ctx.dev.files.change_dir(name);
    ctx.con.set_cursor_shape(kCursorHidden);
    return {State::show_directory_screen};
}

Move show_loaded_message(Context& ctx) {
    Console& con = ctx.con;
    restore_browser_area(ctx);
    con.set_text_color(kBlack);
    draw_message_box(con, false);
    con.goto_xy(1, 1);
    con.set_cursor_shape(kCursorHidden);
    con.put_formatted("%s", reinterpret_cast<const char*>(ctx.text.buffer.data()));
    set_message_box_window(con);
    if (!ctx.memory.actions.focus_used) ctx.memory.actions.focus = ActionFocus::signaliziraj;
    return {State::message_actions};
}

Move file_name_entry(Context& ctx) {
    Console& con = ctx.con;
    std::string name = enter_name(ctx, "Ime datoteke: ");
    SignalText loaded;
    FileResult result{ENOENT};
    if (name != "." && name != "..") result = read_message(ctx.dev.files, name, loaded);
    if (!result.ok()) {
        if (is_disk_error(result, DiskOperation::read)) {
            record_disk_error(ctx, result, DiskOperation::read, DiskErrorWhere::loading);
            return {State::disk_error_recovery};
        }
        beep(ctx);
        con.set_text_color(kBlack);
        con.set_cursor_shape(kCursorHidden);
        put_at(con, kPromptCol, kPromptRow, kMissingFile);
        wait_for_key(ctx);
        return {State::browse_files};
    }
    ctx.text = loaded;
    return show_loaded_message(ctx);
}

}  // namespace

Move open_file_browser(Context& ctx) {
    save_browser_area(ctx);
    ctx.memory.browser.just_opened = true;
    return {State::show_directory_screen};
}

Move show_directory_screen(Context& ctx) {
    Console& con = ctx.con;
    if (ctx.memory.browser.just_opened) {
        ctx.memory.browser.just_opened = false;
        con.set_window(1, 1, 80, 25);
        mark_status_open(con);
    }
    draw_shadow(con, 5, 75, 3, 20);
    set_browser_window(con);
    draw_frame(con, 70, 18);

    con.set_text_color(kRed);
    put_at(con, kLabelCol, kDriveRow, "D");
    con.set_text_color(kBlack);
    con.put_text("isk           : ");
    put_at(con, kLabelCol, kDirRow, "Di");
    con.set_text_color(kRed);
    con.put_text("r");
    con.set_text_color(kBlack);
    con.put_text("ektorij     : ");
    put_at(con, kLabelCol, 2, "Popis datoteka (manjih od 570 bytova)");

    set_list_window(con);
    draw_frame(con, 66, 11);
    set_browser_window(con);

    con.set_text_color(kBlue);
    put_at(con, kValueCol, kDriveRow, "C");
    con.goto_xy(kValueCol, kDirRow);
    con.put_text(directory_line(ctx.dev.files.current_dir()));
    con.set_text_color(kBlack);
    return {State::browse_files};
}

bool list_page(Context& ctx, bool restart) {
    Console& con = ctx.con;
    BrowserMemory& b = ctx.memory.browser;
    con.set_text_color(kBlack);
    set_list_window(con);
    draw_frame(con, 66, 11);
    if (restart) {
        b.entries.clear();
        b.next = 0;
        FileResult result = ctx.dev.files.list_dir(b.entries);
        if (!result.ok()) {
            // A directory that cannot be read lists nothing.
            b.entries.clear();
            if (is_disk_error(result, DiskOperation::read)) {
                record_disk_error(ctx, result, DiskOperation::read, DiskErrorWhere::listing);
                // The recovery writes into the browser box.
                set_browser_window(con);
                return false;
            }
        }
    }
    int shown = 0;
    for (; entries_remain(b) && shown < kPageEntries; ++b.next) {
        const DirEntry& e = b.entries[b.next];
        if (!e.is_directory && e.size >= kMessageSizeLimit) continue;
        con.goto_xy(5 + 15 * (shown / kPageRows), 2 + shown % kPageRows);
        // Blue for the directory attribute alone; a read-only file stays black.
        con.set_text_color(e.is_directory && e.writable ? kBlue : kBlack);
        con.put_text(entry_name(e.name));
        ++shown;
    }
    set_browser_window(con);
    return true;
}

Move leave_file_browser(Context& ctx) {
    restore_browser_area(ctx);
    ctx.con.set_window(1, 1, 80, 25);
    return {State::idle_menu_bar};
}

Move browse_files(Context& ctx) {
    Console& con = ctx.con;
    BrowserMemory& b = ctx.memory.browser;
    if (!list_page(ctx, true)) return {State::disk_error_recovery};
    con.set_text_color(kBlack);
    put_at(con, kPromptCol, kPromptRow, kPrompt);
    b.later_page = false;
    for (;;) {
        if (entries_remain(b)) put_mark(con, kMoreBelowRow, '\x1F');
        if (b.later_page) put_mark(con, kMoreAboveRow, '\x1E');
        con.goto_xy(kFieldCol, kPromptRow);
        switch (read_key(ctx)) {
            case key::down:
                if (entries_remain(b)) {
                    if (!list_page(ctx, false)) return {State::disk_error_recovery};
                    b.later_page = true;
                }
                break;
            case key::up:
                if (b.later_page) {
                    if (!list_page(ctx, true)) return {State::disk_error_recovery};
                    b.later_page = false;
                }
                break;
            case key::esc:
                return leave_file_browser(ctx);
            case key::alt('D'):
                return drive_entry(ctx);
            case key::alt('R'):
                return directory_entry(ctx);
            case key::enter:
                return file_name_entry(ctx);
            default:
                break;
        }
        con.set_text_color(kBlue);
        con.goto_xy(kFieldCol, kPromptRow);
    }
}

}  // namespace pisko
