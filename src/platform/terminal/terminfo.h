#pragma once
#include <optional>
#include <string_view>

namespace pisko {

// Whether a terminal of this TERM can move its cursor (terminfo's
// cursor_address). False for no name and for "dumb"; for a name with a
// compiled terminfo entry, what the entry says; for a name no entry knows,
// true, as every terminal emulator in use speaks the ANSI sequences.
bool terminal_can_move_cursor(const char* term);

// The same, read from the bytes of a compiled terminfo entry (either format);
// none when the bytes are no terminfo entry.
std::optional<bool> entry_has_cursor_address(std::string_view entry);

}  // namespace pisko
