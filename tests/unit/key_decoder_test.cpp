#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pisko {
namespace {

using Kind = TerminalInput::Kind;

std::vector<TerminalInput> drain(KeyDecoder& d) {
    std::vector<TerminalInput> out;
    while (auto in = d.next()) out.push_back(*in);
    return out;
}

// Everything the bytes give once the timeout has passed.
std::vector<TerminalInput> decode(const std::string& bytes) {
    KeyDecoder d;
    d.feed(bytes, 0);
    d.settle(1000);
    return drain(d);
}

std::vector<std::uint16_t> keys_of(const std::string& bytes) {
    std::vector<std::uint16_t> keys;
    for (const TerminalInput& in : decode(bytes)) {
        EXPECT_EQ(in.kind, Kind::key) << "in " << testing::PrintToString(bytes);
        keys.push_back(in.key);
    }
    return keys;
}

struct KeyCase {
    std::string bytes;
    std::vector<std::uint16_t> keys;
};

const std::vector<KeyCase> kKeyCases = {
    // Letters with US scan codes, either case; the digit row.
    {"aAqQkK", {0x1E61, 0x1E41, 0x1071, 0x1051, 0x256B, 0x254B}},
    {"yYzZ", {0x1579, 0x1559, 0x2C7A, 0x2C5A}},
    {"1234567890", {0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837, 0x0938, 0x0A39, 0x0B30}},
    // Shifted digits as the Croatian layout gives them.
    {"!\"#$%&/()=", {0x0221, 0x0322, 0x0423, 0x0524, 0x0625, 0x0726, 0x082F, 0x0928, 0x0A29, 0x0B3D}},
    {"-.,;'", {0x0C2D, 0x342E, 0x332C, 0x273B, 0x2827}},
    {"\r\x7f\b\t ", {0x1C0D, 0x0E08, 0x0E08, 0x0F09, 0x3920}},
    {"\x01\x1a", {0x1E01, 0x2C1A}},
    {"\x1b", {0x011B}},
    {"\x1b\x1b", {0x011B, 0x011B}},
    // Cursor and paging keys in their CSI and SS3 forms.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
    // F1-F12: SS3, CSI ~, the Linux console.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {0x3B00, 0x3F00, 0x4000, 0x4400, 0x8500, 0x8600}},
    {"\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
    // Ctrl and Alt (xterm's CSI 1;m X and CSI n;m ~) give the PC's own values;
    // Shift with a cursor or paging key stays the plain key; Alt outweighs Ctrl.
    {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~", {0x7300, 0x7400, 0x7500, 0x7600, 0x7700, 0x8400}},
    {"\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~", {0x8D00, 0x9100, 0x9200, 0x9300}},
    {"\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C", {0x9800, 0xA000, 0x9B00, 0x9D00}},
    {"\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~", {0x9700, 0x9F00, 0x9900, 0xA100, 0xA200, 0xA300}},
    {"\x1b[1;2A\x1b[1;2D\x1b[5;2~\x1b[3;2~\x1b[1;2H", {0x4800, 0x4B00, 0x4900, 0x5300, 0x4700}},
    {"\x1b[1;6C\x1b[1;7C\x1b[1;9C\x1b[1;4A", {0x7400, 0x9D00, 0x9D00, 0x9800}},
    {"\x1b[1;5P\x1b[15;5~\x1b[21;5~\x1b[24;5~", {0x5E00, 0x6200, 0x6700, 0x8A00}},
    {"\x1b[1;3P\x1b[1;3S\x1b[21;3~\x1b[23;3~", {0x6800, 0x6B00, 0x7100, 0x8B00}},
    {"\x1b[1;2P\x1b[21;2~\x1b[23;2~\x1bO5P\x1bO1;3Q", {0x5400, 0x5D00, 0x8700, 0x5E00, 0x6900}},
    // rxvt: Shift and Ctrl in the final byte, Alt as an ESC before the key.
    {"\x1b[a\x1b[d\x1bOc\x1bOd\x1b[5^\x1b[6^\x1b[3$\x1b[7@", {0x4800, 0x4B00, 0x7400, 0x7300, 0x8400, 0x7600, 0x5300, 0x7700}},
    {"\x1b\x1b[A\x1b\x1b[5~\x1b\x1bOP", {0x9800, 0x9900, 0x6800}},
    // Alt+letter in either case, Alt+digit; ESC O and ESC [ alone are Alt+O, Alt+[.
    {"\x1bk\x1bK\x1b" "a\x1bq\x1bi", {0x2500, 0x2500, 0x1E00, 0x1000, 0x1700}},
    {"\x1b" "1\x1b" "9\x1b" "0", {0x7800, 0x8000, 0x8100}},
    {"\x1bO", {0x1800}},
    {"\x1b[", {0x1A00}},
    // Alt with any other key is one key: the PC's Alt value, or one no screen knows.
    {"\x1b\r\x1b-\x1b=\x1b\t\x1b\x7f\x1b\b", {0x1C00, 0x8200, 0x8300, 0xA500, 0x0E00, 0x0E00}},
    {"\x1b/\x1b.\x1b,\x1b;\x1b'\x1b]\x1b`\x1b\\", {0x3500, 0x3400, 0x3300, 0x2700, 0x2800, 0x1B00, 0x2900, 0x2B00}},
    {"\x1b!\x1b_\x1b+\x1b?\x1b ", {0x7800, 0x8200, 0x8300, 0x3500, 0x3920}},
    {"\x1b\x01\x1b\x1d\x1b\xe2\x82\xac", {key::no_pc_key, key::no_pc_key, key::no_pc_key}},
    {"\x1b\x1bk", {0x011B, 0x2500}},
    // The Croatian letters as the Croatian layout gives them; with Alt, Alt with their key.
    {"\xc5\xa1\xc5\xa0\xc4\x91\xc4\x90\xc4\x8d", {0x1AE7, 0x1AE6, 0x1BD0, 0x1BD1, 0x279F}},
    {"\xc4\x8c\xc4\x87\xc4\x86\xc5\xbe\xc5\xbd", {0x27AC, 0x2886, 0x288F, 0x2BA7, 0x2BA6}},
    {"\x1b\xc5\xa1\x1b\xc4\x8d\x1b\xc5\xbd", {0x1A00, 0x2700, 0x2B00}},
    // Other characters beyond ASCII, and broken UTF-8, are dropped.
    {"a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c", {0x1E61, 0x3062, 0x2E63}},
    {"\xc5" "a\xa1" "b\xe2\x82" "c\xc0\x81\xe0\x80\x81" "d", {0x1E61, 0x3062, 0x2E63, 0x2064}},
    {"\xed\xa0\x80" "a\xf4\x90\x80\x80" "b\xf0\x8f\xbf\xbf" "c", {0x1E61, 0x3062, 0x2E63}},
    // Unknown, malformed and overlong sequences are dropped, what follows is kept.
    {"a\x1b[99~b", {0x1E61, 0x3062}},
    {"\x1b[?1;2cx", {0x2D78}},
    {"\x1b[?1036;1$yx\x1b[4;2$yx", {0x2D78, 0x2D78}},
    {"\x1b[1;2;3Xy\x1b[1;2;3~y", {0x1579, 0x1579}},
    {"\x1b[" + std::string(200, '1') + "Ab", {0x3062}},
    {"\x1b[12", {}},
    {"\x1b[1\rz", {0x1C0D, 0x2C7A}},
};

TEST(KeyDecoder, DecodesTheKeyTable) {
    for (const KeyCase& c : kKeyCases) EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, CtrlCIsABreakEvenInsideASequence) {
    for (const std::string bytes : {"\x03", "\x1b[1\x03"}) {
        auto in = decode(bytes);
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(in[0].kind, Kind::brk);
    }
}

// An Esc key pressed before a sequence stays a key of its own, however the
// sequence ends: finished, dropped, broken off by a byte, or by Ctrl-C.
TEST(KeyDecoder, AnEscBeforeASequenceIsNeverLost) {
    const TerminalInput esc{Kind::key, 0x011B, {}}, brk{Kind::brk, 0, {}};
    auto k = [](std::uint16_t v) { return TerminalInput{Kind::key, v, {}}; };
    const std::vector<std::pair<std::string, std::vector<TerminalInput>>> cases = {
        {"\x1b\x03", {esc, brk}},                             // Esc, then the break
        {"\x1b\x1b\x03", {esc, esc, brk}},                     // two Escs, then the break
        {"\x1b\x1b[1\x03", {esc, brk}},                        // a sequence cut by the break
        {"\x1b\x1b[1\r", {esc, k(0x1C0D)}},                     // an abandoned sequence
        {"\x1b\x1bO\r", {esc, k(0x1800), k(0x1C0D)}},           // ESC O cut off: Alt+O
        {"\x1b\x1b[[x", {esc, k(0x2D78)}},                       // ESC [ [ and no Linux F-key
        {"\x1b\x1b[99~", {esc}},                                // an unknown key
        {"\x1b\x1b[" + std::string(40, '1') + "A", {esc}},       // an overlong sequence
        {"\x1b\x1b[<0;3;4M", {esc, {Kind::mouse, 0, {3, 4, 1}}}},  // a pointer report
        {"\x1b\x1b[Z", {esc, k(0x0F00)}},                        // Shift+Tab
        {"\x1b\x1b[A", {k(0x9800)}},                             // Alt with a cursor key takes it
    };
    for (const auto& [bytes, want] : cases) EXPECT_EQ(decode(bytes), want) << testing::PrintToString(bytes);
}

TEST(KeyDecoder, LoneEscIsSettledByTheEscDelay) {
    for (std::int64_t delay : {KeyDecoder::kEscTimeoutMs, std::int64_t{40}, std::int64_t{1000}}) {
        KeyDecoder d(DecoderOptions{delay, true});
        d.feed("\x1b", 100);
        EXPECT_EQ(d.deadline(), 100 + delay);
        d.settle(100 + delay - 1);
        EXPECT_TRUE(drain(d).empty());
        d.settle(100 + delay);
        EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x011B, {}}}));
        EXPECT_FALSE(d.deadline());

