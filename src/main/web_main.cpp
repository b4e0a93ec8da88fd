#include <emscripten.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "main/run_program.h"
#include "platform/posix/posix_devices.h"
#include "platform/text_mode/face_script.h"
#include "platform/web/embedded_font.h"
#include "platform/web/page_drive.h"
#include "platform/web/page_storage.h"
#include "platform/web/web_files.h"
#include "platform/web/web_input.h"
#include "platform/web/web_js.h"
#include "platform/web/web_screen.h"
#include "platform/web/web_speaker.h"
#include "screens/common/unsaved_work.h"

namespace {
// The running program, for the page's question below; the page can ask only
// through a plain function.
const pisko::Context* running = nullptr;

// The program's drive, which the page's storage fills and reads through the
// functions below. It outlives the program: files the browser does not keep
// can still be taken out once Pisko has ended.
pisko::PageDrive& page_drive() {
    static pisko::PageDrive drive;
    return drive;
}
}  // namespace

// What the storage keeps, put into the drive (bytes, size and mode as kept);
// 0 once it is there.
extern "C" EMSCRIPTEN_KEEPALIVE int pisko_web_put_file(const char* path, const char* bytes, int size, unsigned mode) {
    return page_drive().put_file(path, std::string_view(bytes, static_cast<std::size_t>(size)), mode) ? 0 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int pisko_web_put_folder(const char* path) {
    return page_drive().put_folder(path) ? 0 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void pisko_web_remove_file(const char* path) { page_drive().remove_file(path); }

// The bytes of the file at path, and their number in *size; null where no
// file is there.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pisko_web_file(const char* path, int* size) {
    const pisko::PageDrive::Entry* e = page_drive().find(path);
    if (e == nullptr || e->folder) return nullptr;
    *size = static_cast<int>(e->contents.size());
    return e->contents.data();
}

// The names in the folder at path, each followed by a line break.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pisko_web_folder(const char* path) {
    static std::string listed;
    listed.clear();
    for (const std::string& name : page_drive().names(path)) (listed += name) += '\n';
    return listed.c_str();
}

// Asked by the page when its tab is about to close or reload: 1 while that
// would lose work the user has not saved, so the browser asks first.
extern "C" EMSCRIPTEN_KEEPALIVE int pisko_web_work_unsaved() {
    return running != nullptr && pisko::work_unsaved(*running) ? 1 : 0;
}

// The browser face: the menu program on the page's canvas, keys and pointer,
// Web Audio and the browser's storage.
int main() {
    using namespace pisko;
    FdOutput out(STDOUT_FILENO);  // the browser's console
    FdOutput err(STDERR_FILENO);

    std::string error;
    auto font = PsfFont::parse(embedded_console_font(), error);
    if (!font) err.write("pisko: ugradeni font: " + error + "\n");
    // Without the window's fallback font (Unifont, under the GPL, is not built
    // into the page): what the VGA font lacks are the pictures of control
    // codes and ⌂, which only a file name with control characters would show.
    GlyphSource glyphs(std::move(font), std::nullopt);

    std::vector<char> script(16384);
    pisko_js_script(script.data(), static_cast<int>(script.size()));
    auto steps = parse_face_script(script.data(), error);
    if (!steps) {
        err.write("pisko: #keys: " + error + "\n");
        steps.emplace();
    }

    WebScreen screen(glyphs);
    WebInput input(std::move(*steps));
    WebSpeaker speaker;
    CRandom random;

    // The program's folder is kept in the browser; where the browser keeps
    // nothing (a private window), the files last as long as the page.
    constexpr const char* kHome = "/pisko";
    PageStorage storage;
    if (!storage.open(kHome)) err.write("pisko: preglednik ne cuva datoteke ove stranice\n");
    WebFiles files(page_drive(), storage, kHome);

    const Devices devices{input, screen, speaker, files, out, err, random};
    return run_program(
        devices, {"pisko"},
        [](const ProgramEnd&) { return std::string(); },
        [](const Context* program) { running = program; });
}
