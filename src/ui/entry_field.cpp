/*
 * Collects keys from read_char into a string, echoing them on the console, until Enter or the
 * field's end rule stops the loop. Positions count from where the cursor stood on entry, so the
 * caller places it first.
 */
#include "ui/entry_field.h"

namespace pisko {

namespace {

constexpr std::uint8_t kEnter = '\r';
constexpr std::uint8_t kBackspace = '\b';
constexpr int kCursorHidden = 0;
constexpr int kCursorBlock = 1;

}  // namespace

std::string enter_field(Io& io, const EntryField& field) {
    Console& con = io.con;
    const int start_col = con.cursor_col(), start_row = con.cursor_row();
    // Where the character at index i of the field stands.
    auto go_to = [&](std::size_t i) {
        const int n = static_cast<int>(i);
        // With row_length 10, index 23 stands 3 columns right of the start and 2 rows below it.
        if (field.row_length > 0) con.goto_xy(start_col + n % field.row_length, start_row + n / field.row_length);
        else con.goto_xy(start_col + n, start_row);
    };

    std::string text;
    // A when_full field stops here without Enter; the other kinds stay in the loop when full.
    while (field.end != FieldEnd::when_full || text.size() < field.max_length) {
        const std::uint8_t c = read_char(io);
        if (c == kEnter) break;
        const bool full = text.size() >= field.max_length;
        if (full && field.end == FieldEnd::at_key_after_full) {
            // The key that ends a full field is not taken, not even half of it.
            if (c == 0) io.pending_scan_code.reset();
            break;
        }
        // A full only_enter field ignores further characters but still obeys Backspace.
        if (!full && field.accepts(c)) {
            con.put_char(c);
            text += static_cast<char>(c);
        } else if (c == kBackspace) {
            if (text.empty()) {
                beep(io);
            } else {
                text.pop_back();
                // Writing the blank moves the cursor on, so it is placed twice: to erase, then to
                // type there again.
                go_to(text.size());
                con.put_char(' ');
                go_to(text.size());
            }
        }
        if (field.typing) *field.typing = text;
        if (field.cursor_off_when_full)
            con.set_cursor_shape(text.size() >= field.max_length ? kCursorHidden : kCursorBlock);
    }
    return text;
}

}  // namespace pisko
