#pragma once
#include <signal.h>

namespace pisko {

// For a SIGTSTP handler: stops the process with the signal's default action,
// so the shell sees a stopped job, and returns once it runs on (at once in an
// orphaned process group, where the stop is discarded). The handler stays
// installed. Async-signal-safe.
void stop_with_default_action();

// For a SIGTSTP handler put over another one: stops as that one would (it is
// called when it was a function, so what it does before and after the stop is
// done too), else with the default action. Async-signal-safe.
void stop_as(const struct sigaction& previous);

}  // namespace pisko
