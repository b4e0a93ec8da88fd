#pragma once
// Whether a program under test sleeps waiting for input, as the kernel says:
// what the test gave it has been taken and its screen drawn. Tests wait for
// that instead of sleeping for a while.
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pisko::e2e {

// Asleep in poll() with no timeout: the program waits for input and has
// nothing of its own due (no Esc being told from a sequence, no sound).
inline bool waits_for_input(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fds, count, timeout;
    if (!(in >> number >> fds >> count >> timeout)) return false;
    return number == "7" && timeout == "0xffffffff";  // x86-64's poll, timeout -1
}

// The first child of a process (the program a shell started), or -1.
inline pid_t first_child(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = -1;
    return in >> child ? child : -1;
}

// Waits until the program waits for input; false when it never does in time.
inline bool wait_until_idle(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!waits_for_input(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace pisko::e2e
