#include "platform/audio/silent_speaker.h"

#include <cerrno>

namespace pisko {

SilentSpeaker::SilentSpeaker() { clock_gettime(CLOCK_MONOTONIC, &deadline_); }

void SilentSpeaker::delay_ms(std::uint16_t ms) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Waits add up from the last deadline, so a long text does not drift: each
    // wake-up comes a little late, and that lateness is made up by the next
    // wait. After the program has idled, timing starts afresh from now.
    constexpr long long kIdleNs = 10'000'000;
    auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    long long start = ns(now) - ns(deadline_) > kIdleNs ? ns(now) : ns(deadline_);
    long long end = start + static_cast<long long>(ms) * 1000000LL;
    deadline_.tv_sec = static_cast<time_t>(end / 1000000000LL);
    deadline_.tv_nsec = static_cast<long>(end % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline_, nullptr) == EINTR) {
    }
}

}  // namespace pisko
