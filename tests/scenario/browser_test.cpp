#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/posix/posix_files.h"
#include "screens/messages/file_browser.h"
#include "support/session.h"

namespace pisko::test {
namespace {

constexpr std::uint16_t alt_r = 0x1300;

// The screen cell of page entry k.
struct Place {
    int col, row;
};
constexpr Place place(int k) { return {11 + 15 * (k / 9), 9 + k % 9}; }

std::string text_of(const CellGrid& g, int col, int row, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(g.at(c, row).ch);
    return s;
}

// The browser opened from the files menu, with the screen kept at every key read.
struct BrowserSession : Session {
    std::vector<CellGrid> shots;

    BrowserSession() {
        desktop();
        fake.input.on_read_key = [this] { shots.push_back(ctx.con.grid); };
    }

    // Steps the browser's states from its opening until it moves elsewhere or the keys run out.
    std::optional<Move> browse() { return go_on(open_file_browser(ctx)); }
    std::optional<Move> go_on(Move m) {
        for (;;) {
            auto next = step(m);
            if (!next || (next->state != State::show_directory_screen && next->state != State::browse_files))
                return next;
            m = *next;
        }
    }

    // A directory /poruke: ".", "..", four subdirectories (one read-only), files of
    // 569 and 570 bytes, 40 short files, long names and names beyond ASCII: 51
    // entries to list.
    void message_directory() {
        fake.files.add_dir("/poruke");
        fake.files.add_dir("/poruke/arhiv");
        fake.files.add_dir("/poruke/lost+found");
        fake.files.add_dir("/poruke/my-dir");
        fake.files.add_dir("/poruke/stari", false);
        fake.files.add_file("/poruke/t234567890abcd", "x");  // exactly 14
        fake.files.add_file("/poruke/x86_64-linux-gnu", "x");
        fake.files.add_file("/poruke/\xC4\x8D" "aj", "x");    // UTF-8 c with caron
        fake.files.add_file("/poruke/\xC3\xA9t\xE9", "x");  // e acute, then a Latin-1 byte
        fake.files.add_file("/poruke/a569", std::string(569, 'a'));
        fake.files.add_file("/poruke/b570", std::string(570, 'b'));
        for (int i = 1; i <= 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "/poruke/f%02d", i);
            fake.files.add_file(name, "SOS");
        }
        fake.files.add_file("/poruke/zz_a_very_long_name", "x");
        fake.files.change_dir("/poruke");
    }
};

std::vector<std::string> f_names(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%02d", i);
        names.push_back(name);
    }
    return names;
}

// The names a shot shows on the page, in page order, up to the first empty place.
std::vector<std::string> page_names(const CellGrid& g) {
    std::vector<std::string> names;
    for (int k = 0; k < 36; ++k) {
        std::string t = text_of(g, place(k).col, place(k).row, 14);
        t.erase(t.find_last_not_of(' ') + 1);
        if (t.empty()) break;
        names.push_back(t);
    }
    return names;
}

TEST(Browser, DrawsTheBoxWithDriveDirectoryAndPrompt) {
    BrowserSession s;
    s.message_directory();
    EXPECT_FALSE(s.browse());  // waiting for the first key
    const CellGrid& g = s.ctx.con.grid;
    EXPECT_EQ(text_of(g, 8, 4, 37), "Popis datoteka (manjih od 570 bytova)");
    EXPECT_EQ(text_of(g, 8, 6, 18), "Disk           : C");
    EXPECT_EQ(text_of(g, 8, 7, 25), "Direktorij     : \\poruke\\");
    EXPECT_EQ(text_of(g, 9, 19, 49), "             <ENTER> za unosenje imena datoteke! ");
    EXPECT_EQ(g.at(8, 6).attr, 0x74);   // D red
    EXPECT_EQ(g.at(9, 6).attr, 0x70);
    EXPECT_EQ(g.at(10, 7).attr, 0x74);  // r red
    EXPECT_EQ(g.at(9, 7).attr, 0x70);
    EXPECT_EQ(g.at(25, 6).attr, 0x71);  // drive and directory blue
    EXPECT_EQ(g.at(26, 7).attr, 0x71);
    EXPECT_EQ(g.at(6, 3).ch, 0xDA);   // outer frame
    EXPECT_EQ(g.at(74, 20).ch, 0xD9);
    EXPECT_EQ(g.at(8, 8).ch, 0xDA);   // list frame
    EXPECT_EQ(g.at(72, 18).ch, 0xD9);
    EXPECT_EQ(g.at(76, 4).ch, 0xB2);  // shadow
    EXPECT_EQ(g.at(7, 21).ch, 0xB2);
    EXPECT_EQ(g.at(3, 25).ch, 0xFE);  // status mark
    EXPECT_EQ(s.ctx.con.cursor_screen_col(), 23);
    EXPECT_EQ(s.ctx.con.cursor_screen_row(), 19);
}

