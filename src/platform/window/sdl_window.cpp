#include "platform/window/sdl_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix_signals/interrupt_signal.h"
#include "platform/posix_signals/wake_pipe.h"
#include "platform/window/png_file.h"
#include "platform/window/sdl_keys.h"

namespace pisko {

namespace {

// Where the 640 x 400 screen sits in an area of w x h: the largest whole
// number zoom that fits, centred, black around it.
struct Placement {
    int scale = 1, x = 0, y = 0;
};

Placement place(int w, int h) {
    Placement p;
    p.scale = std::max(1, std::min(w / kFrameWidth, h / kFrameHeight));
    p.x = (w - kFrameWidth * p.scale) / 2;
    p.y = (h - kFrameHeight * p.scale) / 2;
    return p;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::start(const GlyphSource& glyphs, WindowOptions options, std::string& error) {
    // SIGINT stays the program's break, as in the terminal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels stay in memory: no GPU driver is loaded for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL falls back to a driver that shows nothing, and the
    // invisible window would wait for input for ever. Such a driver is used
    // only when named in SDL_VIDEODRIVER, or for a scripted run, which needs
    // no display: where there is none, it runs on the offscreen driver.
    // Otherwise SDL tries only the display the environment names, so that a
    // missing one is told in one line and no library adds its own.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool driver_named = named && *named;
    const bool scripted = !options.script.empty();
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
    if (!driver_named) {
        if (!x11 && !wayland && !scripted) {
            error = "nema zaslona (nije postavljen ni DISPLAY ni WAYLAND_DISPLAY)";
            return nullptr;
        }
        if (!x11 && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        else if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        if (!driver_named && (x11 || wayland))
            error = std::string("zaslon ") + std::getenv(x11 ? "DISPLAY" : "WAYLAND_DISPLAY") + " ne odgovara (" + error + ")";
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driver_named && !scripted && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        error = "nema zaslona";
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(glyphs, std::move(options)));
}

SdlWindow::SdlWindow(const GlyphSource& glyphs, WindowOptions options)
    : renderer_(glyphs), options_(std::move(options)), script_(std::move(options_.script)) {
    scale_ = options_.scale;
    if (scale_ <= 0) {
        SDL_Rect usable{0, 0, kFrameWidth, kFrameHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Room left for the window's frame and title bar.
        scale_ = std::max(1, std::min((usable.w - 16) / kFrameWidth, (usable.h - 48) / kFrameHeight));
    }
    wake_event_ = SDL_RegisterEvents(1);
    if (WakePipe::read_fd() >= 0 && pipe2(stop_fds_, O_CLOEXEC) == 0) wake_watcher_ = std::thread([this] { watch_wake_pipe(); });
}

SdlWindow::~SdlWindow() {
    if (wake_watcher_.joinable()) {
        [[maybe_unused]] auto n = ::write(stop_fds_[1], "", 1);
        wake_watcher_.join();
    }
    for (int fd : stop_fds_)
        if (fd >= 0) ::close(fd);
    close({}, false);
    SDL_Quit();
}

// A break raised by a signal (Ctrl-C on the terminal the program was started
// from) wakes the wait on the window's events as it wakes the terminal's.
void SdlWindow::watch_wake_pipe() {
    pollfd fds[2] = {{WakePipe::read_fd(), POLLIN, 0}, {stop_fds_[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            WakePipe::drain();
            SDL_Event e{};
            e.type = wake_event_;
            SDL_PushEvent(&e);
        }
    }
}

bool SdlWindow::open() {
    if (window_) return true;
    window_ = SDL_CreateWindow("Pisko", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale_,
                               kFrameHeight * scale_, SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, kFrameWidth, kFrameHeight);
    // The frame is only read from here: SDL takes a non-const pointer for any surface.
    frame_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(renderer_.pixels().data()),
                                                        kFrameWidth, kFrameHeight, 32,
                                                        kFrameWidth * static_cast<int>(sizeof(std::uint32_t)),
                                                        SDL_PIXELFORMAT_RGB888);
    if (!frame_surface_) {
        close({}, false);
        return false;
    }
    SDL_SetSurfaceBlendMode(frame_surface_, SDL_BLENDMODE_NONE);
    SDL_StartTextInput();
    renderer_.invalidate();
    fresh_ = true;
    return true;
}

void SdlWindow::close(std::string_view farewell, bool) {
    const bool was_open = window_ != nullptr;
    if (frame_surface_) SDL_FreeSurface(frame_surface_);
    if (window_) SDL_DestroyWindow(window_);
    frame_surface_ = nullptr;
    window_ = nullptr;
    if (was_open && options_.farewell_to) options_.farewell_to->write(farewell);
}

void SdlWindow::present(const ScreenView& view) {
    if (!window_) return;
    const PixelRect r = renderer_.render(view);
    // The program's own pointer is drawn in the screen, as the mouse driver
    // drew it; the desktop's arrow would be a second one.
    const int cursor = view.pointer_visible ? SDL_DISABLE : SDL_ENABLE;
    if (SDL_ShowCursor(SDL_QUERY) != cursor) SDL_ShowCursor(cursor);
    if (fresh_) show_frame(PixelRect{0, 0, kFrameWidth, kFrameHeight}, true);
    else if (!r.empty()) show_frame(r, false);
    fresh_ = false;
    // A script's wait is timed by the frames too, so the picture that follows
    // it is of the frame shown when the wait is over, in the middle of a tone
    // (its red letter) as much as at the next look at the input.
    if (script_.timing()) advance_script(false);
}

void SdlWindow::show_frame(const PixelRect& part, bool whole) {
    // The window's surface is drawn by the CPU: whole-number zoom by pixel
    // repetition is exact, and the GPU has nothing to add for 640 x 400.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    const Placement p = place(target->w, target->h);
    if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_Rect from{part.x, part.y, part.w, part.h};
    SDL_Rect to{p.x + part.x * p.scale, p.y + part.y * p.scale, part.w * p.scale, part.h * p.scale};
    SDL_BlitScaled(frame_surface_, &from, target, &to);
    if (whole) SDL_UpdateWindowSurface(window_);
    else SDL_UpdateWindowSurfaceRects(window_, &to, 1);
}

void SdlWindow::bell() {
    // SDL has no sound of its own for the bell: the desktop is asked to show
    // the window wants attention, as terminals do with a visual bell.
    if (window_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
}

void SdlWindow::show_note(std::string_view note) {
    if (window_) SDL_SetWindowTitle(window_, note.empty() ? "Pisko" : std::string(note).c_str());
}

void SdlWindow::push(InputEvent::Kind kind, std::uint16_t key) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.pointer = pointer_;
    pending_.push_back(e);
}

void SdlWindow::pointer_at(int x, int y, int buttons, bool moved) {
    int w = kFrameWidth, h = kFrameHeight;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const Placement p = place(w, h);
    const int px = std::clamp((x - p.x) / p.scale, 0, kFrameWidth - 1);
    const int py = std::clamp((y - p.y) / p.scale, 0, kFrameHeight - 1);
    const MouseReport report{px / kGlyphWidth + 1, py / kGlyphHeight + 1, buttons};
    // A move within one cell is no move of the text-mode pointer.
    if (report == pointer_) return;
    pointer_ = report;
    if (moved) push(InputEvent::Kind::pointer);
}

void SdlWindow::take_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            push(InputEvent::Kind::close);
            break;
        case SDL_KEYDOWN: {
            settle_right_alt();
            text_taken_ = false;
            const SDL_Keysym& k = e.key.keysym;
            const KeyPress press = pc_key_for(k);
            if (press.kind == KeyPress::Kind::break_key) {
                push(InputEvent::Kind::brk);
                text_taken_ = true;
            } else if (press.kind == KeyPress::Kind::key && (k.mod & KMOD_RALT) && !(k.mod & KMOD_LALT) &&
                       k.sym > 0x20 && k.sym < 0x7F) {
                // Right Alt is Alt on some layouts and AltGr on others (the
                // Croatian one): the text that follows, if any, tells.
                right_alt_key_ = press.value;
                right_alt_sym_ = static_cast<char>(k.sym);
            } else if (press.kind == KeyPress::Kind::key) {
                push(InputEvent::Kind::key, press.value);
                text_taken_ = true;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            const std::string_view text = e.text.text;
            if (right_alt_key_) {
                const bool same_key = text.size() == 1 && std::tolower(static_cast<unsigned char>(text[0])) ==
                                                               static_cast<unsigned char>(right_alt_sym_);
                if (same_key) {
                    settle_right_alt();
                    break;
                }
                right_alt_key_ = 0;  // AltGr: the character it typed is the key
            } else if (text_taken_) {
                text_taken_ = false;
                break;
            }
            for (std::uint16_t key : pc_keys_for_text(text)) push(InputEvent::Kind::key, key);
            break;
        }
        case SDL_MOUSEMOTION:
            // The motion that comes with entering the window (the window opened
            // where the pointer rests) is no move: the menu bar stays idle until
            // the pointer moves.
            pointer_at(e.motion.x, e.motion.y, pointer_.buttons, !entered_);
            entered_ = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
            if (!bit) break;
            const int buttons = e.type == SDL_MOUSEBUTTONDOWN ? pointer_.buttons | bit : pointer_.buttons & ~bit;
            pointer_at(e.button.x, e.button.y, buttons);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_ENTER) entered_ = true;
            if (window_ && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                show_frame(PixelRect{0, 0, kFrameWidth, kFrameHeight}, true);
            break;
        default:
            if (e.type == wake_event_) push(InputEvent::Kind::wake);
            break;
    }
}

void SdlWindow::take_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) take_event(e);
    // A key with right Alt and no text after it: Alt with the key.
    settle_right_alt();
}

void SdlWindow::settle_right_alt() {
    if (!right_alt_key_) return;
    push(InputEvent::Kind::key, right_alt_key_);
    right_alt_key_ = 0;
}

void SdlWindow::take(std::vector<InputEvent>& events) {
    advance_script(false);
    take_events();
    if (InterruptSignal::take()) push(InputEvent::Kind::brk);
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void SdlWindow::wait() {
    for (;;) {
        take_events();
        if (!pending_.empty()) return;
        const int wait_ms = advance_script(true);
        SDL_Event e;
        if (wait_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait_ms)) take_event(e);
        if (!pending_.empty()) return;
    }
}

int SdlWindow::advance_script(bool idle) {
    const auto now_ms = static_cast<std::int64_t>(SDL_GetTicks64());
    return script_.advance(now_ms, idle, [this](const FaceStep& s) { play_step(s); });
}

void SdlWindow::play_step(const FaceStep& s) {
    const Uint32 id = window_ ? SDL_GetWindowID(window_) : 0;
    SDL_Event e{};
    switch (s.kind) {
        case FaceStep::Kind::quit:
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            break;
        case FaceStep::Kind::key: {
            const SdlStroke stroke = sdl_stroke_for(s);
            e.type = SDL_KEYDOWN;
            e.key.windowID = id;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = stroke.sym;
            e.key.keysym.mod = stroke.mod;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(stroke.sym);
            SDL_PushEvent(&e);
            if (!stroke.text.empty()) {
                SDL_Event t{};
                t.type = SDL_TEXTINPUT;
                t.text.windowID = id;
                std::strncpy(t.text.text, stroke.text.c_str(), sizeof t.text.text - 1);
                SDL_PushEvent(&t);
            }
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            SDL_PushEvent(&e);
            break;
        }
        case FaceStep::Kind::click: {
            // From the screen's pixel to the window's, as a pointer there would be.
            int w = kFrameWidth, h = kFrameHeight;
            if (window_) SDL_GetWindowSize(window_, &w, &h);
            const Placement p = place(w, h);
            const int x = p.x + s.x * p.scale + p.scale / 2, y = p.y + s.y * p.scale + p.scale / 2;
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.x = x;
            e.motion.y = y;
            SDL_PushEvent(&e);
            SDL_Event b{};
            b.type = SDL_MOUSEBUTTONDOWN;
            b.button.windowID = id;
            b.button.button = static_cast<Uint8>(s.button == 3 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            b.button.state = SDL_PRESSED;
            b.button.x = x;
            b.button.y = y;
            SDL_PushEvent(&b);
            b.type = SDL_MOUSEBUTTONUP;
            b.button.state = SDL_RELEASED;
            SDL_PushEvent(&b);
            break;
        }
        case FaceStep::Kind::shot: {
            std::string error;
            if (!write_png(s.file, renderer_.pixels(), kFrameWidth, kFrameHeight, error) && script_failure_.empty())
                script_failure_ = error;
            break;
        }
        case FaceStep::Kind::wait: break;
    }
}

}  // namespace pisko
