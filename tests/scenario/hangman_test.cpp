#include <gtest/gtest.h>

#include "app/program_loop.h"
#include "screens/common/parameter_file.h"
#include "screens/hangman/hangman.h"
#include "support/session.h"
#include "ui/desktop.h"

namespace pisko::test {
namespace {

// The screen at the moment a key is read.
struct Snapshot {
    std::string word;     // the word line, screen columns 24-50 of row 13
    std::string message;  // row 15 from column 26
    std::string lives;    // row 8, columns 43-44
    std::string gallows[3];  // rows 10 to 12, columns 52-56
    int bells;
};

constexpr std::uint16_t kAltF4 = 0x6B00;  // read as 0, then 0x6B: the letter k

// A session with the screen as the menu bar leaves it, recording the screen at every key read.
struct Game {
    Session s;
    std::vector<Snapshot> reads;

    Game() {
        // As the menu bar leaves the screen.
        s.ctx.interactive = true;
        s.ctx.con.set_back_color(7);
        paint_background(s.ctx.con);
        s.ctx.con.set_text_color(0);
        load_parameters(s.ctx);
        s.fake.input.on_read_key = [this] { reads.push_back(snapshot()); };
    }

    // The generator value that picks the word at this index.
    static unsigned value_for(int index) { return (static_cast<unsigned>(index) * 32768u + 10u) / 11u; }
    void pick(int index) { s.fake.random.values.push_back(value_for(index)); }

    Snapshot snapshot() const {
        return {s.text(24, 13, 27), s.text(26, 15, 29), s.text(43, 8, 2),
                {s.text(52, 10, 5), s.text(52, 11, 5), s.text(52, 12, 5)}, s.bells()};
    }

    // Opens the box and plays games until one closes it.
    Move play() {
        Move m = start_hangman(s.ctx);
        EXPECT_EQ(m, Move{State::hangman_game});
        m = run_state(s.ctx, m);
        while (m == Move{State::hangman_game}) m = run_state(s.ctx, m);
        return m;
    }

    // The word line with text starting at a screen column, blanks elsewhere.
    static std::string word_line(int col, std::string_view text) {
        std::string line(27, ' ');
        line.replace(static_cast<std::size_t>(col - 24), text.size(), text);
        return line;
    }