        // A letter within the delay makes Alt+letter; after it, Esc and the letter.
        d.feed("\x1b", 2000);
        d.feed("k", 2000 + delay - 1);
        EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x2500, {}}}));
        d.feed("\x1b", 3000);
        d.feed("k", 3000 + delay);
        EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x011B, {}}, {Kind::key, 0x256B, {}}}));
    }
}

std::vector<std::uint16_t> keys_in_locale(const std::string& bytes, bool utf8) {
    KeyDecoder d(DecoderOptions{KeyDecoder::kEscTimeoutMs, utf8});
    d.feed(bytes, 0);
    d.settle(1000);
    std::vector<std::uint16_t> keys;
    for (const TerminalInput& in : drain(d)) keys.push_back(in.key);
    return keys;
}

// What xterm sends for Alt with a key when it sets the eighth bit: the code
// plus 0x80, as UTF-8 in a UTF-8 locale and as one byte in any other.
TEST(KeyDecoder, EightBitAltInEitherLocale) {
    struct Case {
        const char* what;
        std::string utf8, single_byte;
        std::uint16_t key;
    };
    const std::vector<Case> cases = {
        {"Alt+a", "\xc3\xa1", "\xe1", 0x1E00},         {"Alt+A", "\xc3\x81", "\xc1", 0x1E00},
        {"Alt+d", "\xc3\xa4", "\xe4", 0x2000},         {"Alt+k", "\xc3\xab", "\xeb", 0x2500},
        {"Alt+p", "\xc3\xb0", "\xf0", 0x1900},         {"Alt+q", "\xc3\xb1", "\xf1", 0x1000},
        {"Alt+O", "\xc3\x8f", "\xcf", 0x1800},         {"Alt+[", "\xc3\x9b", "\xdb", 0x1A00},
        {"Alt+1", "\xc2\xb1", "\xb1", 0x7800},         {"Alt+0", "\xc2\xb0", "\xb0", 0x8100},
        {"Alt+-", "\xc2\xad", "\xad", 0x8200},         {"Alt+=", "\xc2\xbd", "\xbd", 0x8300},
        {"Alt+Enter", "\xc2\x8d", "\x8d", 0x1C00},     {"Alt+Tab", "\xc2\x89", "\x89", 0xA500},
        {"Alt+Backspace", "\xc3\xbf", "\xff", 0x0E00}, {"Alt+Esc", "\xc2\x9b", "\x9b", 0x0100},
        {"Alt+Ctrl+A", "\xc2\x81", "\x81", key::no_pc_key},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_in_locale(c.utf8, true), std::vector<std::uint16_t>{c.key}) << c.what << " in UTF-8";
        EXPECT_EQ(keys_in_locale(c.single_byte, false), std::vector<std::uint16_t>{c.key}) << c.what << " in one byte";
    }
}

