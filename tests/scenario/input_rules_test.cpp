// The PC's keyboard and mouse rules as a user meets them, through the whole
// program on the fakes: the same rules every face has.
#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

// Twenty Alt+E typed while the chart sounds a 0: the 0 (five dashes), then
// the fifteen E that a PC's keyboard buffer kept.
TEST(InputRules, KeysTypedDuringASoundFillFifteenPlaces) {
    Session s;
    auto& in = s.fake.input;
    in.keys({key::alt_a, key::alt_digit('0')});
    in.at(150, std::vector<FakeInput::Event>(20, key::alt('E')));
    EXPECT_EQ(s.run().status, -1);  // the script ends in the chart
    const std::vector<Tone> tones = s.fake.speaker.tones();
    ASSERT_EQ(tones.size(), 5u + 15u);
    for (std::size_t i = 0; i < tones.size(); ++i)
        EXPECT_EQ(tones[i].length_ms, i < 5 ? 300u : 100u) << i;
}

// A click made while the editor reads the message, where the buttons will
// stand, is gone by the time the buttons look at the mouse: nothing sounds.
TEST(InputRules, ClickWhileTypingDoesNotPressAButtonLater) {
    Session s;
    auto& in = s.fake.input;
    in.keys({key::alt_d, key::enter});
    in.type("sos");
    in.mouse(25, 15, 1);  // on Signaliziraj-to-be
    in.mouse(25, 15, 0);
    in.mouse(60, 20, 0);  // then away from every button
    in.key(key::enter);
    EXPECT_EQ(s.run().status, -1);
    EXPECT_EQ(s.text(23, 15, 12), "Signaliziraj");  // the buttons wait
    EXPECT_TRUE(s.fake.speaker.tones().empty());
}

// The same click made while the buttons poll the mouse sounds the message.
TEST(InputRules, ClickWhileTheButtonsPollSounds) {
    Session s;
    auto& in = s.fake.input;
    in.keys({key::alt_d, key::enter});
    in.type("e");
    in.key(key::enter);
    in.click(25, 15);
    EXPECT_EQ(s.run().status, -1);
    EXPECT_EQ(s.fake.speaker.tones(), (std::vector<Tone>{{0, 100, 800}}));
}

// Closing the face while a 0 sounds ends the program then, not after the
// letter: the tone stops at once, status 0, pisko.cfg as it was.
TEST(InputRules, ClosingDuringALetterEndsAtOnce) {
    const std::string cfg = "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100\n";
    Session s;
    s.fake.files.add_file("/pisko.cfg", cfg);
    s.fake.input.keys({key::alt_a, key::alt_digit('0')});
    s.fake.input.close_at(500);
    const ProgramEnd end = s.run();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.farewell, "");
    EXPECT_GE(s.fake.speaker.now_ms, 500u);
    EXPECT_LE(s.fake.speaker.now_ms, 510u);
    ASSERT_FALSE(s.fake.speaker.edges.empty());
    EXPECT_EQ(s.fake.speaker.edges.back().frequency_hz, 0);
    EXPECT_EQ(s.fake.files.files["/pisko.cfg"], cfg);
}

// Closed while the program waits for the user: the same end.
TEST(InputRules, ClosingWhileIdleEnds) {
    Session s;
    s.fake.input.key(key::alt_i);
    s.fake.input.close();
    EXPECT_EQ(s.run().status, 0);
}

// Closed during the ten seconds the break's reproach waits: the wait is cut
// short as a letter is.
TEST(InputRules, ClosingDuringTheReproachEndsAtOnce) {
    Session s;
    s.fake.input.key(key::alt_i);
    s.fake.input.interrupt();
    s.fake.input.close_at(3000);
    const ProgramEnd end = s.run();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.farewell, "");
    EXPECT_LE(s.fake.speaker.now_ms, 3010u);
}

// A break during a sound is taken at the next keyboard test: the 0 is
// sounded whole, then the reproach.
TEST(InputRules, ABreakDuringASoundIsTakenAtTheNextKeyTest) {
    Session s;
    s.fake.input.keys({key::alt_a, key::alt_digit('0')});
    s.fake.speaker.on_delay = [&](std::uint64_t now) {
        if (now == 300) s.fake.input.interrupt();
    };
    const ProgramEnd end = s.run();
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.farewell.find("Stay beautiful!"), std::string::npos);
    const std::vector<Tone> tones = s.fake.speaker.tones();
    EXPECT_EQ(tones.size(), 5u);
}

}  // namespace
}  // namespace pisko::test
