// The purge's table work, without a window: that both passes are applied, each whole or
// nothing (refusals, a peer's lock, a read-only file, a process killed inside a pass).
// Which rows each pass takes is the planner's, tested in purge_planner_test.cpp.
#include "analysis/purge_table.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/test_hooks.hpp"
#include "purge_fixture.hpp"
#include "store/store.hpp"
#include "support/as_nobody.hpp"
#include "support/plain_sqlite.hpp"
#include "support/write_lock_holder.hpp"

namespace vc::analysis {
namespace {

using testing::kExample;
using testing::Row;
using testing::textOf;
using vc::files::FaultPoint;
using vc::files::FileError;
using vc::store::RES;
using vc::store::resumen;
using vc::store::ResumenFile;

/// The wait for another process's lock that the tests give each pass.
constexpr std::chrono::seconds kLockWait{10};

/// The purge of this thread's resumen, through its buffer.
PurgeOutcome purge(const PurgeOptions& options = {}, std::chrono::seconds lockWait = kLockWait) {
  return purgeTable(resumen(), RES, lockWait, options);
}

std::string integrity() {
  return vc::testing::plainIntegrity("resumen.dat");
}

class PurgeTableTest : public testing::PurgeFixture {
 protected:
  ~PurgeTableTest() override { vc::files::clearFaults(); }

  struct Snapshot {
    std::vector<std::string> byName = rowsBy(ResumenFile::indnom);
    std::vector<std::string> byModule = rowsBy(ResumenFile::indmod);
    bool operator==(const Snapshot&) const = default;
  };
};

// The worked example before any pass and after pass 1 (FECHA gone).
std::vector<std::string> exampleWithout(std::vector<int> gone) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kExample.size(); ++i) {
    if (std::find(gone.begin(), gone.end(), static_cast<int>(i + 1)) == gone.end()) {
      out.push_back(textOf(kExample[i]));
    }
  }
  return out;
}

TEST_F(PurgeTableTest, ARefusalInsideAPassUndoesThatPassAndSkipsTheRest) {
  struct Case {
    const char* name;
    FaultPoint point;
    std::uint64_t nth;  // arrivals counted from the purge's start
    int committed;
    std::vector<int> gone;
  };
  // Pass 1 deletes one row (FECHA), pass 2 two (CNT).
  const Case cases[] = {
      {"DELETE refused in pass 1", FaultPoint::deleteRow, 1, 0, {}},
      {"DELETE refused at the first row of pass 2", FaultPoint::deleteRow, 2, 1, {3}},
      {"DELETE refused after pass 2 deleted a row", FaultPoint::deleteRow, 3, 1, {3}},
      {"FLUSH refused at the end of pass 1", FaultPoint::commit, 1, 0, {}},
      {"FLUSH refused at the end of pass 2", FaultPoint::commit, 2, 1, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(afresh(kExample));
    vc::files::refuseAt(c.point, c.nth, FileError::accessDenied);
    const PurgeOutcome outcome = purge();
    vc::files::clearFaults();
    EXPECT_EQ(outcome.status.error, FileError::accessDenied);
    EXPECT_EQ(outcome.passesCommitted, c.committed);
    EXPECT_EQ(rowsBy(ResumenFile::indnom), exampleWithout(c.gone));
    EXPECT_EQ(resumen().records(), kExample.size() - c.gone.size());
    // The opening is left fit for use: a purge now completes the work.
    EXPECT_TRUE(purge().ok());
    EXPECT_EQ(rowsBy(ResumenFile::indnom), exampleWithout({1, 2, 3}));
  }
}

// 100 names declared once, 50 pairs with one type, 30 pairs with two (of equal key, so
// that they read in the order they were added), each times scale: pass 1 deletes 100 * scale
// rows, pass 2 another 100 * scale. At scale 20 each pass deletes a large part of a table
// of thousands of rows, which the table does by another way than row by row.
std::vector<Row> mixedTable(int scale) {
  // Names are appended, not concatenated, which keeps GCC 12's -Wrestrict quiet.
  const auto named = [](char letter, int n) {
    std::string name(1, letter);
    name.append(std::to_string(n));
    return name;
  };
  std::vector<Row> rows;
  for (int i = 0; i < 100 * scale; ++i) rows.push_back({named('S', 10000 + i), "LONG"});
  for (int i = 0; i < 50 * scale; ++i) {
    rows.push_back({named('E', 10000 + i), "LONG", "MODA"});
    rows.push_back({named('E', 10000 + i), "LONG", "MODB", 1});
  }
  for (int i = 0; i < 30 * scale; ++i) {
    rows.push_back({named('D', 10000 + i), "LONG", "MODA", 0, "first"});
    rows.push_back({named('D', 10000 + i), "SHORT", "MODA", 0, "second"});
  }
  return rows;
}

/// What both passes leave of mixedTable(scale), in either key order.
std::vector<std::string> mixedTablePurged(int scale) {
  std::vector<std::string> out;
  for (int i = 0; i < 30 * scale; ++i) {
    std::string name = "D";
    name.append(std::to_string(10000 + i));
    out.push_back(textOf(Row{name, "LONG", "MODA", 0, "first"}));
    out.push_back(textOf(Row{name, "SHORT", "MODA", 0, "second"}));
  }
  return out;
}

TEST_F(PurgeTableTest, CommitsBothPassesInOrderAndASecondPurgeDeletesNothing) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"the worked example", kExample, exampleWithout({1, 2, 3})},
      {"a mixed table", mixedTable(1), mixedTablePurged(1)},
      {"an empty table", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(afresh(c.rows));
    std::vector<PurgePass> committed;
    PurgeOptions options;
    options.afterPass = [&](PurgePass pass) { committed.push_back(pass); };
    const PurgeOutcome first = purge(options);
    EXPECT_TRUE(first.ok()) << static_cast<int>(first.status.error);
    EXPECT_EQ(first.passesCommitted, 2);
    EXPECT_EQ(committed,
              (std::vector<PurgePass>{PurgePass::declaredOnce, PurgePass::typesAllEqual}));
    EXPECT_EQ(first.rowsDeleted, c.rows.size() - c.left.size());
    EXPECT_EQ(rowsBy(ResumenFile::indnom), c.left);
    EXPECT_EQ(resumen().records(), c.left.size());

    const Snapshot once;
    const PurgeOutcome second = purge();
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(second.rowsDeleted, 0u);
    EXPECT_EQ(Snapshot{}, once);
  }
}