TEST(KeyDecoder, EightBitAltMatchesTheEscForm) {
    for (int b = 0; b < 0x80; ++b) {
        if (b == 0x03 || b == 0x1B) continue;  // Ctrl-C is a break; ESC ESC may be two Esc keys
        const char alt_byte = static_cast<char>(b + 0x80);
        const std::string as_utf8 = {static_cast<char>(0xC0 | (b + 0x80) >> 6), static_cast<char>(0x80 | (b & 0x3F))};
        const std::vector<std::uint16_t> esc_form = keys_in_locale(std::string("\x1b") + static_cast<char>(b), true);
        ASSERT_EQ(esc_form.size(), 1u) << "byte " << b;
        EXPECT_EQ(keys_in_locale(as_utf8, true), esc_form) << "byte " << b;
        EXPECT_EQ(keys_in_locale(std::string(1, alt_byte), false), esc_form) << "byte " << b;
    }
}

// The answer to the question for the cursor's style, while it is awaited: taken
// whole, reported as the style, never typed; keys around it kept; an ESC P that
// does not go on as an answer is Alt+P with what was typed after it.
TEST(KeyDecoder, TheCursorStyleAnswerIsTakenWholeAndNeverTyped) {
    const TerminalInput alt_p{Kind::key, 0x1900, {}}, up{Kind::key, 0x4800, {}}, x{Kind::key, 0x2D78, {}};
    auto style = [](int n) { return TerminalInput{Kind::cursor_style, 0, {}, n}; };
    auto key = [](std::uint16_t k) { return TerminalInput{Kind::key, k, {}}; };
    struct Case {
        std::string bytes;
        std::vector<TerminalInput> events;
    };
    const std::vector<Case> cases = {
        {"\x1bP1$r2 q\x1b\\", {style(2)}},
        {"x\x1bP1$r6 q\x1b\\\x1b[A", {x, style(6), up}},
        {"\x1b\x1bP1$r4 q\x1b\\", {key(0x011B), style(4)}},
        {"\x1bP0$r1 q\x1b\\", {style(1)}},  // older xterm's status number for a valid answer
        // Answers that name no style are dropped all the same.
        {"\x1bP0$r\x1b\\x", {x}},
        {"\x1bP1$r0;1m\x1b\\x", {x}},
        {"\x1bP1$r123 q\x1b\\x", {x}},
        {"\x1bP1$r" + std::string(100, '1') + " q\x1b\\x", {x}},
        // Cut short by a key's sequence or a control: the answer dropped, the key kept.
        {"\x1bP1$r2\x1b[Ax", {up, x}},
        {"\x1bP1$r2\rx", {key(0x1C0D), x}},
        // Alt+P, and keys typed after it.
        {"\x1bP", {alt_p}},
        {"\x1bPx", {alt_p, x}},
        {"\x1bP12$x", {alt_p, key(0x0231), key(0x0332), key(0x0524), x}},
        {"\x1bP1\x1b[A", {alt_p, key(0x0231), up}},
        {"\x1bP\x03", {alt_p, {Kind::brk, 0, {}}}},
        {"\x1bP1$", {alt_p, key(0x0231), key(0x0524)}},
    };
    for (const Case& c : cases) {
        // In one read, then split anywhere with gaps below the Esc delay.
        for (std::size_t at = c.bytes.size(); at >= 1; --at) {
            KeyDecoder d;
            d.await_reply(10000);
            d.feed(c.bytes.substr(0, at), 0);
            d.settle(KeyDecoder::kEscTimeoutMs - 1);
            d.feed(c.bytes.substr(at), KeyDecoder::kEscTimeoutMs - 1);
            d.settle(1000);
            EXPECT_EQ(drain(d), c.events) << testing::PrintToString(c.bytes) << " split at " << at;
            EXPECT_FALSE(d.deadline());
        }
    }
}

