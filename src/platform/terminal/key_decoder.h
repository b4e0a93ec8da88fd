#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "devices/input_device.h"
#include "base/pc_keys.h"
#include "base/utf8.h"

namespace pisko {

// One decoded piece of terminal input.
struct TerminalInput {
    // cursor_style: the terminal's answer to the question for its cursor's
    // style (DECRQSS for DECSCUSR), nothing anyone typed.
    enum class Kind { key, mouse, brk, cursor_style };
    Kind kind = Kind::key;
    std::uint16_t key = 0;  // PC key value (scan code * 256 + character)
    MouseReport mouse{};    // terminal cell, 1-based, with the buttons held after it
    int cursor_style = 0;   // the DECSCUSR number the terminal answered
    bool operator==(const TerminalInput&) const = default;
};

// How long a lone Esc waits to be told from the start of a sequence. A key's
// sequence leaves the terminal in one write, but over ssh it may still arrive
// in two reads some milliseconds apart; 100 ms rides out that jitter, and Esc
// still answers in less than a user notices as a delay.
inline constexpr std::int64_t kDefaultEscDelayMs = 100;

struct DecoderOptions {
    std::int64_t esc_delay_ms = kDefaultEscDelayMs;
    // How the terminal sends a character beyond ASCII, and so how it sends Alt
    // with a key when it sets the eighth bit: UTF-8, or one byte.
    bool utf8 = true;
};

// Turns the bytes a terminal sends into PC key values, mouse reports and
// breaks (Ctrl-C). Pure logic: the caller reads the bytes and passes the time,
// so a lone Esc is told from the start of a sequence by the gap after it.
class KeyDecoder {
public:
    static constexpr std::int64_t kEscTimeoutMs = kDefaultEscDelayMs;

    explicit KeyDecoder(DecoderOptions options = {});

    std::int64_t esc_delay_ms() const { return options_.esc_delay_ms; }

    // The program has asked the terminal for its cursor style. Until the answer
    // has come, or until_ms has passed, ESC P starts that answer (a device
    // control string, ESC P 1 $ r N SP q ESC \), which is taken whole and
    // never typed as keys; at any other time ESC P is Alt+P. An ESC P that
    // does not go on as an answer does is Alt+P all the same, with what follows it.
    void await_reply(std::int64_t until_ms) { reply_until_ms_ = until_ms; }

    // Bytes that arrived at now_ms (a monotonic clock).
    void feed(std::string_view bytes, std::int64_t now_ms);
    // Settles an Esc (or ESC [, ESC O) that has waited the Esc delay for its next byte.
    void settle(std::int64_t now_ms);
    // When an Esc waiting for its next byte will be settled, if one is.
    std::optional<std::int64_t> deadline() const;

    std::optional<TerminalInput> next();

private:
    void byte(std::uint8_t b);
    void high_byte(std::uint8_t b, bool after_esc);
    void character(char32_t code, bool after_esc);
    void after_esc(std::uint8_t b);
    void in_ss3(std::uint8_t b);
    void in_csi(std::uint8_t b);
    void in_reply(std::uint8_t b);
    void finish_reply();
    void type_reply_start();
    void finish_csi(char final_byte);
    void finish_ss3(char final_byte);
    void named(NamedKey k, int xterm_modifier);
    void sgr_mouse(std::string_view params, bool release);
    void legacy_mouse();
    void mouse_event(int code, int col, int row, bool release);
    void abandon(std::uint8_t b);  // gives the sequence up, b starts afresh
    void give_up_sequence();
    void end_sequence();
    void settle_esc_before();
    void emit(const TerminalInput& in);
    void key(std::uint16_t value);
    bool awaits_settling() const;

    DecoderOptions options_;
    std::string seq_;          // an unfinished sequence, from its ESC
    bool esc_before_ = false;  // one more ESC came before seq_: Alt, or the Esc key
    bool discarding_ = false;  // an overlong sequence is skipped to its end
    std::optional<std::int64_t> reply_until_ms_;  // see await_reply
    bool in_reply_ = false;  // ESC P went on as an answer does: the rest is the terminal's
    Utf8Decoder utf8_;  // an unfinished character beyond ASCII
    bool utf8_after_esc_ = false;
    std::int64_t last_ms_ = 0;
    int held_ = 0;  // buttons held, as the mouse reports tell
    std::deque<TerminalInput> out_;
};

}  // namespace pisko
