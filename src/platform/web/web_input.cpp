/*
 * Gathers the page's events and a script's steps into one list, pending_, which take hands to the
 * program and empties. wait fills the same list but hands nothing over: it returns once something
 * is pending or the deadline has passed, and the next take delivers it. Scripted keys and clicks
 * go straight into pending_ without passing through the page. Both sources share pointer_, so a
 * scripted click starts from the buttons the page last reported.
 */
#include "platform/web/web_input.h"

#include <emscripten.h>

#include "platform/text_mode/frame_renderer.h"
#include "platform/web/browser_keys.h"
#include "platform/web/web_js.h"

namespace pisko {

namespace {
// What pisko_js_take_event reports.
enum PageEvent { kNone = 0, kKey = 1, kBreak = 2, kPointer = 3 };
}  // namespace

std::int64_t WebInput::now_ms() { return static_cast<std::int64_t>(emscripten_get_now()); }

void WebInput::pointer(int col, int row, int buttons) {
    pointer_ = MouseReport{col, row, buttons};
    InputEvent e{InputEvent::Kind::pointer, now_ms()};
    e.pointer = pointer_;
    pending_.push_back(e);
}

void WebInput::take_events() {
    int e[4];
    for (;;) {
        const int kind = pisko_js_take_event(e);
        if (kind == kNone) return;
        InputEvent event;
        // The time is the one the page gave with the event, not the moment it is drained here.
        event.at_ms = e[3];
        if (kind == kKey) {
            event.kind = InputEvent::Kind::key;
            event.key = static_cast<std::uint16_t>(e[0]);
        } else if (kind == kBreak) {
            event.kind = InputEvent::Kind::brk;
        } else if (kind == kPointer) {
            event.kind = InputEvent::Kind::pointer;
            event.pointer = pointer_ = MouseReport{e[0], e[1], e[2]};
        } else {
            // A kind not listed still becomes an event, so it ends a wait.
            event.kind = InputEvent::Kind::wake;
        }
        pending_.push_back(event);
    }
}

void WebInput::take(std::vector<InputEvent>& events) {
    // Steps already due go in ahead of the page's events drained next; what an earlier wait left
    // in pending_ stays before both.
    advance_script(false);
    take_events();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void WebInput::wait(std::optional<std::int64_t> deadline_ms) {
    for (;;) {
        // Drained before the script is advanced: with an event already here the program is not
        // idle, and no step may play as if it were.
        take_events();
        if (!pending_.empty()) return;
        const int script_ms = advance_script(true);
        if (!pending_.empty()) return;
        pisko_js_wait(face_sleep_ms(script_ms, deadline_ms, now_ms()));
        take_events();
        if (!pending_.empty()) return;
        // Looked at after the last drain, so an event that came with the deadline is in pending_
        // by now. A wake with neither goes round again.
        if (deadline_ms && now_ms() >= *deadline_ms) return;
    }
}

int WebInput::advance_script(bool idle) {
    const int next = script_.advance(now_ms(), idle, [this](const FaceStep& s) { play(s); });
    // The page says when the whole session has been played and the program
    // waits again, so that what it shows then can be taken.
    if (idle && next < 0 && script_.done() && !script_.empty() && !script_done_) {
        // Kept so that later idle waits do not report the end again.
        script_done_ = true;
        pisko_js_script_done();
    }
    return next;
}

void WebInput::play(const FaceStep& s) {
    switch (s.kind) {
        case FaceStep::Kind::quit: pending_.push_back({InputEvent::Kind::close, now_ms()}); break;
        case FaceStep::Kind::key: {
            // Made into a browser's keydown and mapped back by browser_key, the mapping real
            // keydowns use; a key it gives nothing for adds no event.
            const BrowserKeyEvent e = browser_event_for(s);
            const BrowserKey k = browser_key(e.key, e.code, e.held);
            if (k.kind == BrowserKey::Kind::break_key) pending_.push_back({InputEvent::Kind::brk, now_ms()});
            if (k.kind == BrowserKey::Kind::key) {
                InputEvent event{InputEvent::Kind::key, now_ms()};
                event.key = k.value;
                pending_.push_back(event);
            }
            break;
        }
        case FaceStep::Kind::click: {
            // Moved there, pressed and released, as a hand at a mouse would.
            const int col = s.x / kGlyphWidth + 1, row = s.y / kGlyphHeight + 1;
            // Button 3 is bit 2, any other is bit 1. Each report below reads the buttons the one
            // before left: button 3 with none held gives 0, 2, 0.
            const int bit = s.button == 3 ? 2 : 1;
            pointer(col, row, pointer_.buttons);
            pointer(col, row, pointer_.buttons | bit);
            pointer(col, row, pointer_.buttons & ~bit);
            break;
        }
        case FaceStep::Kind::shot: pisko_js_shot(s.file.c_str()); break;
        case FaceStep::Kind::wait: break;
    }
}

}  // namespace pisko
