// The changes of one opening between STREAM and FLUSH, private to the keyed-table driver:
// written in bounded batches, so that the write lock is held for short stretches and
// other openings' writes get through in between, and never lost without a word.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/files/keyed_table.hpp"
#include "platform/files/record_layout.hpp"
#include "platform/files/sqlite/batch_writer.hpp"
#include "platform/files/sqlite/connection_hand_off.hpp"
#include "platform/files/sqlite/journal_mode.hpp"
#include "platform/os/file_error.hpp"

namespace vc::files::sqlite {

/// Added rows wait in memory until a batch is full, and are then written in one short
/// transaction (BatchWriter) by the connection's helper thread (ConnectionHandOff), while
/// the caller reads and adds the next rows; the lock is held only while a batch is
/// written. Deletes join a write transaction that is committed after a batch of them or
/// after a short while.
///
/// The caller takes the write lock itself before it lends the batch, so that a lock that
/// cannot be had is answered by the ADD that handed the batch over, as a batch written on
/// the caller's thread would answer it; a batch that fails later is answered by the next
/// ADD that finds it failed. Every other operation of the opening reaches the connection
/// through the hand-off, which first waits until the batch lent is written.
///
/// This opening folds staged rows in before it reads or deletes, so that it always reads
/// its own changes.
///
///   state     | members                                  | moves on
///   idle      | !active_; nothing pending, lent, staged; | begin              -> streaming
///             | no transaction, no failure               |
///   streaming | active_; rows in pending_; at most one   | add: a full batch lent
///             | batch lent (inHand_); a transaction open | a batch, a delete's commit or
///             | only for deletes or while a batch is lent| the fold fails     -> failed
///   failed    | active_ and a failure recorded; no       | add drops its row and answers
///             | transaction                              | the failure
///   any       |                                          | end (FLUSH)        -> idle
/// End writes the last batch, folds the staged rows in and answers the stream's first
/// failure. After a failure the rows still staged are dropped, never folded in: a stream
/// that began on an empty table leaves it empty, and one that wrote to the table leaves
/// the batches it committed there before the failure. The invariants of the states are
/// asserted in debug builds whenever the connection is held.
class StreamWriter {
 public:
  /// Rows in one batch.
  static constexpr std::size_t kBatchRows = KeyedTable::kStreamBatchRows;

  /// `stopReads` ends the reads the opening's cursors have going, before each write.
  StreamWriter(const TableSpec& layout, ConnectionHandOff& connection,
               std::function<void()> stopReads);
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  FileStatus prepare(Journal journal);
  void release();

  void begin();
  bool active() const { return active_; }
  /// ADD during the stream: none, or the failure that stopped the stream.
  FileError add(const unsigned char* record);
  /// ADD outside a stream: the row written at once.
  FileError addNow(const unsigned char* record);
  /// Before a DELETE during the stream: everything before it written, a write
  /// transaction open. Not ok when the stream has failed; the delete must not be made.
  FileStatus beforeDelete();
  /// After a DELETE during the stream.
  void afterDelete();
  /// Before this opening reads during the stream: its own changes made readable.
  void beforeRead();
  /// FLUSH: the rest written and folded in, the stream over. The stream's first failure.
  FileStatus end();

 private:
  FileStatus handOver();
  void checkInvariants() const;

  const TableSpec& layout_;
  ConnectionHandOff& connection_;
  BatchWriter batches_;
  Journal journal_ = Journal::writeAheadLog;
  bool active_ = false;
  std::vector<unsigned char> pending_;  // whole records, in the order they were added
  std::vector<unsigned char> inHand_;   // the batch lent to the helper
};

}  // namespace vc::files::sqlite
