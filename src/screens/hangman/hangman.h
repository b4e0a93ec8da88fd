#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move start_hangman(Context& ctx);
Move hangman_game(Context& ctx);

}  // namespace pisko