TEST(Browser, LongPathsAndStrangeNamesStayInsideTheBox) {
    BrowserSession s;
    const std::string deep = "/" + std::string(30, 'p') + "/" + std::string(30, 'q');
    s.fake.files.add_dir("/" + std::string(30, 'p'));
    s.fake.files.add_dir(deep);
    s.fake.files.add_file(deep + "/a\nb\a", "x");
    s.fake.files.change_dir(deep);
    EXPECT_FALSE(s.browse());
    // The end of the path, within the frame at column 74.
    EXPECT_EQ(s.text(25, 7, 49), "..." + std::string(14, 'p') + "\\" + std::string(30, 'q') + "\\");
    EXPECT_EQ(s.text(74, 7, 1), "\xB3");
    EXPECT_EQ(s.text(6, 8, 3), "\xB3 \xDA");  // nothing wrapped onto the next row
    // A line feed or bell in a name is shown, not obeyed.
    EXPECT_EQ(s.text(place(2).col, place(2).row, 5), "a?b? ");
    EXPECT_EQ(s.bells(), 0);
}

TEST(Browser, PagesThroughTheDirectoryWithMarks) {
    BrowserSession s;
    s.message_directory();
    s.fake.input.keys({key::down, key::down, key::up});
    EXPECT_FALSE(s.browse());
    ASSERT_EQ(s.shots.size(), 3u);
    const CellGrid& after_up = s.ctx.con.grid;

    // First page: 36 entries filled down first, "b570" skipped, more below.
    std::vector<std::string> first = {".", "..", "a569", "arhiv"};
    for (auto& n : f_names(1, 32)) first.push_back(n);
    EXPECT_EQ(page_names(s.shots[0]), first);
    EXPECT_EQ(text_of(s.shots[0], 56, 17, 3), "f32");
    for (int k : {0, 1, 3}) EXPECT_EQ(s.shots[0].at(place(k).col, place(k).row).attr, 0x71) << k;  // directories blue
    EXPECT_EQ(s.shots[0].at(place(2).col, place(2).row).attr, 0x70);
    EXPECT_EQ(s.shots[0].at(70, 17), (Cell{0x1F, 0x71}));
    EXPECT_EQ(s.shots[0].at(70, 9).ch, ' ');

    // Down: the rest, every directory blue, a long name cut with "~", one "?" for
    // each character the screen has no glyph for; the mark above.
    std::vector<std::string> second = f_names(33, 40);
    for (const char* name : {"lost+found", "my-dir", "stari", "t234567890abcd", "x86_64-linux-~",
                             "zz_a_very_lon~", "?t?", "?aj"})
        second.push_back(name);
    EXPECT_EQ(page_names(s.shots[1]), second);
    for (int k : {8, 9, 10}) EXPECT_EQ(s.shots[1].at(place(k).col, place(k).row).attr, 0x71) << k;
    EXPECT_EQ(s.shots[1].at(place(11).col, place(11).row).attr, 0x70);
    EXPECT_EQ(text_of(s.shots[1], place(13).col, place(13).row, 15), "zz_a_very_lon~ ");
    EXPECT_EQ(s.shots[1].at(70, 17).ch, ' ');
    EXPECT_EQ(s.shots[1].at(70, 9), (Cell{0x1E, 0x71}));

    // Down without the mark does nothing; Up goes back to the first page.
    EXPECT_EQ(s.shots[2], s.shots[1]);
    EXPECT_EQ(page_names(after_up), first);
    EXPECT_EQ(after_up.at(70, 9).ch, ' ');
    EXPECT_EQ(after_up.at(70, 17).ch, 0x1F);
}

