#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_device.h"

namespace pisko {

// One decoded piece of terminal input.
struct TerminalInput {
    enum class Kind { key, mouse, brk };
    Kind kind = Kind::key;
    std::uint16_t key = 0;  // PC key value (scan code * 256 + character)
    MouseReport mouse{};    // terminal cell, 1-based, with the buttons held after it
    bool operator==(const TerminalInput&) const = default;
};

// Turns the bytes a terminal sends into PC key values, mouse reports and
// breaks (Ctrl-C). Pure logic: the caller reads the bytes and passes the time,
// so a lone Esc is told from the start of a sequence by the gap after it.
class KeyDecoder {
public:
    static constexpr std::int64_t kEscTimeoutMs = 25;

    // Bytes that arrived at now_ms (a monotonic clock).
    void feed(std::string_view bytes, std::int64_t now_ms);
    // Completes or drops a sequence that has waited kEscTimeoutMs for its next byte.
    void settle(std::int64_t now_ms);
    // When an unfinished sequence will be settled, if there is one.
    std::optional<std::int64_t> deadline() const;

    std::optional<TerminalInput> next();

private:
    void byte(std::uint8_t b);
    void after_esc(std::uint8_t b);
    void in_ss3(std::uint8_t b);
    void in_csi(std::uint8_t b);
    void finish_csi(char final_byte);
    void sgr_mouse(std::string_view params, bool release);
    void legacy_mouse();
    void mouse_event(int code, int col, int row, bool release);
    void abandon(std::uint8_t b);  // drops the sequence, b starts afresh
    void key(std::uint16_t value);

    std::string seq_;       // an unfinished sequence, from its ESC
    bool discarding_ = false;  // an overlong sequence is skipped to its end
    std::int64_t last_ms_ = 0;
    int held_ = 0;          // buttons held, as the mouse reports tell
    std::deque<TerminalInput> out_;
};

}  // namespace pisko
