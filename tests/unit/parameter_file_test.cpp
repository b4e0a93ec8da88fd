/*
 * Checks how the frequency and the unit are loaded from pisko.cfg and saved to it, and how the
 * program ends when that file cannot be written. Some tests call load_parameters and
 * save_parameters directly on a session's context, others run the whole program and look at its
 * status, output, bells and screen. Write failures come from a fault hook that returns an errno
 * for a replace and 0 for other operations, and it has to be set before the run. Each test or
 * table case that needs a session builds its own, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "screens/common/parameter_file.h"
#include "support/session.h"

namespace pisko::test {
namespace {

// Compared byte for byte with what a load leaves behind, so the missing newline at the end
// matters.
constexpr const char* kFactoryFile = "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100";

// One file and what loading makes of it. When the values are accepted file_after equals file; when
// they are rejected it is the factory text, since the load rewrites the file.
struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file
    std::int16_t frequency, unit;
    std::string file_after;
};

TEST(ParameterFile, LoadCases) {
    // The numbers are taken after the first two "=" signs, whatever the keys are called. If either
    // is missing or reads as 0, both fall back to 800 and 100, so "x=600" alone does not keep its
    // 600. Prefixes count as in C: 0x320 is 800, 0100 is 64, -070 is -56, while 08 stops at the 8
    // and gives 0. The hex case yields the factory numbers too, but its unchanged file shows that
    // they were really read.
    const LoadCase cases[] = {
        {"missing", std::nullopt, 800, 100, kFactoryFile},
        {"factory", kFactoryFile, 800, 100, kFactoryFile},
        {"own values", "[Pisko ver. 1.0T]\nFq(Hz)=600\nsgnl(delay)=60", 600, 60,
         "[Pisko ver. 1.0T]\nFq(Hz)=600\nsgnl(delay)=60"},
        {"frequency 0", "[Pisko ver. 1.0T]\nFq(Hz)=0\nsgnl(delay)=60", 800, 100, kFactoryFile},
        {"unit 0", "[Pisko ver. 1.0T]\nFq(Hz)=600\nsgnl(delay)=0", 800, 100, kFactoryFile},
        {"a word", "[Pisko ver. 1.0T]\nFq(Hz)=loud\nsgnl(delay)=60", 800, 100, kFactoryFile},
        {"no =", "[Pisko ver. 1.0T]\nFq(Hz) 600\nsgnl(delay) 60", 800, 100, kFactoryFile},
        {"second = missing", "x=600\nsgnl(delay) 60", 800, 100, kFactoryFile},
        {"other keys, blanks", "hello\nfreq =  700 \nunit= \t 50\n", 700, 50, "hello\nfreq =  700 \nunit= \t 50\n"},
        {"hex", "h\nFq(Hz)=0x320\nsgnl(delay)=0X64", 800, 100, "h\nFq(Hz)=0x320\nsgnl(delay)=0X64"},
        {"octal", "h\nFq(Hz)=0100\nsgnl(delay)=010", 64, 8, "h\nFq(Hz)=0100\nsgnl(delay)=010"},
        {"08 reads 0", "h\nFq(Hz)=08\nsgnl(delay)=100", 800, 100, kFactoryFile},
        {"negative", "h\nFq(Hz)=-5\nsgnl(delay)=-1", -5, -1, "h\nFq(Hz)=-5\nsgnl(delay)=-1"},
        {"low frequency kept", "h\nFq(Hz)=12\nsgnl(delay)=100", 12, 100, "h\nFq(Hz)=12\nsgnl(delay)=100"},
        {"empty", "", 800, 100, kFactoryFile},
        {"CR LF", "[Pisko ver. 1.0T]\r\nFq(Hz)=900\r\nsgnl(delay)=90", 900, 90,
         "[Pisko ver. 1.0T]\r\nFq(Hz)=900\r\nsgnl(delay)=90"},
        // Read as text: a carriage return is dropped, 0x1A ends the file.
        {"CR in a number", "h\nFq(Hz)=9\r00\nsgnl(delay)=90", 900, 90, "h\nFq(Hz)=9\r00\nsgnl(delay)=90"},
        {"0x1A before the unit", "h\nFq(Hz)=900\x1A\nsgnl(delay)=90", 800, 100, kFactoryFile},
        // A first line of any length: the values stand wherever they are.
        {"values past 4 KB", std::string(4096, ' ') + "a=700\nb=70", 700, 70, std::string(4096, ' ') + "a=700\nb=70"},
        {"a number across 4 KB", std::string(4094, 'h') + "\na=700\nb=70", 700, 70,
         std::string(4094, 'h') + "\na=700\nb=70"},
        {"a header line of a megabyte", std::string(1 << 20, 'h') + "\nFq(Hz)=0x2bc\nsgnl(delay)=20", 700, 20,
         std::string(1 << 20, 'h') + "\nFq(Hz)=0x2bc\nsgnl(delay)=20"},
        {"0x without a digit", "h\nFq(Hz)=0x\nsgnl(delay)=20", 800, 100, kFactoryFile},
        {"a value at the end of the file", "a=700\nb=-070", 700, -56, "a=700\nb=-070"},
    };
    for (const auto& c : cases) {
        Session s;
        if (c.file) s.fake.files.add_file("/pisko.cfg", *c.file);
        load_parameters(s.ctx);
        EXPECT_EQ(s.ctx.params.frequency_hz, c.frequency) << c.name;
        EXPECT_EQ(s.ctx.params.unit_ms, c.unit) << c.name;
        // The saved copies match the live values after each load, also when the factory values
        // were put in.
        EXPECT_EQ(s.ctx.params.saved_frequency_hz, c.frequency) << c.name;
        EXPECT_EQ(s.ctx.params.saved_unit_ms, c.unit) << c.name;
        // at() throws if there is no such file, so the "missing" case also proves that the load
        // created it.
        EXPECT_EQ(s.fake.files.files.at("/pisko.cfg"), c.file_after) << c.name;
    }
}

TEST(ParameterFile, AHugeFileIsDecidedFromItsStart) {
    Session s;
    // Both values stand in the first 11 bytes, with 8 MB of filler behind them. The limit of 8192
    // bytes read shows that the filler is not read through.
    s.fake.files.add_file("/pisko.cfg", "a=700\nb=70\n" + std::string(8 << 20, 'x'));
    load_parameters(s.ctx);
    EXPECT_EQ(s.ctx.params.frequency_hz, 700);
    EXPECT_EQ(s.ctx.params.unit_ms, 70);
    EXPECT_LE(s.fake.files.bytes_read, 8192u);
}

TEST(ParameterFile, IsReadFromAndWrittenToTheStartDirectory) {
    Session s;
    s.fake.files.add_dir("/home");
    s.fake.files.add_dir("/home/user");
    // Has to come before the run, which takes the current directory as the start directory. It is
    // kept without the leading slash, as "home/user".
    s.fake.files.change_dir("/home/user");
    s.fake.files.add_file("/home/user/pisko.cfg", "a=700\nb=70");
    ProgramEnd end = s.run({"pisko", ""});
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.ctx.start.dir, "home/user");
    EXPECT_EQ(s.ctx.params.frequency_hz, 700);
    // Even after the current directory has moved on, saves go to the start directory.
    s.fake.files.change_dir("/");
    // Only the frequency is changed, so the saved text must still carry the unit of 70 that was
    // loaded from the file.
    s.ctx.params.frequency_hz = 650;
    save_parameters(s.ctx);
    EXPECT_EQ(s.fake.files.files.at("/home/user/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=650\nsgnl(delay)=70");
    EXPECT_FALSE(s.fake.files.files.count("/pisko.cfg"));
    // The parameter file's disk-error case ends with its write.
    EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::message);
}

TEST(ParameterFile, SavingDoesNotUpdateTheCopies) {
    Session s;
    load_parameters(s.ctx);
    // With no file the load gives a unit of 100 in both places. Saving 70 writes the file but
    // leaves the copy at 100, so changed() stays true afterwards.
    s.ctx.params.unit_ms = 70;
    save_parameters(s.ctx);
    EXPECT_EQ(s.ctx.params.saved_unit_ms, 100);
    EXPECT_TRUE(s.ctx.params.changed());
}

TEST(ParameterFile, UnwritableFileWithoutATerminalEndsWithStatus1OnStandardError) {
    Session s;
    // A directory name that would clear the terminal and break the line.
    s.fake.files.add_dir("/x\x1b[2J\ny");
    s.fake.files.change_dir("/x\x1b[2J\ny");
    s.fake.display.can_open = false;
    // Only the replace fails. With no pisko.cfg in the directory the program has to write the
    // factory file, and so meets the error.
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? EACCES : 0; };
    ProgramEnd end = s.run({"pisko", "E"});
    EXPECT_EQ(end.status, 1);
    // The doubled backslashes are C++ escapes: the message holds a literal \x1b and \x0a, which
    // keeps it on one line.
    EXPECT_EQ(s.fake.err.text, "pisko: datoteka pisko.cfg se ne moze zapisati u /x\\x1b[2J\\x0ay\n");
    EXPECT_TRUE(s.fake.speaker.edges.empty());  // nothing was sounded
}

TEST(MessageLines, NamesShowControlBytesEscaped) {
    // A backslash is doubled so that a name containing the text "\x09" cannot be taken for an
    // escaped tab. The NUL case gives its length, 5, because a view made from the bare literal
    // would end at the NUL. The last literal is split so that the "a" is not read as another hex
    // digit.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain/name.wav", "plain/name.wav"},
        {"tab\there", "tab\\x09here"},
        {std::string_view("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"\xc4\x8d" "aj", "\xc4\x8d" "aj"},  // letters beyond ASCII stay as they are
    };
    for (auto [name, shown] : cases) EXPECT_EQ(printable(name), shown) << name;
}

TEST(ParameterFile, UnwritableFileOnATerminalShowsTheBoxAndWaitsForAKey) {
    Session s;
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? EROFS : 0; };
    CellGrid box;
    s.fake.input.key(key::enter);
    // The box is copied at the moment the key is read, because the screen is cleared once the key
    // has been taken.
    s.fake.input.on_read_key = [&] { box = s.ctx.con.grid; };
    ProgramEnd end = s.run({"pisko", "E"});
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(s.bells(), 1);
    EXPECT_TRUE(s.fake.input.empty());  // the key was taken
    EXPECT_TRUE(s.fake.speaker.edges.empty());

    // Columns 21 to 59 make 39 characters, so the expected lines are padded with blanks to that
    // width.
    auto line = [&](int row) {
        std::string t;
        for (int c = 21; c <= 59; ++c) t += static_cast<char>(box.at(c, row).ch);
        return t;
    };
    EXPECT_EQ(line(6), "Greska pri kreiranju inicijalizacijske ");
    EXPECT_EQ(line(7), "datoteke! Provjerite da li je disk u   ");
    EXPECT_EQ(line(8), "write-protected modu.                  ");
    EXPECT_EQ(line(9), "Ako nije, onda ...                     ");
    // 0xDA and 0xD9 are the upper left and lower right corners, so the frame runs from column 19
    // to 61 and from row 5 to 10. The red ground reaches one column further out, to 18.
    EXPECT_EQ(box.at(19, 5), (Cell{0xDA, 0x4E}));  // yellow frame on red
    EXPECT_EQ(box.at(61, 10), (Cell{0xD9, 0x4E}));
    EXPECT_EQ(box.at(18, 5), (Cell{' ', 0x4E}));
    EXPECT_EQ(box.at(17, 5).attr, 0x07);  // no shadow, outside the box as cleared

    // Afterwards the screen is black with light grey text and the normal cursor.
    EXPECT_EQ(s.ctx.con.grid.at(30, 7), (Cell{' ', 0x07}));
    EXPECT_EQ(s.ctx.con.cursor_shape(), 2);
}

TEST(ParameterFile, CtrlCAtTheCommandLineErrorBoxLeavesTheReproachReadable) {
    Session s;
    s.fake.files.fault = [&](FakeFiles::Op op, const std::string&) {
        if (op != FakeFiles::Op::replace) return 0;
        // Raised inside the failing write, so the break is already pending when the box comes to
        // wait for its key. The run then ends with status 0 and the farewell, not with the 1 of a
        // key press.
        s.fake.input.interrupt();  // the user gives up at the box
        return EROFS;
    };
    ProgramEnd end = s.run({"pisko", "E"});
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.fake.out.text, "");  // nothing scribbled over the full-screen box
    EXPECT_EQ(end.farewell,
              "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.\nStay beautiful!\n");
    EXPECT_EQ(s.fake.display.bells, 2);  // the box's and the reproach's
}

TEST(ParameterFile, AFailedWriteKeepsTheOldFileWhole) {
    Session s;
    // The frequency of 0 makes the load reject this file and try to replace it. The replace fails,
    // and the old text must survive in full, its bad value included.
    s.fake.files.add_file("/pisko.cfg", "[Pisko ver. 1.0T]\nFq(Hz)=0\nsgnl(delay)=5");
    s.fake.display.can_open = false;
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? ENOSPC : 0; };
    EXPECT_EQ(s.run({"pisko", "E"}).status, 1);
    EXPECT_EQ(s.fake.files.files.at("/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=0\nsgnl(delay)=5");
}

}  // namespace
}  // namespace pisko::test
