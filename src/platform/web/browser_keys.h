#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_mode/face_script.h"

namespace pisko {

// What is held with a key, as a browser's KeyboardEvent tells it.
struct BrowserModifiers {
    bool shift = false, alt = false, ctrl = false;
    bool alt_graph = false;  // AltGr: the layout's third characters (Windows sets Ctrl and Alt with it)
};

// What a key press on the page means to the program.
struct BrowserKey {
    enum class Kind {
        none,       // nothing the PC keyboard gives: the browser may keep it
        key,        // a PC key value
        break_key,  // Ctrl-C or Ctrl-Pause
    };
    Kind kind = Kind::none;
    std::uint16_t value = 0;
    bool operator==(const BrowserKey&) const = default;
};

// A keydown as the PC keyboard gives it: key is the event's key (the
// character the layout types, or the key's name), code the physical key.
// Characters come from key, so the user's layout (and AltGr) decides them;
// Alt and Ctrl with a letter take the layout's letter, or the physical key's
// where the layout types none (a Mac's Option characters).
BrowserKey browser_key(std::string_view key, std::string_view code, BrowserModifiers held);

// The keydown a browser gives for a scripted key step, as a US layout types it.
struct BrowserKeyEvent {
    std::string key, code;
    BrowserModifiers held;
};
BrowserKeyEvent browser_event_for(const FaceStep& step);

}  // namespace pisko
