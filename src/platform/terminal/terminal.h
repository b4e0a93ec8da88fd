#pragma once
#include "platform/display.h"
#include "platform/input_device.h"

namespace pisko {

// The controlling terminal as screen, keyboard and mouse.
class Terminal : public Display, public InputDevice {
public:
    bool open() override { return false; }
    bool is_open() const override { return false; }
    void close(std::string_view) override {}
    void present(const ScreenView&) override {}
    void bell() override {}

    bool key_waiting() override { return false; }
    std::uint16_t read_key() override { return 0; }
    std::optional<MouseReport> next_mouse_report() override { return std::nullopt; }
};

}  // namespace pisko
