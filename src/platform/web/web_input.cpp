#include "platform/web/web_input.h"

#include <emscripten.h>

#include <algorithm>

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
            event.kind = InputEvent::Kind::wake;
        }
        pending_.push_back(event);
    }
}

void WebInput::take(std::vector<InputEvent>& events) {
    advance_script(false);
    take_events();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void WebInput::wait(std::optional<std::int64_t> deadline_ms) {
    for (;;) {
        take_events();
        if (!pending_.empty()) return;
        int wait_ms = advance_script(true);
        if (!pending_.empty()) return;
        if (deadline_ms) {
            const std::int64_t left = std::max<std::int64_t>(0, *deadline_ms - now_ms());
            wait_ms = wait_ms < 0 ? static_cast<int>(std::min<std::int64_t>(left, 1 << 30))
                                  : static_cast<int>(std::min<std::int64_t>(left, wait_ms));
        }
        pisko_js_wait(wait_ms);
        take_events();
        if (!pending_.empty()) return;
        if (deadline_ms && now_ms() >= *deadline_ms) return;
    }
}

int WebInput::advance_script(bool idle) {
    while (step_ < script_.size()) {
        const FaceStep& s = script_[step_];
        if (s.kind == FaceStep::Kind::wait) {
            const std::int64_t now = now_ms();
            if (!waiting_step_) {
                waiting_step_ = true;
                wait_until_ = now + s.ms;
            }
            if (now < wait_until_) return static_cast<int>(wait_until_ - now);
            waiting_step_ = false;
            after_wait_ = true;
            ++step_;
            continue;
        }
        // The user acts on what the screen shows: when the program waits for
        // input, or when a wait says the moment has come.
        if (!idle && !after_wait_) return -1;
        ++step_;
        if (s.kind == FaceStep::Kind::shot) {
            pisko_js_shot(s.file.c_str());
            continue;
        }
        after_wait_ = false;
        play(s);
        return 0;
    }
    // The page says when the whole session has been played and the program
    // waits again, so that what it shows then can be taken.
    if (idle && !script_.empty() && !script_done_) {
        script_done_ = true;
        pisko_js_script_done();
    }
    return -1;
}

void WebInput::play(const FaceStep& s) {
    switch (s.kind) {
        case FaceStep::Kind::quit: pending_.push_back({InputEvent::Kind::close, now_ms()}); break;
        case FaceStep::Kind::key: {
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
            const int bit = s.button == 3 ? 2 : 1;
            pointer(col, row, pointer_.buttons);
            pointer(col, row, pointer_.buttons | bit);
            pointer(col, row, pointer_.buttons & ~bit);
            break;
        }
        case FaceStep::Kind::wait:
        case FaceStep::Kind::shot: break;
    }
}

}  // namespace pisko