// Runs body in a child process, as this user, that shares nothing open with this one;
// answers how it ended (exit status, or 128 + signal).
template <class Body>
int inChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST_F(PurgeTableTest, AProcessKilledInsideAPassLeavesTheTableAsBeforeThatPass) {
  struct Case {
    int scale;
    PurgePass pass;
    std::uint64_t killedAfter;  // deletes of that pass
  };
  // At scale 20 the deletes of a pass are heard once, when all are made.
  constexpr PurgePass kOnce = PurgePass::declaredOnce;
  constexpr PurgePass kEqual = PurgePass::typesAllEqual;
  const Case cases[] = {{1, kOnce, 1},    {1, kOnce, 57},    {1, kOnce, 100},   {1, kEqual, 1},
                        {1, kEqual, 100}, {20, kOnce, 2000}, {20, kEqual, 2000}};
  int builtScale = 0;
  std::optional<Snapshot> beforePass1, beforePass2;
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + ", killed after delete " +
                 std::to_string(c.killedAfter) + " of pass " +
                 std::to_string(static_cast<int>(c.pass)));
    if (builtScale != c.scale) {
      builtScale = c.scale;
      ASSERT_NO_FATAL_FAILURE(afresh(mixedTable(c.scale)));
      beforePass1.emplace();
      // The state pass 1 leaves, from a purge whose pass 2 is refused at its end.
      vc::files::refuseAt(FaultPoint::commit, 2, FileError::accessDenied);
      ASSERT_EQ(purge().passesCommitted, 1);
      vc::files::clearFaults();
      beforePass2.emplace();
      ASSERT_EQ(beforePass2->byName.size(), 160u * static_cast<unsigned>(c.scale));
    }
    ASSERT_NO_FATAL_FAILURE(afresh(mixedTable(c.scale)));
    close();
    const int ended = inChild([&] {
      if (!resumen().open(vc::files::kReadWriteDenyNone).ok()) return 3;
      PurgeOptions options;
      options.afterDelete = [&](PurgePass pass, std::uint64_t deleted) {
        if (pass == c.pass && deleted == c.killedAfter) ::raise(SIGKILL);
      };
      (void)purge(options);
      return 4;  // not killed
    });
    EXPECT_EQ(ended, 128 + SIGKILL);
    EXPECT_EQ(integrity(), "ok");
    open();
    EXPECT_EQ(Snapshot{}, c.pass == kOnce ? *beforePass1 : *beforePass2);
    // A later purge completes the work.
    EXPECT_TRUE(purge().ok());
    EXPECT_EQ(rowsBy(ResumenFile::indnom), mixedTablePurged(c.scale));
    EXPECT_EQ(rowsBy(ResumenFile::indmod), mixedTablePurged(c.scale));
    EXPECT_EQ(integrity(), "ok");
  }
}

