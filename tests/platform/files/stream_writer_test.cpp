// STREAM and FLUSH on the keyed table (the stream writer): batches, two processes on one
// file, a lock that outlasts the wait, and a process killed in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "keyed_table_fixture.hpp"
#include "peer_process.hpp"
#include "platform/files/keyed_table.hpp"
#include "platform/files/table_view.hpp"
#include "support/plain_sqlite.hpp"

namespace vc::files {
namespace {

using testing::kTestFile;
using testing::Peer;

constexpr std::size_t kBatch = KeyedTable::kStreamBatchRows;

/// A name of eight characters: a letter and a number.
std::string label(char letter, std::size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%07zu", letter, n % 10000000);
  return name;
}

/// What plain SQLite's integrity check says of the test file.
std::string integrity() {
  return vc::testing::plainIntegrity(kTestFile);
}

class StreamWriterTest : public testing::KeyedTableFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(table.sendOption("Recover=10").ok());
    ASSERT_NO_FATAL_FAILURE(openCreating());
  }
  /// This process's rows say "me", to tell them from the peer's.
  void add(const std::string& name, int flag = 0) { KeyedTableFixture::add(name, flag, "me"); }
};

TEST_F(StreamWriterTest, AStreamIsWrittenInBatchesThatOtherProcessesSee) {
  ASSERT_TRUE(table.stream().ok());
  for (std::size_t i = 0; i < 2 * kBatch + 1; ++i) add(label('R', i));
  // Two whole batches are in the file for everyone; the third waits for FLUSH. The table
  // was empty, so the batches wait beside it until the keys are built.
  EXPECT_EQ(Peer({"count"}).finish(), (std::pair<int, std::string>{0, "0\n"}));
  ASSERT_TRUE(table.flush().ok());
  EXPECT_EQ(Peer({"count"}).finish(), (std::pair<int, std::string>{0, "20001\n"}));
  EXPECT_EQ(table.records(), 2 * kBatch + 1);
  EXPECT_EQ(integrity(), "ok");
}

TEST_F(StreamWriterTest, AnotherProcessReadsWhileThisOneStreams) {
  add("A");
  add("B");
  ASSERT_TRUE(table.stream().ok());
  add("C");
  EXPECT_EQ(Peer({"count"}).finish(), (std::pair<int, std::string>{0, "2\n"}));
  ASSERT_TRUE(table.flush().ok());
  EXPECT_EQ(Peer({"count"}).finish(), (std::pair<int, std::string>{0, "3\n"}));
}

