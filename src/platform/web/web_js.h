#pragma once
#include <cstdint>

// The page's side of the browser face (pisko_library.js). The calls that
// sleep return to the program once the page has answered.
extern "C" {
void pisko_js_draw(const std::uint32_t* pixels, int x, int y, int w, int h);
void pisko_js_pointer_shown(int shown);
void pisko_js_bell();
void pisko_js_row(int row, const char* text);  // a row's text changed (UTF-8)
int pisko_js_wait(int ms);
int pisko_js_sleep(int ms);
double pisko_js_audio_time();        // seconds; < 0 while there is no sound
// What the program draws from now on is shown when the speakers play this
// time of the audio clock (seconds).
void pisko_js_show_when_heard(double seconds);
double pisko_js_late_time();         // seconds
void pisko_js_audio_play(const std::int16_t* samples, int count, double start_frame);
int pisko_js_script(char* buf, int size);
// 1 while the sound the page asked for from its start has not begun to play.
int pisko_js_sound_pending();
void pisko_js_script_done();
void pisko_js_shot(const char* name);
// The storage's files come into the drive through the page's exports (web_main.cpp).
int pisko_js_open_storage(const char* home);
// path absolute; 0 once the file is stored.
int pisko_js_store_file(const char* path, const char* bytes, int size, unsigned mode);
void pisko_js_refresh_storage();
void pisko_js_leave(const char* farewell, int status);
}
