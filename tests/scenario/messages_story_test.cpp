#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

// From the menu bar: write "sos", sound it, save it, close the box.
TEST(MessagesStory, WriteSoundAndSaveAMessage) {
    Session s;
    auto& in = s.fake.input;
    in.keys({key::alt_d, key::enter});
    in.type("sos");
    in.keys({key::enter, key::enter});
    in.key(key::alt_p);
    in.type("sos.msg");
    in.keys({key::enter, key::esc});
    EXPECT_EQ(s.run().status, -1);  // the script ends at the idle menu bar
    const std::vector<Tone> sos = {
        {0, 100, 800},    {200, 100, 800},  {400, 100, 800},  {900, 300, 800},  {1300, 300, 800},
        {1700, 300, 800}, {2400, 100, 800}, {2600, 100, 800}, {2800, 100, 800},
    };
    EXPECT_EQ(s.fake.speaker.tones(), sos);
    EXPECT_EQ(s.fake.files.files["/sos.msg"], std::string("sos\0", 4));
    EXPECT_EQ(s.row(10), std::string(80, '\xB0'));  // the message box has closed
    EXPECT_EQ(s.row(1), "  Info   Parametri signala  Datoteke  Abeceda  Quiz!!!  Uvod i povijest   Kraj  ");
}

}  // namespace
}  // namespace pisko::test