TEST_F(PurgeTableTest, ARefusalWhileMostOfALargeTableGoesUndoesThatPass) {
  // Scale 20: 5,200 rows; pass 1 deletes 2,000 rows, pass 2 another 2,000.
  struct Case {
    const char* name;
    FaultPoint point;
    std::uint64_t nth;
    int committed;
  };
  const Case cases[] = {
      {"DELETE refused in pass 1", FaultPoint::deleteRow, 1500, 0},
      {"DELETE refused in pass 2", FaultPoint::deleteRow, 2500, 1},
      {"FLUSH refused at the end of pass 1", FaultPoint::commit, 1, 0},
      {"FLUSH refused at the end of pass 2", FaultPoint::commit, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(afresh(mixedTable(20)));
    const Snapshot before;
    vc::files::refuseAt(c.point, c.nth, FileError::fileSystemError);
    const PurgeOutcome outcome = purge();
    vc::files::clearFaults();
    EXPECT_EQ(outcome.status.error, FileError::fileSystemError);
    EXPECT_EQ(outcome.passesCommitted, c.committed);
    if (c.committed == 0) {
      EXPECT_EQ(Snapshot{}, before);
    } else {
      EXPECT_EQ(resumen().records(), 3200u);
    }
    EXPECT_EQ(integrity(), "ok");
    EXPECT_TRUE(purge().ok());
    EXPECT_EQ(rowsBy(ResumenFile::indnom), mixedTablePurged(20));
  }
}

TEST_F(PurgeTableTest, APassWaitsForAnotherProcesssWriteLockOnlyUpToItsWait) {
  struct Case {
    const char* name;
    int heldMs;  // how long the peer keeps its write transaction
    bool purged;
  };
  const Case cases[] = {{"the lock outlasts the wait: nothing is purged", 3000, false},
                        {"the lock ends within the wait: the purge goes on", 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(afresh(kExample));
    close();
    vc::testing::WriteLockHolder peer("resumen.dat", std::chrono::milliseconds(c.heldMs));
    ASSERT_TRUE(peer.locked());
    open();
    const PurgeOutcome outcome = purge({}, /*lockWait=*/std::chrono::seconds(1));
    peer.waitForEnd();
    EXPECT_EQ(outcome.ok(), c.purged);
    if (c.purged) {
      EXPECT_EQ(rowsBy(ResumenFile::indnom), exampleWithout({1, 2, 3}));
    } else {
      EXPECT_EQ(outcome.status.error, FileError::accessDenied);
      EXPECT_EQ(outcome.passesCommitted, 0);
      EXPECT_EQ(rowsBy(ResumenFile::indnom), exampleWithout({}));
    }
  }
}

TEST_F(PurgeTableTest, Pass2SeesWhatAnotherOpeningChangedBetweenThePasses) {
  vc::testing::addResumenRows(kExample);
  // Between the passes another opening adds a CNT of another type, so that CNT now differs
  // and stays whole, and a name in one row, which pass 2 takes as a group of equal types.
  ResumenFile& other = vc::store::resumenAlias();
  ASSERT_TRUE(other.open(vc::files::kReadWriteDenyNone).ok());
  PurgeOptions options;
  options.afterPass = [&](PurgePass pass) {
    if (pass != PurgePass::declaredOnce) return;
    for (const Row& row : {Row{"CNT", "SHORT", "ZZZ"}, Row{"NEW", "LONG"}}) {
      vc::testing::fillRecord(row, vc::store::RESA);
      EXPECT_EQ(other.add(), FileError::none);
    }
  };
  EXPECT_TRUE(purge(options).ok());
  other.close();
  EXPECT_EQ(rowsBy(ResumenFile::indnom),
            (std::vector<std::string>{textOf(kExample[0]), textOf(Row{"CNT", "SHORT", "ZZZ"}),
                                      textOf(kExample[1]), textOf(kExample[3]), textOf(kExample[4]),
                                      textOf(kExample[5]), textOf(kExample[6])}));
}

// Tests run as root, whom file modes do not stop: the purge runs in a child that has
// dropped its privileges to the user nobody (support/as_nobody.hpp), in a folder it owns,
// on a "resumen.dat" that root owns and only lets others read.
TEST_F(PurgeTableTest, AReadOnlyFileIsLeftUntouched) {
  vc::testing::addResumenRows(kExample);
  close();
  ASSERT_EQ(::chown(folder.path().c_str(), vc::testing::kNobody, vc::testing::kNobody), 0);
  ASSERT_EQ(::chmod("resumen.dat", 0444), 0);
  const auto [ended, report] = vc::testing::runAsNobody([](std::string&) {
    if (resumen().open(vc::files::kReadWriteDenyNone).ok()) return 101;  // must be refused
    if (!resumen().open(vc::files::kReadOnlyDenyNone).ok()) return 102;
    const PurgeOutcome outcome = purge();
    return outcome.passesCommitted == 0 ? static_cast<int>(outcome.status.error) : 103;
  });
  EXPECT_EQ(ended, static_cast<int>(FileError::accessDenied));
  ASSERT_EQ(::chmod("resumen.dat", 0644), 0);
  open();
  EXPECT_EQ(rowsBy(ResumenFile::indnom), exampleWithout({}));
  EXPECT_EQ(integrity(), "ok");
}

}  // namespace
}  // namespace vc::analysis
