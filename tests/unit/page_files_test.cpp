// The page's drive in memory and its files behind the browser's storage
// (a fake one here: it keeps what it is given, refuses on demand, and plays
// another tab at its refreshes).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/web/page_drive.h"
#include "platform/web/web_files.h"

namespace pisko::test {
namespace {

// Stands in for the browser's storage. Saves that WebFiles hands to store() land in kept, while
// refresh() lets a test change the drive directly as another tab would. Such changes never appear
// in kept, so kept shows only what was saved through this keeper.
class FakeKeeper final : public DriveKeeper {
public:
    explicit FakeKeeper(PageDrive& drive) : drive_(drive) {}
    bool store(const std::string& path, const PageDrive::Entry& file) override {
        // A refusal returns before kept is touched, so the last accepted contents stay there.
        if (refuse) return false;
        kept[path] = file.contents;
        return true;
    }
    void refresh() override {
        ++refreshes;
        // The callback stays set and runs at each refresh until a test replaces it, so it must
        // bear being repeated.
        if (other_tab) other_tab(drive_);
    }
    bool refuse = false;
    std::map<std::string, std::string> kept;
    int refreshes = 0;
    std::function<void(PageDrive&)> other_tab;  // what another tab stored, brought in at a refresh

private:
    PageDrive& drive_;
};

// Each test gets a fresh fixture. The constructor fills the drive directly and not through files,
// so kept starts empty and holds only what the test itself saves.
struct PageFiles : ::testing::Test {
    PageFiles() {
        drive.put_file("/pisko/a.msg", "aaa", PageDrive::kNewFileMode);
        drive.put_file("/pisko/sub/b.msg", "bb", PageDrive::kNewFileMode);
        drive.put_file("/top.msg", "top", PageDrive::kNewFileMode);
    }
    // Hands back the text even when the read failed. A caller that must tell a failure from an
    // empty file passes result.
    std::string read(const std::string& path, FileResult* result = nullptr) {
        std::string text;
        FileResult r = files.read_file(path, text);
        if (result) *result = r;
        return text;
    }
    // Declared first because members are built in order: keeper binds a reference to drive, and
    // files is built from both.
    PageDrive drive;
    FakeKeeper keeper{drive};
    WebFiles files{drive, keeper, "/pisko"};
};

TEST_F(PageFiles, PathsResolveAsTheKernelResolvesThem) {
    struct Case {
        const char* dir;
        const char* path;
        int error;
        const char* resolved;
    };
    // Each step is looked up before the next one is taken, so "nope/../a.msg" fails with ENOENT
    // although cutting out "nope/.." as text would leave a good path. Only the last name may be
    // missing, as in "new.msg". Going up from the root stays at the root, and a slash at the end
    // asks for a folder: "pisko/" resolves, "a.msg/" gives ENOTDIR. On an error the path is empty.
    const Case cases[] = {
        {"/pisko", "a.msg", 0, "/pisko/a.msg"},
        {"/pisko", "new.msg", 0, "/pisko/new.msg"},
        {"/pisko", "../top.msg", 0, "/top.msg"},
        {"/pisko", "/abs.msg", 0, "/abs.msg"},
        {"/pisko", "sub//./b.msg", 0, "/pisko/sub/b.msg"},
        {"/pisko", "../../..", 0, "/"},
        {"/", "pisko/", 0, "/pisko"},
        {"/pisko", "sub/../a.msg", 0, "/pisko/a.msg"},
        {"/pisko", "", ENOENT, ""},
        {"/pisko", "nope/x.msg", ENOENT, ""},
        {"/pisko", "nope/../a.msg", ENOENT, ""},
        {"/pisko", "a.msg/x", ENOTDIR, ""},
        {"/pisko", "a.msg/", ENOTDIR, ""},
        {"/pisko", "a.msg/..", ENOTDIR, ""},
    };
    for (const Case& c : cases) {
        const PageDrive::Place place = drive.resolve(c.dir, c.path);
        EXPECT_EQ(place.error, c.error) << c.dir << " " << c.path;
        EXPECT_EQ(place.path, c.resolved) << c.dir << " " << c.path;
    }
}

TEST_F(PageFiles, TheStorageFillsTheDriveFolderByFolder) {
    // Missing folders on the way are made, here /deep and /deep/er. The octal mode is a regular
    // file that everyone may read and nobody may write.
    EXPECT_TRUE(drive.put_file("/deep/er/c.msg", "c", 0100444));
    EXPECT_TRUE(drive.find("/deep/er")->folder);
    EXPECT_FALSE(drive.put_file("/top.msg/c.msg", "c", PageDrive::kNewFileMode)) << "a file on the way";
    EXPECT_FALSE(drive.put_file("/pisko/sub", "c", PageDrive::kNewFileMode)) << "a folder at the path";
    EXPECT_FALSE(drive.put_folder("/top.msg/x"));
    EXPECT_TRUE(drive.put_folder("/empty"));
    // Taking out the only file leaves its folder standing: sub is still listed below, with no
    // names in it.
    drive.remove_file("/pisko/sub/b.msg");
    drive.remove_file("/pisko/sub");  // only files go
    EXPECT_EQ(drive.names("/pisko"), (std::vector<std::string>{"a.msg", "sub"}));
    EXPECT_EQ(drive.names("/"), (std::vector<std::string>{"deep", "empty", "pisko", "top.msg"}));
    EXPECT_TRUE(drive.names("/pisko/sub").empty());
}

TEST_F(PageFiles, AListingHasTheDotsFirstThenTheNamesInByteOrderWithoutHiddenOnes) {
    drive.put_file("/pisko/.hidden", "h", PageDrive::kNewFileMode);
    drive.put_file("/pisko/Z.msg", "zz", PageDrive::kNewFileMode);
    drive.put_file("/pisko/ro.msg", "r", 0100444);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(files.list_dir(entries).ok());
    std::vector<std::string> shown;
    for (const DirEntry& e : entries)
        shown.push_back(e.name + (e.is_directory ? "/" : "") + (e.writable ? "" : " ro") + " " +
                        std::to_string(e.size));
    // Byte order puts "Z" (0x5A) before "a" (0x61). A folder shows size 0, and "ro" marks an entry
    // that is not writable, so a one-byte read-only file gives "ro.msg ro 1".
    EXPECT_EQ(shown, (std::vector<std::string>{"./ 0", "../ 0", "Z.msg 2", "a.msg 3", "ro.msg ro 1", "sub/ 0"}));
    ASSERT_TRUE(files.change_dir("/").ok());
    ASSERT_TRUE(files.list_dir(entries).ok());
    EXPECT_EQ(entries.size(), 4u) << "., .., pisko, top.msg";
}

TEST_F(PageFiles, ASaveIsStoredBeforeItCountsAndARefusalPutsTheDriveBack) {
    EXPECT_TRUE(files.replace_file("a.msg", "new").ok());
    EXPECT_EQ(keeper.kept["/pisko/a.msg"], "new");
    EXPECT_TRUE(files.replace_file("../c.msg", "cc").ok());
    EXPECT_EQ(keeper.kept["/c.msg"], "cc");

    keeper.refuse = true;
    // Taken after the two good saves, so that only the refreshes of the refused ones are counted.
    const int refreshes = keeper.refreshes;
    EXPECT_EQ(files.replace_file("a.msg", "lost").error, EIO);
    EXPECT_EQ(files.replace_file("d.msg", "lost").error, EIO);
    // Must be checked before the reads below, since a read refreshes too and would raise the
    // count.
    EXPECT_EQ(keeper.refreshes, refreshes + 2) << "a refusal takes what another tab stored meanwhile";
    // The drive goes back to the last accepted contents, "new", and not to the fixture's "aaa". A
    // refused new file disappears altogether, hence ENOENT for d.msg.
    EXPECT_EQ(read("a.msg"), "new");
    FileResult missing;
    read("d.msg", &missing);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(PageFiles, WhatCannotBeReadOrWrittenSaysWhy) {
    drive.put_file("/pisko/ro.msg", "r", 0100444);
    struct Case {
        const char* what;
        std::function<FileResult()> run;
        int error;
    };
    std::string text;
    // The cases share one WebFiles and run in order, so a failed change_dir must leave the current
    // folder alone or the relative paths after it would resolve elsewhere.
    const Case cases[] = {
        {"read a folder", [&] { return files.read_file("sub", text); }, EISDIR},
        {"read nothing", [&] { return files.read_file("none.msg", text); }, ENOENT},
        {"read through a file", [&] { return files.read_file("a.msg/x", text); }, ENOTDIR},
        {"save over a folder", [&] { return files.replace_file("sub", "x"); }, EISDIR},
        {"save into no folder", [&] { return files.replace_file("none/x.msg", "x"); }, ENOENT},
        {"save over a read-only file", [&] { return files.replace_file("ro.msg", "x"); }, EACCES},
        {"enter a file", [&] { return files.change_dir("a.msg"); }, ENOTDIR},
        {"enter nothing", [&] { return files.change_dir("none"); }, ENOENT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run().error, c.error) << c.what;
    EXPECT_EQ(files.current_dir(), "/pisko");
    // The fake accepts every store here, so an empty kept proves that the bad saves were turned
    // down before they reached the storage.
    EXPECT_TRUE(keeper.kept.empty());
    EXPECT_EQ(read("ro.msg"), "r");
}

TEST_F(PageFiles, ListingsAndReadsTakeWhatAnotherTabStored) {
    keeper.other_tab = [](PageDrive& d) { d.put_file("/pisko/theirs.msg", "theirs", PageDrive::kNewFileMode); };
    EXPECT_EQ(read("theirs.msg"), "theirs");
    // The file is still on the drive at this point. Only a refresh made by the listing itself can
    // take it away.
    keeper.other_tab = [](PageDrive& d) { d.remove_file("/pisko/theirs.msg"); };
    std::vector<DirEntry> entries;
    ASSERT_TRUE(files.list_dir(entries).ok());
    for (const DirEntry& e : entries) EXPECT_NE(e.name, "theirs.msg");
    keeper.other_tab = [](PageDrive& d) { d.put_file("/pisko/pisko.cfg", "cfg", PageDrive::kNewFileMode); };
    std::string cfg;
    ASSERT_TRUE(files.read_start_file("pisko.cfg", [&cfg](std::string_view piece) {
                         cfg.append(piece);
                         return true;
                     }).ok());
    EXPECT_EQ(cfg, "cfg");
}

TEST_F(PageFiles, TheStartFilesStayInTheStartFolder) {
    // Called while the current folder is still /pisko. After the move to sub, the start file is
    // still saved as /pisko/pisko.cfg.
    ASSERT_TRUE(files.hold_start_dir().ok());
    ASSERT_TRUE(files.change_dir("sub").ok());
    EXPECT_EQ(files.current_dir(), "/pisko/sub");
    ASSERT_TRUE(files.replace_start_file("pisko.cfg", "cfg").ok());
    EXPECT_EQ(keeper.kept["/pisko/pisko.cfg"], "cfg");
    ASSERT_TRUE(files.change_to_start_dir().ok());
    EXPECT_EQ(files.current_dir(), "/pisko");
    EXPECT_EQ(read("pisko.cfg"), "cfg");
}

}  // namespace
}  // namespace pisko::test
