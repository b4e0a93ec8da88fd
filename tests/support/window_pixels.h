#pragma once
// What a window shows, read from SDL as the desktop would show it.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

namespace pisko::test {

// The one window the process has open.
inline SDL_Window* the_open_window() {
    for (Uint32 id = 1; id < 100000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// A pixel of the window's surface as 0xRRGGBB.
inline std::uint32_t window_pixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::uint32_t v;
    std::memcpy(&v, static_cast<const char*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

}  // namespace pisko::test