TEST_F(StreamWriterTest, ThisOpeningReadsItsOwnStreamedRows) {
  add("B");
  ASSERT_TRUE(table.stream().ok());
  add("A");
  add("C");
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(table.records(), 3u);
  add("D");
  ASSERT_TRUE(table.flush().ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(StreamWriterTest, AViewPlacedAndReadWhileABatchIsWrittenReadsEveryRowOfTheStream) {
  TableView view(table);
  view.setOrder(KeyId{0});
  ASSERT_TRUE(table.stream().ok());
  // The row after a full batch lends that batch to the helper; the view is placed and reads
  // at once, while the helper may still be writing it.
  for (std::size_t i = 0; i < 2 * kBatch + 1; ++i) add(label('V', i));
  view.toLast();
  ASSERT_EQ(view.previous(), FileError::none);
  EXPECT_EQ(row.name(), label('V', 2 * kBatch));
  const CursorPosition last = view.position();
  // Now into the table itself, its rows staged before folded in by the read above.
  for (std::size_t i = 0; i < kBatch + 1; ++i) add(label('W', i));
  view.restore(last);
  ASSERT_EQ(view.next(), FileError::none);
  EXPECT_EQ(row.name(), label('W', 0));
  std::size_t read = 0;
  view.toFirst();
  while (view.next() == FileError::none) ++read;
  EXPECT_EQ(view.errorCode(), FileError::recordNotAvailable);
  EXPECT_EQ(read, 3 * kBatch + 2);
  ASSERT_TRUE(table.flush().ok());
  EXPECT_EQ(table.records(), 3 * kBatch + 2);
  EXPECT_EQ(integrity(), "ok");
}

TEST_F(StreamWriterTest, TwoProcessesAddToOneFileAndNoRowIsLost) {
  struct Case {
    const char* name;
    std::vector<std::string> peer;
    bool weStream;
  };
  const Case cases[] = {
      {"we stream while the peer adds one row at a time", {"add-each", "2000"}, true},
      {"the peer streams while we add one row at a time", {"stream", "40000"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.close();
    std::filesystem::remove(kTestFile);
    SetUp();
    Peer peer(c.peer);
    const std::size_t ours = c.weStream ? 40000 : 2000;
    if (c.weStream) {
      ASSERT_TRUE(table.stream().ok());
    }
    for (std::size_t i = 0; i < ours; ++i) {
      add(label('M', i));
      if (!c.weStream) (void)table.records();  // reads between the other's batches
    }
    if (c.weStream) {
      EXPECT_TRUE(table.flush().ok());
    }
    const auto [status, output] = peer.finish();
    EXPECT_EQ(status, 0) << output;
    const std::vector<std::string> all = names();
    EXPECT_EQ(all.size(), ours + (c.weStream ? 2000 : 40000));
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(table.records(), all.size());
    EXPECT_EQ(integrity(), "ok");
  }
}

TEST_F(StreamWriterTest, ABatchThatCannotBeWrittenIsRolledBackAndAnswered) {
  add("OLD");
  ASSERT_TRUE(table.sendOption("Recover=1").ok());
  ASSERT_TRUE(table.stream().ok());
  for (std::size_t i = 0; i < kBatch + 1; ++i) add(label('N', i));
  // One batch is in; another process now holds the write lock past the wait.
  Peer lock({"write-lock"});
  ASSERT_TRUE(lock.ready());
  // The next batch fills up and is written when the row after it comes: it meets the
  // lock, fails, and what comes after it is dropped, not written later.
  for (std::size_t i = 0; i < kBatch - 1; ++i) add(label('L', i));
  for (const char* name : {"L", "LATE"}) {
    row.set(name, 0);
    EXPECT_EQ(table.add(), FileError::accessDenied) << name;
  }
  lock.stop();
  EXPECT_EQ(lock.finish().first, 0);
  const FileStatus flushed = table.flush();
  EXPECT_EQ(flushed.error, FileError::accessDenied);
  EXPECT_EQ(table.records(), 1 + kBatch);
  const std::vector<std::string> all = names();
  EXPECT_EQ(all.back(), "OLD");
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& n) { return n[0] == 'L'; }),
            0);
  // The stream is over: rows go in again.
  add("AFTER");
  EXPECT_EQ(table.records(), 2 + kBatch);
}

TEST_F(StreamWriterTest, AProcessKilledInAStreamLeavesWholeBatches) {
  // A batch is handed to the stream's helper thread when the row after it comes, so a
  // process killed after its k-th ADD has written kBatch * ((k - 1) / kBatch) rows once the
  // helper is through; killed at once, the batch the helper had in hand may be missing,
  // whole. Either way the rows kept are the first whole batches the peer added.
  table.close();
  struct Case {
    const char* when;
    std::size_t k;
  };
  std::vector<Case> cases;
  for (const char* when : {"stream-kill-written", "stream-kill"}) {
    for (const std::size_t k : {kBatch - 1, kBatch, kBatch + 1, 2 * kBatch + 7}) {
      cases.push_back({when, k});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.when) + " " + std::to_string(c.k));
    const std::size_t k = c.k;
    std::filesystem::remove(kTestFile);
    ASSERT_TRUE(table.create().ok());
    EXPECT_EQ(Peer({c.when, std::to_string(k)}).finish().first, -SIGKILL);
    EXPECT_EQ(integrity(), "ok");
    ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
    const std::size_t written = kBatch * ((k - 1) / kBatch);
    const std::size_t kept = table.records();
    if (std::string(c.when) == "stream-kill-written" || written == 0) {
      EXPECT_EQ(kept, written);
    } else {
      EXPECT_TRUE(kept == written || kept == written - kBatch) << kept;
    }
    // Both key orders hold the same whole rows: the first `kept` the peer added.
    std::vector<std::string> expected;
    for (std::size_t i = 1; i <= kept; ++i) expected.push_back(label('S', i));
    EXPECT_EQ(names(), expected);
    std::vector<std::string> byOrder;
    table.clearToLowest();
    table.set(KeyId{1});
    while (!table.eof()) {
      ASSERT_EQ(table.next(), FileError::none);
      EXPECT_EQ(std::string(row.INFO, 4), "peer");
      byOrder.push_back(row.name());
    }
    std::sort(byOrder.begin(), byOrder.end());
    EXPECT_EQ(byOrder, expected);
    table.close();
    EXPECT_EQ(integrity(), "ok");
    // The next analysis starts from an empty table.
    ASSERT_TRUE(table.remove().ok());
    ASSERT_TRUE(table.create().ok());
    ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
    EXPECT_EQ(table.records(), 0u);
    table.close();
  }
}

}  // namespace
}  // namespace vc::files