TEST(KeyDecoder, ESCPIsAltPOnceTheAnswerCameOrTheWaitIsOver) {
    const std::vector<TerminalInput> alt_p = {{Kind::key, 0x1900, {}}};
    KeyDecoder answered;
    answered.await_reply(10000);
    answered.feed("\x1bP1$r2 q\x1b\\", 0);
    drain(answered);
    answered.feed("\x1bP", 10);
    EXPECT_EQ(drain(answered), alt_p);
    EXPECT_FALSE(answered.deadline());

    KeyDecoder late;
    late.await_reply(50);
    late.feed("\x1bP", 51);
    EXPECT_EQ(drain(late), alt_p);
}

// A report the terminal has begun is its own, however late the rest of it comes.
TEST(KeyDecoder, ASplitReportIsFinishedWhateverTheGap) {
    struct Case {
        std::string bytes;
        TerminalInput event;
    };
    const std::vector<Case> cases = {
        {"\x1b[<0;12;5M", {Kind::mouse, 0, {12, 5, 1}}},
        {"\x1b[M\x20\x2c\x25", {Kind::mouse, 0, {12, 5, 1}}},
        {"\x1b[1;5C", {Kind::key, 0x7400, {}}},
        {"\x1bO5P", {Kind::key, 0x5E00, {}}},
        {"\xc4\x8d", {Kind::key, 0x279F, {}}},
    };
    for (const Case& c : cases) {
        // ESC, ESC [ and ESC O alone are keys once the delay has passed.
        const std::size_t first_split = c.bytes[0] == '\x1b' ? 3 : 1;
        for (std::size_t at = first_split; at < c.bytes.size(); ++at) {
            KeyDecoder d;
            d.feed(c.bytes.substr(0, at), 0);
            EXPECT_FALSE(d.deadline());
            d.settle(60000);
            d.feed(c.bytes.substr(at), 60000);
            d.settle(120000);
            EXPECT_EQ(drain(d), std::vector<TerminalInput>{c.event}) << testing::PrintToString(c.bytes) << " split at " << at;
        }
    }
    // One that never goes on is dropped by what comes instead.
    KeyDecoder d;
    d.feed("\x1b[<0;12", 0);
    d.settle(60000);
    d.feed("\x1b[Bx", 60000);
    EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x5000, {}}, {Kind::key, 0x2D78, {}}}));
}

