// The scripted sessions of the window and the page (--keys, #keys=) come from
// outside: a script reads as the steps of its words, whatever it holds. Split
// at any space it reads as its two halves do, every step it reads is one a
// face can play, and each key step the page plays is a key, the break with
// Ctrl, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_mode/face_script.h"
#include "platform/text_mode/frame_renderer.h"
#include "platform/web/browser_keys.h"

namespace {

bool same(const pisko::FaceStep& a, const pisko::FaceStep& b) {
    return a.kind == b.kind && a.named == b.named && a.character == b.character && a.alt == b.alt &&
           a.ctrl == b.ctrl && a.shift == b.shift && a.file == b.file && a.x == b.x && a.y == b.y &&
           a.button == b.button && a.ms == b.ms;
}

}  // namespace

// The first byte picks the space to split at; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pisko;
    if (size == 0) return 0;
    const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    const auto steps = parse_face_script(script, error);

    std::size_t split = std::string_view::npos;
    for (std::size_t at = 0, seen = 0; at < script.size(); ++at)
        if (script[at] == ' ' && seen++ == data[0]) split = at;
    if (split != std::string_view::npos) {
        std::string e1, e2;
        const auto left = parse_face_script(script.substr(0, split), e1);
        const auto right = parse_face_script(script.substr(split), e2);
        if (steps.has_value() != (left && right)) std::abort();
        if (steps) {
            if (steps->size() != left->size() + right->size()) std::abort();
            for (std::size_t i = 0; i < steps->size(); ++i)
                if (!same((*steps)[i], i < left->size() ? (*left)[i] : (*right)[i - left->size()])) std::abort();
        }
    }
    if (!steps) {
        if (error.find("cannot read the step") == std::string::npos) std::abort();
        return 0;
    }
    for (const FaceStep& s : *steps) {
        switch (s.kind) {
            case FaceStep::Kind::click:
                if (s.x < 0 || s.x >= kFrameWidth || s.y < 0 || s.y >= kFrameHeight) std::abort();
                if (s.button != 1 && s.button != 3) std::abort();
                break;
            case FaceStep::Kind::wait:
                if (s.ms < 0) std::abort();
                break;
            case FaceStep::Kind::shot:
                if (s.file.empty()) std::abort();
                break;
            case FaceStep::Kind::key: {
                if (!s.named && s.character.empty()) std::abort();
                const BrowserKeyEvent e = browser_event_for(s);
                const BrowserKey k = browser_key(e.key, e.code, e.held);
                if (k.kind == BrowserKey::Kind::break_key && !s.ctrl) std::abort();
                if (k.kind == BrowserKey::Kind::key && k.value == 0) std::abort();
                break;
            }
            case FaceStep::Kind::quit: break;
        }
    }
    return 0;
}
