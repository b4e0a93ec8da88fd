/*
 * Turns the text of a scripted session into a list of steps. The text is cut at spaces, and each
 * word is tried as quit, a click, a wait or a picture before it is taken as a key. The first word
 * that cannot be read ends the parse with no steps at all, while an empty script gives an empty
 * list.
 */
#include "platform/text_mode/face_script.h"

#include <charconv>

#include "base/utf8.h"
#include "platform/text_mode/frame_renderer.h"

namespace pisko {

namespace {

// from_chars stops at the first character it cannot use, so "12x" fails the end check; empty or
// overflowing text fails on ec, and "-5" parses but is below zero.
bool number(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// One character of UTF-8 as a code point; 0 when s is not exactly one.
char32_t single_character(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t at = 0;
    const char32_t code = next_code_point(s, at);
    return at == s.size() && code != kBadUtf8 ? code : 0;
}

bool parse_key(std::string_view word, FaceStep& step) {
    for (;;) {
        // A prefix comes off only when something follows it: "alt++" is the + key with alt held,
        // while a bare "alt+" stays whole and is refused as more than one character.
        if (word.size() > 4 && word.substr(0, 4) == "alt+") step.alt = true, word.remove_prefix(4);
        else if (word.size() > 5 && word.substr(0, 5) == "ctrl+") step.ctrl = true, word.remove_prefix(5);
        else if (word.size() > 6 && word.substr(0, 6) == "shift+") step.shift = true, word.remove_prefix(6);
        else break;
    }
    for (const ScriptKeyName& n : kScriptKeyNames) {
        if (word != n.name) continue;
        step.named = n.key;
        return true;
    }
    step.character = std::string(word);
    const char32_t code = single_character(word);
    if (code >= 'A' && code <= 'Z') step.shift = true;
    // The 0 that single_character gives for long words or bad UTF-8 falls below this range, as
    // control characters do.
    return code >= 0x21 && code != 0x7F;
}

}  // namespace

std::optional<std::vector<FaceStep>> parse_face_script(std::string_view script, std::string& error) {
    std::vector<FaceStep> steps;
    std::size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = script.find(' ', at);
        if (end == std::string_view::npos) end = script.size();
        const std::string_view word = script.substr(at, end - at);
        at = end;
        FaceStep step;
        bool ok = true;
        if (word == "quit") {
            step.kind = FaceStep::Kind::quit;
        } else if (word.starts_with("click:") || word.starts_with("rclick:")) {
            step.kind = FaceStep::Kind::click;
            step.button = word[0] == 'r' ? 3 : 1;
            const std::string_view where = word.substr(word.find(':') + 1);
            const std::size_t comma = where.find(',');
            // With a 640 x 400 frame, "click:639,399" is the last pixel taken and "click:640,0" is
            // refused.
            ok = comma != std::string_view::npos && number(where.substr(0, comma), step.x) &&
                 number(where.substr(comma + 1), step.y) && step.x < kFrameWidth && step.y < kFrameHeight;
        } else if (word.starts_with("wait:")) {
            step.kind = FaceStep::Kind::wait;
            ok = number(word.substr(5), step.ms);
        } else if (word.starts_with("shot:")) {
            step.kind = FaceStep::Kind::shot;
            step.file = std::string(word.substr(5));
            ok = !step.file.empty();
        } else {
            ok = parse_key(word, step);
        }
        if (!ok) {
            error = "cannot read the step \"" + std::string(word) + "\"";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace pisko
