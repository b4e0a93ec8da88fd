#include "screens/hangman/hangman.h"

#include <algorithm>
#include <string>

#include "ui/desktop.h"

namespace pisko {

namespace {

constexpr int kLivesAtStart = 3;
constexpr int kRed = 4;
constexpr int kBlack = 0;
constexpr std::uint8_t kEnter = 13;
constexpr int kWordCentreCol = 21;  // box column under which the word is centred
constexpr int kWordRow = 7;
constexpr int kMessageCol = 7;
constexpr int kMessageRow = 9;

// The piece drawn when a miss leaves this many lives, at box column 33.
struct GallowsPiece {
    int row;
    std::string_view text;
};
constexpr std::array<GallowsPiece, kLivesAtStart> kGallows = {{
    {4, " \xC9\xCD\xCD\xBB"},      // 0 lives: the beam with the rope's corner
    {5, " \xBA   "},               // 1 life: the post
    {6, "\xCD\xCA\xCD\xCD\xCD"},  // 2 lives: the base
}};
constexpr int kGallowsCol = 33;

void set_game_box_window(Console& con) { con.set_window(20, 7, 60, 16); }

void show_lives(Console& con, int lives) {
    con.set_text_color(kRed);
    con.goto_xy(24, 2);
    con.put_formatted(" %i", lives);
    con.set_text_color(kBlack);
}

Move close_game(Context& ctx) {
    ctx.con.restore_rect(20, 7, 62, 17, ctx.screen_save);
    ctx.con.set_window(1, 1, 80, 25);
    return {State::idle_menu_bar};
}

// The question at the end of a game: only "d" plays again. The answer is a
// whole key read after the question shows, as the start key is: the second
// half of an extended key that lost the game (Up) answers nothing, and one
// whose second half is 'd' (Ctrl+F7) is no "d".
Move ask_again(Context& ctx, std::string_view message) {
    put_at(ctx.con, kMessageCol, kMessageRow, message);
    if ((read_key(ctx) & 0xFF) == 'd') return {State::hangman_game};
    return close_game(ctx);
}

}  // namespace

int random_below(Context& ctx, std::uint16_t n) {
    // Whatever the generator's width, only 15 bits count, so the product stays
    // within 32 bits and below n * 32768.
    std::uint32_t r = ctx.dev.random.next() & 0x7FFFu;
    return static_cast<int>(r * n / 32768u);
}

Move start_hangman(Context& ctx) {
    Console& con = ctx.con;
    dim_menu_letters(con);
    con.save_rect(20, 7, 62, 17, ctx.screen_save);
    set_game_box_window(con);
    con.clear_window();
    draw_frame(con, 40, 10);
    put_at(con, 16, 2, " Zivota:");
    draw_shadow(con, 20, 60, 7, 16);
    write_status(con, " [\xFE] Igra vjesala");
    return {State::hangman_game};
}

Move hangman_game(Context& ctx) {
    Console& con = ctx.con;
    int lives = kLivesAtStart;
    std::array<bool, kTextCapacity> revealed{};
    int revealed_count = 0;

    con.set_window(50, 9, 58, 13);
    con.clear_window();
    draw_frame(con, 8, 5);
    set_game_box_window(con);
    put_at(con, kMessageCol, kMessageRow, " Spremni? Bilo koja tipka...");
    show_lives(con, lives);

    const int index = random_below(ctx, static_cast<std::uint16_t>(hangman_words.size()));
    const std::string_view word = hangman_words[static_cast<std::size_t>(index)];
    const int n = static_cast<int>(word.size());
    const int first_col = kWordCentreCol - n / 2;
    put_at(con, 5, kWordRow, std::string(27, ' '));
    put_at(con, first_col, kWordRow, std::string(word.size(), '-'));

    // Any key starts; an extended one is taken whole, so its second half is no guess.
    read_key(ctx);
    std::copy(word.begin(), word.end(), ctx.text.buffer.begin());
    ctx.text.buffer[word.size()] = 0;
    ctx.text.length = static_cast<std::int16_t>(n);
    ctx.text.unsaved = false;  // the word took the typed message's place
    // The terminating zero is sounded too; it takes no time.
    for (int i = 0; i <= n; ++i) signal_char(ctx, static_cast<std::uint16_t>(i));
    put_at(con, kMessageCol, kMessageRow, "     <Enter> za izlazak.     ");

    while (lives > 0) {
        const std::uint8_t c = read_char(ctx);
        if (c == kEnter) return close_game(ctx);
        bool hit = false;
        for (int i = 0; i < n; ++i) {
            if (static_cast<std::uint8_t>(word[static_cast<std::size_t>(i)]) != c) continue;
            hit = true;
            con.goto_xy(first_col + i, kWordRow);
            con.put_char(c);
            if (!revealed[static_cast<std::size_t>(i)]) {
                revealed[static_cast<std::size_t>(i)] = true;
                ++revealed_count;
            }
        }
        if (!hit) {
            beep(ctx);
            --lives;
        }
        show_lives(con, lives);
        if (revealed_count == n) return ask_again(ctx, "   Bravo! Jos jednom(d/n)?   ");
        if (lives < kLivesAtStart) {
            const GallowsPiece& piece = kGallows[static_cast<std::size_t>(lives)];
            put_at(con, kGallowsCol, piece.row, piece.text);
        }
    }
    return ask_again(ctx, "   Sorry! Jos jednom(d/n)?   ");
}

}  // namespace pisko
