#include "platform/web/web_input.h"

#include <emscripten.h>

#include "platform/text_mode/frame_renderer.h"
#include "platform/web/browser_keys.h"
#include "platform/web/web_js.h"

namespace pisko {

namespace {

// What the page's handlers gave while the program ran or slept, for the
// program's next look. The page calls in through the two functions below.
struct PageEvents {
    std::vector<InputEvent> events;
    MouseReport pointer{};  // as the last report left it
};
PageEvents& page() {
    static PageEvents p;
    return p;
}

void push_key(const BrowserKey& k, std::vector<InputEvent>& to) {
    if (k.kind == BrowserKey::Kind::break_key) to.push_back({InputEvent::Kind::brk});
    if (k.kind == BrowserKey::Kind::key) {
        InputEvent e{InputEvent::Kind::key};
        e.key = k.value;
        to.push_back(e);
    }
}

// The pointer at a cell; a report only when it changed.
void push_pointer(const MouseReport& at) {
    PageEvents& p = page();
    if (at == p.pointer) return;
    p.pointer = at;
    InputEvent e{InputEvent::Kind::pointer};
    e.pointer = at;
    p.events.push_back(e);
}

}  // namespace

}  // namespace pisko

// Called by the page at each keydown, before it decides whether the browser
// may act on the key: true when the key is the program's (a PC key or the
// break), which then has it at its next look.
extern "C" EMSCRIPTEN_KEEPALIVE int pisko_web_key(const char* key, const char* code, int shift, int alt, int ctrl,
                                                  int alt_graph) {
    using namespace pisko;
    const BrowserKey k = browser_key(key, code, BrowserModifiers{shift != 0, alt != 0, ctrl != 0, alt_graph != 0});
    push_key(k, page().events);
    return k.kind != BrowserKey::Kind::none;
}

// Called by the page when the pointer moved or a button changed: the pixel of
// the 640 x 400 screen it is over, and the buttons held (bit 0 left, bit 1 right).
extern "C" EMSCRIPTEN_KEEPALIVE void pisko_web_pointer(int x, int y, int buttons) {
    using namespace pisko;
    push_pointer(MouseReport{x / kGlyphWidth + 1, y / kGlyphHeight + 1, buttons & 3});
}

namespace pisko {

void WebInput::take(std::vector<InputEvent>& events) {
    advance_script(false);
    std::vector<InputEvent>& came = page().events;
    events.insert(events.end(), came.begin(), came.end());
    came.clear();
}

void WebInput::wait() {
    for (;;) {
        if (!page().events.empty()) return;
        const int script_ms = advance_script(true);
        if (!page().events.empty()) return;
        pisko_js_wait(script_ms);
    }
}

int WebInput::advance_script(bool idle) {
    // A session scripted with the sound asked for starts once the browser
    // plays it (Firefox starts its stream a second or more late): what it
    // keyed before would sound nothing.
    constexpr int kSoundPollMs = 10;
    if (!script_started_ && !script_.empty()) {
        if (pisko_js_sound_pending()) return kSoundPollMs;
        script_started_ = true;
    }
    const auto now_ms = static_cast<std::int64_t>(emscripten_get_now());
    const int next = script_.advance(now_ms, idle, [this](const FaceStep& s) { play(s); });
    // The page says when the whole session has been played and the program
    // waits again, so that what it shows then can be taken.
    if (idle && next < 0 && script_.done() && !script_.empty() && !script_done_) {
        script_done_ = true;
        pisko_js_script_done();
    }
    return next;
}

void WebInput::play(const FaceStep& s) {
    switch (s.kind) {
        case FaceStep::Kind::quit: page().events.push_back({InputEvent::Kind::close}); break;
        case FaceStep::Kind::key: {
            const BrowserKeyEvent e = browser_event_for(s);
            push_key(browser_key(e.key, e.code, e.held), page().events);
            break;
        }
        case FaceStep::Kind::click: {
            // Moved there, pressed and released, as a hand at a mouse would.
            const int col = s.x / kGlyphWidth + 1, row = s.y / kGlyphHeight + 1;
            const int bit = s.button == 3 ? 2 : 1;
            const int held = page().pointer.buttons;
            push_pointer({col, row, held});
            push_pointer({col, row, held | bit});
            push_pointer({col, row, held & ~bit});
            break;
        }
        case FaceStep::Kind::shot: pisko_js_shot(s.file.c_str()); break;
        case FaceStep::Kind::wait: break;
    }
}

}  // namespace pisko
