// The journal's file system (journal_vfs.hpp, marked_file.cpp): a table in a folder its
// user cannot change has its changes journaled in the user's private journal folder, so
// that a process killed at any moment leaves the table as it was before the change or as
// it is after it, and no other opening reads it half-written. Cases as uid 65534 in forked
// children (private_folder_fixture.hpp).
#include "platform/files/sqlite/journal_vfs.hpp"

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
#include "private_folder_fixture.hpp"

namespace vc::files {
namespace {

using namespace testing;
using sqlite::JournalMoment;

class JournalVfsTest : public PrivateFolderTest {};

struct MomentCase {
  const char* name;
  Work work;
  JournalMoment moment;
  int nth;
  bool marked;  // the file carries the mark when the child dies
};

class KilledAtAMomentTest : public PrivateFolderTest,
                            public ::testing::WithParamInterface<MomentCase> {};

TEST_P(KilledAtAMomentTest, LeavesTheTableBeforeOrAfterTheChange) {
  const MomentCase& c = GetParam();
  makeMaster(60000, c.work);
  freshTable();
  ASSERT_NO_FATAL_FAILURE(killAt(c.work, c.moment, c.nth));
  expectSoundAfterKill(c.marked);
  // A journal that undid or finished a change is gone; one written before the file was
  // touched is deleted by the next opening, which finds the file without the mark.
  EXPECT_EQ(journalsLeft(), 0u);
}

const MomentCase kMomentCases[] = {
    {"AnalysisJournalWrittenFileUntouched", Work::analysis, JournalMoment::firstWrite, 2, false},
    {"AnalysisJustMarked", Work::analysis, JournalMoment::marked, 1, true},
    {"AnalysisPagesHalfWritten", Work::analysis, JournalMoment::pageWritten, 10, true},
    {"AnalysisCommittedMarkNotCleared", Work::analysis, JournalMoment::journalGone, 2, true},
    {"AnalysisMarkCleared", Work::analysis, JournalMoment::cleared, 1, false},
    {"PurgeJustMarked", Work::purge, JournalMoment::marked, 1, true},
    {"PurgeFirstPageWritten", Work::purge, JournalMoment::pageWritten, 1, true},
    {"PurgeManyPagesWritten", Work::purge, JournalMoment::pageWritten, 300, true},
    {"PurgeCommittedMarkNotCleared", Work::purge, JournalMoment::journalGone, 1, true},
    {"RebuildPagesHalfWritten", Work::rebuild, JournalMoment::pageWritten, 20, true},
    {"RebuildCommittedMarkNotCleared", Work::rebuild, JournalMoment::journalGone, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Moments, KilledAtAMomentTest, ::testing::ValuesIn(kMomentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalVfsTest, AFileMarkedByAnotherUserIsRefusedAndLeftAsItIs) {
  makeMaster(20000, Work::purge);
  freshTable();
  ASSERT_NO_FATAL_FAILURE(killAt(Work::purge, JournalMoment::pageWritten, 1));
  const std::string bytes = TempFolder::read(table());
  // Root, who may change the folder, opens the file another user left marked.
  fs::current_path(app);
  TestRow row{};
  KeyedTable other(testSpec(), kTestFile, &row);
  EXPECT_EQ(other.open(kReadWriteDenyNone).error, FileError::invalidRecordDeclaration);
  other.close();
  fs::current_path(folder.path());
  EXPECT_TRUE(TempFolder::read(table()) == bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(app), fs::directory_iterator()), 1);
  // Its owner's next opening undoes the change the kill cut short.
  EXPECT_EQ(reopen(), "0 20000");
  EXPECT_EQ(lookPlainly(table()).integrity, "ok");
}

TEST_F(JournalVfsTest, AJournalLeftBeforeTheFileWasWrittenNeverUndoesALaterChange) {
  makeMaster(20000, Work::purge);
  freshTable();
  // Killed with its journal whole and the file not yet touched: the journal is left.
  ASSERT_NO_FATAL_FAILURE(killAt(Work::purge, JournalMoment::firstWrite, 1));
  ASSERT_EQ(journalsLeft(), 1u);
  // Another client changes the file meanwhile; replaying the old journal would undo it.
  execPlainly(table(), "DELETE FROM rows WHERE seq <= 10");
  EXPECT_EQ(reopen(), "0 19990");
  // The reopening found the file without the mark: nothing could need the journal.
  EXPECT_EQ(journalsLeft(), 0u);
  const auto [status, report] = runAsNobody([&](std::string&) { return work(Work::analysis); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lookPlainly(table()).rows, 19990 + kAdded);
  EXPECT_EQ(journalsLeft(), 0u);
}

TEST_F(JournalVfsTest, AnEmptyFileBecomesTheTableWithItsJournalElsewhere) {
  TempFolder::write(table(), "");
  ::chmod(table().c_str(), 0666);
  const auto [status, report] = runAsNobody([&](std::string& out) {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    out = std::to_string(static_cast<int>(table.open(kReadWriteDenyNone).error)) + " " +
          std::to_string(table.records());
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "0 0");
  const PlainLook look = lookPlainly(table());
  EXPECT_EQ(look.integrity, "ok");
  EXPECT_EQ(look.keys, 2);
  EXPECT_EQ(journalsLeft(), 0u);
}

TEST_F(JournalVfsTest, AJournalOfAChangeGoingOnIsKeptByAnotherOpening) {
  makeMaster(20000, Work::purge);
  freshTable();
  const auto [status, report] = runAsNobody([&](std::string& out) {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    TestRow row{}, other{};
    KeyedTable changing(testSpec(), kTestFile, &row);
    if (!changing.open(kReadWriteDenyNone).ok()) return 2;
    // The change has written its journal and not yet touched the file, which carries no
    // mark: to a new opening the journal looks like one a killed change left.
    if (const int step = deleteFlagged(changing); step != 0) return step;
    out = std::to_string(journalsLeft()) + " ";
    KeyedTable opening(testSpec(), kTestFile, &other);
    out += std::to_string(static_cast<int>(opening.open(kReadWriteDenyNone).error)) + " ";
    out += std::to_string(static_cast<int>(changing.commitAtomic().error)) + " ";
    out += std::to_string(opening.records());
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "1 0 0 10000");
  EXPECT_EQ(lookPlainly(table()).integrity, "ok");
  EXPECT_EQ(journalsLeft(), 0u);
}

/// Starts the work in a child as uid 65534 and kills it after `delay` (unless it ended).
void runAndKillAfter(const std::function<int()>& body, std::chrono::microseconds delay) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(vc::testing::becomeNobody() ? body() : 120);
  }
  // A pid of -1 would have the kill below reach every process root may signal.
  ASSERT_GT(pid, 0) << "no child";
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

struct TimedCase {
  Work work;
  int rows;  // in the table before
  int kills;
  int added = 0;  // by the analysis
};

class KilledAfterADelayTest : public PrivateFolderTest,
                              public ::testing::WithParamInterface<TimedCase> {};

// The moments are spread over the time the work takes here, measured first.
TEST_P(KilledAfterADelayTest, LeavesTheTableBeforeOrAfterTheChangeAtEveryMoment) {
  const TimedCase& c = GetParam();
  added = c.added;
  makeMaster(c.rows, c.work);
  freshTable();
  const auto began = std::chrono::steady_clock::now();
  const auto [status, report] = runAsNobody([&](std::string&) { return work(c.work); });
  ASSERT_EQ(status, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  for (int k = 0; k < c.kills; ++k) {
    const auto delay = took * (2 * k + 1) / (2 * c.kills);
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us of " +
                 std::to_string(took.count()));
    freshTable();
    runAndKillAfter([&] { return work(c.work); }, delay);
    expectSoundAfterKill(std::nullopt);
  }
}

std::string timedName(const ::testing::TestParamInfo<TimedCase>& info) {
  const TimedCase& c = info.param;
  return std::string(nameOf(c.work)) + std::to_string(c.rows) + "Rows" +
         (c.work == Work::analysis ? "Plus" + std::to_string(c.added) : "");
}

INSTANTIATE_TEST_SUITE_P(Spread, KilledAfterADelayTest,
                         ::testing::Values(TimedCase{Work::analysis, 100000, 5, kAdded},
                                           TimedCase{Work::analysis, 0, 5, 60000},
                                           TimedCase{Work::purge, 200000, 6},
                                           TimedCase{Work::rebuild, 200000, 5}),
                         timedName);
// The large cases, eleven moments each of an analysis of 640,000 rows and of a purge of a
// table that holds them; opt-in, as they take a while:
// --gtest_also_run_disabled_tests --gtest_filter='DISABLED_Large*'
INSTANTIATE_TEST_SUITE_P(DISABLED_Large, KilledAfterADelayTest,
                         ::testing::Values(TimedCase{Work::analysis, 20000, 11, 640000},
                                           TimedCase{Work::analysis, 0, 11, 640000},
                                           TimedCase{Work::purge, 640000, 11}),
                         timedName);
}  // namespace
}  // namespace vc::files
