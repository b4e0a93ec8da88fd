// pisko.cfg as start-up loads it: any bytes give usable values, and what is
// then on disk reads back as the same values.
// The text format alone is parameter_text_fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/fake_devices.h"
#include "screens/common/context.h"
#include "screens/common/parameter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pisko::FakeDevices fake;
    pisko::Context ctx(fake.devices());
    fake.files.add_file("/pisko.cfg", bytes);
    pisko::load_parameters(ctx);
    if (ctx.params.frequency_hz == 0 || ctx.params.unit_ms == 0) std::abort();
    auto on_disk = pisko::parse_parameter_file(fake.files.files.at("/pisko.cfg"));
    if (!on_disk || on_disk->frequency_hz != ctx.params.frequency_hz || on_disk->unit_ms != ctx.params.unit_ms)
        std::abort();
    return 0;
}