TEST(Browser, MoreBelowMarkShowsWhenOnlyLargeFilesRemain) {
    BrowserSession s;
    s.fake.files.add_dir("/m");
    for (int i = 1; i <= 34; ++i) s.fake.files.add_file("/m/a" + std::to_string(100 + i), "x");
    s.fake.files.add_file("/m/big1", std::string(570, 'x'));
    s.fake.files.add_file("/m/big2", std::string(4000, 'x'));
    s.fake.files.change_dir("/m");
    s.fake.input.keys({key::down, key::down});
    EXPECT_FALSE(s.browse());
    ASSERT_EQ(s.shots.size(), 2u);
    EXPECT_EQ(page_names(s.shots[0]).size(), 36u);
    EXPECT_EQ(s.shots[0].at(70, 17).ch, 0x1F);
    EXPECT_TRUE(page_names(s.shots[1]).empty());
    EXPECT_EQ(s.shots[1].at(70, 17).ch, ' ');
    EXPECT_EQ(s.shots[1].at(70, 9).ch, 0x1E);
}

TEST(Browser, DirectoryEntryChangesTheDirectoryAndRedraws) {
    BrowserSession s;
    s.message_directory();
    s.fake.files.change_dir("/poruke/arhiv");
    s.fake.input.key(alt_r);
    s.fake.input.type("nema");
    s.fake.input.key(key::enter);  // no such directory: unchanged
    s.fake.input.key(alt_r);
    s.fake.input.type("..");
    s.fake.input.key(key::enter);
    s.fake.input.key(alt_r);
    s.fake.input.type("..");
    s.fake.input.key(key::enter);
    EXPECT_FALSE(s.browse());
    ASSERT_EQ(s.shots.size(), 14u);
    EXPECT_EQ(text_of(s.shots[0], 25, 7, 15), "\\poruke\\arhiv\\ ");
    EXPECT_EQ(text_of(s.shots[5], 9, 19, 20), "Direktorij  : nema  ");  // at the Enter
    EXPECT_EQ(s.shots[5].at(9, 19).attr, 0x70);
    EXPECT_EQ(s.shots[5].at(23, 19).attr, 0x71);
    EXPECT_EQ(s.shots[5].at(40, 19).ch, ' ');  // the prompt was blanked
    EXPECT_EQ(text_of(s.shots[6], 25, 7, 15), "\\poruke\\arhiv\\ ");
    EXPECT_EQ(text_of(s.shots[6], 9, 19, 20), "             <ENTER>");
    EXPECT_EQ(text_of(s.shots[10], 25, 7, 15), "\\poruke\\       ");
    EXPECT_EQ(page_names(s.shots[10])[2], "a569");
    EXPECT_EQ(s.text(25, 7, 3), "\\\\ ");  // the root
    EXPECT_EQ(s.fake.files.current_dir(), "/");
}

TEST(Browser, DriveEntryKnowsOnlyDriveC) {
    for (std::uint16_t k : {std::uint16_t{0x1E61} /* a */, std::uint16_t{0x2E43} /* C */, std::uint16_t{0x2E63} /* c */}) {
        BrowserSession s;
        s.message_directory();
        s.fake.input.keys({key::alt_d, k});
        EXPECT_FALSE(s.browse());
        ASSERT_EQ(s.shots.size(), 2u);
        EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::browser_drive);
        EXPECT_EQ(s.text(25, 6, 2), "C ");
        EXPECT_EQ(s.text(25, 7, 9), "\\poruke\\ ");
        EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    }
}

TEST(Browser, AnExtendedKeyThatEndsAnEntryIsUsedUpWhole) {
    // At the drive letter, and as the key after a full name field; Right's scan code is "M".
    for (bool at_drive : {true, false}) {
        BrowserSession s;
        s.message_directory();
        if (at_drive) {
            s.fake.input.keys({key::alt_d, key::right});
        } else {
            s.fake.input.key(alt_r);
            s.fake.input.type("abcdefghijklmn");
            s.fake.input.key(key::right);
        }
        s.fake.input.keys({alt_r, key::enter});
        EXPECT_FALSE(s.browse());
        EXPECT_EQ(text_of(s.shots.back(), 9, 19, 16), "Direktorij  :   ") << at_drive;
    }
}

