#include <emscripten.h>

#include "platform/web/browser_keys.h"

// Asked by the page at each keydown, before it decides whether the browser
// may act on the key: the PC key value in the low 16 bits, 1 << 16 for a
// break, 0 for a key the program does not take.
extern "C" EMSCRIPTEN_KEEPALIVE int pisko_web_key(const char* key, const char* code, int held) {
    using namespace pisko;
    const BrowserModifiers m{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0, (held & 8) != 0};
    const BrowserKey k = browser_key(key, code, m);
    if (k.kind == BrowserKey::Kind::break_key) return 1 << 16;
    return k.kind == BrowserKey::Kind::key ? k.value : 0;
}
