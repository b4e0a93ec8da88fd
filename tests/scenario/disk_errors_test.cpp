#include <gtest/gtest.h>

#include <cerrno>

#include "screens/common/disk_error_record.h"
#include "screens/disk_errors/disk_errors.h"
#include "screens/messages/file_browser.h"
#include "support/session.h"
#include "ui/desktop.h"

namespace pisko::test {
namespace {

std::string text_of(const CellGrid& g, int col, int row, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(g.at(c, row).ch);
    return s;
}

struct CodeCase {
    int error;
    DiskOperation op;
    int code;
};

TEST(DiskErrors, FailuresMapToTheCodesOfADiskAndOrdinaryOnesToNone) {
    const CodeCase cases[] = {
        {EROFS, DiskOperation::write, 0},      {EROFS, DiskOperation::read, 0},
        {ENXIO, DiskOperation::read, 2},       {ENODEV, DiskOperation::read, 2},
        {ENOMEDIUM, DiskOperation::write, 2},  {EIO, DiskOperation::read, 11},
        {EIO, DiskOperation::write, 10},       {ENOSPC, DiskOperation::write, 10},
        {EDQUOT, DiskOperation::write, 10},    {EFBIG, DiskOperation::write, 12},
        {ENOENT, DiskOperation::read, -1},     {EACCES, DiskOperation::write, -1},
        {EISDIR, DiskOperation::read, -1},     {ENOTDIR, DiskOperation::read, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(disk_error_code(c.error, c.op), c.code) << c.error;

    for (std::size_t i = 0; i < disk_error_texts.size(); ++i)
        EXPECT_EQ(disk_error_texts[i].size(), i == 9 ? 20u : 19u) << i;
    Session s;
    record_disk_error(s.ctx, {EIO}, DiskOperation::read);
    EXPECT_EQ(s.ctx.memory.disk_error_text, "   'Read fault !'  ");
    // A device or a pipe is no disk, whatever the failure was.
    record_disk_error(s.ctx, {ENODEV, true}, DiskOperation::write);
    EXPECT_EQ(s.ctx.memory.disk_error_text, "Device error");
}

// The program at the menu bar, parameters loaded, the screen kept at every key read.
struct DiskSession : Session {
    std::vector<CellGrid> shots;
    std::vector<State> states;  // every state stepped into

    DiskSession() {
        fake.files.add_dir("/home");
        fake.files.add_dir("/home/user");
        fake.files.change_dir("/home/user");
        ctx.start.dir = "home/user";
        desktop();
        fake.files.add_file("/home/user/msg", "SOS");
        fake.input.on_read_key = [this] { shots.push_back(ctx.con.grid); };
    }

    // Steps states from m until the keys run out, or to the first state outside the browser.
    std::optional<Move> steps(Move m) {
        for (;;) {
            states.push_back(m.state);
            auto next = step(m);
            if (!next) return next;
            m = *next;
            if (m.state == State::message_name_entry || m.state == State::message_actions ||
                m.state == State::idle_menu_bar)
                return m;
        }
    }
    int count(State st) const { return static_cast<int>(std::count(states.begin(), states.end(), st)); }
    void load(const char* name) {
        fake.input.key(key::enter);
        fake.input.type(name);
        fake.input.key(key::enter);
    }
};

// A directory that cannot be read shows the text at the drive letter once,
// then goes where the browser works: the start directory, or, when that is
// the one that fails, the menu bar. The key after the text is used up, and
// no key brings the error back.
TEST(DiskErrors, ADirectoryThatCannotBeReadLeadsToTheStartDirectoryOrTheMenuBar) {
    struct Case {
        const char* name;
        DiskErrorContext flag;
        std::vector<std::uint16_t> keys;  // after the browser opened
        const char* failing;              // the directory whose listing fails
        bool at_menu_bar;
    };
    const std::uint16_t r = 0x1372, a = 0x1E61, dot = 0x342E;
    const Case cases[] = {
        {"a directory entered", DiskErrorContext::message, {key::alt('R'), r, key::enter, key::down}, "/home/user/r",
         false},
        {"a directory entered after a drive change", DiskErrorContext::browser_drive,
         {key::alt('R'), r, key::enter, key::down}, "/home/user/r", false},
        {"the start directory", DiskErrorContext::message, {key::alt('R'), dot, key::enter, key::down}, "/home/user",
         true},
        {"the start directory after a drive change", DiskErrorContext::message, {key::alt_d, a, key::down, key::down},
         "/home/user", true},
    };
    for (const Case& c : cases) {
        DiskSession s;
        const CellGrid desktop_grid = s.ctx.con.grid;
        s.fake.files.add_dir("/home/user/r");
        s.ctx.disk_error_context = c.flag;
        bool browser_drawn = false;
        s.fake.files.fault = [&](FakeFiles::Op op, const std::string& path) {
            if (op != FakeFiles::Op::list_dir || path != c.failing) return 0;
            // The first listing of the start directory works, as at any opening.
            if (!browser_drawn && path == std::string("/home/user")) {
                browser_drawn = true;
                return 0;
            }
            return EIO;
        };
        for (std::uint16_t k : c.keys) s.fake.input.key(k);
        auto end = s.steps(open_file_browser(s.ctx));
        EXPECT_EQ(s.count(State::disk_error_recovery), 1) << c.name;
        EXPECT_EQ(s.bells(), 1) << c.name;
        EXPECT_EQ(s.count(State::message_name_entry), 0) << c.name;
        // Seen at one key only: the key that goes on.
        EXPECT_EQ(std::count_if(s.shots.begin(), s.shots.end(),
                                [](const CellGrid& g) { return text_of(g, 25, 6, 19) == "   'Read fault !'  "; }),
                  1)
            << c.name;
        EXPECT_FALSE(s.ctx.pending_scan_code) << c.name;
        if (c.at_menu_bar) {
            EXPECT_EQ(end, Move{State::idle_menu_bar}) << c.name;
            for (int row = 3; row <= 23; ++row)
                for (int col = 5; col <= 77; ++col)
                    ASSERT_EQ(s.ctx.con.grid.at(col, row), desktop_grid.at(col, row)) << c.name << " " << col << "," << row;
        } else {
            // The start directory's first page, waiting for the next key.
            EXPECT_FALSE(end) << c.name;
            EXPECT_EQ(s.fake.files.current_dir(), "/home/user") << c.name;
            EXPECT_EQ(s.text(8, 6, 22), "Disk           : C    ") << c.name;
            EXPECT_EQ(s.text(25, 7, 12), "\\home\\user\\ ") << c.name;
            EXPECT_EQ(s.text(11, 9, 1), ".") << c.name;
        }
    }
}

TEST(DiskErrors, AfterADriveChangeAFailingLoadAlsoReturnsToTheBrowser) {
    DiskSession s;
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::read ? EIO : 0; };
    s.fake.input.keys({key::alt_d, 0x2E63 /* c */});
    s.load("msg");
    s.fake.input.key(key::enter);
    EXPECT_FALSE(s.steps(open_file_browser(s.ctx)));
    ASSERT_EQ(s.count(State::disk_error_recovery), 1);
    EXPECT_EQ(text_of(s.shots.back(), 25, 6, 19), "   'Read fault !'  ");
    EXPECT_EQ(s.text(25, 6, 19), "C                  ");
}

TEST(DiskErrors, FailingParameterSaveOnLeavingShowsTheRedBoxAndEndsInTheStartDirectory) {
    for (int error : {EIO, EROFS}) {
        DiskSession s;
        const std::string saved = s.fake.files.files.at("/home/user/pisko.cfg");
        s.fake.files.change_dir("/");  // the browser has moved on
        mouse_show(s.ctx);
        s.ctx.params.frequency_hz = 650;
        s.fake.files.fault = [error](FakeFiles::Op op, const std::string&) {
            return op == FakeFiles::Op::replace ? error : 0;
        };
        s.fake.input.key(key::enter);
        ASSERT_TRUE(s.ctx.disk_hook_installed);
        try {
            save_parameters(s.ctx);
            ADD_FAILURE() << "save_parameters returned";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 1);
        }
        ASSERT_EQ(s.shots.size(), 1u);
        EXPECT_EQ(text_of(s.shots[0], 21, 6, 39), "Greska pri kreiranju inicijalizacijske ");
        EXPECT_EQ(text_of(s.shots[0], 21, 9, 18), "Ako nije, onda ...");
        EXPECT_EQ(s.shots[0].at(19, 5), (Cell{0xDA, 0x4E}));
        EXPECT_EQ(s.shots[0].at(10, 12), (Cell{' ', 0x07}));  // cleared to black around it
        EXPECT_FALSE(s.ctx.mouse.visible());
        EXPECT_EQ(s.bells(), 1);
        EXPECT_EQ(s.ctx.con.grid.at(30, 7), (Cell{' ', 0x07}));
        EXPECT_EQ(s.ctx.con.cursor_shape(), 2);
        EXPECT_EQ(s.fake.files.current_dir(), "/home/user");
        EXPECT_EQ(s.fake.files.files.at("/home/user/pisko.cfg"), saved);
    }
}

// A message that cannot be read goes back to the browser, whatever the flag
// says: the save's name entry never comes up in its place, so retyping the
// name loads the file rather than writing over it.
TEST(DiskErrors, AFailingLoadGoesBackToLoadingAndNeverToTheSave) {
    for (DiskErrorContext flag : {DiskErrorContext::message, DiskErrorContext::browser_drive}) {
        DiskSession s;
        s.ctx.disk_error_context = flag;
        s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::read ? EIO : 0; };
        s.load("msg");
        s.fake.input.key(key::enter);  // goes on after the text
        EXPECT_FALSE(s.steps(open_file_browser(s.ctx)));
        EXPECT_EQ(s.count(State::disk_error_recovery), 1);
        EXPECT_EQ(s.count(State::message_name_entry), 0);
        EXPECT_EQ(text_of(s.shots.back(), 25, 6, 19), "   'Read fault !'  ");
        EXPECT_EQ(s.text(9, 19, 49), "             <ENTER> za unosenje imena datoteke! ");

        // Typed again once the disk reads: the message is loaded, the file as it was.
        s.fake.files.fault = nullptr;
        s.load("msg");
        EXPECT_EQ(s.steps({State::browse_files}), Move{State::message_actions});
        EXPECT_EQ(s.text(9, 5, 4), "SOS ");
        EXPECT_EQ(s.fake.files.files.at("/home/user/msg"), "SOS");
    }
}

// A device or a pipe given as a message name is no disk's file: "Device
// error" in the place of the text, with the recovery of what was being done.
TEST(DiskErrors, ADeviceNamedAsAMessageShowsDeviceError) {
    DiskSession s;
    s.fake.files.devices.insert("/home/user/tty");
    s.load("tty");
    s.fake.input.key(key::enter);
    EXPECT_FALSE(s.steps(open_file_browser(s.ctx)));
    EXPECT_EQ(text_of(s.shots.back(), 25, 6, 19), "Device error       ");

    s.ctx.disk_error_context = DiskErrorContext::message;
    s.fake.input.key(key::alt_p);
    s.fake.input.type("tty");
    s.fake.input.keys({key::enter, key::enter /* goes on after the text */});
    s.step({State::save_message});
    EXPECT_EQ(s.step({State::message_name_entry}), Move{State::disk_error_recovery});
    EXPECT_EQ(s.step({State::disk_error_recovery}), Move{State::message_name_entry});
    EXPECT_EQ(text_of(s.shots.back(), 31, 21, 12), "Device error");
    EXPECT_EQ(s.bells(), 2);
}

// A first run (no pisko.cfg, so start-up wrote one), a message loaded and
// saved to a disk that is write-protected: the text stands on the file-name
// row and the name is asked again; the session and its unsaved parameters go on.
TEST(DiskErrors, OnAFirstRunAFailingSaveOfALoadedMessageIsShownWhereItHappened) {
    DiskSession s;
    ASSERT_TRUE(s.fake.files.files.count("/home/user/pisko.cfg"));  // written by this start
    s.ctx.params.frequency_hz = 650;  // changed in this session, not saved
    s.load("msg");
    ASSERT_EQ(s.steps(open_file_browser(s.ctx)), Move{State::message_actions});
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? EROFS : 0; };
    s.fake.input.key(key::alt_p);
    s.fake.input.type("out");
    s.fake.input.keys({key::enter, key::enter /* goes on after the text */, key::enter /* no name: back */, key::esc});
    const std::size_t shots_before = s.shots.size();
    std::optional<Move> m = Move{State::message_actions};
    while (m && m->state != State::idle_menu_bar) {
        s.states.push_back(m->state);
        m = s.step(*m);
    }
    ASSERT_EQ(m, Move{State::idle_menu_bar}) << "the program ended";
    EXPECT_EQ(s.count(State::disk_error_recovery), 1);
    EXPECT_EQ(s.count(State::message_name_entry), 2);
    // Read with the key that goes on: the text on the name row, from column 31.
    const std::size_t at_text = shots_before + 5;  // Alt+P, o, u, t, Enter, then this key
    ASSERT_GT(s.shots.size(), at_text + 1);
    EXPECT_EQ(text_of(s.shots[at_text], 7, 21, 24), std::string(24, ' '));
    EXPECT_EQ(text_of(s.shots[at_text], 31, 21, 19), "Zastita pisanja !!!");
    EXPECT_EQ(text_of(s.shots[at_text + 1], 7, 21, 23), " Unesite ime datoteke: ");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.fake.files.files.count("/home/user/out"), 0u);
    EXPECT_EQ(s.ctx.params.frequency_hz, 650);
}

