#pragma once
#include <cstdint>
#include <string>

#include "devices/file_system.h"
#include "model/signal_text.h"

namespace pisko {

// A loaded message holds at most this many characters.
constexpr int kLongestLoadedText = 565;

bool is_letter_or_digit(std::uint8_t c);

// The letters and digits of a message file's start, everything else a space;
// read as text: carriage returns skipped, 0x1A ends it. No more of the file is
// read than the message can hold.
FileResult read_message(FileSystem& files, const std::string& name, SignalText& text);

}  // namespace pisko
