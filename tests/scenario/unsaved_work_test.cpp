#include <gtest/gtest.h>

#include "screens/common/unsaved_work.h"
#include "support/session.h"

namespace pisko::test {
namespace {

constexpr std::uint16_t alt_c = key::alt('C');

// A user's story, key by key, with whether closing the face before each key
// (and after the last) would lose work: 'x' yes, '.' no.
struct Story {
    const char* name;
    std::vector<std::uint16_t> keys;
    const char* at_each_key;
};

std::vector<std::uint16_t> typed(std::string_view text) {
    std::vector<std::uint16_t> keys;
    for (char c : text) keys.push_back(c >= '0' && c <= '9' ? key::digit(c) : c == '.' ? 0x342E : key::letter(c));
    return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(UnsavedWork, WhatClosingWouldLose) {
    const Story stories[] = {
        // The editor opened and left empty: nothing to lose.
        {"an empty message", {key::alt_d, key::enter, key::enter, key::esc}, "....."},
        // One letter typed is work, while typing goes on and after it; saving keeps it.
        {"typed, then saved",
         std::vector<std::uint16_t>{key::alt_d, key::enter} + typed("s") + std::vector<std::uint16_t>{key::enter, key::alt_p} +
             typed("a.msg") + std::vector<std::uint16_t>{key::enter, key::esc},
         "...xxxxxxxx.."},
        // Typed and never saved: still work after the box has closed; a
        // message loaded in its place is a file already.
        {"typed, then another loaded",
         std::vector<std::uint16_t>{key::alt_d, key::enter} + typed("s") +
             std::vector<std::uint16_t>{key::enter, key::esc, key::alt_d, alt_c, key::enter} + typed("old") +
             std::vector<std::uint16_t>{key::enter, key::esc},
         "...xxxxxxxxx.."},
        // Parameters changed, then set back by hand.
        {"parameters",
         std::vector<std::uint16_t>{key::alt_p, key::enter} + typed("600") +
             std::vector<std::uint16_t>{key::enter, key::alt_p, key::enter} + typed("800") + std::vector<std::uint16_t>{key::enter},
         "......xxxxxx."},
    };
    for (const auto& story : stories) {
        Session s;
        s.fake.files.add_file("/old", "abc");
        std::string seen;
        for (auto k : story.keys) s.fake.input.key(k);
        s.fake.input.on_read_key = [&] { seen += work_unsaved(s.ctx) ? 'x' : '.'; };
        s.run();
        seen += work_unsaved(s.ctx) ? 'x' : '.';
        EXPECT_EQ(seen, story.at_each_key) << story.name;
    }
}

}  // namespace
}  // namespace pisko::test
