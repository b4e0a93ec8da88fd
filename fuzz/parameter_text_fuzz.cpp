// The text of pisko.cfg on its own, without a file or a screen: any bytes parse
// without fault, the same whatever pieces they come in, and what is written
// for any two values reads back as them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "model/parameter_file_format.h"

namespace {

bool same(const pisko::ParameterValues& a, const pisko::ParameterValues& b) {
    return a.frequency_hz == b.frequency_hz && a.unit_ms == b.unit_ms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto whole = pisko::parse_parameter_file(bytes);
    // In pieces of a size the first byte chooses.
    pisko::ParameterFileReader reader;
    const std::size_t piece = size > 0 ? 1 + data[0] % 7 : 1;
    for (std::size_t at = 0; at < size && reader.take(std::string_view(bytes).substr(at, piece)); at += piece) {
    }
    auto pieces = reader.finish();
    if (pieces.has_value() != whole.has_value() || (whole && !same(*pieces, *whole))) std::abort();
    if (whole) {
        auto again = pisko::parse_parameter_file(pisko::parameter_file_text(whole->frequency_hz, whole->unit_ms));
        if (!again || !same(*again, *whole)) std::abort();
    }

    // The first four bytes as two values: written and read back, a zero is unusable.
    if (size >= 4) {
        std::int16_t frequency, unit;
        std::memcpy(&frequency, data, 2);
        std::memcpy(&unit, data + 2, 2);
        auto back = pisko::parse_parameter_file(pisko::parameter_file_text(frequency, unit));
        if (frequency == 0 || unit == 0) {
            if (back) std::abort();
        } else if (!back || !same(*back, {frequency, unit})) {
            std::abort();
        }
    }
    return 0;
}
