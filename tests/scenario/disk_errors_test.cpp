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
    record_disk_error(s.ctx, EIO, DiskOperation::read);
    EXPECT_EQ(s.ctx.memory.disk_error_text, "   'Read fault !'  ");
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
            if (m.state == State::message_name_entry || m.state == State::message_actions) return m;
        }
    }
    int count(State st) const { return static_cast<int>(std::count(states.begin(), states.end(), st)); }
    void load(const char* name) {
        fake.input.key(key::enter);
        fake.input.type(name);
        fake.input.key(key::enter);
    }
};

TEST(DiskErrors, DriveThatCannotBeReadShowsTheTextAtTheDriveLetterUntilItCan) {
    for (int failures : {1, 2}) {
        DiskSession s;
        int listings = 0;
        s.fake.files.fault = [&](FakeFiles::Op op, const std::string&) {
            if (op != FakeFiles::Op::list_dir) return 0;
            ++listings;
            return listings >= 2 && listings < 2 + failures ? ENXIO : 0;
        };
        s.fake.input.keys({key::alt_d, 0x1E61 /* a */});
        for (int i = 0; i < failures; ++i) s.fake.input.key(key::down);  // each used up by the recovery
        EXPECT_FALSE(s.steps(open_file_browser(s.ctx)));
        EXPECT_EQ(s.count(State::disk_error_recovery), failures);
        EXPECT_EQ(s.bells(), failures);
        ASSERT_EQ(s.shots.size(), 2u + static_cast<std::size_t>(failures));
        const CellGrid& error = s.shots[2];
        EXPECT_EQ(text_of(error, 25, 6, 19), "Drive nije spreman!");
        EXPECT_EQ(error.at(25, 6).attr, 0x70);
        EXPECT_FALSE(s.ctx.pending_scan_code);
        // Drawn again for drive C:, the browser waits at its first page.
        EXPECT_EQ(s.text(8, 6, 22), "Disk           : C    ");
        EXPECT_EQ(s.text(25, 7, 12), "\\home\\user\\ ");
        EXPECT_EQ(s.text(11, 9, 1), ".");
        EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::browser_drive);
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

// The first start writes pisko.cfg; that write alone is the parameter
// file's, so a later failing load is the message's, not the end of the program.
TEST(DiskErrors, AfterTheFirstStartWrotePiskoCfgAFailingLoadIsTheMessages) {
    DiskSession s;
    ASSERT_TRUE(s.fake.files.files.count("/home/user/pisko.cfg"));
    EXPECT_EQ(s.ctx.disk_error_context, DiskErrorContext::message);
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::read ? EIO : 0; };
    s.load("msg");
    s.fake.input.key(key::enter);
    s.fake.files.change_dir("/home");
    EXPECT_EQ(s.steps(open_file_browser(s.ctx)), Move{State::message_name_entry});
    EXPECT_EQ(s.count(State::disk_error_recovery), 1);
    EXPECT_EQ(text_of(s.shots.back(), 31, 4, 19), "   'Read fault !'  ");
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
    record_disk_error(s.ctx, EROFS, DiskOperation::write);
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

TEST(DiskErrors, WithTheFlagAtZeroABrowserErrorGoesToTheFileNameEntry) {
    DiskSession s;
    const CellGrid desktop_grid = s.ctx.con.grid;
    s.ctx.disk_error_context = DiskErrorContext::message;
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::read ? EIO : 0; };
    s.load("msg");
    s.fake.input.key(key::enter);
    EXPECT_EQ(s.steps(open_file_browser(s.ctx)), Move{State::message_name_entry});
    EXPECT_EQ(text_of(s.shots.back(), 31, 4, 19), "   'Read fault !'  ");
    EXPECT_EQ(s.text(7, 4, 66), std::string(66, ' '));
    EXPECT_EQ(s.ctx.con.window(), (Rect{5, 3, 75, 20}));

    // The entry asks on that same row; no file-name box was drawn, so none is put back.
    const CellGrid before = s.ctx.con.grid;
    s.fake.files.fault = nullptr;
    s.ctx.text.buffer[0] = 'k';
    s.ctx.text.length = 1;
    s.fake.input.type("out");
    s.fake.input.key(key::enter);
    EXPECT_EQ(s.step({State::message_name_entry}), Move{State::message_actions});
    EXPECT_EQ(text_of(s.shots.back(), 7, 4, 26), " Unesite ime datoteke: out");
    EXPECT_EQ(s.fake.files.files.at("/home/user/out"), std::string("k\0", 2));
    for (int row = 19; row <= 23; ++row)
        for (int col = 5; col <= 77; ++col) ASSERT_EQ(s.ctx.con.grid.at(col, row), before.at(col, row)) << col << "," << row;

    // Leaving the buttons takes the whole browser away, its rows below the message box too.
    s.fake.input.key(key::esc);
    EXPECT_EQ(s.step({State::message_actions}), Move{State::idle_menu_bar});
    for (int row = 3; row <= 23; ++row)
        for (int col = 5; col <= 77; ++col)
            ASSERT_EQ(s.ctx.con.grid.at(col, row), desktop_grid.at(col, row)) << col << "," << row;
    EXPECT_FALSE(s.ctx.memory.browser.bottom_left);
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
