// A speaker that plays what is queued some time later: the screen change a
// wait shows is held back until the speaker has caught up, and the waits
// still add up to what was asked.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/fake_devices.h"
#include "ui/io.h"

namespace pisko {
namespace {

// Runs lag ms ahead of what is heard; notes how many frames had been
// presented each time it is asked to catch up.
struct LaggingSpeaker : FakeSpeaker {
    std::uint16_t lag = 20;
    const FakeDisplay* display = nullptr;
    std::vector<int> presented_before_catch_up;
    std::uint16_t catch_up(std::uint16_t ms) override {
        presented_before_catch_up.push_back(display->presents);
        std::uint16_t spent = std::min(ms, lag);
        delay_ms(spent);
        return spent;
    }
};

struct LaggingIo : testing::Test {
    FakeDevices fake;
    LaggingSpeaker speaker;
    Io io{Devices{fake.input, fake.display, speaker, fake.files, fake.out, fake.err, fake.random}};
    void SetUp() override {
        speaker.display = &fake.display;
        ASSERT_TRUE(fake.display.open());
        io.interactive = true;
        present(io);
    }
};

TEST_F(LaggingIo, AChangeIsShownOnlyOnceTheSpeakerHasCaughtUpAndTheWaitKeepsItsLength) {
    const int before = fake.display.presents;
    io.con.put_char('E');  // the letter that sounds now
    tone_on(io, 800);
    delay_ms(io, 100);
    ASSERT_EQ(speaker.presented_before_catch_up, std::vector<int>{before});
    EXPECT_GT(fake.display.presents, before);
    tone_off(io);
    delay_ms(io, 100);  // nothing new on the screen: no catching up
    delay_ms(io, 5);
    EXPECT_EQ(speaker.presented_before_catch_up.size(), 1u);
    EXPECT_EQ(speaker.delays, (std::vector<std::uint16_t>{20, 80, 100, 5}));
    EXPECT_EQ(speaker.tones(), (std::vector<Tone>{{0, 100, 800}}));
}

TEST_F(LaggingIo, AWaitShorterThanTheLagIsSpentWholeCatchingUp) {
    io.con.put_char('E');
    tone_on(io, 800);
    delay_ms(io, 7);
    EXPECT_EQ(speaker.now_ms, 7u);
    EXPECT_EQ(speaker.presented_before_catch_up.size(), 1u);
}

}  // namespace
}  // namespace pisko
