/*
 * Opens the window in three stages: the script is parsed, the fonts are loaded, and SDL is started
 * with both. A bad script, a missing main font or a failed start each write one line to err and
 * give nullptr.
 */
#include "platform/window/window_face.h"

#include "platform/window/font_files.h"

namespace pisko {

std::unique_ptr<SdlWindow> make_window(const WindowRequest& request, TextOutput& out, TextOutput& err) {
    std::string error;
    auto steps = parse_face_script(request.script, error);
    if (!steps) {
        err.write("pisko: --keys: " + error + "\n");
        return nullptr;
    }
    // The shot and the quit go after the script's own steps, so the picture shows what those steps
    // led to.
    if (!request.screenshot.empty()) {
        FaceStep shot;
        shot.kind = FaceStep::Kind::shot;
        shot.file = request.screenshot;
        steps->push_back(shot);
        FaceStep quit;
        quit.kind = FaceStep::Kind::quit;
        steps->push_back(quit);
    }
    std::string font_error;
    auto main_font = load_first_font(default_font_paths(), font_error);
    if (!main_font) {
        err.write("pisko: prozor treba VGA font (paket console-setup-linux): " + font_error + "\n");
        return nullptr;
    }
    // Only the main font is required; the reason a fallback font could not be loaded is dropped.
    std::string unused;
    GlyphSource glyphs(std::move(main_font), load_first_font(default_fallback_font_paths(), unused));
    WindowOptions options;
    options.scale = request.scale;
    options.script = std::move(*steps);
    options.farewell_to = &out;
    auto window = SdlWindow::start(glyphs, std::move(options), error);
    if (!window) err.write("pisko: prozor se ne moze otvoriti: " + error + "\n");
    return window;
}

}  // namespace pisko
