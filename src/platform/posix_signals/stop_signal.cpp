/*
 * Passes a caught SIGTSTP on, to the handler it displaced or to the default stop.
 */
#include "platform/posix_signals/stop_signal.h"

#include <signal.h>

namespace pisko {

void stop_with_default_action() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // SIGTSTP is normally blocked while its handler runs; left so, the raise would only stay
    // pending.
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
}

void stop_as(const struct sigaction& previous) {
    // With SA_SIGINFO the handler is a three-argument sa_sigaction, not callable through
    // sa_handler.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        previous.sa_handler(SIGTSTP);
    else
        stop_with_default_action();
}

}  // namespace pisko
