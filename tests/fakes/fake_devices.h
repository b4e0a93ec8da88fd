#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "devices/devices.h"

namespace pisko {

// Thrown by a fake when its script has run out: the session a test drives ends there.
struct ScriptExhausted {};

// A scripted user at a face: keys, mouse reports and closes, in script
// order. As at a real face, the user acts when the program waits for them
// (the screen stands still): each step comes at the look after a wait. What
// the user does while the program is busy (typed while it sounds) comes at a
// time on the virtual clock instead. What the program keeps of it all is the
// program's input queue's business alone.
class FakeInput : public InputDevice {
public:
    struct Break {};  // Ctrl-C typed at the face
    using Event = std::variant<std::uint16_t, MouseReport, Break>;

    void key(std::uint16_t k) { script_.push_back(k); }
    void keys(std::initializer_list<std::uint16_t> ks) { for (auto k : ks) key(k); }
    // Characters typed, as the PC keyboard gives them (base/pc_keys.h).
    void type(std::string_view text);
    void mouse(int col, int row, int buttons = 0) { script_.push_back(MouseReport{col, row, buttons}); }
    // A mouse report at pixel position (x, y).
    void mouse_px(int x, int y, int buttons = 0) { mouse(x / 8 + 1, y / 8 + 1, buttons); }
    // A click: the press and its release, which come together, as a quick
    // hand's do while the program sounds what the press started.
    void click(int col, int row, int button = 1) {
        together({MouseReport{col, row, button}, MouseReport{col, row, 0}});
    }
    void click_px(int x, int y, int button = 1) { click(x / 8 + 1, y / 8 + 1, button); }
    // Keys and reports that all come before one look, in one burst.
    void together(std::vector<Event> events) { script_.push_back(Together{std::move(events)}); }
    // Keys and reports that come at this time on the virtual clock, whatever
    // the program is doing then (typed while it sounds): taken by the first
    // look from then on, ahead of the script.
    void at(std::uint64_t ms, std::vector<Event> events) { timed_.push_back({ms, std::move(events)}); }
    // The face closed (a window's close button), at the next look.
    void close() { script_.push_back(Close{}); }
    // The face closed at this time on the virtual clock, whatever the
    // program is doing then.
    void close_at(std::uint64_t ms) { close_at_ = ms; }
    // A Ctrl-C from outside the face (SIGINT), at the next look, whatever
    // the program is doing then.
    void interrupt() { interrupted_ = true; }

    // Everything scripted has been done.
    bool empty() const { return script_.empty() && timed_.empty(); }
    // The next scripted key, out of the script: for tests that build key lists.
    std::uint16_t read_key();
    // Called just before each key is handed to the program: a test looks at the screen there.
    std::function<void()> on_read_key;
    // The virtual clock (the fake speaker's).
    const std::uint64_t* clock = nullptr;

    void take(std::vector<InputEvent>& events) override;
    // The user does the next step: a wait returns at once, but one with
    // nothing left to come, or nothing taken since the last wait, would
    // sleep for ever.
    void wait() override;
    bool can_close() const override { return close_at_.has_value(); }
    int waits = 0;  // how often the program slept for input

private:
    struct Together {
        std::vector<Event> events;
    };
    struct Close {};
    using Step = std::variant<std::uint16_t, MouseReport, Together, Close>;
    void deliver(const Event& e, std::vector<InputEvent>& events);
    std::uint64_t now_ms() const { return clock ? *clock : 0; }

    struct Timed {
        std::uint64_t ms;
        std::vector<Event> events;
    };
    std::deque<Step> script_;
    std::deque<Timed> timed_;
    bool taken_since_wait_ = true;
    std::optional<std::uint64_t> close_at_;
    bool closed_ = false;
    bool interrupted_ = false;
    bool acting_ = false;  // the program waited: the user does the next step
};

// One tone edge on the virtual clock: frequency 0 is silence.
struct ToneEdge {
    std::uint64_t at_ms;
    std::uint16_t frequency_hz;
    bool operator==(const ToneEdge&) const = default;
};

// A sounded tone: start, length, frequency.
struct Tone {
    std::uint64_t start_ms;
    std::uint64_t length_ms;
    std::uint16_t frequency_hz;
    bool operator==(const Tone&) const = default;
};

class FakeSpeaker : public Speaker {
public:
    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override;
    void finish() override { finished = true; }
    void sound_is_the_output() override { the_output = true; }
    std::string refuse_length(std::uint64_t ms) const override {
        asked_length = ms;
        return ms > holds_ms ? "refused\n" : "";
    }

