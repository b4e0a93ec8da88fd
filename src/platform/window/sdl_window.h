#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/display.h"
#include "devices/input_device.h"
#include "devices/text_output.h"
#include "platform/text_mode/frame_renderer.h"
#include "platform/text_mode/script_player.h"
#include "platform/text_mode/face_script.h"

namespace pisko {

struct WindowOptions {
    int scale = 0;  // whole-number zoom; 0 picks the largest that fits the desktop
    std::vector<FaceStep> script;  // steps played into the window as the user's
    TextOutput* farewell_to = nullptr;  // the terminal it was started from, if any
};

// The PC text screen in a desktop window of its own: drawn pixel-exact at a
// whole-number zoom, its keys and pointer turned into what the PC gives, each
// given on as it came, with the close request and a SIGINT (Ctrl-C on the
// terminal it was started from) among them. Closing the window is a request
// the program answers at once, even in the middle of a sound.
class SdlWindow final : public Display, public InputDevice {
public:
    // Starts SDL's video; nullptr and a one-line reason in error when there is
    // no display (the window itself opens with open()).
    static std::unique_ptr<SdlWindow> start(const GlyphSource& glyphs, WindowOptions options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open() override;
    bool is_open() const override { return window_ != nullptr; }
    void close(std::string_view farewell, bool failed) override;
    void present(const ScreenView& view) override;
    void bell() override;
    // In the window's title.
    void show_note(std::string_view note) override;

    void take(std::vector<InputEvent>& events) override;
    void wait() override;
    bool can_close() const override { return window_ != nullptr; }

    // A script step that could not be done (a screenshot not written).
    const std::string& script_failure() const { return script_failure_; }

private:
    SdlWindow(const GlyphSource& glyphs, WindowOptions options);
    void take_events();
    void take_event(const SDL_Event& e);
    void settle_right_alt();
    void push(InputEvent::Kind kind, std::uint16_t key = 0);
    // The pointer at a point of the window: a report when it changed cell or
    // buttons, unless it only says where the pointer stands.
    void pointer_at(int x, int y, int buttons, bool moved = true);
    // Copies this part of the frame (in screen pixels) to the window, zoomed;
    // the whole frame and its black border when whole.
    void show_frame(const PixelRect& part, bool whole);
    // Plays the script's steps that are due; idle when the program waits.
    // Returns how long to wait for the next one, or -1.
    int advance_script(bool idle);
    void play_step(const FaceStep& step);
    void watch_wake_pipe();

    FrameRenderer renderer_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_surface_ = nullptr;  // the frame's pixels as SDL sees them
    int scale_ = 1;
    std::uint32_t wake_event_ = 0;
    std::thread wake_watcher_;
    int stop_fds_[2] = {-1, -1};

    std::vector<InputEvent> pending_;  // taken from SDL, not yet by the program
    MouseReport pointer_{};
    bool text_taken_ = false;  // the last key press already gave its key
    bool entered_ = false;     // the pointer entered: the next motion says where it rests
    std::uint16_t right_alt_key_ = 0;  // a key with right Alt, Alt or AltGr yet to tell
    char right_alt_sym_ = 0;
    bool fresh_ = false;       // the window shows nothing of the frame yet

    ScriptPlayer script_;
    std::string script_failure_;
};

}  // namespace pisko