TEST(Browser, NameEntryTakesFourteenCharactersAndFiltersTheRest) {
    BrowserSession s;
    s.message_directory();
    s.fake.input.key(key::enter);
    s.fake.input.key(key::backspace);  // empty field: bell
    s.fake.input.type("a-b/_,+");      // only letters, digits, space, ".", "-", "_" and "+" are taken
    s.fake.input.key(key::c_caron);
    s.fake.input.key(key::backspace);
    s.fake.input.type("x.Y 123456");
    s.fake.input.key(key::backspace);  // the 15th key ends the entry, not added
    s.fake.input.key(key::esc);        // used up by the error line
    EXPECT_FALSE(s.browse());
    EXPECT_EQ(s.bells(), 2);            // the empty Backspace and the unknown name
    ASSERT_EQ(s.shots.size(), 23u);
    EXPECT_EQ(text_of(s.shots[21], 9, 19, 29), "Ime datoteke: a-b_x.Y 123456 ");  // at the key after 14
    EXPECT_EQ(text_of(s.shots[22], 9, 19, 63), "               Uneseno ime nepostojece datoteke!               ");
}

TEST(Browser, NamesThatCannotBeLoadedGiveTheErrorLineAndTheFirstPage) {
    for (const char* name : {"nema", ".", "..", "arhiv"}) {
        BrowserSession s;
        s.message_directory();
        s.fake.input.keys({key::down, key::enter});
        s.fake.input.type(name);
        s.fake.input.keys({key::enter, 0x1F73 /* s: the key that is used up */});
        auto move = s.browse();
        EXPECT_FALSE(move) << name;  // back in the browser, waiting at its first page
        EXPECT_EQ(s.bells(), 1) << name;
        const CellGrid& error = s.shots.back();
        EXPECT_EQ(text_of(error, 9, 19, 63), "               Uneseno ime nepostojece datoteke!               ") << name;
        EXPECT_EQ(error.at(20, 19).attr, 0x70) << name;
        const CellGrid& again = s.ctx.con.grid;
        EXPECT_EQ(page_names(again)[2], "a569") << name;
        EXPECT_EQ(text_of(again, 9, 19, 63), "             <ENTER> za unosenje imena datoteke!               ") << name;
        EXPECT_EQ(again.at(70, 9).ch, ' ') << name;
    }
}

struct LoadCase {
    const char* what;
    std::string contents;
    std::string loaded;
};

TEST(Browser, LoadingKeepsLettersAndDigitsAndMakesTheRestSpaces) {
    std::string long_text;
    for (int i = 0; i < 600; ++i) long_text += static_cast<char>('a' + i % 26);
    const LoadCase cases[] = {
        {"saved message", std::string("CQ de 9A1A", 10) + '\0', "CQ de 9A1A "},
        {"CR LF lines", "prvi red\r\ndrugi\r\n", "prvi red drugi "},
        {"punctuation", "a,b.c!?-\t\xE8z", "a b c     z"},
        {"0x1A ends", "ab\x1A" "cd", "ab"},
        {"empty", "", ""},
        {"over 565", long_text, long_text.substr(0, 565)},
        {"CRs do not count", std::string(300, '\r') + long_text, long_text.substr(0, 565)},
    };
    for (const auto& c : cases) {
        BrowserSession s;
        s.message_directory();
        s.fake.files.add_file("/poruke/msg", c.contents);
        s.fake.input.key(key::enter);
        s.fake.input.type("msg");
        s.fake.input.key(key::enter);
        auto move = s.browse();
        ASSERT_TRUE(move) << c.what;
        EXPECT_EQ(*move, Move{State::message_actions}) << c.what;
        std::string got(s.ctx.text.buffer.begin(), s.ctx.text.buffer.begin() + s.ctx.text.length);
        EXPECT_EQ(got, c.loaded) << c.what;
        EXPECT_EQ(s.ctx.text.buffer[static_cast<std::size_t>(s.ctx.text.length)], 0) << c.what;
    }
}

