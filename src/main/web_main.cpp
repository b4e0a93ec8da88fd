#include <emscripten.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "main/run_program.h"
#include "platform/posix/posix_devices.h"
#include "platform/posix/posix_files.h"
#include "platform/text_mode/face_script.h"
#include "platform/web/embedded_font.h"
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
}  // namespace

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

    // The program's folder is kept in the browser; where the browser keeps
    // nothing (a private window), the files last as long as the page.
    constexpr const char* kHome = "/pisko";
    if (pisko_js_open_storage(kHome) != 0) err.write("pisko: preglednik ne cuva datoteke ove stranice\n");
    if (chdir(kHome) != 0) err.write("pisko: nema mape za datoteke\n");

    WebScreen screen(glyphs);
    WebInput input(std::move(*steps));
    WebSpeaker speaker;
    PosixFiles posix_files;
    WebFiles files(posix_files);
    CRandom random;

    const Devices devices{input, screen, speaker, files, out, err, random};
    return run_program(
        devices, {"pisko"},
        [](const ProgramEnd&) { return std::string(); },
        [](const Context* program) { running = program; });
}