TEST(DiskErrors, WhileAMessageIsSavedTheTextStandsOnTheNameRowAndTheNameIsAskedAgain) {
    DiskSession s;
    s.ctx.disk_error_context = DiskErrorContext::message;
    Console& con = s.ctx.con;
    con.set_window(5, 20, 75, 22);
    draw_frame(con, 70, 3);
    con.goto_xy(3, 2);
    con.put_text(" Unesite ime datoteke: a:\\poruka");
    con.set_text_color(1);
    record_disk_error(s.ctx, {EROFS}, DiskOperation::write);
    s.fake.input.key(key::down);
    EXPECT_EQ(s.step({State::disk_error_recovery}), Move{State::message_name_entry});
    ASSERT_EQ(s.shots.size(), 1u);
    EXPECT_EQ(text_of(s.shots[0], 7, 21, 24), std::string(24, ' '));
    EXPECT_EQ(text_of(s.shots[0], 31, 21, 19), "Zastita pisanja !!!");
    EXPECT_EQ(s.shots[0].at(31, 21).attr, 0x71);
    EXPECT_EQ(text_of(s.shots[0], 50, 21, 23), std::string(23, ' '));
    EXPECT_EQ(s.text(7, 21, 66), std::string(66, ' '));
    EXPECT_EQ(s.text(6, 21, 1), "\xB3");  // the box frame untouched
    EXPECT_EQ(s.text(74, 21, 1), "\xB3");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_FALSE(s.ctx.pending_scan_code);
    EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::message);
}

