// The terminal input decoder gives the same events whatever the read
// boundaries: bytes that arrive together are split into reads of any length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using pisko::KeyDecoder;
using pisko::TerminalInput;

void drain(KeyDecoder& d, std::vector<TerminalInput>& out) {
    while (auto in = d.next()) out.push_back(*in);
}

}  // namespace

// The first byte tells how many read lengths follow (up to 15); each of them
// is one read of 1 to 8 bytes, cycled; the rest is what the terminal sent.
// Its top bit says whether the cursor style's answer is awaited.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t lengths = data[0] % 16;
    const bool awaiting = (data[0] & 0x80) != 0;
    if (size < 1 + lengths) return 0;
    const std::uint8_t* split = data + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1 + lengths), size - 1 - lengths);

    KeyDecoder whole;
    if (awaiting) whole.await_reply(500);
    std::vector<TerminalInput> expected;
    whole.feed(bytes, 0);
    drain(whole, expected);
    whole.settle(1000);
    drain(whole, expected);

    KeyDecoder pieces;
    if (awaiting) pieces.await_reply(500);
    std::vector<TerminalInput> got;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t n = lengths == 0 ? 1 : 1 + split[i % lengths] % 8;
        pieces.feed(bytes.substr(at, n), 0);
        at += std::min(n, bytes.size() - at);
        pieces.settle(0);  // no time has passed: nothing may be cut short
        drain(pieces, got);
    }
    pieces.settle(1000);
    drain(pieces, got);

    if (got != expected) std::abort();
    return 0;
}
