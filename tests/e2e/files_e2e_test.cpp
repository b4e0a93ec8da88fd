#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

std::string alt(char letter) { return std::string("\x1b") + letter; }

// A named pipe is refused as a message file both ways, instead of waiting
// for a partner forever.
TEST(FilesE2e, NamedPipeIsNoMessageFile) {
    PtySession p;
    ASSERT_EQ(mkfifo((p.dir() + "/pipe").c_str(), 0600), 0);
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send("e\r");
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("pipe\r");
    ASSERT_TRUE(p.wait_for_text(21, " Greska pri otvaranju datoteke.")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("\r\x1b");  // no name: back to the buttons; Esc closes the message box
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('c'));
    ASSERT_TRUE(p.wait_for_text(19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_for_text(19, "Ime datoteke: ")) << p.screen_text();
    p.send("pipe\r");
    ASSERT_TRUE(p.wait_for_text(19, "Uneseno ime nepostojece datoteke!")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 19, "<ENTER>"); })) << p.screen_text();
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace pisko::e2e
