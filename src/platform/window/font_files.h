#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/text_mode/psf_font.h"

namespace pisko {

// Reads a console font file, gunzipping it when it is gzipped.
std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error);

// The console fonts Debian ships, in the order they are tried.
std::vector<std::string> default_font_paths();
std::vector<std::string> default_fallback_font_paths();
// The first of the fonts that loads; first_error says why the first one did not.
std::optional<PsfFont> load_first_font(const std::vector<std::string>& paths, std::string& first_error);

}  // namespace pisko
