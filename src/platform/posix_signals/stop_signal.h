#pragma once

namespace pisko {

// For a SIGTSTP handler: stops the process with the signal's default action,
// so the shell sees a stopped job, and returns once it runs on (at once in an
// orphaned process group, where the stop is discarded). The handler stays
// installed. Async-signal-safe.
void stop_with_default_action();

}  // namespace pisko
