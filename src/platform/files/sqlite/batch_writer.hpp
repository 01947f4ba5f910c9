// The writing of a stream's batches, private to the keyed-table driver: each batch in one
// short write transaction, into the staging table or the table, on whichever thread holds
// the connection at the time. Nothing here waits for another thread.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/files/record_layout.hpp"
#include "platform/files/sqlite/row_inserter.hpp"
#include "platform/os/file_error.hpp"

namespace vc::files::sqlite {

/// Every call gets the connection from its caller, who holds it (ConnectionHandOff).
///
/// A stream that begins on an empty table writes its batches to the staging table, and
/// foldIn moves them into the table, building the keys from all rows at once
/// (TableSchema). Until then other openings see the table as it was.
///
///   state       | members                              | moves on
///   ready       | no transaction, no failure           | beginWrite        -> writing
///   writing     | inTransaction_                       | commit            -> ready
///               |                                      | any failure       -> failed
///   failed      | failure_ and failed_, no transaction | restart           -> ready
/// The target of the rows goes undecided -> staging or table at the first batch, and
/// staging -> table once the fold is committed; discardStaged takes staging back to
/// undecided, dropping what is staged. How long the open transaction has run, in changes
/// and in time, decides when afterChange and commitIfLong commit it.
///
/// Invariants, asserted in debug builds after each change: a failure is recorded exactly
/// when failed_ is set; a recorded failure means no write transaction is open (the failure
/// rolled it back). Once failed, write and foldIn answer the failure and write nothing.
class BatchWriter {
 public:
  /// `stopReads` ends the reads the opening's cursors have going, before a transaction
  /// begins: it runs on the opening's thread only, because a batch handed to a helper has
  /// its transaction begun before.
  BatchWriter(const TableSpec& layout, std::function<void()> stopReads);

  /// Prepares the inserts into the table on db; SQLite's code.
  int prepare(sqlite3* db);
  /// Drops the statements, before their connection closes.
  void release();

  /// A new stream: the target undecided, no failure.
  void restart();
  /// The stream over: the statements on the staging table dropped.
  void endStream();
  /// ADD outside a stream: the row written at once.
  FileError insertNow(sqlite3* db, const unsigned char* record);

  /// A write transaction, waiting for another opening's lock as long as the connection's
  /// busy time allows; one already open is kept.
  FileStatus beginWrite(sqlite3* db);
  FileStatus commit(sqlite3* db);
  /// The batch (whole records, in their order) written and committed, and emptied; on
  /// failure rolled back and dropped. The stream's failure once it has failed.
  FileStatus write(sqlite3* db, std::vector<unsigned char>& batch);
  /// The staged rows folded into the table and committed; only a committed fold ends the
  /// staging.
  FileStatus foldIn(sqlite3* db);
  /// Drops the staging table with what it holds, after a failure.
  void discardStaged(sqlite3* db);
  /// After a change made in the open transaction: a transaction that has grown long is
  /// committed.
  void afterChange(sqlite3* db);
  /// The open transaction committed when it has grown long.
  void commitIfLong(sqlite3* db);

  bool inTransaction() const { return inTransaction_; }
  bool staged() const { return target_ == Target::staging; }
  /// The first failure, for the thread that holds the connection.
  const std::optional<FileStatus>& failure() const { return failure_; }
  /// Whether a failure is recorded, for any thread, without holding the connection.
  bool failedMeanwhile() const { return failed_.load(std::memory_order_acquire); }
  /// The stream's answer: the first failure, or none; either way none is recorded after.
  FileStatus takeFailure();

 private:
  FileStatus failed(sqlite3* db, FileStatus status);
  bool transactionIsLong() const;
  void checkInvariants() const;

  const TableSpec& layout_;
  std::function<void()> stopReads_;
  RowInserter table_;
  RowInserter staging_;
  enum class Target { undecided, staging, table } target_ = Target::undecided;
  std::optional<FileStatus> failure_;
  // Set with failure_, by whichever thread meets the failure, so that the opening's thread
  // can tell without waiting for the helper.
  std::atomic<bool> failed_{false};
  bool inTransaction_ = false;
  std::size_t changesInTransaction_ = 0;
  std::chrono::steady_clock::time_point transactionBegan_;
};

}  // namespace vc::files::sqlite
