// A table in a folder its user cannot change, for the tests of the journal kept in the
// user's private journal folder: the folders, a master table to copy, the work of an
// analysis, a purge or a rebuild of the keys as that user, and what a plain client reads.
//
// Tests run as root, which may change any folder: each case works as uid 65534 in forked
// children (support/as_nobody.hpp) on a folder owned by root (mode 0755) that holds a table
// the child's user may write (mode 0666), with a journal folder of that user's (0700).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "keyed_test_table.hpp"
#include "platform/files/file_driver.hpp"
#include "platform/files/keyed_table.hpp"
#include "platform/files/sqlite/journal_vfs.hpp"
#include "platform/files/sqlite/private_journal.hpp"
#include "platform/files/test_hooks.hpp"
#include "support/as_nobody.hpp"
#include "support/plain_sqlite.hpp"
#include "support/temp_folder.hpp"

namespace vc::files::testing {

namespace fs = std::filesystem;
using vc::testing::kNobody;
using vc::testing::runAsNobody;
using vc::testing::TempFolder;

inline constexpr int kAdded = 25000;  // an analysis's rows: batches of 10,000, 10,000 and 5,000
inline constexpr int kBatch = 10000;  // the rows a stream commits at a time

enum class Work { analysis, purge, rebuild };

inline const char* nameOf(Work work) {
  switch (work) {
    case Work::analysis:
      return "analysis";
    case Work::purge:
      return "purge";
    case Work::rebuild:
      return "rebuild";
  }
  return "?";
}

/// What a plain SQLite client (root, the system's own file system) reads of a file.
struct PlainLook {
  int rc = SQLITE_OK;  // of the first statement that failed
  std::string integrity;
  long long rows = -1;
  long long keys = -1;
};

inline PlainLook lookPlainly(const fs::path& file) {
  PlainLook out;
  sqlite3* db = nullptr;
  out.rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const auto one = [&](const char* sql, auto&& take) {
    if (out.rc != SQLITE_OK) return;
    sqlite3_stmt* st = nullptr;
    out.rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (out.rc == SQLITE_OK) {
      const int step = sqlite3_step(st);
      if (step == SQLITE_ROW) {
        take(st);
      } else {
        out.rc = step == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
      }
    }
    sqlite3_finalize(st);
  };
  if (out.rc == SQLITE_OK) {
    const vc::testing::IntegrityAnswer check = vc::testing::checkIntegrity(db);
    out.rc = check.rc;
    out.integrity = check.text;
  }
  one("SELECT count(*) FROM rows",
      [&](sqlite3_stmt* st) { out.rows = sqlite3_column_int64(st, 0); });
  one("SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'rows_%'",
      [&](sqlite3_stmt* st) { out.keys = sqlite3_column_int64(st, 0); });
  sqlite3_close(db);
  return out;
}

inline void execPlainly(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// In a child: the moment at which it kills itself, and how many of them to let pass.
inline sqlite::JournalMoment killMoment = sqlite::JournalMoment::firstWrite;
inline std::atomic<int> killCountdown{0};

inline void killAtMoment(sqlite::JournalMoment moment) {
  if (moment == killMoment && --killCountdown == 0) ::raise(SIGKILL);
}

/// The folders of one case: a read-only app folder with the table, and the journal folder.
class PrivateFolderTest : public ::testing::Test {
 protected:
  PrivateFolderTest() {
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    fs::create_directory(app);
    fs::create_directory(journals);
    EXPECT_EQ(::chown(journals.c_str(), kNobody, kNobody), 0);
    ::chmod(journals.c_str(), 0700);
  }

  /// Makes the master table as root: `rows` rows, half of them with FLAG 1, in a plain
  /// (rollback-journal) file; without the first key for the rebuild.
  void makeMaster(int rows, Work work, bool writeAheadForm = false) {
    fs::current_path(app);
    {
      TestRow row{};
      KeyedTable table(testSpec(), kTestFile, &row);
      ASSERT_TRUE(table.create().ok());
      ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
      ASSERT_TRUE(table.stream().ok());
      char name[16];
      for (int i = 0; i < rows; ++i) {
        std::snprintf(name, sizeof name, "r%07d", i);
        row.set(name, i % 2, "old");
        ASSERT_EQ(table.add(), FileError::none);
      }
      ASSERT_TRUE(table.flush().ok());
    }
    if (work == Work::rebuild) execPlainly(table(), "DROP INDEX rows_byname");
    if (!writeAheadForm) execPlainly(table(), "PRAGMA journal_mode=DELETE");
    fs::copy_file(table(), master);
    fs::current_path(folder.path());
    switch (work) {
      case Work::analysis:
        // Batch by batch; into an empty table all at once at the end, or batch by batch
        // when the next opening folds in the rows a killed stream left staged.
        for (int n = 0; n < added; n += kBatch) valid.insert(rows + n);
        valid.insert(rows + added);
        break;
      case Work::purge:
        valid = {rows, rows / 2};
        break;
      case Work::rebuild:
        valid = {rows};
        break;
    }
  }

  /// A fresh copy of the master: a new file, with no journal of an earlier run.
  void freshTable() {
    fs::remove(table());
    for (const auto& e : fs::directory_iterator(journals)) fs::remove(e.path());
    fs::copy_file(master, table());
    ::chmod(table().c_str(), 0666);
  }

  fs::path table() const { return app / kTestFile; }

  std::size_t journalsLeft() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(journals)) ++n;
    return n;
  }

