#include "platform/files/sqlite/stream_writer.hpp"

#include <cassert>
#include <optional>
#include <utility>

#include "platform/files/sqlite/connection.hpp"
#include "platform/files/sqlite/sqlite_support.hpp"
#include "platform/files/sqlite/table_schema.hpp"
#include "platform/files/sqlite/time_spent.hpp"

namespace vc::files::sqlite {

StreamWriter::StreamWriter(const TableSpec& layout, ConnectionHandOff& connection,
                           std::function<void()> stopReads)
    : layout_(layout), connection_(connection), batches_(layout, std::move(stopReads)) {}

FileStatus StreamWriter::prepare(Journal journal) {
  journal_ = journal;
  sqlite3* db = connection_.db();
  if (const int rc = batches_.prepare(db); rc != SQLITE_OK) return openFailure(db, rc);
  return {};
}

void StreamWriter::release() {
  connection_.stop();
  batches_.release();
}

void StreamWriter::begin() {
  if (active_) return;
  sqlite3* db = connection_.db();
  active_ = true;
  // The log is copied into the file once, at the end, rather than after every batch:
  // each copy forces the file to disk.
  if (journal_ == Journal::writeAheadLog) useAutoCheckpoint(db, AutoCheckpoint::off);
  batches_.restart();
  pending_.clear();
  checkInvariants();
}

FileError StreamWriter::addNow(const unsigned char* record) {
  return batches_.insertNow(connection_.db(), record);
}

FileError StreamWriter::add(const unsigned char* record) {
  const TimeSpentOn spent(&TimeSpent::adding);
  if (batches_.failedMeanwhile()) {
    (void)connection_.db();  // the batch lent is over, and with it the failure's making
    pending_.clear();        // rows after a failure are dropped
    return batches_.failure()->error;
  }
  // The batch is handed over when the next row comes, so that the stream's end always has
  // a last batch to write and force to disk.
  if (pending_.size() >= kBatchRows * layout_.recordLength) {
    if (const FileStatus st = handOver(); !st.ok()) return st.error;
  }
  pending_.insert(pending_.end(), record, record + layout_.recordLength);
  return FileError::none;
}

FileStatus StreamWriter::handOver() {
  sqlite3* db = connection_.db();  // the batch before is written
  if (const std::optional<FileStatus>& failure = batches_.failure()) {
    pending_.clear();
    return *failure;
  }
  // The write lock is taken here, before the batch is lent: a lock that cannot be had
  // drops the batch, and the row that would have begun the next one.
  if (const FileStatus st = batches_.beginWrite(db); !st.ok()) {
    pending_.clear();
    return st;
  }
  std::swap(pending_, inHand_);
  pending_.clear();
  const bool lent = connection_.lend([this](sqlite3* helperDb) {
    const TimeSpentOn spent(&TimeSpent::writing);
    // The transaction is open, so the write asks nothing of the opening's cursors, which
    // are the opening's thread's alone.
    assert(batches_.inTransaction());
    (void)batches_.write(helperDb, inHand_);
    inHand_.clear();
  });
  if (lent) return {};
  // No thread to be had: the batch is written here.
  const FileStatus st = batches_.write(db, inHand_);
  inHand_.clear();
  return st;
}

FileStatus StreamWriter::beforeDelete() {
  sqlite3* db = connection_.db();
  FileStatus st = batches_.write(db, pending_);
  if (st.ok()) st = batches_.foldIn(db);
  if (st.ok()) st = batches_.beginWrite(db);
  checkInvariants();
  return st;
}

void StreamWriter::afterDelete() {
  batches_.afterChange(connection_.db());
  checkInvariants();
}

void StreamWriter::beforeRead() {
  if (!active_) return;
  sqlite3* db = connection_.db();
  if (batches_.failure()) return;
  // Failures are kept as the stream's and answered by its end.
  if (!pending_.empty()) (void)batches_.write(db, pending_);
  if (batches_.staged()) (void)batches_.foldIn(db);
  batches_.commitIfLong(db);
  checkInvariants();
}

FileStatus StreamWriter::end() {
  if (!active_) return {};
  const TimeSpentOn spent(&TimeSpent::adding);
  connection_.stop();  // the batch lent written first
  sqlite3* db = connection_.db();
  if (!batches_.failure()) (void)batches_.write(db, pending_);
  if (!batches_.failure()) (void)batches_.foldIn(db);
  if (!batches_.failure()) (void)batches_.commit(db);
  // Each step above ends with its transaction committed, or rolled back by its failure.
  assert(!batches_.inTransaction());
  // A stream that staged its rows and could not write them all leaves none of them: the
  // fold would need as much room again as the rows took, which a full disk does not
  // have, and staged rows left behind would be folded into whatever stream comes next.
  if (batches_.failure()) batches_.discardStaged(db);
  if (journal_ == Journal::writeAheadLog) {
    // Copies the log into the file and forces it to disk: FLUSH's promise. When another
    // opening is reading, what it still needs stays in the log, safe all the same.
    (void)sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    useAutoCheckpoint(db, AutoCheckpoint::usual);
  }
  active_ = false;
  pending_.clear();
  batches_.endStream();
  const FileStatus answer = batches_.takeFailure();
  checkInvariants();
  return answer;
}

void StreamWriter::checkInvariants() const {
  // Called with the connection held: nothing is lent, so inHand_ is the caller's to read.
  assert(inHand_.empty());
  if (!active_) {
    assert(pending_.empty() && !batches_.staged() && !batches_.inTransaction() &&
           !batches_.failure());
  }
}

}  // namespace vc::files::sqlite