TEST(DiskErrors, AfterADriveChangeAFailingSaveReturnsToTheBrowserAndTheNameBoxGoes) {
    DiskSession s;
    const CellGrid desktop_grid = s.ctx.con.grid;
    s.fake.input.keys({key::alt_d, 0x2E63 /* c */});
    s.load("msg");
    ASSERT_EQ(s.steps(open_file_browser(s.ctx)), Move{State::message_actions});
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? EROFS : 0; };
    s.fake.input.key(key::alt_p);
    s.fake.input.type("out");
    s.fake.input.keys({key::enter, key::enter /* goes on after the text */, key::esc});
    std::optional<Move> m = Move{State::message_actions};
    while (m && m->state != State::idle_menu_bar) {
        s.states.push_back(m->state);
        m = s.step(*m);
    }
    ASSERT_EQ(m, Move{State::idle_menu_bar});
    EXPECT_EQ(s.count(State::disk_error_recovery), 1);
    EXPECT_EQ(s.count(State::show_directory_screen), 3);  // opening, drive change, recovery
    EXPECT_EQ(text_of(s.shots[s.shots.size() - 2], 33, 21, 19), "Zastita pisanja !!!");
    EXPECT_EQ(s.fake.files.files.count("/home/user/out"), 0u);
    // The browser and the file-name box are both gone: plain desktop everywhere they stood.
    for (int row = 3; row <= 23; ++row)
        for (int col = 5; col <= 77; ++col)
            ASSERT_EQ(s.ctx.con.grid.at(col, row), desktop_grid.at(col, row)) << col << "," << row;
}

}  // namespace
}  // namespace pisko::test
