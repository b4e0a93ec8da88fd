#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

using Tones = std::vector<Tone>;

// The tones of a text sounded from the command line with the file's defaults.
std::unique_ptr<Session> sound(std::vector<std::string> args) {
    auto s = std::make_unique<Session>();
    args.insert(args.begin(), "pisko");
    ProgramEnd end = s->run(args);
    EXPECT_EQ(end.status, 0);
    return s;
}

TEST(CommandLine, SosGivesTheExactEdges) {
    auto s = sound({"SOS"});
    const Tones expected = {
        {0, 100, 800},    {200, 100, 800},  {400, 100, 800},             // S
        {900, 300, 800},  {1300, 300, 800}, {1700, 300, 800},            // O
        {2400, 100, 800}, {2600, 100, 800}, {2800, 100, 800},            // S
    };
    EXPECT_EQ(s->fake.speaker.tones(), expected);
    EXPECT_EQ(s->fake.speaker.now_ms, 3300u);  // 33 units, the last 4 silent
    EXPECT_TRUE(s->fake.out.text.empty());
}

// The codes written out here, not taken from the program's table, so that a wrong
// entry cannot be drawn and sounded consistently wrong.
TEST(CommandLine, EveryLetterAndDigitSoundsItsInternationalCode) {
    const std::pair<char, std::string_view> codes[] = {
        {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
        {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
        {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
        {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
        {'Y', "-.--"},  {'Z', "--.."},  {'1', ".----"}, {'2', "..---"}, {'3', "...--"}, {'4', "....-"},
        {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."}, {'0', "-----"},
    };
    std::string text;
    Tones expected;
    std::uint64_t t = 0;
    for (auto [ch, code] : codes) {
        text += ch;
        for (char element : code) {
            const std::uint64_t length = element == '.' ? 100 : 300;
            expected.push_back({t, length, 800});
            t += length + 100;  // the element and the unit of silence after it
        }
        t += 300;  // the rest of the pause after a character
    }
    ASSERT_EQ(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    auto s = sound({text});
    const Tones tones = s->fake.speaker.tones();
    ASSERT_EQ(tones.size(), expected.size());
    // Compared character by character, so that a failure names the character.
    std::size_t at = 0;
    for (auto [ch, code] : codes) {
        const Tones got(tones.begin() + static_cast<std::ptrdiff_t>(at),
                        tones.begin() + static_cast<std::ptrdiff_t>(at + code.size()));
        const Tones want(expected.begin() + static_cast<std::ptrdiff_t>(at),
                         expected.begin() + static_cast<std::ptrdiff_t>(at + code.size()));
        EXPECT_EQ(got, want) << ch << " " << code;
        at += code.size();
    }
    EXPECT_EQ(s->fake.speaker.now_ms, t);
}

TEST(CommandLine, TimingRules) {
    struct Case {
        std::string text;
        std::uint64_t total_ms;
        std::size_t tones;
    };
    const Case cases[] = {
        {"E", 500, 1},
        {"T", 700, 1},
        {"0", 2300, 5},
        {"A#B", 2200, 6},  // # adds nothing
        {" ", 600, 0},
        {"", 0, 0},
        {"A  B", 3400, 6},  // 9 + 6 + 6 + 13 units
        {"?", 0, 0},
        {"-?", 0, 0},
    };
    for (const auto& c : cases) {
        auto s = sound({c.text});
        EXPECT_EQ(s->fake.speaker.now_ms, c.total_ms) << '"' << c.text << '"';
        EXPECT_EQ(s->fake.speaker.tones().size(), c.tones) << '"' << c.text << '"';
        // The length a file is asked to hold before the first tone is the
        // sound's whole length, or nothing where no tone would open it.
        EXPECT_EQ(s->fake.speaker.asked_length, c.tones ? c.total_ms : 0) << '"' << c.text << '"';
        EXPECT_TRUE(s->fake.speaker.the_output);
    }
}

TEST(CommandLine, SilenceBetweenTheDashesOfAAndB) {
    for (auto [text, gap] : {std::pair{"AB", 400}, {"A B", 1000}, {"A  B", 1600}}) {
        Tones t = sound({text})->fake.speaker.tones();
        ASSERT_EQ(t.size(), 6u);
        EXPECT_EQ(t[2].start_ms - (t[1].start_ms + t[1].length_ms), static_cast<std::uint64_t>(gap)) << text;
    }
}

TEST(CommandLine, LowerCaseSoundsAsUpperCase) {
    EXPECT_EQ(sound({"pisko 42"})->fake.speaker.tones(), sound({"PISKO 42"})->fake.speaker.tones());
}

TEST(CommandLine, UnitAndFrequencyFromTheArguments) {
    auto s = sound({"E", "60", "700"});
    EXPECT_EQ(s->fake.speaker.tones(), (Tones{{0, 60, 700}}));
    EXPECT_EQ(s->fake.speaker.now_ms, 300u);
    // Used for this run only: the file keeps its values.
    EXPECT_EQ(s->fake.files.files.at("/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100");
}

TEST(CommandLine, SilentButTimedParameters) {
    struct Case {
        std::vector<std::string> args;
        std::uint64_t total_ms;
        std::size_t tones;
    };
    const Case cases[] = {
        {{"E", "0"}, 0, 0},            // unit 0: every wait zero
        {{"E", "100", "18"}, 500, 0},  // 18 Hz and below: no tone, same timing
        {{"E", "100", "0"}, 500, 0},
        {{"E", "100", "19"}, 500, 1},
        {{"E", "abc"}, 0, 0},          // a word reads 0
        {{"E", "-1"}, 65535 + 65535 + 65533, 1},  // unit -1: 65535 ms, 3 units (-3) 65533 ms
        {{"E", "65636"}, 500, 1},      // 65636 wraps to 100
    };
    for (const auto& c : cases) {
        auto s = sound(c.args);
        EXPECT_EQ(s->fake.speaker.now_ms, c.total_ms) << c.args[1];
        auto tones = s->fake.speaker.tones();
        auto audible = std::count_if(tones.begin(), tones.end(), [](const Tone& t) { return t.length_ms > 0; });
        EXPECT_EQ(static_cast<std::size_t>(audible), c.tones) << c.args[1];
        EXPECT_EQ(s->fake.speaker.asked_length, c.tones ? c.total_ms : 0) << c.args[1];
    }
}

TEST(CommandLine, NumbersConvertAsAtolModulo65536) {
    const std::pair<const char*, std::int16_t> cases[] = {
        {"100", 100}, {"  42x", 42}, {"+7", 7}, {"-1", -1}, {"", 0}, {"x1", 0},
        {"65535", -1}, {"65536", 0}, {"32768", -32768}, {"99999999999999999999", static_cast<std::int16_t>(0xFFFF & 0x0FFFFF)},
        {"\t 12", 12}, {"1 2", 1},
    };
    for (auto [text, value] : cases) {
        if (std::string(text) == "99999999999999999999") {
            // 10^20 - 1 modulo 65536
            unsigned long long v = 0;
            for (int i = 0; i < 20; ++i) v = (v * 10 + 9) % 65536;
            value = static_cast<std::int16_t>(v);
        }
        EXPECT_EQ(command_line_number(text), value) << text;
    }
}

TEST(CommandLine, UsageText) {
    auto s = sound({"/?whatever", "5"});
    const std::string expected =
        "\nPisko ver1.0t"
        "\nZa ispravno pokretanje programa iz parametarske linije koristite:"
        "\n\n  pisko10t \"tekst za signaliziranje\" [duzina_jedinice frekvencija]"
        "\n\n gdje je:"
        "\n tekst za signaliziranje - skup slova engleske abecede, brojeva i razmaknica"
        "\n duzina_jedinice         - cijelobrijna vrijednost duzine trajanja osnovne"
        "\n                           jedinice signala izrazene u milisekundama"
        "\n frekvencija             - cijelobrojna vrijednost frekvencije izrazene u Hz"
        "\n\n";
    EXPECT_EQ(s->fake.out.text, expected);
    EXPECT_EQ(s->fake.out.text.size(), 14u + 66 + 68 + 11 + 77 + 75 + 69 + 77 + 2);
    EXPECT_TRUE(s->fake.speaker.edges.empty());
    // Even the usage request writes the parameter file first.
    EXPECT_TRUE(s->fake.files.files.count("/pisko.cfg"));
    EXPECT_EQ(s->ctx.con.cursor_shape(), 2);
}

TEST(CommandLine, WhatTheFirstArgumentAsksFor) {
    const std::string usage_start = "\nPisko ver1.0t\nZa ispravno pokretanje";
    struct Case {
        std::vector<std::string> args;
        std::string out_starts;  // the start of standard output
        std::string out_holds;   // and a part of it
        bool sounds;
        bool writes_cfg;
    };
    const Case cases[] = {
        {{"/?"}, usage_start, "frekvencije izrazene u Hz\n\n", false, true},
        {{"--help"}, usage_start, "u Hz\n\nVarijable okoline:\n  PISKO_AUDIO ", false, false},
        {{"--help", "60", "700"}, usage_start, "\n  ESCDELAY ", false, false},
        {{"--version"}, "pisko 1.0t\nCopyright", "MIT", false, false},
        // Only the exact option words: everything else is a text to sound.
        {{"-h"}, "", "", true, true},
        {{"--helpme"}, "", "", true, true},
        {{"--VERSION"}, "", "", true, true},
        {{"x", "--help"}, "", "", true, true},
    };
    for (const auto& c : cases) {
        auto s = sound(c.args);
        const std::string& out = s->fake.out.text;
        EXPECT_EQ(out.substr(0, c.out_starts.size()), c.out_starts) << c.args[0];
        EXPECT_NE(out.find(c.out_holds), std::string::npos) << c.args[0];
        EXPECT_EQ(!s->fake.speaker.edges.empty(), c.sounds) << c.args[0];
        EXPECT_EQ(s->fake.files.files.count("/pisko.cfg") == 1, c.writes_cfg) << c.args[0];
    }
}

// A sound longer than its file can hold is refused before its first sample:
// nothing sounds, the speaker's line says why, and the status is 1.
TEST(CommandLine, ASoundLongerThanTheOutputHoldsIsRefusedBeforeItStarts) {
    for (std::uint64_t holds : {3299u, 3300u}) {
        Session s;
        s.fake.speaker.holds_ms = holds;
        ProgramEnd end = s.run({"pisko", "SOS"});
        const bool refused = holds < 3300;
        EXPECT_EQ(end.status, refused ? 1 : 0) << holds;
        EXPECT_EQ(s.fake.err.text, refused ? "refused\n" : "") << holds;
        EXPECT_EQ(s.fake.speaker.edges.empty(), refused) << holds;
        EXPECT_EQ(s.fake.speaker.now_ms, refused ? 0u : 3300u) << holds;
    }
}

// What is written to a full standard output is not reported as written.
TEST(CommandLine, AnswersThatCannotBeWrittenEndWithStatusOne) {
    for (std::string arg : {"--help", "--version", "/?"}) {
        Session s;
        s.fake.out.full = true;
        ProgramEnd end = s.run({"pisko", arg});
        EXPECT_EQ(end.status, 1) << arg;
        EXPECT_EQ(s.fake.err.text, "pisko: standardni izlaz se ne moze zapisati\n") << arg;
    }
}

TEST(CommandLine, ALongTextIsCutTo565Characters) {
    auto s = sound({std::string(600, 'E')});
    EXPECT_EQ(s->ctx.text.length, 565);
    EXPECT_EQ(s->fake.speaker.tones().size(), 565u);
    EXPECT_EQ(s->ctx.text.buffer[565], 0);
}

TEST(CommandLine, CtrlCDuringTheSoundStopsTheToneAtOnceAndEndsWithTheReproach) {
    Session s;
    // A unit of 65535 ms: only a prompt break ends this in reasonable time.
    s.fake.files.add_file("/pisko.cfg", "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=-1");
    s.fake.speaker.on_delay = [&](std::uint64_t now) {
        if (now == 50) s.fake.input.interrupt();
    };
    ProgramEnd end = s.run({"pisko", "E"});
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.fake.speaker.edges, (std::vector<ToneEdge>{{0, 800}, {50, 0}}));
    EXPECT_EQ(s.fake.out.text,
              "\aIz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.\nStay beautiful!");
    EXPECT_EQ(s.fake.speaker.now_ms, 50u + 10000u);
}

// A second Ctrl-C while the reproach waits ends nothing sooner, on a face
// that can be closed as on one that cannot: the ten seconds and the farewell.
TEST(CommandLine, CtrlCDuringTheReproachIsNotTakenAgain) {
    for (bool closable : {false, true}) {
        Session s;
        if (closable) s.fake.input.close_at(1000000);
        s.fake.speaker.on_delay = [&](std::uint64_t now) {
            if (now == 50 || now == 3000) s.fake.input.interrupt();
        };
        ProgramEnd end = s.run({"pisko", "EEEEEEEEEE"});
        EXPECT_EQ(end.status, 0) << closable;
        EXPECT_EQ(end.farewell, "") << closable;
        EXPECT_EQ(s.fake.speaker.now_ms, 50u + 10000u) << closable;
        EXPECT_TRUE(s.fake.out.text.ends_with("Stay beautiful!")) << closable;
    }
}

}  // namespace
}  // namespace pisko::test