    std::uint64_t now_ms = 0;
    bool the_output = false;
    std::uint64_t holds_ms = UINT64_MAX;                 // refuse_length refuses past it
    mutable std::optional<std::uint64_t> asked_length;  // what refuse_length was last asked
    std::vector<ToneEdge> edges;
    std::uint64_t limit_ms = 100ull * 3600 * 1000;  // past it the session ends
    bool finished = false;
    std::vector<std::uint16_t> delays;  // every wait asked for, in order
    std::function<void(std::uint64_t now_ms)> on_delay;  // called after every wait

    std::vector<Tone> tones() const;
    bool sounding() const { return current_ != 0; }

private:
    std::uint16_t current_ = 0;
};

class FakeDisplay : public Display {
public:
    bool open() override { return open_ = can_open; }
    bool is_open() const override { return open_; }
    void close(std::string_view farewell_text, bool failed_end) override {
        open_ = false;
        farewell = farewell_text;
        failed = failed_end;
    }
    void present(const ScreenView&) override { ++presents; }
    void bell() override { ++bells; }

    bool can_open = true;
    int bells = 0;
    int presents = 0;
    std::string farewell;
    bool failed = false;

private:
    bool open_ = false;
};

class FakeOutput : public TextOutput {
public:
    void write(std::string_view bytes) override { text += bytes; }
    bool failed() const override { return full; }
    std::string text;
    bool full = false;  // a full disk: written text is kept, but the writing fails
};

class FakeRandom : public RandomSource {
public:
    void seed(unsigned value) override { seeded = value; }
    unsigned next() override;
    std::deque<unsigned> values;  // returned first, in order; then a fixed sequence
    unsigned seeded = 0;

private:
    unsigned state_ = 12345;
};

// An in-memory file tree with a current directory; any call can be made to fail.
// A replace fails as the real one does: in a directory that can take a new
// file the old one stays whole; where the file is overwritten in place, a
// failure leaves it changed.
class FakeFiles : public FileSystem {
public:
    enum class Op { read, replace, change_dir, list_dir };

    FakeFiles();
    FileResult read_file_start(const std::string& path, const FileSink& take) override;
    FileResult replace_file(const std::string& path, std::string_view contents) override;
    std::string current_dir() override { return cwd_; }
    FileResult change_dir(const std::string& path) override;
    FileResult list_dir(std::vector<DirEntry>& entries) override;
    FileResult hold_start_dir() override;
    FileResult read_start_file(const std::string& name, const FileSink& take) override;
    FileResult replace_start_file(const std::string& name, std::string_view contents) override;
    FileResult change_to_start_dir() override;

    // Absolute path of a name taken relative to the current directory.
    std::string absolute(const std::string& path) const;
    void add_file(const std::string& path, std::string contents) { files[absolute(path)] = std::move(contents); }
    void add_dir(const std::string& path, bool writable = true);

    std::map<std::string, std::string> files;  // absolute path -> contents
    std::map<std::string, bool> dirs;          // absolute path -> writable
    std::set<std::string> devices;             // absolute paths of devices and pipes
    // Returns an errno value to make the call fail, or 0 to let it run.
    std::function<int(Op, const std::string& absolute_path)> fault;
    std::size_t bytes_read = 0;  // handed to readers, all files together

private:
    std::string in_start_dir(const std::string& name) const;

    std::string cwd_ = "/";
    std::string start_dir_ = "/";
};

// Every fake device, and the Devices view of them.
struct FakeDevices {
    FakeDevices() { input.clock = &speaker.now_ms; }
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    FakeInput input;
    FakeDisplay display;
    FakeSpeaker speaker;
    FakeFiles files;
    FakeOutput out;
    FakeOutput err;
    FakeRandom random;

    Devices devices() { return Devices{input, display, speaker, files, out, err, random}; }
};

}  // namespace pisko
