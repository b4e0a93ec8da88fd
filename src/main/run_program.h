#pragma once
#include <functional>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "screens/common/program_end.h"

namespace pisko {

// One run of the program on the devices a face gives it, the same for every
// face: the program from start-up to its end, the sound played out, the
// screen given back with the farewell (the same lines on every face), then
// the face gives back what else it holds and may name a failure of its own;
// a failure and a sound that did not get where it was sent go to standard
// error and make a status 0 a status 1. Returns the exit status.
using GiveBack = std::function<std::string(const ProgramEnd& end)>;
// Told the run's state when it starts and nullptr when it ends, for a face
// that asks about it from outside the program (the page, when its tab closes).
using Watch = std::function<void(const Context* running)>;
int run_program(const Devices& devices, const std::vector<std::string>& args, const GiveBack& give_back,
                const Watch& watch = {});

}  // namespace pisko
