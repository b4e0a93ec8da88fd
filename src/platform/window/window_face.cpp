#include "platform/window/window_face.h"

#include <charconv>

#include "platform/window/font_files.h"

namespace pisko {

WindowRequest take_window_request(std::vector<std::string>& args) {
    WindowRequest r;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = a == "--keys" || a == "--screenshot" || a == "--scale";
        if (i > 0 && a == "--window") {
            r.wanted = true;
        } else if (i > 0 && takes_value) {
            if (i + 1 >= args.size()) {
                r.error = "pisko: " + a + " treba vrijednost\n";
                break;
            }
            const std::string& value = args[++i];
            if (a == "--keys") r.script = value;
            if (a == "--screenshot") r.screenshot = value;
            if (a == "--scale") {
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), r.scale);
                if (ec != std::errc() || end != value.data() + value.size() || r.scale < 1 || r.scale > 8)
                    r.error = "pisko: --scale treba cijeli broj od 1 do 8\n";
            }
        } else {
            rest.push_back(a);
        }
    }
    if (r.error.empty() && !r.wanted && (!r.script.empty() || !r.screenshot.empty() || r.scale))
        r.error = "pisko: --keys, --screenshot i --scale vrijede samo uz --window\n";
    args = std::move(rest);
    return r;
}

std::unique_ptr<SdlWindow> make_window(const WindowRequest& request, TextOutput& err) {
    std::string error;
    auto steps = parse_script(request.script, error);
    if (!steps) {
        err.write("pisko: --keys: " + error + "\n");
        return nullptr;
    }
    if (!request.screenshot.empty()) {
        ScriptStep shot;
        shot.kind = ScriptStep::Kind::shot;
        shot.text = request.screenshot;
        steps->push_back(shot);
        ScriptStep quit;
        quit.kind = ScriptStep::Kind::quit;
        steps->push_back(quit);
    }
    std::string font_error;
    auto main_font = load_first_font(default_font_paths(), font_error);
    if (!main_font) {
        err.write("pisko: prozor treba VGA font (paket console-setup-linux): " + font_error + "\n");
        return nullptr;
    }
    std::string unused;
    GlyphSource glyphs(std::move(main_font), load_first_font(default_fallback_font_paths(), unused));
    WindowOptions options;
    options.scale = request.scale;
    options.script = std::move(*steps);
    auto window = SdlWindow::start(glyphs, std::move(options), error);
    if (!window) err.write("pisko: prozor se ne moze otvoriti (nema zaslona?): " + error + "\n");
    return window;
}

}  // namespace pisko
