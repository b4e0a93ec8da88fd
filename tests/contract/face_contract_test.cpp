// One session through every face, and what each face shows of it: the same
// picture where the program's own rules decide it, whatever the face.
#include <gtest/gtest.h>

#include "contract/faces.h"

namespace pisko::contract {
namespace {

using Cell = std::pair<int, int>;

// Ctrl-C in the message editor: the reproach is written from the text area's
// corner (9, 5) as standard output writes, 72 letters to the screen's edge
// and the last four on row 6, and the cursor, the editor's block, stands
// after its last letter for the ten seconds' wait.
TEST(FaceContract, AfterTheReproachTheCursorStandsAfterItsLastLetter) {
    Session s;
    s.acts = {{alt('d')}, {alt('p')}, {plain('s')}, {ctrl_c()}};
    for (const auto& [name, face] : on_every_face(s)) {
        EXPECT_EQ(face.status, 0) << name;
        const Shown& waiting = face.at(5000);
        EXPECT_EQ(waiting.cursor, (Cell{5, 6})) << name;
        EXPECT_TRUE(waiting.ink_at(9, 5) && waiting.ink_at(4, 6) && !waiting.ink_at(5, 6)) << name;
    }
}

// The pointer rests over Abeceda's columns where the face opens: the bar
// stays idle, the status line blank, until the pointer moves; then Abeceda
// is highlighted and its status text written.
TEST(FaceContract, TheBarStaysIdleUntilThePointerMoves) {
    Session s;
    s.pointer_rests_at = {40, 1};
    s.acts = {{pointer(41, 1, 0)}};
    for (const auto& [name, face] : on_every_face(s)) {
        ASSERT_EQ(face.before_acts.size(), 2u) << name;
        EXPECT_TRUE(face.before_acts[0].row_blank(25)) << name << ": highlighted before the pointer moved";
        EXPECT_TRUE(face.before_acts[1].ink_at(2, 25)) << name << ": not highlighted once it moved";
    }
}

// Alt+E in the chart, and while E sounds Alt+T, Alt+E and Alt+T typed ahead:
// each letter is taken as soon as the one before has sounded, the marker
// erased before its sound and drawn again only after it, so it shows beside
// no letter until the last T has sounded, and beside T from then on.
TEST(FaceContract, KeysTypedAheadInTheChartShowTheMarkerOnlyOnceTheyAreDone) {
    Session s;
    s.acts = {{alt('a')}, {alt('e')}};
    s.while_sounding = TimedAct{50, {alt('t'), alt('e'), alt('t')}};
    const Cell e_marker{9, 8}, t_marker{33, 11};
    for (const auto& [name, face] : on_every_face(s)) {
        std::vector<std::uint64_t> letters;
        for (const Tone& t : face.tones) letters.push_back(t.start_ms);
        // E, T, E, T: each element with its unit's gap, then the letter's 3 units.
        ASSERT_EQ(letters, (std::vector<std::uint64_t>{0, 500, 1200, 1700})) << name;
        for (const Frame& f : face.frames) {
            if (f.at_ms == 0 || f.at_ms >= 2400) continue;
            EXPECT_FALSE(f.shown.ink_at(e_marker.first, e_marker.second)) << name << " at " << f.at_ms << " ms";
            EXPECT_FALSE(f.shown.ink_at(t_marker.first, t_marker.second)) << name << " at " << f.at_ms << " ms";
        }
        EXPECT_TRUE(face.at(2400).ink_at(t_marker.first, t_marker.second)) << name;
        EXPECT_FALSE(face.at(2400).ink_at(e_marker.first, e_marker.second)) << name;
    }
}

// How a session ends is said in the same lines by every face, once it has
// given its screen back: Ctrl-C's reproach and farewell, and nothing after
// leaving by Kraj.
TEST(FaceContract, EveryFaceEndsWithTheSameLines) {
    const struct {
        const char* how;
        std::vector<Act> acts;
        std::string lines;
    } cases[] = {
        {"Ctrl-C", {{ctrl_c()}},
         "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.\nStay beautiful!\n"},
        {"Kraj", {{alt('k')}, {plain('d')}}, ""},
    };
    for (const auto& c : cases) {
        Session s;
        s.acts = c.acts;
        for (const auto& [name, face] : on_every_face(s)) {
            EXPECT_EQ(face.status, 0) << c.how << " " << name;
            EXPECT_EQ(face.farewell, c.lines) << c.how << " " << name;
        }
    }
}

}  // namespace
}  // namespace pisko::contract
