#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

TEST(Keyboard, ReadCharGivesAnExtendedKeyAsZeroThenItsScanCode) {
    Session s;
    s.fake.input.keys({key::up, 0x1E61});
    EXPECT_EQ(read_char(s.ctx), 0);
    EXPECT_EQ(read_char(s.ctx), 0x48);
    EXPECT_EQ(read_char(s.ctx), 'a');
}

TEST(Keyboard, AWholeKeyReadDropsTheHalfOfAnExtendedKeyLeftBehind) {
    // An arrow answers an "any key" question read by character; the next
    // screen reads whole keys, and a later entry field must not see the arrow.
    Session s;
    s.fake.input.keys({key::right, 0x1E61, 0x3062});
    EXPECT_EQ(read_char(s.ctx), 0);
    EXPECT_EQ(read_key(s.ctx), 0x1E61);
    EXPECT_EQ(read_char(s.ctx), 'b');
}

TEST(Keyboard, APendingBreakIsTakenAtTheKeyTest) {
    Session s;
    s.fake.input.key(0x1E61);
    s.fake.input.interrupt();
    EXPECT_THROW(key_waiting(s.ctx), BreakRequested);
    EXPECT_EQ(read_key(s.ctx), 0x1E61);  // taken once
}

}  // namespace
}  // namespace pisko::test