    // Everything but the menu bar and status rows as it was before the box opened.
    void expect_restored(const CellGrid& before) const {
        for (int row = 2; row <= 24; ++row)
            for (int col = 1; col <= 80; ++col)
                ASSERT_EQ(s.ctx.con.grid.at(col, row), before.at(col, row)) << col << "," << row;
        EXPECT_EQ(s.ctx.con.window(), Rect{});
    }
};

const std::string kBlankPiece(5, ' ');
const std::string kBase = "\xCD\xCA\xCD\xCD\xCD";
const std::string kPost = " \xBA   ";
const std::string kBeam = " \xC9\xCD\xCD\xBB";

TEST(Hangman, OpeningDrawsTheBoxAndTheReadyGame) {
    Game g;
    g.pick(5);
    g.s.fake.input.key(key::enter);  // the key that starts the sounding
    Move m = start_hangman(g.s.ctx);
    std::string status = " [\xFE] Igra vjesala";
    status.resize(54, ' ');
    EXPECT_EQ(g.s.text(1, 25, 54), status);
    EXPECT_EQ(g.s.text(35, 8, 8), " Zivota:");
    EXPECT_EQ(g.s.text(21, 7, 1), "\xDA");
    EXPECT_EQ(g.s.text(61, 8, 2), "\xB2\xB2");  // shadow
    EXPECT_EQ(g.s.text(39, 1, 1), "A");
    EXPECT_EQ(g.s.attr(39, 1), make_attr(8, 7));  // menu letters dimmed
    EXPECT_THROW(run_state(g.s.ctx, m), ScriptExhausted);
    ASSERT_EQ(g.reads.size(), 1u);
    EXPECT_EQ(g.reads[0].word, g.word_line(36, "--------"));
    EXPECT_EQ(g.reads[0].message, " Spremni? Bilo koja tipka... ");
    EXPECT_EQ(g.reads[0].lives, " 3");
    EXPECT_EQ(g.s.attr(44, 8), make_attr(4, 7));
    EXPECT_EQ(g.s.text(51, 9, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");  // empty gallows frame
}

TEST(Hangman, WonGameShowsEveryPlaceOfALetterAndCountsItOnce) {
    Game g;
    g.pick(5);  // varalica, at screen columns 36-43
    const CellGrid before = g.s.ctx.con.grid;
    g.s.fake.input.type(" vaarlicn");
    EXPECT_EQ(g.play(), Move{State::idle_menu_bar});
    ASSERT_EQ(g.reads.size(), 9u);
    EXPECT_EQ(g.reads[1].message, "     <Enter> za izlazak.     ");
    EXPECT_EQ(g.reads[2].word, g.word_line(36, "v-------"));
    EXPECT_EQ(g.reads[3].word, g.word_line(36, "va-a---a"));
    EXPECT_EQ(g.reads[4].word, g.word_line(36, "va-a---a"));  // the repeated a: nothing new
    EXPECT_EQ(g.reads[7].message, "     <Enter> za izlazak.     ");  // not won before the c
    EXPECT_EQ(g.reads[8].word, g.word_line(36, "varalica"));
    EXPECT_EQ(g.reads[8].message, "   Bravo! Jos jednom(d/n)?   ");
    EXPECT_EQ(g.reads[8].lives, " 3");
    EXPECT_EQ(g.reads[8].gallows[2], kBlankPiece);
    EXPECT_EQ(g.reads[8].bells, 0);
    g.expect_restored(before);
}

TEST(Hangman, ThirdMissCompletesTheGallowsAndLoses) {
    Game g;
    g.pick(0);  // pobjednik
    const CellGrid before = g.s.ctx.con.grid;
    g.s.fake.input.type(" xyz");
    g.s.fake.input.key(key::enter);  // at the question, Enter closes too
    EXPECT_EQ(g.play(), Move{State::idle_menu_bar});
    ASSERT_EQ(g.reads.size(), 5u);
    EXPECT_EQ(g.reads[2].lives, " 2");
    EXPECT_EQ(g.reads[2].bells, 1);
    EXPECT_EQ(g.reads[2].gallows[2], kBase);
    EXPECT_EQ(g.reads[2].gallows[1], kBlankPiece);
    EXPECT_EQ(g.reads[3].gallows[1], kPost);
    EXPECT_EQ(g.reads[3].gallows[0], kBlankPiece);
    const Snapshot& lost = g.reads[4];
    EXPECT_EQ(lost.gallows[0], kBeam);
    EXPECT_EQ(lost.gallows[1], kPost);
    EXPECT_EQ(lost.gallows[2], kBase);
    EXPECT_EQ(lost.lives, " 0");
    EXPECT_EQ(lost.bells, 3);
    EXPECT_EQ(lost.message, "   Sorry! Jos jednom(d/n)?   ");
    EXPECT_EQ(lost.word, g.word_line(36, "---------"));  // the hidden letters stay hidden
    g.expect_restored(before);
}

TEST(Hangman, KeysThatAreNotLowerCaseLettersOfTheWordAreMisses) {
    // pobjednik: each of these costs one life, the Croatian letters (code page 852
    // characters on their keys) too.
    for (std::uint16_t k : {std::uint16_t{0x1950} /* P */, std::uint16_t{0x3920} /* space */,
                            std::uint16_t{0x0837} /* 7 */, key::esc, key::s_caron, key::S_caron, key::d_stroke,
                            key::D_stroke, key::c_caron, key::C_caron, key::c_acute, key::C_acute, key::z_caron,
                            key::Z_caron}) {
        Game t;
        t.pick(0);
        t.s.fake.input.keys({0x3920, k, key::enter});
        t.play();
        ASSERT_EQ(t.reads.size(), 3u);
        EXPECT_EQ(t.reads[2].lives, " 2") << std::hex << k;
        EXPECT_EQ(t.reads[2].bells, 1) << std::hex << k;
    }
}

TEST(Hangman, ExtendedKeyIsAMissAndThenItsScanCode) {
    Game g;
    g.pick(0);  // pobjednik, k at screen column 44
    g.s.fake.input.keys({0x3920, kAltF4, key::enter});
    g.play();
    ASSERT_EQ(g.reads.size(), 3u);
    EXPECT_EQ(g.reads[2].lives, " 2");
    EXPECT_EQ(g.reads[2].bells, 1);
    EXPECT_EQ(g.reads[2].word, g.word_line(36, "--------k"));
}

TEST(Hangman, AnExtendedKeyThatStartsTheGameIsNoGuess) {
    Game g;
    g.pick(0);
    g.s.fake.input.keys({key::up, 0x1970 /* p */, key::enter});
    g.play();
    ASSERT_EQ(g.reads.size(), 3u);
    EXPECT_EQ(g.reads[2].lives, " 3");
    EXPECT_EQ(g.reads[2].word, g.word_line(36, "p--------"));
}

TEST(Hangman, WordSoundsAfterTheFirstKeyAsTheSharedTextWould) {
    for (int index = 0; index < 11; ++index) {
        Game t;
        t.s.ctx.text.buffer.fill('X');  // an older, longer text
        t.s.ctx.text.length = 40;
        t.pick(index);
        t.s.fake.input.keys({0x3920, key::enter});
        std::vector<std::size_t> edges_at_read;
        t.s.fake.input.on_read_key = [&] { edges_at_read.push_back(t.s.fake.speaker.edges.size()); };
        t.play();

        const std::string_view word = hangman_words[static_cast<std::size_t>(index)];
        const auto n = static_cast<std::int16_t>(word.size());
        const SignalText& text = t.s.ctx.text;
        EXPECT_EQ(text.length, n);
        EXPECT_EQ(std::string(text.buffer.begin(), text.buffer.begin() + n), word);
        EXPECT_EQ(text.buffer[static_cast<std::size_t>(n)], 0);

        // The same word through signal_char in a session of its own.
        Game ref;
        std::copy(word.begin(), word.end(), ref.s.ctx.text.buffer.begin());
        ref.s.ctx.text.length = n;
        for (std::uint16_t i = 0; i <= static_cast<std::uint16_t>(n); ++i) signal_char(ref.s.ctx, i);

        ASSERT_EQ(edges_at_read.size(), 2u);
        EXPECT_EQ(edges_at_read[0], 0u) << word;  // nothing before the first key
        EXPECT_FALSE(ref.s.fake.speaker.edges.empty());
        EXPECT_EQ(t.s.fake.speaker.edges, ref.s.fake.speaker.edges) << word;
        EXPECT_EQ(t.s.fake.speaker.now_ms, ref.s.fake.speaker.now_ms) << word;
    }
}

TEST(Hangman, AnotherGameStartsClean) {
    Game g;
    g.pick(5);  // varalica, columns 36-43
    g.pick(2);  // medvjed, columns 37-43
    g.s.fake.input.type(" vaxyzd");
    Move m = start_hangman(g.s.ctx);
    m = run_state(g.s.ctx, m);
    EXPECT_EQ(m, Move{State::hangman_game});
    ASSERT_EQ(g.reads.size(), 7u);
    EXPECT_EQ(g.reads[6].word, g.word_line(36, "va-a---a"));
    EXPECT_EQ(g.reads[6].gallows[0], kBeam);

    g.s.fake.input.key(key::enter);
    EXPECT_THROW(run_state(g.s.ctx, m), ScriptExhausted);  // waits at the ready message
    ASSERT_EQ(g.reads.size(), 8u);
    const Snapshot& fresh = g.reads[7];
    EXPECT_EQ(fresh.word, g.word_line(37, "-------"));
    EXPECT_EQ(fresh.lives, " 3");
    EXPECT_EQ(fresh.message, " Spremni? Bilo koja tipka... ");
    for (const std::string& piece : fresh.gallows) EXPECT_EQ(piece, kBlankPiece);
    EXPECT_EQ(g.s.text(51, 9, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(g.s.text(35, 8, 8), " Zivota:");
}

// The answer to "Jos jednom(d/n)?" is a whole key read once the question
// shows: the second half of the extended key that lost the game answers
// nothing, and an extended key whose second half is 'd' is no "d".
TEST(Hangman, TheAnswerToPlayAgainIsAWholeKeyReadAfterTheQuestion) {
    constexpr std::uint16_t kCtrlF7 = 0x6400;  // read as 0, then 0x64: the letter d
    using key::letter;
    const std::string sorry = "   Sorry! Jos jednom(d/n)?   ", bravo = "   Bravo! Jos jednom(d/n)?   ";
    const std::vector<std::uint16_t> win = {letter('p'), letter('o'), letter('b'), letter('j'),
                                            letter('e'), letter('d'), letter('n'), letter('i'), letter('k')};
    struct Case {
        const char* what;
        std::vector<std::uint16_t> guesses;  // after the start key; the last one ends the game
        std::uint16_t answer;
        std::string question;
        Move next;
    };
    const Case cases[] = {
        {"lost by Up, then d", {letter('x'), letter('y'), key::up}, letter('d'), sorry, {State::hangman_game}},
        {"lost by Up, then Enter", {letter('x'), letter('y'), key::up}, key::enter, sorry, {State::idle_menu_bar}},
        {"lost by Ctrl+F7, then Enter", {letter('x'), letter('y'), kCtrlF7}, key::enter, sorry, {State::idle_menu_bar}},
        {"lost, then d", {letter('x'), letter('y'), letter('z')}, letter('d'), sorry, {State::hangman_game}},
        {"lost, then Ctrl+F7", {letter('x'), letter('y'), letter('z')}, kCtrlF7, sorry, {State::idle_menu_bar}},
        {"lost, then Alt+D", {letter('x'), letter('y'), letter('z')}, key::alt_d, sorry, {State::idle_menu_bar}},
        {"won, then d", win, letter('d'), bravo, {State::hangman_game}},
        {"won, then Ctrl+F7", win, kCtrlF7, bravo, {State::idle_menu_bar}},
    };
    for (const Case& c : cases) {
        Game g;
        g.pick(0);  // pobjednik
        g.s.fake.input.key(0x3920);
        for (std::uint16_t k : c.guesses) g.s.fake.input.key(k);
        g.s.fake.input.key(c.answer);
        const Move first = start_hangman(g.s.ctx);
        EXPECT_EQ(run_state(g.s.ctx, first), c.next) << c.what;
        // Every key read once and whole; the answer read with the question shown.
        EXPECT_EQ(g.reads.size(), c.guesses.size() + 2) << c.what;
        if (!g.reads.empty()) {
            EXPECT_EQ(g.reads.back().message, c.question) << c.what;
        }
        EXPECT_TRUE(g.s.fake.input.empty()) << c.what;
    }
}

TEST(Hangman, EnterWhileGuessingPutsTheScreenBack) {
    Game g;
    g.pick(3);
    const CellGrid before = g.s.ctx.con.grid;
    g.s.fake.input.keys({0x3920, 0x2F76 /* v */, key::enter});
    EXPECT_EQ(g.play(), Move{State::idle_menu_bar});
    EXPECT_EQ(g.reads.size(), 3u);
    g.expect_restored(before);
}

TEST(Hangman, AltQFromTheMenuBarPlaysAndComesBackToTheSameDesktop) {
    Session idle;
    EXPECT_EQ(idle.run().status, -1);

    Session s;
    s.fake.random.values.push_back(Game::value_for(6));  // mimoza
    s.fake.input.keys({key::alt_q, 0x3920});
    s.fake.input.type("mioz");
    std::string at_last_key;
    s.fake.input.on_read_key = [&] { at_last_key = s.text(24, 13, 27); };
    s.fake.input.keys({0x1E61 /* a */, 0x3920 /* at the question: no */});
    EXPECT_EQ(s.run().status, -1);
    EXPECT_EQ(at_last_key, Game::word_line(37, "mimoza"));
    EXPECT_EQ(s.ctx.con.grid, idle.ctx.con.grid);
}

TEST(RandomBelow, StaysInRangeForAnyGeneratorValue) {
    struct Case {
        unsigned value;
        std::uint16_t n;
        int expected;
    };
    const Case cases[] = {
        {0, 11, 0},          {2978, 11, 0},      {2979, 11, 1},        {29789, 11, 9},
        {29790, 11, 10},     {0x7FFF, 11, 10},   {0x8000, 11, 0},      {0xFFFF, 11, 10},
        {0x7FFFFFFF, 11, 10}, {0xFFFFFFFF, 11, 10}, {0xFFFFFFFF, 1, 0}, {0xFFFFFFFF, 65535, 65533},
    };
    for (const Case& c : cases) {
        Session s;
        s.fake.random.values.push_back(c.value);
        EXPECT_EQ(random_below(s.ctx, c.n), c.expected) << std::hex << c.value << " " << std::dec << c.n;
    }
}

}  // namespace
}  // namespace pisko::test
