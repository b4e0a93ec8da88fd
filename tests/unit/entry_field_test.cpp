/*
 * Checks enter_field, which reads keys from the session's scripted keyboard, echoes the characters
 * its filter accepts and returns the text once the field's end rule is met. The keys are queued
 * before the call, because it keeps reading until the field ends or the script runs out. The tests
 * then compare the returned text, the screen cells, the next unread key and the number of beeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"
#include "ui/entry_field.h"

namespace pisko::test {
namespace {

bool lower_letter(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

struct FieldCase {
    const char* what;
    EntryField field;
    std::vector<std::uint16_t> keys;
    std::string typed;
    std::string shown;       // at the field's start, as long as the field
    char next;  // the character the keyboard gives after the field ended; 0: nothing
};

TEST(EntryField, EndsByItsRuleAndEchoesWhatItTakes) {
    const std::uint16_t a = key::letter('a'), b = key::letter('b'), c = key::letter('c'), d = key::letter('d');
    // With two places and the keys a, b, c, d, the default rule stops at b and leaves c unread,
    // at_key_after_full uses up c and leaves d, and only_enter ignores c and goes on to Enter.
    const FieldCase cases[] = {
        {"Enter ends; a refused key is not echoed", {3, lower_letter}, {a, key::letter('A'), b, key::enter, c}, "ab",
         "ab ", 'c'},
        {"the character that fills it ends it", {2, lower_letter}, {a, b, c}, "ab", "ab", 'c'},
        {"a full field ends at the next key", {2, lower_letter, FieldEnd::at_key_after_full}, {a, b, c, d}, "ab",
         "ab", 'd'},
        {"the extended key that ends a full field is used up whole",
         {2, lower_letter, FieldEnd::at_key_after_full}, {a, b, key::up, d}, "ab", "ab", 'd'},
        {"a full field waits for Enter", {2, lower_letter, FieldEnd::only_enter}, {a, b, c, key::enter, d}, "ab", "ab",
         'd'},
        {"Backspace erases the last character", {4, lower_letter}, {a, b, key::backspace, c, key::enter}, "ac", "ac  ",
         0},
    };
    for (const FieldCase& t : cases) {
        Session s;
        s.ctx.con.goto_xy(10, 3);
        for (std::uint16_t k : t.keys) s.fake.input.key(k);
        EXPECT_EQ(enter_field(s.ctx, t.field), t.typed) << t.what;
        // Reading the field's full length also shows that erased and unused places are blank, as
        // in "ac  ".
        EXPECT_EQ(s.text(10, 3, static_cast<int>(t.field.max_length)), t.shown) << t.what;
        if (t.next != 0) {
            EXPECT_EQ(read_char(s.ctx), t.next) << t.what;
        }
        // A refused character is dropped silently, so the rows with one expect no beep either.
        EXPECT_EQ(s.bells(), 0) << t.what;
    }
}

TEST(EntryField, BackspaceOnAnEmptyFieldBeeps) {
    Session s;
    s.fake.input.keys({key::backspace, key::enter});
    EXPECT_EQ(enter_field(s.ctx, {3, lower_letter}), "");
    EXPECT_EQ(s.bells(), 1);
}

TEST(EntryField, AWrappingFieldErasesOnTheRowItsLastCharacterStands) {
    Session s;
    s.ctx.con.set_window(11, 6, 13, 8);  // three characters a row
    // "abc" fills row 6 and 'd' starts row 7. The first backspace erases 'd'; the second has to
    // climb to the end of row 6 for 'c', which a plain console backspace cannot do, as it stops at
    // column 1.
    s.fake.input.keys({key::letter('a'), key::letter('b'), key::letter('c'), key::letter('d'), key::backspace,
                       key::backspace, key::letter('x'), key::enter});
    EXPECT_EQ(enter_field(s.ctx, {9, lower_letter, FieldEnd::when_full, 3}), "abx");
    EXPECT_EQ(s.text(11, 6, 3), "abx");
    EXPECT_EQ(s.text(11, 7, 3), "   ");
}

TEST(EntryField, TheCursorShowsWhetherMoreCanBeTyped) {
    Session s;
    s.ctx.con.set_cursor_shape(1);
    EntryField field{2, lower_letter, FieldEnd::only_enter, 0, true};
    // No Enter is queued, so the script runs out while the full field is still waiting, and the
    // exception leaves the cursor shape as it was at that moment.
    s.fake.input.keys({key::letter('a'), key::letter('b')});
    try {
        enter_field(s.ctx, field);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
}

}  // namespace
}  // namespace pisko::test