TEST(Browser, LoadedMessageStandsInTheMessageBox) {
    BrowserSession s;
    s.message_directory();
    std::string text;
    for (int i = 0; i < 70; ++i) text += static_cast<char>('A' + i % 26);
    s.fake.files.add_file("/poruke/msg", text + "\r\n");
    s.ctx.text.length = 3;  // an earlier message is replaced
    const CellGrid before = s.ctx.con.grid;
    s.fake.input.key(key::enter);
    s.fake.input.type("msg");
    s.fake.input.key(key::enter);
    auto move = s.browse();
    ASSERT_TRUE(move);
    EXPECT_EQ(*move, Move{State::message_actions});
    EXPECT_EQ(s.ctx.text.length, 71);
    EXPECT_EQ(s.text(9, 5, 63), text.substr(0, 63));
    EXPECT_EQ(s.text(9, 6, 9), text.substr(63) + "  ");
    EXPECT_EQ(s.attr(9, 5), 0x70);
    EXPECT_EQ(s.ctx.con.grid.at(6, 3).ch, 0xDA);    // outer box 70 x 15
    EXPECT_EQ(s.ctx.con.grid.at(74, 17).ch, 0xD9);
    EXPECT_EQ(s.ctx.con.grid.at(8, 4).ch, 0xDA);    // inner frame
    EXPECT_EQ(s.text(23, 15, 33), std::string(33, ' '));  // no hint line
    EXPECT_EQ(s.ctx.con.grid.at(76, 18).ch, 0xB2);  // the message box's shadow
    // The browser's lower rows are the desktop again.
    EXPECT_EQ(s.ctx.con.grid.at(9, 19), (Cell{0xB0, 0x71}));
    EXPECT_EQ(s.ctx.con.grid.at(76, 20), (Cell{0xB0, 0x71}));
    EXPECT_EQ(s.ctx.con.window(), (Rect{5, 3, 75, 17}));
    EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    EXPECT_EQ(s.ctx.memory.actions.focus, ActionFocus::signaliziraj);

    // Closing the message box leaves plain desktop over the whole former browser.
    s.fake.input.key(key::esc);
    EXPECT_EQ(s.step(*move), Move{State::idle_menu_bar});
    for (int row = 3; row <= 21; ++row)
        for (int col = 5; col <= 77; ++col)
            ASSERT_EQ(s.ctx.con.grid.at(col, row), before.at(col, row)) << col << "," << row;
}

TEST(Browser, LoadingKeepsTheFocusTheButtonsLastHad) {
    BrowserSession s;
    s.message_directory();
    s.ctx.memory.actions.focus = ActionFocus::izlaz;
    s.ctx.memory.actions.focus_used = true;
    s.fake.input.key(key::enter);
    s.fake.input.type("f01");
    s.fake.input.key(key::enter);
    EXPECT_EQ(s.browse(), Move{State::message_actions});
    EXPECT_EQ(s.ctx.memory.actions.focus, ActionFocus::izlaz);
}

TEST(Browser, EscPutsBackTheScreenAndGoesToTheMenuBar) {
    BrowserSession s;
    s.message_directory();
    CellGrid before = s.ctx.con.grid;
    s.fake.input.keys({key::down, key::esc});
    EXPECT_EQ(s.browse(), Move{State::idle_menu_bar});
    before.at(3, 25) = s.ctx.con.grid.at(3, 25);  // the status mark stays for the menu bar to clear
    EXPECT_EQ(s.ctx.con.grid, before);
    EXPECT_EQ(s.ctx.con.window(), (Rect{1, 1, 80, 25}));
}

TEST(Browser, ADirectoryThatCannotBeReadListsNothing) {
    BrowserSession s;
    s.message_directory();
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::list_dir ? EACCES : 0; };
    EXPECT_FALSE(s.browse());
    EXPECT_TRUE(page_names(s.ctx.con.grid).empty());
    EXPECT_EQ(s.ctx.con.grid.at(70, 17).ch, ' ');
}

