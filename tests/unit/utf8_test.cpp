#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pisko {
namespace {

constexpr char32_t kBad = kBadUtf8;

std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t at = 0; at < s.size();) out.push_back(next_code_point(s, at));
    return out;
}

// The same bytes a byte at a time, as a terminal's reads bring them: what
// is whole, and one kBad for each character given up.
std::vector<char32_t> fed(std::string_view s) {
    Utf8Decoder d;
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        switch (d.feed(static_cast<unsigned char>(s[i]))) {
        case Utf8Decoder::Step::more: break;
        case Utf8Decoder::Step::code_point: out.push_back(d.code_point()); break;
        case Utf8Decoder::Step::bad: out.push_back(kBad); break;
        case Utf8Decoder::Step::bad_retry:
            out.push_back(kBad);
            --i;
            break;
        }
    }
    if (d.midway()) out.push_back(kBad);
    return out;
}

TEST(Utf8, StrictDecoding) {
    const std::vector<std::pair<std::string, std::vector<char32_t>>> cases = {
        // Every length, at the edges of its range.
        {std::string("\x00\x41\x7f", 3), {0x00, 0x41, 0x7F}},
        {"\xc2\x80\xdf\xbf", {0x80, 0x7FF}},
        {"\xe0\xa0\x80\xef\xbf\xbf\xed\x9f\xbf\xee\x80\x80", {0x800, 0xFFFF, 0xD7FF, 0xE000}},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", {0x10000, 0x10FFFF}},
        {"\xc5\xa1\xe2\x82\xac\xf0\x9f\x98\x80", {0x161, 0x20AC, 0x1F600}},
        // Overlong forms: never a character.
        {"\xc0\x80", {kBad, kBad}},
        {"\xc1\xbf", {kBad, kBad}},
        {"\xe0\x80\x80", {kBad, kBad}},
        {"\xe0\x9f\xbf", {kBad, kBad}},
        {"\xf0\x80\x80\x80", {kBad, kBad, kBad}},
        {"\xf0\x8f\xbf\xbf", {kBad, kBad, kBad}},
        // Surrogates.
        {"\xed\xa0\x80", {kBad, kBad}},
        {"\xed\xbf\xbf", {kBad, kBad}},
        // Beyond U+10FFFF.
        {"\xf4\x90\x80\x80", {kBad, kBad, kBad}},
        {"\xf5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
        {"\xff\xfe", {kBad, kBad}},
        // Stray and missing continuation bytes; what follows is read afresh.
        {"\x80" "a", {kBad, 'a'}},
        {"\xe2\x82" "a", {kBad, 'a'}},
        {"\xe2\x82\xc5\xa1", {kBad, 0x161}},
        {"\xe2\x82", {kBad}},
    };
    for (const auto& [bytes, want] : cases) {
        EXPECT_EQ(code_points(bytes), want) << testing::PrintToString(bytes);
        EXPECT_EQ(fed(bytes), want) << testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace pisko
