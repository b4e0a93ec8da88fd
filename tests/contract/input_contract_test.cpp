// One user's session played through every face: each face turns the same
// keystrokes and pointer moves into events its own way; the program must read
// the same keys and clicks from them and sound the same tones.
#include <gtest/gtest.h>

#include "contract/faces.h"

namespace pisko::contract {
namespace {

// The chart opened, K clicked, twenty Alt+E while K sounds (a PC's buffer
// keeps fifteen), Esc; the editor (Datoteke, Pisanje), a message typed, a
// click where its buttons will be while the editor reads keys (lost),
// Enter; Esc, then Kraj and "d".
Session the_session() {
    Session s;
    s.acts = {
        {alt('a')},
        {pointer(12, 14, 1), release(12, 14)},  // K
        {esc()},
        {alt('d')},
        {alt('p')},  // Pisanje: the editor
        {plain('e')},
        {pointer(25, 15, 1), release(25, 15), pointer(60, 20, 0)},
        {enter()},
        {esc()},
        {alt('k')},
        {plain('d')},
    };
    s.while_sounding = TimedAct{150, Act(20, alt('e'))};
    return s;
}

TEST(InputContract, EveryFaceGivesTheSameKeysClicksAndTones) {
    const auto faces = on_every_face(the_session());
    const Outcome& fake = faces.front().second;
    EXPECT_EQ(fake.status, 0);
    // K (dash dot dash), then the fifteen E that the keyboard buffer kept.
    std::vector<std::uint64_t> lengths;
    for (const Tone& t : fake.tones) lengths.push_back(t.length_ms);
    std::vector<std::uint64_t> want = {300, 100, 300};
    want.resize(3 + 15, 100);
    EXPECT_EQ(lengths, want);
    EXPECT_EQ(fake.clicks, (std::vector<MouseReport>{{12, 14, 1}, {12, 14, 0}, {25, 15, 1}, {25, 15, 0}}));
    for (const auto& [name, face] : faces) {
        EXPECT_EQ(face.status, 0) << name;
        EXPECT_EQ(face.keys, fake.keys) << name;
        EXPECT_EQ(face.clicks, fake.clicks) << name;
        EXPECT_EQ(face.tones, fake.tones) << name;
    }
}

}  // namespace
}  // namespace pisko::contract
