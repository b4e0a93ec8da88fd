// Which starts touch a sound device: the real binary without a terminal, its
// standard output and error caught, the default ALSA device a tee that leaves
// a file behind once it is opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/wav_reading.h"

extern char** environ;

namespace pisko::e2e {
namespace {

struct Ended {
    int status = -1;
    std::string out, err;
};

class SoundStart : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pisko-start-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::ofstream(dir_ + "/alsa.conf") << "pcm.!default { type file file \"" << dir_
                                           << "/tee.raw\" format \"raw\" slave.pcm { type null } }\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // audio is PISKO_AUDIO, unset when empty; standard input is /dev/null;
    // standard output goes to out when it is given. A run that does not end
    // within a minute is killed, so a blocked open fails instead of hanging.
    Ended run(const std::vector<std::string>& args, const std::string& audio = "", const std::string& out = "") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (!v.starts_with("PISKO_AUDIO=") && !v.starts_with("ALSA_CONFIG_PATH=")) env.emplace_back(v);
        }
        env.push_back("ALSA_CONFIG_PATH=" + dir_ + "/alsa.conf");
        if (!audio.empty()) env.push_back("PISKO_AUDIO=" + audio);
        std::vector<std::string> argv{PISKO_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (std::string& s : v) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argp = pointers(argv), envp = pointers(env);
        const std::string out_path = out.empty() ? dir_ + "/out" : out, err_path = dir_ + "/err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        Ended r;
        // Ended in the scratch folder, so that a relative wav: path lands there.
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
        std::filesystem::current_path(here);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return r;
        int status = 0;
        for (int slices = 0; waitpid(pid, &status, WNOHANG) == 0; ++slices) {
            if (slices == 6000) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(10000);
        }
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = out.empty() ? read_all(out_path) : "";
        r.err = read_all(err_path);
        return r;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

    std::string dir_;
};

TEST_F(SoundStart, UsageTouchesNoDeviceAndSaysNothingOnStandardError) {
    Ended r = run({"/?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Za ispravno pokretanje programa"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(exists("tee.raw")) << "the sound device was opened";
}

// Also the starts that cannot do what was asked: they end at once with one
// line and status 1, before any sound.
TEST_F(SoundStart, StartsThatSoundNothingOpenNoDeviceAndCreateNoFile) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::vector<std::string> audio = {"", "wav:sound.wav"};  // each tried
        std::string out = "";                                    // standard output, if not a file
    };
    // 565 zeros, 23 units each: at 10 s a unit, 36 hours.
    const std::string too_long(565, '0');
    const std::string cannot_write = "pisko: standardni izlaz se ne moze zapisati\n";
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    {
        std::ofstream((dir_ + "/kept.wav").c_str()) << "kept";
        ASSERT_EQ(chmod((dir_ + "/kept.wav").c_str(), 0444), 0);
    }
    const Case cases[] = {
        {{"/?", "10"}, 0, ""},
        {{"   "}, 0, "", {""}},
        {{"#%&"}, 0, "", {""}},
        {{}, 1, "pisko: izbornik treba terminal; tekst za signaliziranje zadajte kao prvi argument (pisko /? za upute)\n"},
        {{"paris", "10"}, 1, "pisko: zvucna datoteka missing/sound.wav se ne moze zapisati (No such file or directory)\n",
         {"wav:missing/sound.wav"}},
        // Read-only for everyone, root too.
        {{"paris", "10"}, 1, "pisko: zvucna datoteka kept.wav se ne moze zapisati (Permission denied)\n", {"wav:kept.wav"}},
        {{"paris", "10"}, 1, "pisko: zvucnu datoteku fifo (cijev) nitko ne cita\n", {"wav:fifo"}},
        {{too_long, "10000"}, 1,
         "pisko: zvuk bi trajao 36 h 5 min 50 s, a zvucna datoteka sound.wav (WAV) moze primiti najvise "
         "12 h 25 min 39 s; nista nije zapisano\n",
         {"wav:sound.wav"}},
        {{"--help"}, 1, cannot_write, {"", "wav:sound.wav"}, "/dev/full"},
        {{"--version"}, 1, cannot_write, {"", "wav:sound.wav"}, "/dev/full"},
        {{"/?"}, 1, cannot_write, {"", "wav:sound.wav"}, "/dev/full"},
    };
    for (const Case& c : cases) {
        for (const std::string& audio : c.audio) {
            SCOPED_TRACE((c.args.empty() ? std::string("(no text)") : c.args[0].substr(0, 10)) + " " + audio + " " +
                         c.out);
            Ended r = run(c.args, audio, c.out);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
            EXPECT_FALSE(exists("tee.raw"));
            EXPECT_FALSE(exists("sound.wav"));
        }
    }
    EXPECT_EQ(read_all(dir_ + "/kept.wav"), "kept");
}

// A WAV file asked for is there even when nothing sounds: a whole WAV file of
// the text's silence, or of nothing at all.
TEST_F(SoundStart, AWavFileOfATextThatSoundsNothingIsWholeAndHoldsItsSilence) {
    const struct {
        const char* text;
        std::size_t samples;  // all silent
    } cases[] = {{"", 0}, {"#%&", 0}, {"  ", 2 * 6 * 10 * 48 + 120}};  // two word gaps of 60 ms, the half ramp
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::filesystem::remove(dir_ + "/sound.wav");
        Ended r = run({c.text, "10"}, "wav:sound.wav");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const std::string wav = read_all(dir_ + "/sound.wav");
        ASSERT_EQ(wav.size(), 44 + 2 * c.samples);
        auto u32 = [&wav](std::size_t at) {
            std::uint32_t v = 0;
            for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<std::uint8_t>(wav[at + i]);
            return v;
        };
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(u32(4), 36 + 2 * c.samples);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(u32(40), 2 * c.samples);
        EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos) << "silence only";
    }
}

TEST_F(SoundStart, ATextThatSoundsOpensTheDeviceForItsFirstTone) {
    Ended r = run({"e", "10"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(exists("tee.raw"));
    // The tone, its gap and the closing wait, and the last half ramp.
    EXPECT_EQ(read_all(dir_ + "/tee.raw").size(), (50 * 48 + 120) * 2u);
}

TEST_F(SoundStart, AWavFileThatCannotBeWrittenWholeEndsWithOneLineAndStatusOne) {
    Ended r = run({"paris", "10"}, "wav:/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pisko: zvucna datoteka /dev/full nije zapisana do kraja (No space left on device)\n");
}

}  // namespace
}  // namespace pisko::e2e
