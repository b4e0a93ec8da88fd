#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// The words the game hides, all lower case.
inline constexpr std::array<std::string_view, 11> hangman_words = {
    "pobjednik", "atavizam", "medvjed",  "tulipan",   "stalaktit",  "varalica",
    "mimoza",    "gubitnik", "sjecanja", "rasplakan", "milijarder",
};

// Draws the game box and opens the first game.
Move start_hangman(Context& ctx);
// Plays one game: "d" at its end starts the next one, anything else (or Enter
// while guessing) closes the box.
Move hangman_game(Context& ctx);

// An index from 0 to n - 1 from the generator's next value, taken as 15 bits.
int random_below(Context& ctx, std::uint16_t n);

}  // namespace pisko
