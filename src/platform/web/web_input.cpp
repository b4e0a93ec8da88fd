#include "platform/web/web_input.h"

#include <emscripten.h>

#include <cmath>

#include "platform/text_mode/frame_renderer.h"
#include "platform/web/browser_keys.h"
#include "platform/web/web_js.h"

namespace pisko {

namespace {
enum Event { kNone = 0, kKey = 1, kBreak = 2, kPointer = 3 };
}

WebInput::WebInput(std::vector<FaceStep> script, std::function<void()> on_break, std::function<void()> on_quit)
    : on_break_(std::move(on_break)), on_quit_(std::move(on_quit)), script_(std::move(script)) {}

void WebInput::key(std::uint16_t value) {
    keys_.push_back(value);
    arrived_ = true;
}

void WebInput::pointer(int col, int row, int buttons) {
    const MouseReport report{col, row, buttons};
    if (report == pointer_) return;
    pointer_ = report;
    mice_.push_back(report);
    arrived_ = true;
}

void WebInput::take_events() {
    int e[3];
    for (;;) {
        switch (pisko_js_take_event(e)) {
            case kNone: return;
            case kKey: key(static_cast<std::uint16_t>(e[0])); break;
            case kBreak:
                if (on_break_) on_break_();
                arrived_ = true;
                break;
            case kPointer: pointer(e[0], e[1], e[2]); break;
            default: arrived_ = true; break;
        }
    }
}

bool WebInput::key_waiting() {
    advance_script(false);
    take_events();
    return !keys_.empty();
}

void WebInput::wait_for_input() {
    for (;;) {
        take_events();
        if (arrived_) break;
        const int wait_ms = advance_script(true);
        if (arrived_) break;
        pisko_js_wait(wait_ms);
    }
    arrived_ = false;
}

std::uint16_t WebInput::read_key() {
    if (keys_.empty()) return 0;
    const std::uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

std::optional<MouseReport> WebInput::next_mouse_report() {
    advance_script(false);
    take_events();
    if (mice_.empty()) return std::nullopt;
    const MouseReport r = mice_.front();
    mice_.pop_front();
    return r;
}

int WebInput::advance_script(bool idle) {
    while (step_ < script_.size()) {
        const FaceStep& s = script_[step_];
        if (s.kind == FaceStep::Kind::wait) {
            const double now = emscripten_get_now();
            if (!waiting_step_) {
                waiting_step_ = true;
                wait_until_ = now + s.ms;
            }
            if (now < wait_until_) return static_cast<int>(std::ceil(wait_until_ - now));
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
    if (idle && !script_.empty() && !script_done_) {
        script_done_ = true;
        pisko_js_script_done();
    }
    return -1;
}

void WebInput::play(const FaceStep& s) {
    switch (s.kind) {
        case FaceStep::Kind::quit:
            if (on_quit_) on_quit_();
            break;
        case FaceStep::Kind::key: {
            const BrowserKeyEvent e = browser_event_for(s);
            const BrowserKey k = browser_key(e.key, e.code, e.held);
            if (k.kind == BrowserKey::Kind::break_key && on_break_) on_break_();
            if (k.kind == BrowserKey::Kind::key) key(k.value);
            arrived_ = true;
            break;
        }
        case FaceStep::Kind::click: {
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
