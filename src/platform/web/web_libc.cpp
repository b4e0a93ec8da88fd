#include <unistd.h>

#include <cstddef>
// After size_t: emscripten's header leaves it to the includer.
#include <sys/random.h>

// What emscripten's C library declares but lacks: the browser's random bytes
// through the call it does have (crypto.getRandomValues underneath).
extern "C" ssize_t getrandom(void* buf, size_t count, unsigned) {
    if (count > 256) count = 256;  // as much as getentropy gives at once; a short read is allowed
    return getentropy(buf, count) == 0 ? static_cast<ssize_t>(count) : -1;
}
