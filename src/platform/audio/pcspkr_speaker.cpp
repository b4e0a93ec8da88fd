#include "platform/audio/pcspkr_speaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/audio/silent_speaker.h"
#include "platform/posix_signals/stop_signal.h"

namespace pisko {

namespace {

constexpr char kDriverDevice[] = "/dev/input/by-path/platform-pcspkr-event-spkr";

// The speaker keeps sounding after the process has gone or while it is
// stopped, so a signal that ends or stops the program silences it first.
// Only a global reaches a handler.
volatile sig_atomic_t g_sounding_fd = -1;
volatile sig_atomic_t g_sounding_hz = 0;
struct sigaction g_previous_tstp;
bool g_tstp_installed = false;
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kEndingSignals)];
bool g_installed[std::size(kEndingSignals)];

// Async-signal-safe: write() only.
void write_tone(int fd, std::uint16_t hz, timeval stamp) {
    input_event ev{};
    ev.time = stamp;
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = hz;
    while (::write(fd, &ev, sizeof ev) < 0 && errno == EINTR) {
    }
}

void on_ending_signal(int sig) {
    int saved_errno = errno;
    int fd = g_sounding_fd;
    if (fd >= 0) write_tone(fd, 0, timeval{});
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    errno = saved_errno;
    raise(sig);
}

// Silent while stopped; the tone that was sounding goes on when the program does.
void on_stop_request(int) {
    int saved_errno = errno;
    int fd = g_sounding_fd;
    if (fd >= 0 && g_sounding_hz != 0) write_tone(fd, 0, timeval{});
    stop_as(g_previous_tstp);
    if (fd >= 0 && g_sounding_hz != 0) write_tone(fd, static_cast<std::uint16_t>(g_sounding_hz), timeval{});
    errno = saved_errno;
}

void install_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        g_installed[i] = false;
        if (sigaction(kEndingSignals[i], nullptr, &g_previous[i]) != 0) continue;
        if (g_previous[i].sa_handler == SIG_IGN) continue;
        g_installed[i] = sigaction(kEndingSignals[i], &sa, nullptr) == 0;
    }
    // The full-screen terminal puts its own stop handler over this one while it is open.
    g_tstp_installed = sigaction(SIGTSTP, nullptr, &g_previous_tstp) == 0 && g_previous_tstp.sa_handler != SIG_IGN;
    if (g_tstp_installed) {
        sa.sa_handler = on_stop_request;
        g_tstp_installed = sigaction(SIGTSTP, &sa, nullptr) == 0;
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (g_installed[i]) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    if (g_tstp_installed) sigaction(SIGTSTP, &g_previous_tstp, nullptr);
}

bool sounds_tones(int fd) {
    unsigned long types = 0, sounds = 0;
    if (ioctl(fd, EVIOCGBIT(0, sizeof types), &types) < 0 || !(types & (1ul << EV_SND))) return false;
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), &sounds) < 0) return false;
    return sounds & (1ul << SND_TONE);
}

timeval monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return timeval{t.tv_sec, static_cast<suseconds_t>(t.tv_nsec / 1000)};
}

}  // namespace

std::string PcSpeaker::find_device() {
    if (access(kDriverDevice, F_OK) == 0) return kDriverDevice;
    // Without udev's by-path links: any event device that takes tones.
    DIR* dir = opendir("/dev/input");
    if (!dir) return {};
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        std::string path = std::string("/dev/input/") + e->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        bool tones = sounds_tones(fd);
        ::close(fd);
        if (tones) {
            found = path;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::unique_ptr<PcSpeaker> PcSpeaker::open(const std::string& device, std::string& why) {
    int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PcSpeaker>(fd, std::make_unique<SilentSpeaker>(), monotonic_now);
}

PcSpeaker::PcSpeaker(int fd, std::unique_ptr<Speaker> pacer, std::function<timeval()> now)
    : fd_(fd), pacer_(std::move(pacer)), now_(std::move(now)) {
    g_sounding_fd = fd_;
    install_handlers();
}

PcSpeaker::~PcSpeaker() {
    tone_off();
    remove_handlers();
    g_sounding_fd = -1;
    if (fd_ >= 0) ::close(fd_);
}

void PcSpeaker::tone_on(std::uint16_t frequency_hz) {
    if (frequency_hz <= 18) return;  // as on the PC: the speaker is left as it was
    send(frequency_hz);
}

void PcSpeaker::tone_off() {
    if (sounding_ != 0) send(0);
}

void PcSpeaker::send(std::uint16_t frequency_hz) {
    // A device that went away leaves the waits timed and silent.
    write_tone(fd_, frequency_hz, now_());
    sounding_ = frequency_hz;
    g_sounding_hz = frequency_hz;
}

}  // namespace pisko
