#pragma once
#include <array>
#include <cstdint>

#include "model/parameters.h"
#include "model/signal_text.h"
#include "ui/io.h"

namespace pisko {

// k units as the wait the speaker gets: formed in 16 bits, read unsigned.
constexpr std::uint16_t units(const Parameters& p, int k) {
    return static_cast<std::uint16_t>(k * p.unit_ms);
}

// The tone, already on, held for ms; then silence for one unit.
void sound_element(Io& io, const Parameters& p, std::uint16_t ms);
void sound_dot(Io& io, const Parameters& p);
void sound_dash(Io& io, const Parameters& p);
// A letter or digit's elements and the closing wait of 3 units; nothing for other bytes.
void sound_character(Io& io, const Parameters& p, std::uint8_t ch);
// The character at index of the text, with the pause after it; a space waits 6 units.
void signal_char(Io& io, const Parameters& p, const SignalText& text, std::uint16_t index);
// How long signal_char keeps the speaker, in all, for the characters 0 to
// last of the text, in ms; 0 when it sounds no tone, so that a device opened
// by its first tone is never opened.
std::uint64_t sounded_ms(const Parameters& p, const SignalText& text, int last);

}  // namespace pisko
