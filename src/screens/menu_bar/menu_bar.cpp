/*
 * Runs the menu bar as two states that hand over to each other: the idle bar waits for the pointer
 * or a key to pick an item, and the highlighted state keeps one item lit until the pointer reaches
 * a neighbour, or a click or key opens or changes it. Both pass their keys through bar_key first.
 * The tables kItems and kHovers are indexed by the MenuItem value, so their rows must keep that
 * enum's order. A box is not opened here: the returned Move names the state that does it.
 */
#include "screens/menu_bar/menu_bar.h"

#include <array>
#include <optional>

#include "base/keys.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// A range of mouse x positions, both ends included.
struct Span {
    int min_x, max_x;
    bool contains(int x) const { return x >= min_x && x <= max_x; }
};

struct ItemLook {
    int col;
    const char* hot;
    const char* rest;
    // Lies inside the item's own click_span and outside the spans it watches in kHovers, so a
    // pointer put here does not set off a change at the next poll.
    int pointer_x;  // where keys put the pointer (row 1)
    const char* status;
    std::uint16_t alt_key;
    std::uint16_t upper_key, lower_key;
    State opens;
    Span idle_span;
    Span click_span;
};

// Spans follow from the text columns, at 8 mouse units each: the parameters item fills columns 9
// to 27, giving (9 - 1) * 8 = 64 to (27 - 1) * 8 = 208. A changed text or column needs new spans
// here and in kHovers.
constexpr std::array<ItemLook, 7> kItems = {{
    {2, " I", "nfo ", 8, " [ ] Verzija, autor", key::alt('I'), key::letter('I'), key::letter('i'), State::show_info_box, {16, 48}, {8, 48}},
    {9, " P", "arametri signala ", 64, " [ ] Podesavanje parametara signala", key::alt('P'), key::letter('P'), key::letter('p'),
     State::open_parameters_menu, {64, 208}, {64, 208}},
    {28, " D", "atoteke ", 216, " [ ] Pisanje, snimanje, citanje i signalizacija poruka", key::alt('D'), key::letter('D'), key::letter('d'),
     State::open_files_menu, {216, 288}, {216, 288}},
    {38, " A", "beceda ", 296, " [ ] Lista Morseovog koda", key::alt('A'), key::letter('A'), key::letter('a'), State::open_chart, {296, 360},
     {296, 360}},
    {47, " Q", "uiz!!! ", 368, " [ ] Provjera znanja", key::alt('Q'), key::letter('Q'), key::letter('q'), State::start_hangman, {368, 432},
     {368, 432}},
    {56, " U", "vod i povijest ", 440, " [ ] Kratak uvod i povijest telegrafije", key::alt('U'), key::letter('U'), key::letter('u'),
     State::show_intro_box, {440, 568}, {440, 568}},
    {74, " K", "raj ", 584, " [ ] Izlazak iz programa", key::alt('K'), key::letter('K'), key::letter('k'), State::confirm_exit, {584, 623},
     {584, 624}},
}};

struct Hover {
    Span span;
    MenuItem item;
};

// The neighbours each highlighted item watches for, in the order tested.
struct Neighbours {
    std::array<Hover, 4> hovers;
    // Bounds the search: unused entries are zero-filled, and their span would match a pointer at x
    // = 0.
    int count;
};

// Each row lists the items up to two places to either side, without wrapping round the ends.
constexpr std::array<Neighbours, 7> kHovers = {{
    {{{{{64, 208}, MenuItem::parameters}, {{216, 288}, MenuItem::files}}}, 2},
    {{{{{16, 48}, MenuItem::info}, {{216, 288}, MenuItem::files}, {{296, 360}, MenuItem::chart}}}, 3},
    {{{{{16, 48}, MenuItem::info},
       {{64, 208}, MenuItem::parameters},
       {{296, 360}, MenuItem::chart},
       {{368, 432}, MenuItem::quiz}}},
     4},
    {{{{{64, 208}, MenuItem::parameters},
       {{216, 288}, MenuItem::files},
       {{368, 432}, MenuItem::quiz},
       {{440, 568}, MenuItem::intro}}},
     4},
    {{{{{216, 288}, MenuItem::files},
       {{296, 360}, MenuItem::chart},
       {{440, 568}, MenuItem::intro},
       {{584, 624}, MenuItem::exit}}},
     4},
    {{{{{296, 360}, MenuItem::chart}, {{368, 432}, MenuItem::quiz}, {{584, 623}, MenuItem::exit}}}, 3},
    {{{{{368, 432}, MenuItem::quiz}, {{440, 568}, MenuItem::intro}}}, 2},
}};

