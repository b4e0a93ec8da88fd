// The page's key mapping takes what any browser, layout or on-screen key
// gives as a keydown's key and code: whatever they are, what it makes of
// them is a PC key the keyboard could give, the break only with Ctrl, or
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/keys.h"
#include "platform/web/browser_keys.h"

// The first byte is what is held (bits: Shift, Alt, Ctrl, AltGr); the rest is
// the key's name, a NUL, and its code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pisko;
    if (size == 0) return 0;
    const BrowserModifiers held{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0};
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view key = rest.substr(0, nul);
    const std::string_view code = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

    const BrowserKey k = browser_key(key, code, held);
    const bool alt = held.alt && !held.alt_graph, ctrl = held.ctrl && !held.alt_graph;
    switch (k.kind) {
        case BrowserKey::Kind::none:
            if (k.value != 0) std::abort();
            break;
        case BrowserKey::Kind::break_key:
            if (!ctrl || k.value != 0) std::abort();
            break;
        case BrowserKey::Kind::key:
            if (k.value == 0) std::abort();
            // Alt with a key types no character, but for Space, which the PC gives plain.
            if (alt && (k.value & 0xFF) != 0 && k.value != key::space) std::abort();
            // A printable ASCII character typed alone is that character.
            if (!alt && !ctrl && key.size() == 1 && key[0] > 0x20 && key[0] < 0x7F &&
                (k.value & 0xFF) != static_cast<unsigned char>(key[0]))
                std::abort();
            break;
    }
    return 0;
}