  /// The work, in a child as uid 65534 in the app folder; its answer is the exit status.
  int work(Work w) const {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    if (w == Work::rebuild) return table.rebuildKeys().ok() ? 0 : 1;
    if (!table.open(kReadWriteDenyNone).ok()) return 2;
    if (w == Work::analysis) {
      if (!table.stream().ok()) return 3;
      char name[16];
      for (int i = 0; i < added; ++i) {
        std::snprintf(name, sizeof name, "n%07d", i);
        row.set(name, 0, "new");
        if (table.add() != FileError::none) return 4;
      }
      return table.flush().ok() ? 0 : 5;
    }
    if (const int step = deleteFlagged(table); step != 0) return step;
    return table.commitAtomic().ok() ? 0 : 9;
  }

  /// The purge's change on an open table, up to its commit: the rows with FLAG 1 deleted
  /// in an atomic change. The answer is 0, or the step that failed.
  static int deleteFlagged(KeyedTable& table) {
    if (!table.beginAtomic(std::chrono::seconds(0)).ok()) return 6;
    std::vector<std::int64_t> doomed;
    if (!table
             .scanKey(KeyId{1}, 1,
                      [&](std::int64_t id, std::string_view flag) {
                        if (flag[0] == 1) doomed.push_back(id);
                        return true;
                      })
             .ok()) {
      return 7;
    }
    return table.deleteRows(doomed).ok() ? 0 : 8;
  }

  /// Runs the work as uid 65534 and kills it at the nth time it reaches moment.
  void killAt(Work w, sqlite::JournalMoment moment, int nth) const {
    const auto [status, report] = runAsNobody([&](std::string&) {
      killMoment = moment;
      killCountdown = nth;
      sqlite::setJournalProbeForTests(killAtMoment);
      return work(w);
    });
    ASSERT_EQ(status, -1) << "the child was to die at that moment, and ended with " << status;
  }

  /// The next opening by the user who worked: rebuilds the keys when the open asks for
  /// it, as the open with recovery does. The report is "<status> <rows>".
  std::string reopen() const {
    const auto [status, report] = runAsNobody([&](std::string& out) {
      if (::chdir(app.c_str()) != 0) return 121;
      sqlite::setPrivateJournalFolderForTests(journals.string());
      TestRow row{};
      KeyedTable table(testSpec(), kTestFile, &row);
      FileStatus st = table.open(kReadWriteDenyNone);
      if (st.error == FileError::keyFileMustBeRebuilt) {
        if (st = table.rebuildKeys(); st.ok()) st = table.open(kReadWriteDenyNone);
      }
      out = std::to_string(static_cast<int>(st.error)) + " " + std::to_string(table.records());
      return 0;
    });
    EXPECT_EQ(status, 0);
    return report;
  }

  /// After a kill: a plain client reads a sound state of the table or refuses the file;
  /// after the next opening of the user who worked, every client reads a sound state.
  void expectSoundAfterKill(std::optional<bool> marked) {
    const PlainLook left = lookPlainly(table());
    if (marked) {
      EXPECT_EQ(left.rc == SQLITE_NOTADB, *marked) << "rc " << left.rc;
    }
    if (left.rc == SQLITE_OK) {
      EXPECT_EQ(left.integrity.substr(0, 200), "ok");
      EXPECT_TRUE(valid.count(left.rows)) << left.rows;
    } else {
      EXPECT_EQ(left.rc, SQLITE_NOTADB);  // refused, never read half-written
    }
    const std::string reopened = reopen();
    const PlainLook after = lookPlainly(table());
    ASSERT_EQ(after.rc, SQLITE_OK);
    EXPECT_EQ(after.integrity.substr(0, 200), "ok");
    EXPECT_TRUE(valid.count(after.rows)) << after.rows;
    EXPECT_EQ(after.keys, 2);
    EXPECT_EQ(reopened, "0 " + std::to_string(after.rows));
  }

  TempFolder folder;
  fs::path app = folder.path() / "app";
  fs::path journals = folder.path() / "journals";
  fs::path master = folder.path() / "master.dat";
  int added = kAdded;  // the rows the analysis adds
  std::set<long long> valid;
};
}  // namespace vc::files::testing
