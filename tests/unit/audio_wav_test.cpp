// The wav: backend: a well-formed 48 kHz mono 16-bit file holding exactly the
// synthesised sound, current after every wait, also through a pipe.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/fake_devices.h"
#include "platform/audio/make_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/synth/tone_synth.h"
#include "platform/audio/wav_speaker.h"

namespace {

using pisko::ToneSynth;
using pisko::WavSpeaker;
using Bytes = std::vector<unsigned char>;

std::uint32_t u32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t u16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
std::string tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

Bytes read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::int16_t> samples_of(const Bytes& b) {
    std::vector<std::int16_t> s((b.size() - 44) / 2);
    std::memcpy(s.data(), b.data() + 44, s.size() * 2);
    return s;
}

void expect_header(const Bytes& b, std::uint32_t data_bytes) {
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), 36 + data_bytes);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1) << "PCM";
    EXPECT_EQ(u16(b, 22), 1) << "mono";
    EXPECT_EQ(u32(b, 24), 48000u);
    EXPECT_EQ(u32(b, 28), 96000u) << "bytes per second";
    EXPECT_EQ(u16(b, 32), 2) << "bytes per frame";
    EXPECT_EQ(u16(b, 34), 16) << "bits per sample";
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(u32(b, 40), data_bytes);
}

// The letter A at 800 Hz, 100 ms a unit, then a tone left sounding at the end,
// so finishing has to turn it off and let its ramp out.
template <class Sink>
void key(Sink& s, void (*wait)(Sink&, std::uint16_t)) {
    s.tone_on(800);
    wait(s, 100);
    s.tone_off();
    wait(s, 100);
    s.tone_on(800);
    wait(s, 300);
    s.tone_off();
    wait(s, 400);
    s.tone_on(1000);
    wait(s, 50);
}

std::vector<std::int16_t> synth_reference() {
    ToneSynth synth;
    std::vector<std::int16_t> out;
    struct Ref {
        ToneSynth& synth;
        std::vector<std::int16_t>& out;
        void tone_on(std::uint16_t f) { synth.tone_on(f); }
        void tone_off() { synth.tone_off(); }
    } ref{synth, out};
    key<Ref>(ref, [](Ref& r, std::uint16_t ms) { r.synth.advance_ms(ms, r.out); });
    synth.tone_off();
    synth.flush(out);
    return out;
}

class WavFile : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pisko-wav-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/out.wav";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_, path_;
};

TEST_F(WavFile, HoldsExactlyTheSynthesisedSoundWithACurrentHeader) {
    const std::uint32_t keyed = (100 + 100 + 300 + 400 + 50) * 48;
    {
        WavSpeaker wav(path_);
        ASSERT_TRUE(wav.ok());
        key<WavSpeaker>(wav, [](WavSpeaker& w, std::uint16_t ms) { w.delay_ms(ms); });
        // When the program waits for the user the file is already whole:
        // every wait so far, counted.
        wav.settle();
        Bytes b = read_all(path_);
        expect_header(b, keyed * 2);
        EXPECT_EQ(b.size(), 44 + keyed * 2);
        wav.finish();
    }
    Bytes b = read_all(path_);
    // The tone still sounding at the end gets its whole ramp down.
    const std::uint32_t frames = keyed + ToneSynth::kRampSamples;
    expect_header(b, frames * 2);
    ASSERT_EQ(b.size(), 44 + frames * 2);
    EXPECT_EQ(samples_of(b), synth_reference());
}

TEST_F(WavFile, EndingInSilenceAddsHalfARamp) {
    {
        WavSpeaker wav(path_);
        wav.tone_on(800);
        wav.delay_ms(100);
        wav.tone_off();
        wav.sleep_s(1);
    }  // closing finishes the file too
    Bytes b = read_all(path_);
    expect_header(b, (1100 * 48 + ToneSynth::kHalfRamp) * 2);
    EXPECT_EQ(b.size(), 44 + (1100 * 48 + ToneSynth::kHalfRamp) * 2);
}

