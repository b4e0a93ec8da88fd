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
    // Cursor keys in their CSI and SS3 forms, modifiers ignored.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1b[1;5C\x1b[1;2A", {0x4D00, 0x4800}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[3;2~", {0x4900, 0x5100, 0x5200, 0x5300, 0x5300}},
    // F1-F10: SS3, CSI ~, the Linux console, xterm with a modifier.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {0x3B00, 0x3F00, 0x4000, 0x4400}},
    {"\x1b[[A\x1b[[E\x1b[1;2P", {0x3B00, 0x3F00, 0x3B00}},
    // Alt+letter in either case, Alt+digit; ESC O alone is Alt+O.
    {"\x1bk\x1bK\x1b" "a\x1bq\x1bi", {0x2500, 0x2500, 0x1E00, 0x1000, 0x1700}},
    {"\x1b" "1\x1b" "9\x1b" "0", {0x7800, 0x8000, 0x8100}},
    {"\x1bO", {0x1800}},
    // Esc before something that is no Alt key stays a key of its own.
    {"\x1b\r", {0x011B, 0x1C0D}},
    // Unknown, malformed and overlong sequences are dropped, what follows is kept.
    {"a\x1b[99~b", {0x1E61, 0x3062}},
    {"\x1b[?1;2cx", {0x2D78}},
    {"\x1b[1;2;3Xy", {0x1579}},
    {"\x1b[" + std::string(200, '1') + "Ab", {0x3062}},
    {"\x1b[12", {}},
    {"\x1b[1\rz", {0x1C0D, 0x2C7A}},
    // Characters no PC key gives (UTF-8 here) are dropped.
    {"a\xc3\xa9" "b", {0x1E61, 0x3062}},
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

TEST(KeyDecoder, LoneEscIsSettledByTheTimeout) {
    KeyDecoder d;
    d.feed("\x1b", 100);
    EXPECT_EQ(d.deadline(), 100 + KeyDecoder::kEscTimeoutMs);
    d.settle(124);
    EXPECT_TRUE(drain(d).empty());
    d.settle(125);
    auto in = drain(d);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].key, 0x011B);
    EXPECT_FALSE(d.deadline());

    // A letter within the timeout makes Alt+letter; after it, Esc and the letter.
    d.feed("\x1b", 200);
    d.feed("k", 224);
    EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x2500, {}}}));
    d.feed("\x1b", 300);
    d.feed("k", 325);
    EXPECT_EQ(drain(d), (std::vector<TerminalInput>{{Kind::key, 0x011B, {}}, {Kind::key, 0x256B, {}}}));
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
        if (c.bytes.back() == '\x1b' || c.bytes.ends_with("\x1bO") || c.bytes == "\x1b[12") continue;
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
    const std::string alphabet = "\x1b\x1b\x1b[[[<<OM~;;;0123456789mAPa\x03\x7f\x80\xff ";
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        KeyDecoder d;
        std::int64_t t = 0;
        for (int chunk = 0; chunk < 50; ++chunk) {
            std::string bytes;
            int n = 1 + static_cast<int>(rng() % 16);
            for (int i = 0; i < n; ++i)
                bytes += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
            d.feed(bytes, t);
            t += rng() % 40;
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
