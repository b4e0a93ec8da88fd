#include "platform/terminal/key_decoder.h"

#include <array>

namespace pisko {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::size_t kLongestSequence = 32;
constexpr std::uint16_t kEscKey = 0x011B;

// The keys of the US layout, unshifted and shifted, from their first scan code.
struct KeyRow {
    const char* plain;
    const char* shifted;
    std::uint8_t first_scan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

constexpr std::uint16_t kv(int scan, int ch) { return static_cast<std::uint16_t>(scan << 8 | ch); }

// The key value of each byte below 0x80 typed on its own; 0 for none.
constexpr std::array<std::uint16_t, 128> make_byte_keys() {
    std::array<std::uint16_t, 128> k{};
    for (const KeyRow& r : kRows) {
        for (int i = 0; r.plain[i]; ++i) {
            k[static_cast<unsigned char>(r.plain[i])] = kv(r.first_scan + i, r.plain[i]);
            k[static_cast<unsigned char>(r.shifted[i])] = kv(r.first_scan + i, r.shifted[i]);
        }
    }
    // The shifted digit row as the Croatian layout gives it.
    const char* croatian = "!\"#$%&/()=";
    for (int i = 0; croatian[i]; ++i) k[static_cast<unsigned char>(croatian[i])] = kv(0x02 + i, croatian[i]);
    // Ctrl with a letter: the letter's scan code and the control character.
    for (int c = 'a'; c <= 'z'; ++c) k[c - 0x60] = kv(k[c] >> 8, c - 0x60);
    k[0x00] = 0x0300;  // Ctrl+2
    k[0x08] = 0x0E08;  // Backspace
    k[0x7F] = 0x0E08;  // Backspace as most terminals send it
    k[0x09] = 0x0F09;  // Tab
    k[0x0A] = 0x1C0A;  // Ctrl+Enter
    k[0x0D] = 0x1C0D;  // Enter
    k[0x1C] = 0x2B1C;
    k[0x1D] = 0x1B1D;
    k[0x1E] = 0x071E;
    k[0x1F] = 0x0C1F;
    k[0x20] = 0x3920;
    k[kCtrlC] = 0;  // a break, not a key
    k[kEsc] = kEscKey;
    return k;
}
constexpr std::array<std::uint16_t, 128> kByteKeys = make_byte_keys();

// Alt with a letter or digit: the letter's scan code; Alt+1..Alt+9, Alt+0 are 0x78..0x81.
std::uint16_t alt_key(std::uint8_t b) {
    if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
    if (b >= 'a' && b <= 'z') return static_cast<std::uint16_t>(kByteKeys[b] & 0xFF00);
    if (b >= '1' && b <= '9') return kv(0x78 + (b - '1'), 0);
    if (b == '0') return 0x8100;
    return 0;
}

constexpr std::uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr std::uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr std::uint16_t kInsert = 0x5200, kDelete = 0x5300;
constexpr std::uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00;
constexpr std::uint16_t kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400;
constexpr std::uint16_t kF11 = 0x8500, kF12 = 0x8600, kShiftTab = 0x0F00;

struct ByFinal {
    char final_byte;
    std::uint16_t key;
};
// ESC [ (params) final, and ESC O final: cursor keys, Home/End, F1-F4.
constexpr ByFinal kCsiFinals[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},   {'Z', kShiftTab},
};
constexpr ByFinal kSs3Finals[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},   {'M', 0x1C0D},
};
// ESC [ [ A-E: the Linux console's F1-F5.
constexpr ByFinal kLinuxFinals[] = {{'A', kF1}, {'B', kF2}, {'C', kF3}, {'D', kF4}, {'E', kF5}};

struct ByNumber {
    int number;
    std::uint16_t key;
};
// ESC [ number ~ (modifiers after a ';' are ignored).
constexpr ByNumber kTildeKeys[] = {
    {1, kHome},  {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPgUp},  {6, kPgDn},  {7, kHome},
    {8, kEnd},   {11, kF1},    {12, kF2},    {13, kF3},  {14, kF4},   {15, kF5},   {17, kF6},
    {18, kF7},   {19, kF8},    {20, kF9},    {21, kF10}, {23, kF11},  {24, kF12},
};

