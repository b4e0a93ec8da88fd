/*
 * Feeds scripted keys to the message editor, one step per case, and checks what it stores, where
 * its cursor ends and what it draws. The session starts on the desktop and installs a hook that
 * records the cursor on each key read. Text, length and button focus are read from the context
 * after the step has returned, while the hint and the cursor shape have to be caught during a
 * read, before the editor changes them.
 */
#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

// The editor opened from the dropdown, with the keys typed that the case gives.
struct EditorSession : Session {
    std::pair<int, int> cursor_at_last_read{};

    EditorSession() {
        desktop();
        fake.input.on_read_key = [this] {
            cursor_at_last_read = {ctx.con.cursor_screen_col(), ctx.con.cursor_screen_row()};
        };
    }
    std::string message() const {
        return std::string(ctx.text.buffer.begin(), ctx.text.buffer.begin() + ctx.text.length);
    }
};

struct TypingCase {
    const char* what;
    std::vector<std::uint16_t> keys;  // Enter is added when the case ends with it
    bool enter;
    std::string text;
    // For n characters typed this is column 9 + n % 63 and row 5 + n / 63: 62 give {71, 5} and 63
    // give {9, 6}. The full text is last read at n = 565, hence {70, 13}.
    std::pair<int, int> cursor;  // at the last key read: where the next character would go
    // One ring belongs to each run, even if nothing is typed; a Backspace on an empty text adds
    // another.
    int bells;
};

// Lets a scratch input translate the text, so the lists hold the same key words a session would be
// given.
std::vector<std::uint16_t> typed(const std::string& text) {
    FakeInput in;
    std::vector<std::uint16_t> keys;
    in.type(text);
    while (!in.empty()) keys.push_back(in.read_key());
    return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MessageEditor, Typing) {
    const std::string row63(63, 'x');
    const std::string full(566, 'y');
    const std::vector<std::uint16_t> bs{key::backspace};
    const TypingCase cases[] = {
        {"letters, digits, space", typed("Sos 12"), true, "Sos 12", {15, 5}, 1},
        {"Enter first", {}, true, "", {9, 5}, 1},
        {"Backspace first rings", bs, true, "", {9, 5}, 2},
        {"63rd character wraps", typed(row63), true, row63, {9, 6}, 1},
        {"Backspace across the row", typed(row63) + bs, true, row63.substr(0, 62), {71, 5}, 1},
        {"Backspace then more", typed("ab") + bs + typed("c"), true, "ac", {11, 5}, 1},
        {"Backspace empties, then rings", typed("a") + bs + bs, true, "", {9, 5}, 2},
        {"punctuation, Tab and Esc dropped", typed("a.,-!?\t") + std::vector<std::uint16_t>{key::esc} + typed("b"),
         true, "ab", {11, 5}, 1},
        // An extended key gives 0, dropped, then its scan code: Up is 'H', Alt+D a blank,
        // F1 ';' and Alt+P 0x19 are dropped.
        {"extended keys", {key::up, key::alt_d, 0x3B00, key::alt_p}, true, "H ", {11, 5}, 1},
        {"Croatian letters dropped", typed("a") + std::vector<std::uint16_t>{key::s_caron, key::D_stroke, key::c_acute}
         + typed("b"), true, "ab", {11, 5}, 1},
        {"566 characters end the input", typed(full), false, full, {70, 13}, 1},  // no read after the last,
    };
    for (const auto& c : cases) {
        EditorSession s;
        for (auto k : c.keys) s.fake.input.key(k);
        if (c.enter) s.fake.input.key(key::enter);
        EXPECT_EQ(s.step({State::open_message_editor}), Move{State::message_actions}) << c.what;
        EXPECT_EQ(s.message(), c.text) << c.what;
        EXPECT_EQ(s.ctx.text.length, static_cast<std::int16_t>(c.text.size())) << c.what;
        EXPECT_EQ(s.cursor_at_last_read, c.cursor) << c.what;
        EXPECT_EQ(s.bells(), c.bells) << c.what;
        // The screen shows the text in rows of 63 from column 9 of row 5.
        for (std::size_t k = 0; k < 566; ++k) {
            std::uint8_t shown = s.ctx.con.grid.at(9 + static_cast<int>(k % 63), 5 + static_cast<int>(k / 63)).ch;
            // Cells past the end of the text are checked for blanks, so a character taken back by
            // Backspace must also vanish from the screen.
            ASSERT_EQ(shown, k < c.text.size() ? static_cast<std::uint8_t>(c.text[k]) : ' ') << c.what << " at " << k;
        }
    }
}

TEST(MessageEditor, DrawsTheBoxAndHandsOverToTheButtons) {
    EditorSession s;
    // Both values are first set to something else, so the checks below prove that the step itself
    // changes them.
    s.ctx.disk_error_context = DiskErrorContext::browser_drive;
    s.ctx.memory.actions.focus = ActionFocus::izlaz;
    std::string hint;
    int shape_while_typing = -1;
    // Takes the place of the session's hook. Enter is the one key queued, so both captures come
    // from the moment the editor waits for its first character.
    s.fake.input.on_read_key = [&] {
        hint = s.text(23, 15, 33);
        shape_while_typing = s.ctx.con.cursor_shape();
    };
    s.fake.input.key(key::enter);
    EXPECT_EQ(s.step({State::open_message_editor}), Move{State::message_actions});
    EXPECT_EQ(hint, "<Enter> za kraj unosenja poruke!!");
    EXPECT_EQ(shape_while_typing, 1);
    EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::message);
    EXPECT_EQ(s.ctx.memory.actions.focus, ActionFocus::signaliziraj);
    EXPECT_TRUE(s.ctx.memory.actions.focus_used);
    // The window covers the box without its shadow, which takes two more columns, up to 77, and
    // one more row, 18.
    EXPECT_EQ(s.ctx.con.window(), (Rect{5, 3, 75, 17}));
    EXPECT_EQ(s.ctx.con.grid.at(3, 25).ch, 0xFE);
    EXPECT_EQ(s.text(5, 3, 73), " \xDA" + std::string(67, '\xC4') + "\xBF \xB0\xB0");
    EXPECT_EQ(s.text(5, 4, 73), " \xB3 \xDA" + std::string(63, '\xC4') + "\xBF \xB3 \xB2\xB2");
    EXPECT_EQ(s.text(5, 18, 73), "\xB0\xB0" + std::string(71, '\xB2'));
    EXPECT_EQ(s.attr(9, 5), 0x70);
}

}  // namespace
}  // namespace pisko::test
