#include "main/run_program.h"

#include "app/startup.h"

namespace pisko {

int run_program(const Devices& devices, const std::vector<std::string>& args, const GiveBack& give_back,
                const Watch& watch) {
    Context ctx(devices);
    if (watch) watch(&ctx);
    ProgramEnd end = run_pisko(ctx, args);
    if (watch) watch(nullptr);
    devices.speaker.finish();
    if (devices.display.is_open()) devices.display.close(end.farewell, end.status != 0);
    std::string failures = give_back ? give_back(end) : std::string();
    // Written once the face is given back, so the shell's screen shows them.
    failures += devices.speaker.failure();
    if (!failures.empty()) {
        devices.err.write(failures);
        if (end.status == 0) end.status = 1;
    }
    return end.status;
}

}  // namespace pisko