template <typename Table>
std::uint16_t by_final(const Table& table, char f) {
    for (const ByFinal& e : table)
        if (e.final_byte == f) return e.key;
    return 0;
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

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    settle(now_ms);
    for (char c : bytes) byte(static_cast<std::uint8_t>(c));
    if (!bytes.empty()) last_ms_ = now_ms;
}

void KeyDecoder::settle(std::int64_t now_ms) {
    if (seq_.empty() || now_ms - last_ms_ < kEscTimeoutMs) return;
    // Nothing followed in time: ESC alone was the Esc key, ESC O was Alt+O;
    // anything longer is an unfinished sequence.
    if (seq_.size() == 1) key(kEscKey);
    else if (seq_ == "\x1bO") key(alt_key('O'));
    seq_.clear();
    discarding_ = false;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (seq_.empty()) return std::nullopt;
    return last_ms_ + kEscTimeoutMs;
}

std::optional<TerminalInput> KeyDecoder::next() {
    if (out_.empty()) return std::nullopt;
    TerminalInput in = out_.front();
    out_.pop_front();
    return in;
}

void KeyDecoder::key(std::uint16_t value) {
    if (value != 0) out_.push_back({TerminalInput::Kind::key, value, {}});
}

void KeyDecoder::abandon(std::uint8_t b) {
    seq_.clear();
    discarding_ = false;
    byte(b);
}

void KeyDecoder::byte(std::uint8_t b) {
    if (seq_.empty()) {
        if (b == kEsc) {
            seq_.push_back(static_cast<char>(b));
        } else if (b == kCtrlC) {
            out_.push_back({TerminalInput::Kind::brk, 0, {}});
        } else if (b < 0x80) {
            key(kByteKeys[b]);
        }
        // Bytes from 0x80 up (UTF-8 of characters no PC key gives) are dropped.
        return;
    }
    if (seq_.size() == 1) return after_esc(b);
    if (seq_[1] == 'O') return in_ss3(b);
    in_csi(b);
}

void KeyDecoder::after_esc(std::uint8_t b) {
    if (b == '[' || b == 'O') {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    if (std::uint16_t alt = alt_key(b)) {
        seq_.clear();
        key(alt);
        return;
    }
    // The Esc key itself, followed by something that is not Alt+key.
    seq_.clear();
    key(kEscKey);
    byte(b);
}

void KeyDecoder::in_ss3(std::uint8_t b) {
    // Some terminals put a modifier between ESC O and the final byte.
    if ((is_digit(static_cast<char>(b)) || b == ';') && seq_.size() < kLongestSequence) {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        seq_.clear();
        key(by_final(kSs3Finals, static_cast<char>(b)));
        return;
    }
    abandon(b);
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
        seq_.clear();
        if (b >= 0x40 && b <= 0x7E) key(by_final(kLinuxFinals, static_cast<char>(b)));
        else byte(b);
        return;
    }
    if (seq_.size() == 2 && (b == '[' || b == 'M')) {
        seq_.push_back(static_cast<char>(b));
        return;
    }
    if (b >= 0x20 && b <= 0x3F) {
        if (seq_.size() < kLongestSequence) seq_.push_back(static_cast<char>(b));
        else discarding_ = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        if (!discarding_) finish_csi(static_cast<char>(b));
        seq_.clear();
        discarding_ = false;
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
    if (!parse_numbers(params, n, count)) return;
    if (final_byte == '~') {
        if (count == 0) return;
        for (const ByNumber& e : kTildeKeys)
            if (e.number == n[0]) key(e.key);
        return;
    }
    key(by_final(kCsiFinals, final_byte));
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
    seq_.clear();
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
    out_.push_back({TerminalInput::Kind::mouse, 0, MouseReport{col, row, held_}});
}

}  // namespace pisko
