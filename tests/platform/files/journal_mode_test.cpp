// Which journal a table keeps (journal_mode.hpp) where a write-ahead log stands beside it
// in a folder its user cannot change or may not delete from: the log is worked with and
// never left by a deletion that cannot be made. Cases as uid 65534 in forked children
// (private_folder_fixture.hpp).
#include "platform/files/sqlite/journal_mode.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/test_hooks.hpp"
#include "platform/os/fault_injecting_os.hpp"
#include "private_folder_fixture.hpp"
#include "support/meeting_point.hpp"

namespace vc::files {
namespace {

using namespace testing;
using sqlite::JournalMoment;

class JournalModeTest : public PrivateFolderTest {};

struct LeftLogCase {
  const char* name;
  fs::perms folder;  // of the app folder, owned by root
};

class LeftLogTest : public PrivateFolderTest, public ::testing::WithParamInterface<LeftLogCase> {};

// The owner of the folder (root) works on the table with the log beside it and is killed
// before its close: the log holds changes of the owner's that the file does not. The other
// user, who may not delete the log, works with it, twice, and leaves the file in a form the
// next opening of either can use.
TEST_P(LeftLogTest, AUserWhoCannotDeleteTheLogWorksWithIt) {
  makeMaster(20000, Work::purge);
  freshTable();
  fs::permissions(app, GetParam().folder);
  const pid_t owner = ::fork();
  if (owner == 0) {
    if (::chdir(app.c_str()) != 0) ::_exit(121);
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    if (!table.open(kReadWriteDenyNone).ok() || deleteFlagged(table) != 0 ||
        !table.commitAtomic().ok()) {
      ::_exit(1);
    }
    ::raise(SIGKILL);
  }
  ASSERT_GT(owner, 0);
  int killed = 0;
  ::waitpid(owner, &killed, 0);
  ASSERT_TRUE(WIFSIGNALED(killed));
  ASSERT_TRUE(fs::exists(table().string() + "-wal"));
  long long rows = 10000;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of the other user");
    const auto [status, report] = runAsNobody([&](std::string&) { return work(Work::analysis); });
    EXPECT_EQ(status, 0);
    rows += kAdded;
    const PlainLook look = lookPlainly(table());
    EXPECT_EQ(look.integrity, "ok");
    EXPECT_EQ(look.rows, rows);
    // The log could not be deleted: the file keeps its write-ahead form, with every change
    // copied into it and the log left empty.
    EXPECT_EQ(vc::testing::headerVersions(table()), "2 2");
    EXPECT_EQ(fs::file_size(table().string() + "-wal"), 0u);
  }
  EXPECT_EQ(journalsLeft(), 0u);
  // The owner's next opening ends the log: a plain file without side files.
  fs::current_path(app);
  {
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
    EXPECT_EQ(table.records(), static_cast<std::uint64_t>(rows));
  }
  fs::current_path(folder.path());
  EXPECT_EQ(vc::testing::headerVersions(table()), "1 1");
  EXPECT_EQ(std::distance(fs::directory_iterator(app), fs::directory_iterator()), 1);
  EXPECT_EQ(lookPlainly(table()).rows, rows);
}

const LeftLogCase kLeftLogCases[] = {
    {"InAFolderTheUserCannotChange", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec},
    // Files may be made there, but only their owners delete them.
    {"InAFolderWhereOnlyOwnersDelete", fs::perms::all | fs::perms::sticky_bit},
};

INSTANTIATE_TEST_SUITE_P(Folders, LeftLogTest, ::testing::ValuesIn(kLeftLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

/// A change of the owner's, made with a plain SQLite client in write-ahead form on a file
/// that says so in its header, and left in the log: the client ends without copying its
/// log into the file, as a program stopped in the middle of its work leaves it.
void ownerChangesInTheLog(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const char* step : {"PRAGMA journal_mode=WAL", "PRAGMA wal_checkpoint(TRUNCATE)", sql}) {
    EXPECT_EQ(sqlite3_exec(db, step, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  EXPECT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The owner's log comes beside the file after the other user's opening chose its private
// journal and before it opened the file: that opening is refused, as for a file in use,
// rather than leave the log by a deletion it may not make; the next one works with it.
TEST_F(JournalModeTest, ALogThatComesAfterTheJournalWasChosenIsNeverLeft) {
  makeMaster(20000, Work::purge);
  freshTable();
  // The child waits at the point while the owner changes the table in the log.
  vc::testing::MeetingPoint meeting;
  ASSERT_TRUE(meeting.made());
  vc::testing::NobodyChild other([&](std::string& out) {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    FaultInjectingOs seam;
    // Asked once the opening has looked for a log beside the file and found none.
    seam.beforeNext(FaultInjectingOs::Call::changeFolder, "app", [&] { meeting.arriveAndWait(); });
    const ScopedOs installed(seam);
    TestRow row{};
    KeyedTable opening(testSpec(), kTestFile, &row);
    // Each answer in a statement of its own: the first opening comes before the look.
    out = std::to_string(static_cast<int>(opening.open(kReadWriteDenyNone).error)) + " ";
    out += vc::testing::headerVersions(table()) + " ";
    out += std::to_string(static_cast<int>(opening.open(kReadWriteDenyNone).error)) + " ";
    out += std::to_string(opening.records());
    return 0;
  });
  const auto test = meeting.testSide();
  ASSERT_TRUE(test.childArrived());
  ASSERT_NO_FATAL_FAILURE(ownerChangesInTheLog(table(), "DELETE FROM rows WHERE seq <= 10"));
  (void)test.letGo();
  const auto [status, report] = other.finish();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "5 2 2 0 19990");
  const PlainLook look = lookPlainly(table());
  EXPECT_EQ(look.integrity, "ok");
  EXPECT_EQ(look.rows, 19990);
  EXPECT_EQ(vc::testing::headerVersions(table()), "2 2");
}

struct LastCloseCase {
  const char* name;
  bool ownerClosesFirst;
};

class SharedLogTest : public PrivateFolderTest,
                      public ::testing::WithParamInterface<LastCloseCase> {};

// The owner of the folder has the table open with the log beside it while a user who
// cannot change the folder opens it too and adds rows: both write with the log, and
// whoever closes last leaves the file in a form the next opening can use.
TEST_P(SharedLogTest, AnotherUserWritesWhileTheOwnerHoldsTheLog) {
  makeMaster(20000, Work::purge);
  freshTable();
  fs::current_path(app);
  // Pipes between the two: the owner has worked; the other user has worked, and waits
  // to go on. The child is forked before the owner opens the table, so that it shares
  // none of the owner's descriptors.
  int owned[2];
  ASSERT_EQ(::pipe(owned), 0);
  vc::testing::MeetingPoint meeting;
  ASSERT_TRUE(meeting.made());
  vc::testing::NobodyChild other([&](std::string& out) {
    char byte = 0;
    if (::read(owned[0], &byte, 1) != 1) return 1;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    TestRow mine{};
    KeyedTable table(testSpec(), kTestFile, &mine);
    const FileStatus opened = table.open(kReadWriteDenyNone);
    out = std::to_string(static_cast<int>(opened.error));
    if (!opened.ok() || !table.stream().ok()) return 2;
    char name[16];
    for (int i = 0; i < 5000; ++i) {
      std::snprintf(name, sizeof name, "n%07d", i);
      mine.set(name, 0, "new");
      if (table.add() != FileError::none) return 3;
    }
    if (!table.flush().ok()) return 4;
    out += " " + std::to_string(table.records());
    meeting.arriveAndWait();
    return 0;
  });
  ::close(owned[0]);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } ownedEnd{owned[1]};
  const auto test = meeting.testSide();
  std::optional<KeyedTable> owner;
  TestRow row{};
  owner.emplace(testSpec(), kTestFile, &row);
  ASSERT_TRUE(owner->open(kReadWriteDenyNone).ok());
  ASSERT_EQ(deleteFlagged(*owner), 0);
  ASSERT_TRUE(owner->commitAtomic().ok());
  ASSERT_TRUE(fs::exists(table().string() + "-wal"));
  (void)!::write(owned[1], "o", 1);
  ASSERT_TRUE(test.childArrived());
  EXPECT_EQ(owner->records(), 15000u);
  if (GetParam().ownerClosesFirst) owner.reset();
  (void)test.letGo();
  const auto [status, report] = other.finish();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "0 15000");
  owner.reset();
  fs::current_path(folder.path());
  const PlainLook look = lookPlainly(table());
  EXPECT_EQ(look.integrity, "ok");
  EXPECT_EQ(look.rows, 15000);
  if (GetParam().ownerClosesFirst) {
    // The other user could not delete the log: it is left empty beside a file that says so.
    EXPECT_EQ(vc::testing::headerVersions(table()), "2 2");
    EXPECT_TRUE(fs::exists(table().string() + "-wal") &&
                fs::file_size(table().string() + "-wal") == 0);
  } else {
    EXPECT_EQ(vc::testing::headerVersions(table()), "1 1");
    EXPECT_EQ(std::distance(fs::directory_iterator(app), fs::directory_iterator()), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(LastClose, SharedLogTest,
                         ::testing::Values(LastCloseCase{"TheOwner", false},
                                           LastCloseCase{"TheOtherUser", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vc::files
