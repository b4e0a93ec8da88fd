/*
 * Splits the command line in one pass: the window's options go into a WindowRequest, all other
 * arguments keep their order in args. Problems come back as text in error.
 */
#include "platform/window/window_request.h"

#include <charconv>

namespace pisko {

WindowRequest take_window_request(std::vector<std::string>& args, bool in_window) {
    WindowRequest r;
    r.wanted = in_window;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = a == "--keys" || a == "--screenshot" || a == "--scale";
        // The first argument is passed on as it stands, even if it reads like an option.
        if (i > 0 && a == "--window") {
            r.wanted = true;
        } else if (i > 0 && takes_value) {
            if (i + 1 >= args.size()) {
                r.error = "pisko: " + a + " treba vrijednost\n";
                break;
            }
            // The next argument is the value whatever it looks like: after --keys, even "--window"
            // is taken as the script.
            const std::string& value = args[++i];
            if (a == "--keys") r.script = value;
            if (a == "--screenshot") r.screenshot = value;
            if (a == "--scale") {
                // The whole text must be a number: "4x" stops before the end and is refused.
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), r.scale);
                if (ec != std::errc() || end != value.data() + value.size() || r.scale < 1 || r.scale > 8)
                    r.error = "pisko: --scale treba cijeli broj od 1 do 8\n";
            }
        } else {
            rest.push_back(a);
        }
    }
    // A good --scale is at least 1, so a nonzero scale means it was given.
    if (r.error.empty() && !r.wanted && (!r.script.empty() || !r.screenshot.empty() || r.scale))
        r.error = "pisko: --keys, --screenshot i --scale vrijede samo uz --window\n";
    args = std::move(rest);
    return r;
}

}  // namespace pisko
