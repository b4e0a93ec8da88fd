#include "base/pc_keys.h"

#include <array>

namespace pisko {

namespace {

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

struct Variants {
    std::uint16_t plain, shift, ctrl, alt;
};
// Indexed by NamedKey. Shift with a cursor or paging key gives the plain key.
constexpr Variants kNamed[] = {
    {key::up, key::up, 0x8D00, 0x9800},  // up
    {key::down, key::down, 0x9100, 0xA000},  // down
    {key::left, key::left, 0x7300, 0x9B00},  // left
    {key::right, key::right, 0x7400, 0x9D00},  // right
    {key::home, key::home, 0x7700, 0x9700},  // home
    {key::end, key::end, 0x7500, 0x9F00},  // end
    {key::page_up, key::page_up, 0x8400, 0x9900},  // page up
    {key::page_down, key::page_down, 0x7600, 0xA100},  // page down
    {key::insert, key::insert, 0x9200, 0xA200},  // insert
    {key::del, key::del, 0x9300, 0xA300},  // delete
    {key::f1, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {key::esc, key::esc, key::esc, 0x0100},  // Esc
    {key::enter, key::enter, 0x1C0A, 0x1C00},  // Enter
    {key::backspace, key::backspace, 0x0E7F, 0x0E00},  // Backspace
    {key::tab, key::shift_tab, 0x9400, 0xA500},  // Tab
    {key::space, key::space, key::space, key::space},  // Space: the PC gives the plain key
    {0, 0, 0, 0},  // Pause
};
static_assert(std::size(kNamed) == static_cast<std::size_t>(NamedKey::pause) + 1);

constexpr const Variants& variants(NamedKey k) { return kNamed[static_cast<std::size_t>(k)]; }

constexpr std::uint8_t kLastDigitRowScan = 0x0D;

struct ByteTables {
    std::array<std::uint16_t, 128> plain{};
    std::array<std::uint16_t, 128> alt{};
};

constexpr ByteTables make_tables() {
    ByteTables t;
    for (const KeyRow& r : kRows) {
        for (int i = 0; r.plain[i]; ++i) {
            const int scan = r.first_scan + i;
            const auto p = static_cast<unsigned char>(r.plain[i]), s = static_cast<unsigned char>(r.shifted[i]);
            t.plain[p] = key::value(scan, p);
            t.plain[s] = key::value(scan, s);
            // Alt with the digit row, - and = has codes of its own (0x78-0x83).
            const int alt_scan = scan <= kLastDigitRowScan ? scan + 0x76 : scan;
            t.alt[p] = t.alt[s] = key::value(alt_scan, 0);
        }
    }
    // The shifted digit row as the Croatian layout gives it.
    for (char d : std::string_view("1234567890")) {
        const std::uint16_t shifted = key::shifted_digit(d);
        t.plain[shifted & 0xFF] = shifted;
    }
    // Ctrl with a letter: the letter's scan code and the control character.
    for (int c = 'a'; c <= 'z'; ++c)
        t.plain[static_cast<std::size_t>(c - 0x60)] = key::value(t.plain[static_cast<std::size_t>(c)] >> 8, c - 0x60);
    t.plain[0x00] = 0x0300;  // Ctrl+2
    // The keys a terminal sends as control bytes; 0x7F is Backspace as most send it.
    const struct {
        std::uint8_t byte;
        NamedKey key;
    } controls[] = {{0x08, NamedKey::backspace}, {0x7F, NamedKey::backspace}, {0x09, NamedKey::tab},
                    {0x0D, NamedKey::enter},     {0x1B, NamedKey::esc},       {0x20, NamedKey::space}};
    for (const auto& c : controls) t.plain[c.byte] = variants(c.key).plain;
    t.plain[0x0A] = variants(NamedKey::enter).ctrl;  // Ctrl+Enter
    t.plain[0x1C] = 0x2B1C;
    t.plain[0x1D] = 0x1B1D;
    t.plain[0x1E] = 0x071E;
    t.plain[0x1F] = 0x0C1F;
    t.plain[0x03] = 0;  // Ctrl-C is a break, not a key

    for (std::uint16_t& a : t.alt)
        if (a == 0) a = key::no_pc_key;  // control characters: Ctrl+Alt, which the PC keeps to itself
    for (const auto& c : controls) t.alt[c.byte] = variants(c.key).alt;
    return t;
}
constexpr ByteTables kTables = make_tables();

struct Croatian {
    char32_t code;
    std::uint16_t key;  // the key's scan code and the letter in code page 852
};
constexpr Croatian kCroatian[] = {
    {U'š', key::s_caron}, {U'Š', key::S_caron}, {U'đ', key::d_stroke}, {U'Đ', key::D_stroke},
    {U'č', key::c_caron}, {U'Č', key::C_caron}, {U'ć', key::c_acute}, {U'Ć', key::C_acute},
    {U'ž', key::z_caron}, {U'Ž', key::Z_caron},
};

}  // namespace

std::uint16_t plain_key(std::uint8_t byte) { return byte < 0x80 ? kTables.plain[byte] : 0; }

std::uint16_t alt_key(std::uint8_t byte) { return byte < 0x80 ? kTables.alt[byte] : key::no_pc_key; }

std::uint16_t held_key(std::uint8_t byte, bool alt, bool ctrl) {
    if (alt) return alt_key(byte);
    if (!ctrl) return 0;
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
    if (byte >= 'a' && byte <= 'z') return plain_key(static_cast<std::uint8_t>(byte - 0x60));
    if (byte == '2') return plain_key(0x00);
    return 0;
}

std::uint16_t croatian_key(char32_t code) {
    for (const Croatian& c : kCroatian)
        if (c.code == code) return c.key;
    return 0;
}

Modifiers Modifiers::from_xterm(int m) {
    const int bits = m > 1 ? m - 1 : 0;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

std::uint16_t named_key(NamedKey key, Modifiers held) {
    const Variants& v = variants(key);
    if (held.alt) return v.alt;
    if (held.ctrl) return v.ctrl;
    if (held.shift) return v.shift;
    return v.plain;
}

}  // namespace pisko