const ItemLook& look(MenuItem item) { return kItems[static_cast<std::size_t>(item)]; }

void draw_item(Io& io, MenuItem item, bool highlighted) {
    const ItemLook& it = look(item);
    Console& con = io.con;
    con.set_back_color(highlighted ? 10 : 7);
    con.set_text_color(4);
    con.goto_xy(it.col, 1);
    con.put_text(it.hot);
    con.set_text_color(0);
    con.put_text(it.rest);
    con.set_back_color(7);
}

Move highlight(MenuItem item) { return {State::highlighted_item, static_cast<int>(item)}; }

// Opening an item; the info box's screen is saved here, before the box opens.
Move open_item(Io& io, MenuItem item) {
    if (item == MenuItem::info) io.con.save_rect(20, 6, 64, 19, io.screen_save);
    return {look(item).opens};
}

// The keys the idle bar and the highlighted states share.
std::optional<Move> bar_key(Io& io, std::uint16_t key) {
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        const ItemLook& it = kItems[i];
        auto item = static_cast<MenuItem>(i);
        // Alt with the letter opens the item at once; the plain letter only highlights it and
        // brings the pointer along.
        if (key == it.alt_key) return open_item(io, item);
        if (key == it.upper_key || key == it.lower_key) {
            mouse_move(io, it.pointer_x, 0);
            mouse_show(io);
            return highlight(item);
        }
    }
    return std::nullopt;
}

// Adding 7 keeps the left side of % from going negative, so the bar wraps: left from info gives (0
// - 1 + 7) % 7 = 6, exit, and right from exit gives 14 % 7 = 0, info.
MenuItem neighbour(MenuItem item, int step) {
    return static_cast<MenuItem>((static_cast<int>(item) + step + 7) % 7);
}

}  // namespace

Move idle_menu_bar(Io& io) {
    for (std::size_t i = 0; i < kItems.size(); ++i) draw_item(io, static_cast<MenuItem>(i), false);
    write_status(io.con, "");
    mouse_show(io);
    for (;;) {
        mouse_poll(io);
        // Only the column counts, whatever the row: x = 100 picks parameters, while x = 56 falls
        // in the gap between info and parameters and picks nothing.
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (kItems[i].idle_span.contains(io.mouse.x)) return highlight(static_cast<MenuItem>(i));
        if (key_waiting(io)) break;
    }
    std::uint16_t key = read_key(io);
    if (auto move = bar_key(io, key)) return *move;
    // A key that bar_key does not know, Enter included, starts at the first item.
    return highlight(MenuItem::info);
}

Move highlighted_item(Io& io, MenuItem item) {
    const ItemLook& it = look(item);
    write_status(io.con, it.status);
    mouse_hide(io);
    draw_item(io, item, true);
    mouse_show(io);
    const Neighbours& near = kHovers[static_cast<std::size_t>(item)];
    for (;;) {
        mouse_poll(io);
        for (int i = 0; i < near.count; ++i) {
            if (near.hovers[static_cast<std::size_t>(i)].span.contains(io.mouse.x)) {
                // Each way out of this state draws the item plain again, as the next state lights
                // only its own.
                draw_item(io, item, false);
                return highlight(near.hovers[static_cast<std::size_t>(i)].item);
            }
        }
        // Exit takes a click on any row; the other items need the pointer on the top one.
        bool on_row = item == MenuItem::exit || io.mouse.y == 0;
        if (it.click_span.contains(io.mouse.x) && io.mouse.buttons == 1 && on_row) {
            draw_item(io, item, false);
            // The pointer is left showing for exit, parameters and files, and hidden for the other
            // items.
            if (item == MenuItem::exit) {
                mouse_hide(io);
                mouse_show(io);
            } else if (item != MenuItem::parameters && item != MenuItem::files) {
                mouse_hide(io);
            }
            return open_item(io, item);
        }
        if (key_waiting(io)) break;
    }
    mouse_hide(io);
    std::uint16_t key = read_key(io);
    draw_item(io, item, false);
    if (auto move = bar_key(io, key)) return *move;
    if (key == key::enter) return open_item(io, item);
    if (key == key::left || key == key::right) {
        MenuItem next = neighbour(item, key == key::left ? -1 : +1);
        // The pointer moves with the highlight; left over the old item, it could switch the
        // highlight back at the next poll. Going right from parameters puts it at 216, the start
        // of files.
        mouse_move(io, look(next).pointer_x, 0);
        mouse_show(io);
        return highlight(next);
    }
    mouse_show(io);
    // An unknown key enters the same state again, which redraws the highlight removed above.
    return highlight(item);
}

}  // namespace pisko
