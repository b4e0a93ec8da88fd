/*
 * Plays text one byte at a time: signal_char tells spaces from sounded characters, morse_code
 * supplies the elements, and each element is keyed as a tone followed by one silent unit.
 * sounded_ms adds up the same waits without playing them, so a change of timing has to be made in
 * both.
 */
#include "signal/signalling.h"

#include "signal/morse_table.h"

namespace pisko {

void sound_element(Io& io, const Parameters& p, std::uint16_t ms) {
    delay_ms(io, ms);
    tone_off(io);
    delay_ms(io, units(p, 1));
}

void sound_dot(Io& io, const Parameters& p) {
    tone_on(io, static_cast<std::uint16_t>(p.frequency_hz));
    sound_element(io, p, units(p, 1));
}

void sound_dash(Io& io, const Parameters& p) {
    tone_on(io, static_cast<std::uint16_t>(p.frequency_hz));
    sound_element(io, p, units(p, 3));
}

void sound_character(Io& io, const Parameters& p, std::uint8_t ch) {
    std::string_view code = morse_code(ch);
    if (code.empty()) return;
    for (char element : code) {
        if (element == '.') {
            sound_dot(io, p);
        } else {
            sound_dash(io, p);
        }
    }
    // The last element has already added one silent unit, so two letters stand 4 units apart.
    delay_ms(io, units(p, 3));
}

void signal_char(Io& io, const Parameters& p, const SignalText& text, std::uint16_t index) {
    if (index >= text.buffer.size()) return;
    std::uint8_t ch = text.buffer[index];
    if (ch == ' ') {
        delay_ms(io, units(p, 6));
        return;
    }
    sound_character(io, p, ch);
}

std::uint64_t sounded_ms(const Parameters& p, const SignalText& text, int last) {
    std::uint64_t total = 0;
    bool toned = false;
    for (int i = 0; i <= last && i < static_cast<int>(text.buffer.size()); ++i) {
        const std::uint8_t ch = text.buffer[static_cast<std::size_t>(i)];
        if (ch == ' ') {
            total += units(p, 6);
            continue;
        }
        std::string_view code = morse_code(ch);
        if (code.empty()) continue;
        toned = true;
        // At 100 ms a unit, "A" (.-) adds 200 + 400 here and 300 below: 900 ms.
        for (char element : code) total += std::uint64_t{units(p, element == '.' ? 1 : 3)} + units(p, 1);
        total += units(p, 3);
    }
    // Cut to 16 bits as in sound_dot, because tone_on compares the cut value with kLowestTone.
    const bool sounds = static_cast<std::uint16_t>(p.frequency_hz) >= kLowestTone;
    return toned && sounds ? total : 0;
}

}  // namespace pisko
