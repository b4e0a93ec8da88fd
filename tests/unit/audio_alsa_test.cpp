// The ALSA speaker against a real ALSA library, without a sound card: a
// private configuration routes "default" through the `file` plugin (a tee
// that keeps every frame written) into `null`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/fake_devices.h"
#include "platform/audio/alsa_speaker.h"
#include "platform/audio/make_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/synth/tone_synth.h"

namespace {

using pisko::AlsaSpeaker;
using pisko::ToneSynth;
using Samples = std::vector<std::int16_t>;

using CapturedText = pisko::FakeOutput;

// A folder with an ALSA configuration of its own. ALSA reads the variable
// when it (re)loads its configuration, which it does whenever the variable
// names other files than last time, so each test gets its own.
class AlsaConfig : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pisko-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        raw_ = dir_ + "/tee.raw";
        conf_ = dir_ + "/alsa.conf";
    }
    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        std::remove(raw_.c_str());
        std::remove(conf_.c_str());
        rmdir(dir_.c_str());
    }
    void use_config(const std::string& text) {
        std::ofstream(conf_) << text;
        setenv("ALSA_CONFIG_PATH", conf_.c_str(), 1);
    }
    void use_tee() {
        use_config("pcm.!default { type file file \"" + raw_ + "\" format \"raw\" slave.pcm { type null } }\n");
    }
    Samples tee() const {
        std::ifstream in(raw_, std::ios::binary);
        std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
        Samples s(b.size() / 2);
        std::memcpy(s.data(), b.data(), s.size() * 2);
        return s;
    }
    std::string dir_, raw_, conf_;
};

// The letter A at 800 Hz, 100 ms a unit, in the slices the command line
// waits in, then a long idle (the stream runs dry), then a tone still
// sounding when the program ends.
template <class Sink, class Wait>
void key(Sink& s, Wait wait) {
    auto element = [&](int units) {
        s.tone_on(800);
        for (int i = 0; i < units * 10; ++i) wait(10);
        s.tone_off();
        for (int i = 0; i < 10; ++i) wait(10);
    };
    element(1);
    element(3);
    wait(300);
    s.tone_on(1000);
    wait(40);
}

Samples synth_reference() {
    ToneSynth synth;
    Samples out;
    key(synth, [&](std::uint16_t ms) { synth.advance_ms(ms, out); });
    synth.tone_off();
    synth.flush(out);
    return out;
}

// First, so that no earlier test has already quietened ALSA in this process.
TEST_F(AlsaConfig, DeviceThatCannotBeOpenedIsSaidInOneLineWithoutALSAsOwnNoise) {
    // A tee that names no file: ALSA would complain about it on standard error.
    use_config("pcm.!default { type file slave.pcm { type null } }\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(AlsaSpeaker::open("default"), nullptr);
    CapturedText err;
    auto speaker = pisko::make_speaker(nullptr, err);
    // The device is tried when the first tone is due, not before.
    speaker->delay_ms(1);
    EXPECT_EQ(err.text, "");
    speaker->tone_on(800);
    speaker->delay_ms(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(err.text, "pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n");
}

TEST_F(AlsaConfig, AnUnknownSettingIsSaidWithTheFirstToneAndTheDefaultDeviceUsed) {
    use_tee();
    CapturedText err;
    auto speaker = pisko::make_speaker("speaker", err);
    speaker->delay_ms(1);
    EXPECT_EQ(err.text, "");
    speaker->tone_on(800);
    speaker->delay_ms(10);
    speaker->finish();
    EXPECT_EQ(err.text, "pisko: PISKO_AUDIO=speaker nije alsa, alsa:UREDAJ, pcspkr, wav:PUTANJA ni none; koristim alsa\n");
    EXPECT_EQ(tee().size(), 10 * 48u + ToneSynth::kRampSamples) << "the wait before the tone is timed, not played";
}

TEST_F(AlsaConfig, StreamCarriesExactlyTheSynthesisedSoundAndTheLastRamp) {
    use_tee();
    {
        std::unique_ptr<AlsaSpeaker> alsa = AlsaSpeaker::open("default");
        ASSERT_NE(alsa, nullptr);
        key(*alsa, [&](std::uint16_t ms) { alsa->delay_ms(ms); });
        alsa->finish();
    }
    Samples want = synth_reference();
    ASSERT_EQ(want.size(), (100 + 100 + 300 + 100 + 300 + 40) * 48u + ToneSynth::kRampSamples);
    Samples got = tee();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
    // The tone cut off by the end fades out whole.
    int tail_peak = 0;
    for (std::size_t n = got.size() - ToneSynth::kHalfRamp; n < got.size(); ++n) tail_peak = std::max(tail_peak, std::abs(int(got[n])));
    EXPECT_GT(tail_peak, 0);
    EXPECT_LE(std::abs(got.back()), 1);
}

TEST_F(AlsaConfig, AnyNamedDeviceCanBeChosen) {
    // "default" here cannot be opened; the named device can.
    use_config("pcm.!default { type file slave.pcm { type null } }\n"
               "pcm.morse { type file file \"" + raw_ + "\" format \"raw\" slave.pcm { type null } }\n");
    CapturedText err;
    {
        auto speaker = pisko::make_speaker("alsa:morse", err);
        speaker->tone_on(800);
        speaker->delay_ms(10);
        speaker->finish();
    }
    EXPECT_EQ(err.text, "");
    EXPECT_FALSE(tee().empty());
    testing::internal::CaptureStderr();
    auto missing = pisko::make_speaker("alsa:no_such_device", err);
    missing->tone_on(800);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.text, "pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n");
}

// Catching up before each wait, as the screen does, keeps every sample where
// it was: it only spends the start of the wait.
TEST_F(AlsaConfig, CatchingUpSpendsPartOfTheWaitAndLeavesTheSoundAsItWas) {
    use_tee();
    {
        std::unique_ptr<AlsaSpeaker> alsa = AlsaSpeaker::open("default");
        ASSERT_NE(alsa, nullptr);
        key(*alsa, [&](std::uint16_t ms) {
            std::uint16_t spent = alsa->catch_up(ms);
            ASSERT_LE(spent, ms);
            alsa->delay_ms(static_cast<std::uint16_t>(ms - spent));
        });
        alsa->finish();
    }
    EXPECT_EQ(tee(), synth_reference());
}

}  // namespace

namespace {

// Resting while the program sleeps closes the stream after it has played
// out; the next wait opens it again and the sound goes on where it was.
TEST_F(AlsaConfig, RestingClosesTheStreamAndTheNextWaitGoesOnWhereItWas) {
    use_tee();
    Samples before_rest;
    {
        std::unique_ptr<AlsaSpeaker> alsa = AlsaSpeaker::open("default");
        ASSERT_NE(alsa, nullptr);
        bool rested = false;
        key(*alsa, [&](std::uint16_t ms) {
            if (ms == 300 && !rested) {
                alsa->rest();
                rested = true;
                before_rest = tee();
            }
            alsa->delay_ms(ms);
        });
        alsa->finish();
    }
    // The stream opened again writes the tee anew, from the wait after the rest.
    Samples want = synth_reference();
    const std::size_t rested_at = (100 + 100 + 300 + 100) * 48u;
    EXPECT_EQ(before_rest, Samples(want.begin(), want.begin() + rested_at));
    EXPECT_EQ(tee(), Samples(want.begin() + rested_at, want.end()));
}

}  // namespace