// The real file tree: a temporary directory read through PosixFiles.
TEST(PosixBrowsing, ListsAndReadsARealDirectory) {
    char pattern[] = "/tmp/pisko-browser-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    auto write = [&](const std::string& name, const std::string& data) { std::ofstream(dir + "/" + name, std::ios::binary) << data; };
    write("b", std::string(570, 'x'));
    write("a", "Poruka 1\r\n");
    write(".skriven", "x");
    ASSERT_EQ(::mkdir((dir + "/d").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "/ro").c_str(), 0555), 0);
    write("r", "x");
    ASSERT_EQ(::chmod((dir + "/r").c_str(), 0444), 0);
    ASSERT_EQ(::symlink("nowhere", (dir + "/dangling").c_str()), 0);  // cannot be looked at: left out

    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    PosixFiles files;
    ASSERT_TRUE(files.change_dir(dir).ok());
    std::vector<DirEntry> entries;
    FileResult listed = files.list_dir(entries);
    std::string contents;
    FileResult read = files.read_file("a", contents);
    std::string start;
    FileResult partly = files.read_file_start("b", [&](std::string_view piece) {
        start.append(piece.substr(0, 10));
        return false;
    });
    std::string none;
    FileResult is_dir = files.read_file("d", none);
    ASSERT_EQ(::chdir(here), 0);
    ::rmdir((dir + "/ro").c_str());
    ::rmdir((dir + "/d").c_str());
    for (const char* name : {"a", "b", "r", ".skriven", "dangling"}) ::unlink((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());

    ASSERT_TRUE(listed.ok()) << listed.error;
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b", "d", "r", "ro"}));
    EXPECT_EQ(entries[2].size, 10u);
    EXPECT_EQ(entries[3].size, 570u);
    EXPECT_TRUE(entries[4].is_directory);
    EXPECT_EQ(entries[4].size, 0u);
    // Every directory has the directory attribute alone, whoever may write to it;
    // a file the user cannot write is read-only.
    for (std::size_t i : {0u, 1u, 4u, 6u}) EXPECT_TRUE(entries[i].is_directory && entries[i].writable) << i;
    if (::geteuid() != 0) {
        EXPECT_FALSE(entries[5].writable);  // root may write anywhere
    }
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(contents, "Poruka 1\r\n");
    EXPECT_TRUE(partly.ok());
    EXPECT_EQ(start, "xxxxxxxxxx");
    EXPECT_EQ(is_dir.error, EISDIR);
}

// A directory removed while it is current keeps its name, marked, not the root's.
TEST(PosixBrowsing, ARemovedCurrentDirectoryIsNamedAsRemoved) {
    char pattern[] = "/tmp/pisko-gone-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    PosixFiles files;
    ASSERT_TRUE(files.change_dir(pattern).ok());
    const std::string before = files.current_dir();
    ::rmdir(pattern);
    const std::string after = files.current_dir();
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(before, pattern);
    EXPECT_EQ(after, std::string(pattern) + " (deleted)");
}

// A typed name only ever opens a regular file: pipes and devices are refused at
// once, as a name that cannot be opened, so they can neither hang Pisko nor be
// written to.
TEST(PosixBrowsing, PipesAndDevicesAreRefusedAndOnlyRegularFilesAreWritten) {
    char pattern[] = "/tmp/pisko-kinds-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string fifo = dir + "/pipe", plain = dir + "/plain";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(plain, std::ios::binary) << "an older, longer text";

    PosixFiles files;
    std::string contents;
    FileResult read_pipe = files.read_file(fifo, contents);
    FileResult write_pipe = files.replace_file(fifo, "x");
    FileResult read_device = files.read_file("/dev/zero", contents);
    FileResult write_device = files.replace_file("/dev/null", "x");
    FileResult write_plain = files.replace_file(plain, "new");
    std::string after;
    FileResult read_plain = files.read_file(plain, after);
    ::unlink(fifo.c_str());
    ::unlink(plain.c_str());
    ::rmdir(dir.c_str());

    // No disk's file: reported as a device, which the recovery shows as "Device error".
    for (const FileResult& r : {read_pipe, write_pipe, read_device, write_device}) {
        EXPECT_EQ(r.error, ENODEV);
        EXPECT_TRUE(r.device);
    }
    EXPECT_TRUE(write_plain.ok());
    EXPECT_TRUE(read_plain.ok());
    EXPECT_EQ(after, "new");
}

}  // namespace
}  // namespace pisko::test