TEST(WavPipe, GetsOneHeaderOfUnknownLengthAndThenOnlySamples) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        WavSpeaker wav("/dev/fd/" + std::to_string(fds[1]));
        ASSERT_TRUE(wav.ok());
        wav.tone_on(800);
        for (int i = 0; i < 10; ++i) wav.delay_ms(10);  // well within the pipe's buffer
    }
    close(fds[1]);
    Bytes b;
    unsigned char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) b.insert(b.end(), buf, buf + n);
    close(fds[0]);
    expect_header(b, 0xFFFFFFFFu - 36);
    EXPECT_EQ(b.size(), 44u + (100 * 48 + ToneSynth::kRampSamples) * 2);
}

using CapturedText = pisko::FakeOutput;

TEST(WavSetting, AFileThatCannotBeCreatedIsSaidInOneLineWhenTheFirstToneIsDue) {
    CapturedText err;
    auto speaker = pisko::make_speaker("wav:/nonexistent-dir/x.wav", err);
    speaker->delay_ms(10);
    EXPECT_EQ(err.text, "");
    speaker->tone_on(800);
    speaker->delay_ms(10);
    speaker->finish();
    EXPECT_EQ(err.text, "pisko: zvucna datoteka /nonexistent-dir/x.wav se ne moze zapisati (No such file or directory); nastavljam bez zvuka\n");
    EXPECT_EQ(speaker->failure(), "");
}

TEST(WavSetting, WhileTheScreenIsTakenTheNoticeWaitsUntilTheEnd) {
    CapturedText err;
    {
        auto speaker = pisko::make_speaker("wav:/nonexistent-dir/x.wav", err, [] { return true; });
        speaker->tone_on(800);
        speaker->delay_ms(10);
        EXPECT_EQ(err.text, "");
    }
    EXPECT_EQ(err.text, "pisko: zvucna datoteka /nonexistent-dir/x.wav se ne moze zapisati (No such file or directory); nastavljam bez zvuka\n");
}

// In the command line the file is the program's output: one that cannot be
// created is the run's failure, said once by the program, not a notice.
TEST(WavSetting, AsTheProgramsOutputAFileThatCannotBeCreatedIsTheFailure) {
    CapturedText err;
    auto speaker = pisko::make_speaker("wav:/nonexistent-dir/x.wav", err);
    speaker->sound_is_the_output();
    speaker->tone_on(800);
    speaker->delay_ms(10);
    speaker->finish();
    EXPECT_EQ(err.text, "");
    EXPECT_EQ(speaker->failure(), "pisko: zvucna datoteka /nonexistent-dir/x.wav se ne moze zapisati (No such file or directory)\n");
}

// A named pipe that nobody reads would block the open for ever; it is opened
// without waiting and said to be unread, in the menu program and the command line.
TEST_F(WavFile, ANamedPipeNobodyReadsIsSaidNotWaitedFor) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    for (bool output : {false, true}) {
        CapturedText err;
        auto speaker = pisko::make_speaker(("wav:" + path_).c_str(), err);
        if (output) speaker->sound_is_the_output();
        speaker->tone_on(800);
        speaker->delay_ms(10);
        speaker->finish();
        const std::string line = "pisko: zvucnu datoteku " + path_ + " (cijev) nitko ne cita";
        EXPECT_EQ(err.text, output ? "" : line + "; nastavljam bez zvuka\n");
        EXPECT_EQ(speaker->failure(), output ? line + "\n" : "");
    }
}

// 4 GiB of samples less the header: 12 h 25 min 39.2 s. A longer sound is
// refused whole, before it starts, saying how long it would be.
TEST(WavLength, ASoundTheHeaderCannotCountIsRefusedWithItsLength) {
    EXPECT_EQ(WavSpeaker::kLongestMs, 44739242u);
    const std::uint64_t fits = WavSpeaker::kLongestMs - 5;  // with room for the last ramp
    EXPECT_EQ(WavSpeaker::refusal("x.wav", fits), "");
    EXPECT_NE(WavSpeaker::refusal("x.wav", fits + 1), "");
    EXPECT_EQ(WavSpeaker::refusal("a\x1b.wav", 70560000),
              "pisko: zvuk bi trajao 19 h 36 min 0 s, a zvucna datoteka a\\x1b.wav (WAV) moze primiti najvise "
              "12 h 25 min 39 s; nista nije zapisano\n");
    CapturedText err;
    auto lazy = pisko::make_speaker("wav:x.wav", err);
    EXPECT_EQ(lazy->refuse_length(fits + 1), WavSpeaker::refusal("x.wav", fits + 1)) << "asked before it opens";
}

