// The PC speaker backend against a file standing in for the pcspkr driver's
// event device: every event it writes is read back and checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fakes/fake_devices.h"
#include "platform/audio/make_speaker.h"
#include "platform/audio/pcspkr_speaker.h"
#include "platform/audio/silent_speaker.h"

namespace {

using pisko::FakeSpeaker;
using pisko::PcSpeaker;
using pisko::ToneEdge;

// Feeds tone calls to the PC speaker backend while a temporary file takes the place of the event
// device, then decodes the file and compares times and frequencies. The fixture creates an empty
// file per test, speaker() opens it for appending, and events() reads the whole of it back. Waits
// go to a fake speaker whose millisecond counter also stamps the events, so expected times are
// exact. Several tests close the speaker's scope before reading, because its destruction may
// itself write the closing event. The signal tests fork, and parent and child share just the file.
class PcSpeakerOnAFile : public testing::Test {
protected:
    void SetUp() override {
        // mkstemp overwrites the X's in place, so the template has to be a writable array.
        char name[] = "/tmp/pisko-pcspkr-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // A speaker paced by a virtual clock, stamping events with its time.
    std::unique_ptr<PcSpeaker> speaker() {
        // The speaker takes ownership of the pacer, so clock_ dangles once that speaker is
        // destroyed; read it inside the speaker's scope.
        auto pacer = std::make_unique<FakeSpeaker>();
        clock_ = pacer.get();
        int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        FakeSpeaker* clock = clock_;
        auto now = [clock] {
            // 1234 ms becomes 1 s and 234000 us; events() reverses this to get 1234 again.
            return timeval{static_cast<time_t>(clock->now_ms / 1000), static_cast<suseconds_t>(clock->now_ms % 1000 * 1000)};
        };
        return std::make_unique<PcSpeaker>(fd, std::move(pacer), now);
    }

    // Each event as (time in ms, frequency); an event that is not a tone fails.
    std::vector<ToneEdge> events() const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(b.size() % sizeof(input_event), 0u);
        std::vector<ToneEdge> out;
        // The bound skips a truncated last record, which the size check above has already reported
        // as a failure.
        for (std::size_t at = 0; at + sizeof(input_event) <= b.size(); at += sizeof(input_event)) {
            input_event ev{};
            std::memcpy(&ev, b.data() + at, sizeof ev);
            EXPECT_EQ(ev.type, EV_SND);
            EXPECT_EQ(ev.code, SND_TONE);
            auto ms = static_cast<std::uint64_t>(ev.time.tv_sec) * 1000 + static_cast<std::uint64_t>(ev.time.tv_usec) / 1000;
            out.push_back({ms, static_cast<std::uint16_t>(ev.value)});
        }
        return out;
    }

