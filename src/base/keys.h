#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The 16-bit values a PC keyboard BIOS gives for a key: scan code * 256 +
// character, 0 as the character for keys that type none. Every screen, the
// terminal's key decoder and the tests speak of keys by these names.
namespace pisko::key {

constexpr std::uint16_t value(int scan, int ch) { return static_cast<std::uint16_t>(scan << 8 | ch); }

inline constexpr std::uint16_t esc = 0x011B;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t tab = 0x0F09;
inline constexpr std::uint16_t shift_tab = 0x0F00;
inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t space = 0x3920;

inline constexpr std::uint16_t up = 0x4800;
inline constexpr std::uint16_t down = 0x5000;
inline constexpr std::uint16_t left = 0x4B00;
inline constexpr std::uint16_t right = 0x4D00;
inline constexpr std::uint16_t home = 0x4700;
inline constexpr std::uint16_t end = 0x4F00;
inline constexpr std::uint16_t page_up = 0x4900;
inline constexpr std::uint16_t page_down = 0x5100;
inline constexpr std::uint16_t insert = 0x5200;
inline constexpr std::uint16_t del = 0x5300;
inline constexpr std::uint16_t f1 = 0x3B00;

// A key pressed with Alt that the PC gives no value of its own: it is still
// one key, so it neither leaves a stray character behind nor counts as Esc,
// and no screen acts on it.
inline constexpr std::uint16_t no_pc_key = 0xFF00;

// The scan code of a letter's key (either case), where a US keyboard has it;
// 0 for anything but a letter.
constexpr int letter_scan(char letter) {
    constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr int first_scan[] = {0x10, 0x1E, 0x2C};
    const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    for (int r = 0; r < 3; ++r)
        if (std::size_t at = rows[r].find(lower); lower != '\0' && at != std::string_view::npos)
            return first_scan[r] + static_cast<int>(at);
    return 0;
}

// A letter typed as it stands ('p' or 'P'), and Alt with the letter's key.
constexpr std::uint16_t letter(char c) { return value(letter_scan(c), static_cast<unsigned char>(c)); }
constexpr std::uint16_t alt(char c) { return value(letter_scan(c), 0); }

// The digit row: a digit, Shift with it as the Croatian layout gives it
// (! " # $ % & / ( ) =), and Alt with it, which has codes of its own.
constexpr int digit_scan(char d) { return d == '0' ? 0x0B : d - '1' + 0x02; }
constexpr std::uint16_t digit(char d) { return value(digit_scan(d), static_cast<unsigned char>(d)); }
constexpr std::uint16_t shifted_digit(char d) {
    constexpr std::string_view shifted = "!\"#$%&/()=";
    return value(digit_scan(d), static_cast<unsigned char>(shifted[static_cast<std::size_t>(digit_scan(d) - 0x02)]));
}
constexpr std::uint16_t alt_digit(char d) { return value(digit_scan(d) + 0x76, 0); }

// The Croatian letters as a PC keyboard gives them: scan code and code page 852 character.
inline constexpr std::uint16_t s_caron = 0x1AE7, S_caron = 0x1AE6, d_stroke = 0x1BD0, D_stroke = 0x1BD1,
                               c_caron = 0x279F, C_caron = 0x27AC, c_acute = 0x2886, C_acute = 0x288F,
                               z_caron = 0x2BA7, Z_caron = 0x2BA6;

static_assert(letter('P') == 0x1950 && letter('p') == 0x1970 && alt('P') == 0x1900);
static_assert(letter('A') == 0x1E41 && letter('z') == 0x2C7A && alt('M') == 0x3200);
static_assert(digit('1') == 0x0231 && shifted_digit('7') == 0x082F && alt_digit('0') == 0x8100);

}  // namespace pisko::key
