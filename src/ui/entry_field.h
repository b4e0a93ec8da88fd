#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/io.h"

namespace pisko {

// What ends a field besides Enter.
enum class FieldEnd : std::uint8_t {
    when_full,          // the character that fills it ends it at once
    at_key_after_full,  // a full field ends at the next key, which is used up whole
    only_enter,         // a full field takes no more characters; only Enter ends it
};

// A line of typed characters at the console's cursor: accepted characters
// echo, Backspace erases the last one or beeps on an empty field.
struct EntryField {
    std::size_t max_length;
    bool (*accepts)(std::uint8_t ch);
    FieldEnd end = FieldEnd::when_full;
    int row_length = 0;                 // characters on a row of a field that wraps; 0: one row
    bool cursor_off_when_full = false;  // the block cursor shows whether more can be typed
    std::string* typing = nullptr;      // kept equal to the text typed so far, for whoever asks meanwhile
};

// Reads keys until the field ends and returns what was typed.
std::string enter_field(Io& io, const EntryField& field);

}  // namespace pisko
