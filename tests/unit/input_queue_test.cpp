// The input queue's rules, played as a timeline of what the face delivered
// and what the program did: a sound, a key test, a key read, a mouse poll, a
// sleep. The rules go by those actions alone, so the timeline needs no clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/input_queue.h"

namespace pisko {
namespace {

// Must not be 0 where the key is to be read: the runner takes a 0 from take_key as an empty queue.
InputEvent key(std::uint16_t k) { return InputEvent{InputEvent::Kind::key, k}; }
// The 0 fills the key's place, which a pointer event does not use; buttons is 0 for none held and
// 1 for one held.
InputEvent at(int col, int row, int buttons) {
    return InputEvent{InputEvent::Kind::pointer, 0, MouseReport{col, row, buttons}};
}
const InputEvent kBreak{InputEvent::Kind::brk};

std::vector<InputEvent> keys(std::size_t n, std::uint16_t k = 0x1265) { return std::vector<InputEvent>(n, key(k)); }
// Joins batches in order, so a break can be put between keys: keys(2), then kBreak, then keys(2)
// is one arrival of five events.
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One entry of a timeline: either input arriving or something the program does. The runner looks
// at events only for arrive.
struct Step {
    enum Op { arrive, sound, key_test, read_keys, poll, sleep } op;
    std::vector<InputEvent> events = {};  // for arrive
};

// A timeline with the totals it must leave. The totals cover the whole run, so a case with two
// reads states their sum.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t keys_read;                 // by every read_keys together
    std::vector<MouseReport> polled;       // by every poll together
    int breaks;                            // taken after each step
};

Step came(std::vector<InputEvent> e) { return {Step::arrive, std::move(e)}; }
const Step kSound{Step::sound}, kKeyTest{Step::key_test}, kRead{Step::read_keys}, kPoll{Step::poll},
    kSleep{Step::sleep};

// The fifteen places count what is already waiting: with 3 keys unread before a sound, only 12 of
// the next 20 fit. A key test ends that limit, so 15 keys read after the sound and 20 more after
// the look make 35. Without a new look, a second sound finds the 15 places still full and adds
// nothing.
const Case kCases[] = {
    // The keyboard buffer.
    {"keys typed during a sound fill fifteen places", {kSound, came(keys(20)), kKeyTest, kRead}, 15, {}, 0},
    {"the buffer counts the keys still unread", {came(keys(3)), kSound, came(keys(20)), kKeyTest, kRead}, 15, {}, 0},
    {"keys typed at a reading program are all kept", {kKeyTest, came(keys(40)), kKeyTest, kRead}, 40, {}, 0},
    {"a key typed while idle is read", {kKeyTest, kSleep, came(keys(1)), kKeyTest, kRead}, 1, {}, 0},
    {"after the look the program reads again as fast as keys come",
     {kSound, came(keys(20)), kKeyTest, kRead, came(keys(20)), kKeyTest, kRead}, 35, {}, 0},
    {"a held key makes no backlog: each sound keeps fifteen",
     {kSound, came(keys(30)), kKeyTest, kSound, came(keys(30)), kKeyTest, kRead}, 15, {}, 0},
    {"at most 1024 keys wait", {came(keys(2000)), kKeyTest, kRead}, 1024, {}, 0},
    // The mouse.
    {"a click is lost while keys are read",
     {kKeyTest, came({at(5, 5, 1), at(5, 5, 0), at(9, 9, 0)}), kKeyTest, kPoll}, 0, {{9, 9, 0}}, 0},
    {"a click is kept while the mouse is polled",
     {kPoll, kKeyTest, kPoll, came({at(5, 5, 1), at(5, 5, 0)}), kKeyTest, kPoll}, 0, {{5, 5, 1}, {5, 5, 0}}, 0},
    {"the key test after a sleep belongs to the polling state",
     {kPoll, kKeyTest, kSleep, came({at(5, 5, 1), at(5, 5, 0)}), kKeyTest, kPoll}, 0, {{5, 5, 1}, {5, 5, 0}}, 0},
    {"a click made during a sound is lost, where the pointer went stays",
     {kPoll, kKeyTest, kSound, came({at(5, 5, 1), at(5, 5, 0), at(7, 7, 0)}), kPoll}, 0, {{7, 7, 0}}, 0},
    {"a held button stays held through a sound",
     {kPoll, came({at(5, 5, 1)}), kPoll, kSound, came({at(6, 5, 1), at(7, 5, 1)}), kPoll}, 0,
     {{5, 5, 1}, {7, 5, 1}}, 0},
    {"a held button let go during a sound is seen let go",
     {kPoll, came({at(5, 5, 1)}), kPoll, kSound, came({at(5, 5, 0)}), kPoll}, 0, {{5, 5, 1}, {5, 5, 0}}, 0},
    {"moves that change no button merge into the last",
     {kPoll, came({at(1, 1, 0), at(2, 1, 0), at(3, 1, 0), at(3, 1, 1), at(4, 1, 1)}), kPoll}, 0,
     {{3, 1, 0}, {4, 1, 1}}, 0},
    {"at most 64 button changes wait, the oldest go",
     {kPoll, came([] {
          std::vector<InputEvent> e;
          // The button flips with every report, so none can merge into the one before and the
          // limit is what drops them. The column wraps after 80: i = 80 is column 1 again.
          for (int i = 0; i < 100; ++i) e.push_back(at(1 + i % 80, 1, i % 2));
          return e;
      }()),
      kPoll},
     0,
     [] {
         std::vector<MouseReport> r;
         // Of the 100 reports the last 64 stay, so the first one left is i = 36, at column 37 with
         // the button up.
         for (int i = 36; i < 100; ++i) r.push_back({1 + i % 80, 1, i % 2});
         return r;
     }(),
     0},
    // The break: never lost, taken once, wherever it came.
    {"a break while idle", {kKeyTest, kSleep, came({kBreak})}, 0, {}, 1},
    {"a break during a sound, behind a full buffer", {kSound, came(keys(20) + std::vector{kBreak})}, 0, {}, 1},
    {"a break between keys leaves the keys", {came(keys(2) + std::vector{kBreak} + keys(2)), kKeyTest, kRead}, 4, {}, 1},
    {"a break while only the mouse is polled", {kPoll, came({at(2, 2, 1), kBreak}), kPoll}, 0, {{2, 2, 1}}, 1},
};

// Plays each timeline into a queue and adds up what comes out. Reads and polls drain the queue
// until it is empty, so a step takes whatever the rules let through by then.
TEST(InputQueue, Rules) {
    for (const Case& c : kCases) {
        // A new queue for each case, as the queue remembers which state the program was in and
        // what still waits.
        InputQueue q;
        std::size_t read = 0;
        std::vector<MouseReport> polled;
        int breaks = 0;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Step::arrive: q.add(s.events); break;
            // From here arriving keys are held to the fifteen places, and clicks are lost, until
            // the program looks again.
            case Step::sound: q.busy(); break;
            // The answer is not needed here; the call matters because it tells the queue the
            // program is looking.
            case Step::key_test: q.key_test(); break;
            case Step::read_keys:
                while (q.take_key() != 0) ++read;
                break;
            case Step::poll:
                while (auto r = q.take_report()) polled.push_back(*r);
                break;
            case Step::sleep: q.slept(); break;
            }
            // Asked after every step, so a break handed out twice would count as 2 and one held
            // back by a full key buffer as 0.
            breaks += q.take_break();
        }
        EXPECT_EQ(read, c.keys_read) << c.name;
        EXPECT_EQ(polled, c.polled) << c.name;
        EXPECT_EQ(breaks, c.breaks) << c.name;
    }
}

// A close request is a lasting state, unlike a break, which is taken once: asking does not clear
// it, and neither does a key test in between.
TEST(InputQueue, ACloseStaysAskedAndEndsNothingItself) {
    InputQueue q;
    q.add({key(0x1265), InputEvent{InputEvent::Kind::close}});
    EXPECT_TRUE(q.close_requested());
    // The key that came ahead of the close must still be reported.
    EXPECT_TRUE(q.key_test());
    EXPECT_TRUE(q.close_requested());
}

// Something that came but was not for the state that looked (a report while
// keys are read, a wake-up) keeps the program from sleeping once.
TEST(InputQueue, WhatCameUnlookedAtKeepsTheProgramAwakeOnce) {
    InputQueue q;
    EXPECT_FALSE(q.arrived());
    // A wake carries neither key nor report, so only the arrival itself can be noticed.
    q.add({InputEvent{InputEvent::Kind::wake}});
    EXPECT_TRUE(q.arrived());
    // Sleeping uses up the mark; otherwise one wake would keep the program from ever sleeping
    // again.
    q.slept();
    EXPECT_FALSE(q.arrived());
    // An empty batch is not an arrival.
    q.add({});
    EXPECT_FALSE(q.arrived());
}

}  // namespace
}  // namespace pisko
