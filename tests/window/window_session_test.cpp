#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <csignal>
#include <tuple>

#include "platform/posix_signals/interrupt_signal.h"
#include "platform/window/png_file.h"
#include "window/png_reading.h"
#include "platform/window/sdl_window.h"
#include "support/window_pixels.h"

namespace pisko {
namespace {

// The window under SDL's offscreen driver, its script played when it waits.
struct OffscreenWindow {
    explicit OffscreenWindow(std::string_view script, int scale = 1) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto steps = parse_face_script(script, error);
        EXPECT_TRUE(steps) << error;
        WindowOptions options;
        options.scale = scale;
        options.script = *steps;
        window = SdlWindow::start(GlyphSource(std::nullopt, std::nullopt), std::move(options), error);
        EXPECT_TRUE(window) << error;
        EXPECT_TRUE(window && window->open());
        CellGrid grid;
        if (window) window->present(ScreenView{grid});
    }
    // What one look takes; breaks and closes counted.
    std::vector<InputEvent> take() {
        std::vector<InputEvent> events, rest;
        window->take(events);
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::brk) ++breaks;
            else if (e.kind == InputEvent::Kind::close) ++closes;
            else rest.push_back(e);
        }
        return rest;
    }
    std::vector<std::uint16_t> keys() {
        std::vector<std::uint16_t> out;
        for (const InputEvent& e : take())
            if (e.kind == InputEvent::Kind::key) out.push_back(e.key);
        return out;
    }
    // Waits, as the program does, until the next step's reports come.
    std::vector<MouseReport> next_reports() {
        std::vector<MouseReport> out;
        while (out.empty()) {
            window->wait();
            for (const InputEvent& e : take())
                if (e.kind == InputEvent::Kind::pointer) out.push_back(e.pointer);
        }
        return out;
    }
    int breaks = 0, closes = 0;
    std::unique_ptr<SdlWindow> window;
};

TEST(WindowSession, KeysComeThroughTheEventQueueWithoutWaiting) {
    OffscreenWindow w("alt+a esc š ctrl+c ctrl+pause x");
    ASSERT_TRUE(w.window);
    std::vector<std::uint16_t> keys;
    while (keys.size() < 4) {
        w.window->wait();
        for (std::uint16_t k : w.keys()) keys.push_back(k);
    }
    // Esc is a key at once: nothing waits to see whether a sequence follows.
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x1E00, 0x011B, 0x1AE7, 0x2D78}));
    EXPECT_EQ(w.breaks, 2);
}

// Right Alt with a key: AltGr where a different character follows it as
// text (Croatian AltGr+Q types a backslash), else Alt with the key.
TEST(WindowSession, RightAltIsAltOrAltGrAsTheLayoutMakesIt) {
    OffscreenWindow w("");
    ASSERT_TRUE(w.window);
    // Queues a key press with right Alt held and, unless the text is empty, the text event that
    // follows it directly.
    auto press = [](SDL_Keycode sym, const char* text) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = KMOD_RALT;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&e);
        if (!*text) return;
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        SDL_PushEvent(&t);
    };
    press(SDLK_q, "\\");
    press(SDLK_a, "a");
    press(SDLK_k, "");
    press(SDLK_v, "@");
    // Q and V are followed by a different character, so the text wins: 0x2B5C and 0x0340. A is
    // followed by its own letter and K by nothing, so both stay Alt keys with a low byte of 0.
    EXPECT_EQ(w.keys(), (std::vector<std::uint16_t>{0x2B5C, 0x1E00, 0x2500, 0x0340}));
}

TEST(WindowSession, ThePointerIsScaledBackToTheScreen) {
    for (int scale : {1, 3}) {
        OffscreenWindow w("click:275,120 rclick:639,399", scale);
        ASSERT_TRUE(w.window);
        int width = 0, height = 0;
        SDL_GetWindowSize(test::the_open_window(), &width, &height);
        EXPECT_EQ((std::array{width, height}), (std::array{640 * scale, 400 * scale}));
        EXPECT_EQ(w.next_reports(), (std::vector<MouseReport>{{35, 8, 0}, {35, 8, 1}, {35, 8, 0}}));
        EXPECT_EQ(w.next_reports(), (std::vector<MouseReport>{{80, 25, 0}, {80, 25, 2}, {80, 25, 0}}));
    }
}

// The window's own pixels: each screen pixel a square of scale x scale,
// the screen centred on black in a window resized to no whole multiple.
TEST(WindowSession, TheScreenIsZoomedByWholeNumbersAndCentred) {
    OffscreenWindow w("click:8,16");
    ASSERT_TRUE(w.window);
    SDL_Window* sdl = test::the_open_window();
    SDL_SetWindowSize(sdl, 1500, 900);  // room for 2x: 1280 x 800 at (110, 50)
    CellGrid grid;
    grid.at(2, 2) = {0xDB, 0x4E};  // a full block in yellow on red
    w.window->present(ScreenView{grid});
    EXPECT_EQ(w.next_reports(), (std::vector<MouseReport>{{2, 2, 0}, {2, 2, 1}, {2, 2, 0}}));
    SDL_Surface* s = SDL_GetWindowSurface(sdl);
    ASSERT_TRUE(s);
    ASSERT_EQ((std::array{s->w, s->h}), (std::array{1500, 900}));
    auto at = [sdl](int x, int y) { return test::window_pixel(sdl, x, y); };
    // The screen as it is drawn at a zoom of 1, each pixel of it a square of 2 x 2 here.
    FrameRenderer drawn(GlyphSource(std::nullopt, std::nullopt));
    drawn.render(ScreenView{grid});
    for (int y = 0; y < 900; y += 7)
        for (int x = 0; x < 1500; x += 7) {
            const bool inside = x >= 110 && x < 1390 && y >= 50 && y < 850;
            const std::uint32_t want = inside ? drawn.pixel((x - 110) / 2, (y - 50) / 2) : 0;
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(at(110 + 16, 50 + 32), 0xFFFF55u) << "the block's first pixel";
    EXPECT_EQ(at(110 + 15, 50 + 31), 0x000000u);
}

TEST(WindowSession, ClosingTheWindowEndsTheProgram) {
    OffscreenWindow w("quit");
    ASSERT_TRUE(w.window);
    w.window->wait();
    w.take();
    EXPECT_EQ(w.closes, 1);
}

// SIGINT (Ctrl-C on the terminal the window was started from) wakes the
// wait and is a break among the window's events.
TEST(WindowSession, ABreakFromASignalWakesTheWait) {
    InterruptSignal::install();
    OffscreenWindow w("");
    ASSERT_TRUE(w.window);
    raise(SIGINT);
    w.window->wait();  // returns: the wait ends on the wake-up
    EXPECT_TRUE(w.keys().empty());
    EXPECT_EQ(w.breaks, 1);
}

TEST(WindowScreenshot, PngHoldsThePixelsExactly) {
    char dir[] = "/tmp/pisko-png-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 37 * 11; ++i) pixels.push_back(i * 0x010305u & 0xFFFFFF);
    std::string error;
    ASSERT_TRUE(write_png(std::string(dir) + "/p.png", pixels, 37, 11, error)) << error;
    int w = 0, h = 0;
    EXPECT_EQ(read_png(std::string(dir) + "/p.png", w, h), pixels);
    EXPECT_EQ((std::array{w, h}), (std::array{37, 11}));
    EXPECT_FALSE(write_png(std::string(dir) + "/no/such/dir.png", pixels, 37, 11, error));
    EXPECT_EQ(error, std::string(dir) + "/no/such/dir.png: No such file or directory");
    std::ignore = std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
}  // namespace pisko