    std::string path_;
    FakeSpeaker* clock_ = nullptr;
};

// The same text on the fake speaker and on the PC speaker: the same edges.
TEST_F(PcSpeakerOnAFile, ATextSoundsWithTheEdgesOfTheTimingRules) {
    const std::vector<std::string> args = {"pisko", "AN 5", "60", "700"};
    pisko::FakeDevices reference;
    pisko::Context plain(reference.devices());
    ASSERT_EQ(pisko::run_pisko(plain, args).status, 0);

    pisko::FakeDevices fake;
    {
        auto pc = speaker();
        pisko::Context ctx(pisko::Devices{fake.input, fake.display, *pc, fake.files, fake.out, fake.err, fake.random});
        ASSERT_EQ(pisko::run_pisko(ctx, args).status, 0);
        pc->finish();
        EXPECT_EQ(clock_->now_ms, reference.speaker.now_ms);
    }
    // A and N have two elements and 5 has five; with an on and an off edge for each, that makes
    // 18.
    ASSERT_EQ(reference.speaker.edges.size(), 2u * (2 + 2 + 5));
    EXPECT_EQ(events(), reference.speaker.edges);
    EXPECT_EQ(events().front(), (ToneEdge{0, 700}));
}

TEST_F(PcSpeakerOnAFile, LowFrequenciesLeaveTheSpeakerAndTheEndStopsIt) {
    {
        auto pc = speaker();
        pc->tone_on(18);  // no tone, nothing sent
        pc->delay_ms(5);
        pc->tone_off();   // nothing sounding, nothing sent
        pc->tone_on(440);
        pc->delay_ms(10);
        pc->tone_on(0);   // leaves 440 sounding
        pc->delay_ms(10);
        pc->finish();
        pc->delay_ms(1);
    }  // already silent: nothing more is sent
    // 440 starts after the first 5 ms; the two 10 ms waits put the stop at 25. The extra
    // millisecond after finish() and the destructor add no event.
    EXPECT_EQ(events(), (std::vector<ToneEdge>{{5, 440}, {25, 0}}));
}

TEST_F(PcSpeakerOnAFile, ATonePendingAtTheEndIsStoppedByTheSpeakerGoing) {
    {
        auto pc = speaker();
        pc->tone_on(1000);
        pc->delay_ms(7);
    }
    // Neither tone_off() nor finish() was called, so the stop at 7 ms comes from the destructor.
    EXPECT_EQ(events(), (std::vector<ToneEdge>{{0, 1000}, {7, 0}}));
}

TEST_F(PcSpeakerOnAFile, ASignalThatEndsTheProgramStopsTheToneFirst) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto pc = speaker();
        pc->tone_on(900);
        raise(SIGTERM);
        // An exit status of 3 here would fail the WIFSIGNALED check below: the tone must be
        // stopped and the process must still die of SIGTERM.
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    auto e = events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].frequency_hz, 900);
    EXPECT_EQ(e[1].frequency_hz, 0);
}

TEST_F(PcSpeakerOnAFile, AStoppedProgramIsSilentUntilItRunsOn) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto pc = speaker();
        pc->tone_on(900);
        raise(SIGTSTP);  // in an orphaned process group the stop is discarded: the same events
        // _exit() runs no destructors, so the speaker is destroyed by hand to get the final 0
        // written.
        pc.reset();
        _exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too; without it the parent would wait
    // forever, as it alone sends SIGCONT.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
        auto stopped = events();
        EXPECT_EQ(stopped.size(), 2u);
        EXPECT_EQ(stopped.back().frequency_hz, 0);
        kill(child, SIGCONT);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    std::vector<std::uint16_t> hz;
    for (const ToneEdge& e : events()) hz.push_back(e.frequency_hz);
    EXPECT_EQ(hz, (std::vector<std::uint16_t>{900, 0, 900, 0}));
}

TEST_F(PcSpeakerOnAFile, AChosenDeviceIsUsedOrItsFailureSaidInOneLine) {
    pisko::FakeOutput err;
    auto named = pisko::make_speaker(("pcspkr:" + path_).c_str(), err);
    named->tone_on(900);  // the device is opened when the first tone is due
    named->tone_off();
    named->finish();
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(err.text, "");

    // err is still empty at this point, so the exact comparison below sees just this speaker's
    // message.
    auto missing = pisko::make_speaker("pcspkr:/nonexistent/event9", err);
    missing->tone_on(900);
    EXPECT_EQ(err.text,
              "pisko: PC zvucnik /nonexistent/event9 se ne moze otvoriti (No such file or directory); nastavljam bez zvuka\n");
}

TEST(PcSpeaker, ADeviceThatFailsWritesLeavesTheWaitsTimed) {
    // /dev/full opens normally but fails each write with ENOSPC, so the waits of 30 and 20 ms must
    // still reach the pacer and add up to 50.
    int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto pacer = std::make_unique<FakeSpeaker>();
    FakeSpeaker* clock = pacer.get();
    PcSpeaker pc(fd, std::move(pacer), [] { return timeval{}; });
    pc.tone_on(800);
    pc.delay_ms(30);
    pc.tone_off();
    pc.delay_ms(20);
    EXPECT_EQ(clock->now_ms, 50u);
}

}  // namespace
