#include "platform/terminal/key_decoder.h"

#include <array>

namespace pisko {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::size_t kLongestSequence = 32;
// The status number that opens a reply (1 or 0) has no more digits than this.
constexpr std::size_t kLongestStatus = 3;
// xterm's modifier parameters for what rxvt says with its final byte.
constexpr int kShift = 2, kCtrl = 5, kCtrlShift = 6;

struct ByFinal {
    char final_byte;
    NamedKey key;
};
// ESC [ (params) final, and ESC O (params) final: cursor keys, Home/End, F1-F4.
constexpr ByFinal kFinals[] = {
    {'A', NamedKey::up}, {'B', NamedKey::down}, {'C', NamedKey::right}, {'D', NamedKey::left},
    {'H', NamedKey::home}, {'F', NamedKey::end}, {'P', NamedKey::f1},   {'Q', NamedKey::f2},
    {'R', NamedKey::f3},   {'S', NamedKey::f4},
};
// rxvt's Shift (after ESC [) and Ctrl (after ESC O) with the cursor keys.
constexpr ByFinal kRxvtArrows[] = {
    {'a', NamedKey::up}, {'b', NamedKey::down}, {'c', NamedKey::right}, {'d', NamedKey::left}};
// ESC [ [ A-E: the Linux console's F1-F5.
constexpr ByFinal kLinuxFinals[] = {{'A', NamedKey::f1}, {'B', NamedKey::f2}, {'C', NamedKey::f3},
                                    {'D', NamedKey::f4}, {'E', NamedKey::f5}};

struct ByNumber {
    int number;
    NamedKey key;
};
// ESC [ number ~ (or ^ $ @ in rxvt).
constexpr ByNumber kTildeKeys[] = {
    {1, NamedKey::home}, {2, NamedKey::insert}, {3, NamedKey::del}, {4, NamedKey::end},
    {5, NamedKey::page_up}, {6, NamedKey::page_down}, {7, NamedKey::home}, {8, NamedKey::end},
    {11, NamedKey::f1}, {12, NamedKey::f2}, {13, NamedKey::f3}, {14, NamedKey::f4},
    {15, NamedKey::f5}, {17, NamedKey::f6}, {18, NamedKey::f7}, {19, NamedKey::f8},
    {20, NamedKey::f9}, {21, NamedKey::f10}, {23, NamedKey::f11}, {24, NamedKey::f12},
};

template <typename Table>
const ByFinal* by_final(const Table& table, char f) {
    for (const ByFinal& e : table)
        if (e.final_byte == f) return &e;
    return nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal parameters separated by ';' (empty ones count as 0); false when
// anything else is in the way or there are more than fit.
template <std::size_t N>
bool parse_numbers(std::string_view s, std::array<int, N>& values, std::size_t& count) {
    count = 0;
    if (s.empty()) return true;
    int value = 0;
    for (char c : s) {
        if (is_digit(c)) {
            if (value < 100000) value = value * 10 + (c - '0');
        } else if (c == ';') {
            if (count == N) return false;
            values[count++] = value;
            value = 0;
        } else {
            return false;
        }
    }
    if (count == N) return false;
    values[count++] = value;
    return true;
}

}  // namespace

KeyDecoder::KeyDecoder(DecoderOptions options) : options_(options) {
    if (options_.esc_delay_ms < 0) options_.esc_delay_ms = 0;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    settle(now_ms);
    if (reply_until_ms_ && now_ms > *reply_until_ms_) reply_until_ms_.reset();
    for (char c : bytes) byte(static_cast<std::uint8_t>(c));
    if (!bytes.empty()) last_ms_ = now_ms;
}

// Only an Esc, ESC O or ESC [ can be whole as it stands. A longer sequence is
// the terminal's own (nobody types ESC [ 1 within the Esc delay), so it is
// finished or dropped by the bytes that follow, however late they come, and
// its tail is never typed as keys. The start of a reply (ESC P 1 $) may still
// be Alt+P and keys typed after it, until its "r" makes it the terminal's.
bool KeyDecoder::awaits_settling() const {
    return !seq_.empty() && (seq_.size() <= 2 || (seq_[1] == 'P' && !in_reply_));
}

void KeyDecoder::settle(std::int64_t now_ms) {
    if (!awaits_settling() || now_ms - last_ms_ < options_.esc_delay_ms) return;
    // Nothing followed in time.
    give_up_sequence();
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (!awaits_settling()) return std::nullopt;
    return last_ms_ + options_.esc_delay_ms;
}

std::optional<TerminalInput> KeyDecoder::next() {
    if (out_.empty()) return std::nullopt;
    TerminalInput in = out_.front();
    out_.pop_front();
    return in;
}

void KeyDecoder::emit(const TerminalInput& in) {
    settle_esc_before();
    out_.push_back(in);
}

void KeyDecoder::key(std::uint16_t value) {
    if (value != 0) emit({TerminalInput::Kind::key, value, {}});
}

// The one place where an Esc that came before the sequence is settled: it is
// a key of its own, ahead of whatever the sequence gives, unless named() took
// it as Alt with the sequence's key. Every output and every end of a
// sequence passes here, so no way out can drop it.
void KeyDecoder::settle_esc_before() {
    if (!esc_before_) return;
    esc_before_ = false;
    out_.push_back({TerminalInput::Kind::key, key::esc, {}});
}

void KeyDecoder::end_sequence() {
    settle_esc_before();
    seq_.clear();
    discarding_ = false;
    in_reply_ = false;
}

// The sequence cannot go on (nothing followed in time, or a byte that no
// sequence has): as it stands, ESC alone is the Esc key, ESC O is Alt+O and
// ESC [ is Alt+[; anything longer is the terminal's own and is dropped. The
// start of a reply that never became one was Alt+P and keys typed after it.
void KeyDecoder::give_up_sequence() {
    if (seq_.size() >= 2 && seq_[1] == 'P' && !in_reply_) return type_reply_start();
    if (seq_.size() == 1) key(key::esc);
    else if (seq_.size() == 2) key(alt_key(static_cast<std::uint8_t>(seq_[1])));
    end_sequence();
}

void KeyDecoder::abandon(std::uint8_t b) {
    give_up_sequence();
    byte(b);
}

void KeyDecoder::byte(std::uint8_t b) {
    if (utf8_.midway()) {
        switch (utf8_.feed(b)) {
        case Utf8Decoder::Step::more:
        case Utf8Decoder::Step::bad: return;
        case Utf8Decoder::Step::code_point: return character(utf8_.code_point(), utf8_after_esc_);
        case Utf8Decoder::Step::bad_retry: break;  // a broken character is dropped; b starts afresh
        }
    }
    if (seq_.empty()) {
        if (b == kEsc) {
            seq_.push_back(static_cast<char>(b));
        } else if (b == kCtrlC) {
            emit({TerminalInput::Kind::brk, 0, {}});
        } else if (b < 0x80) {
            key(plain_key(b));
        } else {
            high_byte(b, false);
        }
        return;
    }
    if (seq_.size() == 1) return after_esc(b);
    if (seq_[1] == 'O') return in_ss3(b);
    if (seq_[1] == 'P') return in_reply(b);
    in_csi(b);
}

void KeyDecoder::high_byte(std::uint8_t b, bool after_esc) {
    if (!options_.utf8) return character(b, after_esc);
    utf8_after_esc_ = after_esc;
    // A byte that begins no character, with Alt: no character, but Alt
    // with something all the same.
    if (utf8_.feed(b) == Utf8Decoder::Step::bad && after_esc) key(key::no_pc_key);
}

void KeyDecoder::character(char32_t code, bool after_esc) {
    // U+0080-U+00FF is how a terminal that sets the eighth bit for Alt (xterm's
    // default) sends Alt with the key of the code less 0x80.
    if (code >= 0x80 && code <= 0xFF) return key(alt_key(static_cast<std::uint8_t>(code - 0x80)));
    if (std::uint16_t k = croatian_key(code)) return key(after_esc ? k & 0xFF00 : k);
    // A character no PC key gives is dropped; with Alt it is still one key.
    if (after_esc) key(key::no_pc_key);
}

void KeyDecoder::after_esc(std::uint8_t b) {
    if (b == '[' || b == 'O' || (b == 'P' && reply_until_ms_)) {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    if (b == kEsc) {
        // ESC ESC may start Alt with a cursor key (rxvt); a third ESC makes the
        // first one the Esc key.
        settle_esc_before();
        esc_before_ = true;
        return;
    }
    if (b == kCtrlC) return abandon(b);
    end_sequence();
    // A terminal sends Alt with a key as one burst: ESC and the key's byte.
    if (b >= 0x80) high_byte(b, true);
    else key(alt_key(b));
}

void KeyDecoder::named(NamedKey k, int xterm_modifier) {
    Modifiers held = Modifiers::from_xterm(xterm_modifier);
    if (esc_before_) held.alt = true;
    esc_before_ = false;
    key(named_key(k, held));
}

void KeyDecoder::in_ss3(std::uint8_t b) {
    // Some terminals put a modifier between ESC O and the final byte.
    if ((is_digit(static_cast<char>(b)) || b == ';') && seq_.size() < kLongestSequence) {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        finish_ss3(static_cast<char>(b));
        end_sequence();
        return;
    }
    abandon(b);
}

void KeyDecoder::finish_ss3(char final_byte) {
    std::array<int, 2> n{};
    std::size_t count = 0;
    const bool parsed = parse_numbers(std::string_view(seq_).substr(2), n, count);
    const int modifier = parsed && count > 0 ? n[count - 1] : 1;
    if (const ByFinal* f = by_final(kFinals, final_byte)) return named(f->key, modifier);
    if (const ByFinal* f = by_final(kRxvtArrows, final_byte)) return named(f->key, kCtrl);
    if (final_byte == 'M') key(key::enter);
}

void KeyDecoder::in_csi(std::uint8_t b) {
    // ESC [ M and three bytes: a mouse report in the old X10 encoding.
    if (seq_.size() >= 3 && seq_[2] == 'M' && seq_.size() < 6) {
        if (b < 0x20) return abandon(b);
        seq_.push_back(static_cast<char>(b));
        if (seq_.size() == 6) legacy_mouse();
        return;
    }
    if (seq_ == "\x1b[[") {
        const ByFinal* f = by_final(kLinuxFinals, static_cast<char>(b));
        if (f) named(f->key, 1);
        end_sequence();
        if (!f) byte(b);
        return;
    }
    if (seq_.size() == 2 && (b == '[' || b == 'M')) {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    // rxvt ends Shift with a numbered key in '$', which is no final byte; in
    // anything else (a report such as CSI ? 1036 ; 1 $ y) it is an intermediate.
    if (b == '$' && !discarding_ && seq_.size() > 2 &&
        seq_.find_first_not_of("0123456789", 2) == std::string::npos) {
        finish_csi('$');
        end_sequence();
        return;
    }
    if (b >= 0x20 && b <= 0x3F) {
        if (seq_.size() < kLongestSequence) seq_.push_back(static_cast<char>(b));
        else discarding_ = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        if (!discarding_) finish_csi(static_cast<char>(b));
        end_sequence();
        return;
    }
    abandon(b);
}

void KeyDecoder::finish_csi(char final_byte) {
    std::string_view params = std::string_view(seq_).substr(2);
    if (!params.empty() && params[0] == '<') {
        if (final_byte == 'M' || final_byte == 'm') sgr_mouse(params.substr(1), final_byte == 'm');
        return;
    }
    std::array<int, 2> n{};
    std::size_t count = 0;
    const bool parsed = parse_numbers(params, n, count);
    const int modifier = parsed && count == 2 ? n[1] : 1;
    if (parsed && count > 0) {
        int held = 0;
        switch (final_byte) {
        case '~': held = modifier; break;
        case '^': held = kCtrl; break;
        case '$': held = kShift; break;
        case '@': held = kCtrlShift; break;
        default: break;
        }
        if (held != 0 && (final_byte != '~' || count <= 2)) {
            for (const ByNumber& e : kTildeKeys)
                if (e.number == n[0]) return named(e.key, held);
        }
    }
    if (parsed) {
        if (const ByFinal* f = by_final(kFinals, final_byte)) return named(f->key, modifier);
        if (const ByFinal* f = by_final(kRxvtArrows, final_byte)) return named(f->key, kShift);
    }
    if (parsed && final_byte == 'Z') key(key::shift_tab);
}

void KeyDecoder::in_reply(std::uint8_t b) {
    if (!in_reply_) {
        // An answer opens with its status number, "$" and "r".
        const std::string_view body = std::string_view(seq_).substr(2);
        const bool after_digit = !body.empty() && is_digit(body.back());
        if (is_digit(static_cast<char>(b)) && (body.empty() || after_digit) && body.size() < kLongestStatus) {
            seq_.push_back(static_cast<char>(b));
        } else if (b == '$' && after_digit) {
            seq_.push_back(static_cast<char>(b));
        } else if (b == 'r' && !body.empty() && body.back() == '$') {
            seq_.push_back(static_cast<char>(b));
            in_reply_ = true;
        } else {
            abandon(b);
        }
        return;
    }
    // The answer's text runs to the string terminator, ESC backslash.
    if (seq_.back() == static_cast<char>(kEsc)) {
        seq_.pop_back();
        if (b == '\\') {
            if (!discarding_) finish_reply();
            end_sequence();
            return;
        }
        // Cut short by another sequence: the answer is dropped, the sequence taken.
        reply_until_ms_.reset();
        end_sequence();
        byte(kEsc);
        return byte(b);
    }
    if (b == kEsc) {
        seq_.push_back(static_cast<char>(b));
    } else if (b >= 0x20 && b <= 0x7E) {
        if (seq_.size() < kLongestSequence) seq_.push_back(static_cast<char>(b));
        else discarding_ = true;
    } else {
        // No answer holds any other byte: the answer is dropped, b is input of its own.
        reply_until_ms_.reset();
        abandon(b);
    }
}

void KeyDecoder::finish_reply() {
    // One question was asked; an answer that says it was not understood
    // ("0 $ r" and nothing) ends the waiting too.
    reply_until_ms_.reset();
    std::string_view setting = std::string_view(seq_).substr(seq_.find('r') + 1);
    if (!setting.ends_with(" q")) return;
    setting.remove_suffix(2);
    if (setting.empty() || setting.size() > 2) return;
    int style = 0;
    for (char c : setting) {
        if (!is_digit(c)) return;
        style = style * 10 + (c - '0');
    }
    emit({TerminalInput::Kind::cursor_style, 0, {}, style});
}

// ESC P did not go on as an answer: it was Alt+P, and what came after it was typed.
void KeyDecoder::type_reply_start() {
    const std::string typed = seq_.substr(2);
    key(alt_key('P'));
    end_sequence();
    for (char c : typed) byte(static_cast<std::uint8_t>(c));
}

void KeyDecoder::sgr_mouse(std::string_view params, bool release) {
    std::array<int, 3> n{};
    std::size_t count = 0;
    if (!parse_numbers(params, n, count) || count != 3) return;
    mouse_event(n[0], n[1], n[2], release);
}

void KeyDecoder::legacy_mouse() {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(seq_[i]) - 32; };
    int code = at(3), col = at(4), row = at(5);
    end_sequence();
    // Button 3 here is the release of whatever was held.
    mouse_event(code, col, row, false);
}

void KeyDecoder::mouse_event(int code, int col, int row, bool release) {
    if (col < 1 || row < 1) return;
    if (code & ~(32 | 16 | 8 | 4 | 3)) return;  // the wheel and extra buttons are not used
    constexpr int kBit[] = {1, 4, 2, 0};        // left, middle, right, none
    int bit = kBit[code & 3];
    if (bit == 0) held_ = 0;  // a report without a button: nothing is held
    else if (release) held_ &= ~bit;
    else held_ |= bit;
    emit({TerminalInput::Kind::mouse, 0, MouseReport{col, row, held_}});
}

}  // namespace pisko
