/*
 * Builds small compiled terminfo entries in memory to check how the cursor_address capability is
 * detected, then checks the decision made from a terminal's name and the parsing of the Esc delay.
 * The entry check has three outcomes: present, absent, or no answer when the bytes can't be read
 * as an entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace pisko {
namespace {

// A compiled entry with `strings` string offsets, cursor_address at `cup`.
std::string entry(int magic, int strings, int cup) {
    auto le16 = [](std::string& s, int v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    std::string e;
    // The header is six 16-bit numbers: magic, bytes of names, booleans, numbers, strings, and
    // size of the string table.
    for (int v : {magic, 3, 1, 1, strings, 4}) le16(e, v);
    e += std::string("ab", 2) + '\0';  // names
    e += '\1';                         // one boolean, ending on an even byte
    // Magic 01036 marks the format with 32-bit numbers; 0432 has 16-bit ones.
    e += std::string(magic == 01036 ? 4 : 2, '\x50');  // one number
    // cursor_address is string 10 in terminfo's fixed order. Offset 0xFFFF means absent, 0xFFFE
    // cancelled.
    for (int i = 0; i < strings; ++i) le16(e, i == 10 ? cup : 0xFFFF);
    e += "\x1b[H";
    return e;
}

TEST(Terminfo, CursorAddressInEitherFormat) {
    for (int magic : {0432, 01036}) {
        EXPECT_EQ(entry_has_cursor_address(entry(magic, 20, 0)), true) << magic;
        EXPECT_EQ(entry_has_cursor_address(entry(magic, 20, 0xFFFF)), false) << magic;
        EXPECT_EQ(entry_has_cursor_address(entry(magic, 20, 0xFFFE)), false) << magic;
        EXPECT_EQ(entry_has_cursor_address(entry(magic, 5, 0)), false) << magic;  // too few strings
    }
    EXPECT_EQ(entry_has_cursor_address("not a terminfo entry"), std::nullopt);
    // The offsets start at byte 18, so number 10 would be at 38, past the cut.
    EXPECT_EQ(entry_has_cursor_address(entry(0432, 20, 0).substr(0, 30)), std::nullopt);  // cut short
}

TEST(Terminfo, TermNames) {
    EXPECT_FALSE(terminal_can_move_cursor(nullptr));
    EXPECT_FALSE(terminal_can_move_cursor(""));
    EXPECT_FALSE(terminal_can_move_cursor("dumb"));
    EXPECT_TRUE(terminal_can_move_cursor("xterm-256color"));
    // A name with no entry to consult counts as able.
    EXPECT_TRUE(terminal_can_move_cursor("no-such-terminal-anywhere"));
    EXPECT_TRUE(terminal_can_move_cursor("../../etc/passwd"));
}

TEST(TerminalEscDelay, MillisecondsOrNone) {
    EXPECT_EQ(esc_delay_ms("300"), 300);
    EXPECT_EQ(esc_delay_ms("0"), 0);
    // Too large for 64 bits, yet capped at 10000 rather than refused.
    EXPECT_EQ(esc_delay_ms("99999999999999999999"), 10000);
    for (const char* bad : {static_cast<const char*>(nullptr), "", "-5", "12ms", " 7", "1e3"})
        EXPECT_EQ(esc_delay_ms(bad), std::nullopt) << (bad ? bad : "(unset)");
}

}  // namespace
}  // namespace pisko
