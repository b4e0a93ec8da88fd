/*
 * Loads console fonts through zlib: the file is unpacked whole into memory, with a limit on its
 * size, and then parsed. load_first_font goes down a list of paths until one loads and keeps the
 * reason of the first failure only.
 */
#include "platform/window/font_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace pisko {

namespace {

bool read_gzip(const std::string& path, std::string& out, std::string& error) {
    gzFile f = gzopen(path.c_str(), "rb");  // reads plain files unchanged as well
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    char buf[16384];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        // Checked after the append, so out can pass 8 MiB by at most one buffer; a small file that
        // unpacks to a huge one stops here.
        if (out.size() > (8u << 20)) break;  // no console font is this big
    }
    int status = 0;
    const char* message = gzerror(f, &status);
    // n is 0 only when the end was reached: a read error leaves it negative, the break above
    // leaves it positive.
    const bool ok = n == 0 && out.size() <= (8u << 20);
    gzclose(f);
    if (!ok) error = path + ": " + (status != Z_OK ? message : "not a console font");
    return ok;
}

}  // namespace

std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error) {
    std::string bytes;
    if (!read_gzip(path, bytes, error)) return std::nullopt;
    auto font = PsfFont::parse(bytes, error);
    if (!font) error = path + ": " + error;
    return font;
}

std::vector<std::string> default_font_paths() {
    return {"/usr/share/consolefonts/Uni2-VGA16.psf.gz", "/usr/share/consolefonts/Lat2-VGA16.psf.gz"};
}

std::vector<std::string> default_fallback_font_paths() {
    return {"/usr/share/consolefonts/Unifont-APL8x16.psf.gz"};
}

std::optional<PsfFont> load_first_font(const std::vector<std::string>& paths, std::string& first_error) {
    for (const std::string& path : paths) {
        std::string error;
        if (auto font = load_psf_font(path, error)) return font;
        // Written only while empty, so the caller passes it in empty. It stays set when a later
        // font loads: the returned font tells success, not this string.
        if (first_error.empty()) first_error = error;
    }
    return std::nullopt;
}

}  // namespace pisko