// In the menu program the length is not known ahead: a session that fills
// the file ends it whole at the limit and says so, instead of a silent cut.
TEST(WavLength, AFileThatFillsUpSaysSo) {
    WavSpeaker wav("/dev/null");
    ASSERT_TRUE(wav.ok());
    wav.tone_on(800);
    wav.delay_ms(100);
    wav.tone_off();
    wav.settle();
    EXPECT_EQ(wav.failure(), "");
    wav.sleep_s(static_cast<unsigned>(WavSpeaker::kLongestMs / 1000));
    wav.settle();
    EXPECT_EQ(wav.failure(), "") << "just under the limit";
    wav.sleep_s(2);
    wav.finish();
    EXPECT_EQ(wav.failure(), "pisko: zvucna datoteka /dev/null (WAV) je puna nakon 12 h 25 min 39 s; ostatak zvuka nije zapisan\n");
}

TEST(WavSetting, ControlBytesInTheNameAreShownEscaped) {
    CapturedText err;
    auto speaker = pisko::make_speaker("wav:/nonexistent-dir/\x1b]0;x\a.wav", err);
    speaker->tone_on(800);
    EXPECT_EQ(err.text, "pisko: zvucna datoteka /nonexistent-dir/\\x1b]0;x\\x07.wav se ne moze zapisati (No such file or directory); nastavljam bez zvuka\n");
}

TEST_F(WavFile, IsCreatedWithTheFirstToneAndHoldsTheSilenceBeforeIt) {
    CapturedText err;
    auto lazy = pisko::make_speaker(("wav:" + path_).c_str(), err);
    lazy->delay_ms(600);
    lazy->settle();
    EXPECT_NE(access(path_.c_str(), F_OK), 0) << "nothing sounded yet, so no file";
    key<pisko::Speaker>(*lazy, [](pisko::Speaker& s, std::uint16_t ms) { s.delay_ms(ms); });
    lazy->finish();
    const Bytes got = read_all(path_);
    {
        WavSpeaker direct(path_);
        direct.delay_ms(600);
        key<WavSpeaker>(direct, [](WavSpeaker& w, std::uint16_t ms) { w.delay_ms(ms); });
    }
    EXPECT_EQ(got, read_all(path_));
    EXPECT_EQ(err.text, "");
}

// The file holds what was written and the header claims no more, whatever
// stopped the writing.
void expect_claims_no_more_than_written(const std::string& path) {
    Bytes b = read_all(path);
    ASSERT_GE(b.size(), 44u);
    EXPECT_LE(u32(b, 40), b.size() - 44);
    EXPECT_EQ(u32(b, 4), 36 + u32(b, 40));
}

TEST(WavFailure, AFullDiskIsAFailureSaidInOneLine) {
    WavSpeaker wav("/dev/full");
    ASSERT_TRUE(wav.ok());
    wav.tone_on(800);
    wav.delay_ms(100);
    wav.finish();
    EXPECT_EQ(wav.failure(), "pisko: zvucna datoteka /dev/full nije zapisana do kraja (No space left on device)\n");
}

TEST_F(WavFile, AWriteCutShortByTheFileSizeLimitLeavesAHeaderThatClaimsNoMore) {
    // In a child, so the limit binds no one else; the signal the limit raises
    // is ignored there, as the program does, so the write fails instead.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10001, 10001};  // an odd size: the last frame is cut in two
        setrlimit(RLIMIT_FSIZE, &limit);
        WavSpeaker wav(path_);
        wav.tone_on(800);
        wav.delay_ms(1000);
        wav.finish();
        _exit(wav.failure().empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was not seen as a failure";
    EXPECT_EQ(read_all(path_).size(), 10001u);
    expect_claims_no_more_than_written(path_);
}

}  // namespace