std::vector<MouseReport> mice_of(const std::string& bytes) {
    std::vector<MouseReport> out;
    for (const TerminalInput& in : decode(bytes)) {
        EXPECT_EQ(in.kind, Kind::mouse);
        out.push_back(in.mouse);
    }
    return out;
}

TEST(KeyDecoder, MouseReportsTrackTheButtonsHeld) {
    struct Case {
        std::string bytes;
        std::vector<MouseReport> reports;
    };
    const std::vector<Case> cases = {
        {"\x1b[<0;10;5M\x1b[<0;10;5m", {{10, 5, 1}, {10, 5, 0}}},
        {"\x1b[<2;3;4M\x1b[<2;3;4m", {{3, 4, 2}, {3, 4, 0}}},
        {"\x1b[<1;3;4M", {{3, 4, 4}}},
        {"\x1b[<35;40;5M", {{40, 5, 0}}},
        {"\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<2;2;1M\x1b[<0;2;1m", {{1, 1, 1}, {2, 1, 1}, {2, 1, 3}, {2, 1, 2}}},
        // Motion without a button clears a press whose release got lost.
        {"\x1b[<0;1;1M\x1b[<35;2;1M", {{1, 1, 1}, {2, 1, 0}}},
        {"\x1b[<4;7;8M", {{7, 8, 1}}},  // with Shift
        // The wheel and malformed reports are dropped.
        {"\x1b[<64;1;1M\x1b[<65;1;1M\x1b[<0;10M\x1b[<0;0;5M\x1b[<0;1;2;3M\x1b[<0;1;=1M\x1b[<0;1;1X", {}},
        // The old X10 encoding.
        {"\x1b[M\x20\x2a\x25\x1b[M\x23\x2a\x25", {{10, 5, 1}, {10, 5, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(mice_of(c.bytes), c.reports) << testing::PrintToString(c.bytes);
}

// Complete sequences, each leaving no button held, with what they give.
struct Piece {
    std::string bytes;
    std::vector<TerminalInput> events;
};

std::vector<Piece> pieces() {
    std::vector<Piece> out;
    for (const KeyCase& c : kKeyCases) {
        // A sequence still open at its end would take the next piece's bytes.
        if (c.bytes.back() == '\x1b' || c.bytes.ends_with("\x1bO") || c.bytes.ends_with("\x1b[") || c.bytes == "\x1b[12")
            continue;
        Piece p{c.bytes, {}};
        for (std::uint16_t k : c.keys) p.events.push_back({Kind::key, k, {}});
        out.push_back(p);
    }
    out.push_back({"\x1b[<0;12;7M\x1b[<0;12;7m",
                   {{Kind::mouse, 0, {12, 7, 1}}, {Kind::mouse, 0, {12, 7, 0}}}});
    out.push_back({"\x1b[<35;80;25M", {{Kind::mouse, 0, {80, 25, 0}}}});
    out.push_back({"\x03", {{Kind::brk, 0, {}}}});
    return out;
}

TEST(KeyDecoder, SequencesDecodeAlikeHoweverTheyAreSplit) {
    const std::vector<Piece> pool = pieces();
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::string stream;
        std::vector<TerminalInput> expected;
        for (int i = 0; i < 20; ++i) {
            const Piece& p = pool[rng() % pool.size()];
            stream += p.bytes;
            expected.insert(expected.end(), p.events.begin(), p.events.end());
        }
        // Random chunks, then byte by byte, with gaps below the timeout.
        for (bool bytewise : {false, true}) {
            KeyDecoder d;
            std::int64_t t = 0;
            std::vector<TerminalInput> got;
            for (std::size_t at = 0; at < stream.size();) {
                std::size_t n = bytewise ? 1 : 1 + rng() % 12;
                d.feed(std::string_view(stream).substr(at, n), t);
                at += n;
                t += bytewise ? KeyDecoder::kEscTimeoutMs - 1 : static_cast<std::int64_t>(rng() % KeyDecoder::kEscTimeoutMs);
                d.settle(t);
                for (auto& in : drain(d)) got.push_back(in);
            }
            d.settle(t + KeyDecoder::kEscTimeoutMs);
            for (auto& in : drain(d)) got.push_back(in);
            ASSERT_EQ(got, expected) << "round " << round << (bytewise ? " byte by byte" : " in chunks");
        }
    }
}

TEST(KeyDecoder, RandomBytesNeverLeaveItStuck) {
    const std::string alphabet = "\x1b\x1b\x1b[[[<<OM~;;;0123456789mAPa\x03\x7f\x80\xff $r\\q";
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        KeyDecoder d;
        // Half the rounds with ESC P as the start of the cursor style's answer.
        if (round % 2) d.await_reply(std::int64_t{1} << 40);
        std::int64_t t = 0;
        for (int chunk = 0; chunk < 50; ++chunk) {
            std::string bytes;
            int n = 1 + static_cast<int>(rng() % 16);
            for (int i = 0; i < n; ++i)
                bytes += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
            d.feed(bytes, t);
            t += static_cast<std::int64_t>(rng() % 40);
            d.settle(t);
            for (const TerminalInput& in : drain(d)) {
                if (in.kind == Kind::key) {
                    EXPECT_NE(in.key, 0);
                } else if (in.kind == Kind::mouse) {
                    EXPECT_TRUE(in.mouse.col >= 1 && in.mouse.row >= 1);
                }
            }
        }
        d.settle(t + KeyDecoder::kEscTimeoutMs);
        drain(d);
        EXPECT_FALSE(d.deadline()) << "round " << round;
        // Once settled it decodes plainly again.
        d.feed("\x1b[Ax", t + 100);
        d.settle(t + 200);
        EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x4800, {}}, {Kind::key, 0x2D78, {}}}));
    }
}

}  // namespace
}  // namespace pisko
