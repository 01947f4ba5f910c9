#include "platform/files/sqlite/batch_writer.hpp"

#include <cassert>
#include <utility>

#include "platform/files/keyed_table.hpp"
#include "platform/files/sqlite/connection.hpp"
#include "platform/files/sqlite/key_cursor.hpp"
#include "platform/files/sqlite/sqlite_support.hpp"
#include "platform/files/sqlite/table_schema.hpp"

namespace vc::files::sqlite {
namespace {

// A batch of deletes is committed after this long, so that a pass that deletes now and
// then does not keep other openings' writes out for the whole pass.
constexpr std::chrono::milliseconds kLongestTransaction{250};

}  // namespace

BatchWriter::BatchWriter(const TableSpec& layout, std::function<void()> stopReads)
    : layout_(layout),
      stopReads_(std::move(stopReads)),
      table_(layout, /*staging=*/false),
      staging_(layout, /*staging=*/true) {}

int BatchWriter::prepare(sqlite3* db) {
  return table_.prepare(db);
}

void BatchWriter::release() {
  table_.release();
  staging_.release();
}

void BatchWriter::restart() {
  target_ = Target::undecided;
  failure_.reset();
  failed_.store(false, std::memory_order_relaxed);
  checkInvariants();
}

void BatchWriter::endStream() {
  staging_.release();
}

FileError BatchWriter::insertNow(sqlite3* db, const unsigned char* record) {
  stopReads_();
  const int rc = table_.insert(record, 1);
  noteTableWrite();
  return rc == SQLITE_DONE ? FileError::none : statusOf(db, rc).error;
}

FileStatus BatchWriter::failed(sqlite3* db, FileStatus status) {
  if (inTransaction_) {
    // Rolls the batch back: the table stays as it was before it.
    (void)exec(db, "ROLLBACK");
    inTransaction_ = false;
  }
  if (!failure_) {
    failure_ = status;
    failed_.store(true, std::memory_order_release);
  }
  checkInvariants();
  return status;
}

FileStatus BatchWriter::beginWrite(sqlite3* db) {
  if (inTransaction_) return {};
  stopReads_();
  // Waits for another opening's lock as long as the connection's busy time allows.
  if (const int rc = exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    return failed(db, statusOf(db, rc));
  }
  inTransaction_ = true;
  changesInTransaction_ = 0;
  transactionBegan_ = std::chrono::steady_clock::now();
  return {};
}

FileStatus BatchWriter::commit(sqlite3* db) {
  if (!inTransaction_) return {};
  const int rc = exec(db, "COMMIT");
  noteTableWrite();
  if (rc != SQLITE_OK) return failed(db, statusOf(db, rc));
  inTransaction_ = false;
  checkInvariants();
  return {};
}

FileStatus BatchWriter::write(sqlite3* db, std::vector<unsigned char>& batch) {
  if (failure_) return *failure_;
  if (batch.empty()) return {};
  // The batch goes whole or not at all: a failure rolls it back, and it is not kept.
  struct DropOnFailure {
    std::vector<unsigned char>& batch;
    const std::optional<FileStatus>& failure;
    ~DropOnFailure() {
      if (failure) batch.clear();
    }
  } drop{batch, failure_};
  if (FileStatus st = beginWrite(db); !st.ok()) return st;
  const TableSchema schema(layout_);
  if (target_ != Target::table) {
    bool empty = false, staged = false;
    if (const int rc = schema.probe(db, empty, staged); rc != SQLITE_OK) {
      return failed(db, statusOf(db, rc));
    }
    if (target_ == Target::undecided && empty && !staged) {
      if (const int rc = schema.createStaging(db); rc != SQLITE_OK) {
        return failed(db, statusOf(db, rc));
      }
      target_ = Target::staging;
    } else if (target_ == Target::undecided || !staged) {
      // Rows already in the table, someone else's stream staging, or our staged rows
      // folded in by another opening: from now on rows go to the table with its keys.
      target_ = Target::table;
    }
  }
  if (target_ == Target::staging && !staging_.prepared()) {
    if (const int rc = staging_.prepare(db); rc != SQLITE_OK) {
      return failed(db, statusOf(db, rc));
    }
  }
  RowInserter& into = target_ == Target::staging ? staging_ : table_;
  if (const int rc = into.insert(batch.data(), batch.size() / layout_.recordLength);
      rc != SQLITE_DONE) {
    return failed(db, statusOf(db, rc));
  }
  batch.clear();
  return commit(db);
}

FileStatus BatchWriter::foldIn(sqlite3* db) {
  if (failure_) return *failure_;
  if (target_ != Target::staging) return {};
  if (FileStatus st = beginWrite(db); !st.ok()) return st;
  staging_.release();  // the staging table goes; a statement on it would hold it
  const TableSchema schema(layout_);
  bool empty = false, staged = false;
  if (const int rc = schema.probe(db, empty, staged); rc != SQLITE_OK) {
    return failed(db, statusOf(db, rc));
  }
  // The keys of a table that was empty are made from all its rows at once, by sorting.
  // With the usual cache one thread sorts nearly all of it; with the small one the sort is
  // cut into runs that the connection's sort threads take at once, which makes the keys in
  // about three quarters of the time.
  if (empty) useCacheSize(db, CacheSize::sortRuns);
  const int rc = schema.foldStaging(db);
  if (empty) useCacheSize(db, CacheSize::usual);
  if (rc != SQLITE_OK) return failed(db, statusOf(db, rc));
  // Only a fold that is committed ends the staging: one rolled back leaves it as it was.
  if (FileStatus st = commit(db); !st.ok()) return st;
  target_ = Target::table;
  return {};
}

void BatchWriter::discardStaged(sqlite3* db) {
  if (target_ != Target::staging) return;
  staging_.release();  // a statement on the staging table would hold it
  // Dropping a table takes no new page in the file and few in the journal, so it gets
  // through where the batches did not. Should it fail too, the rows stay staged, out of
  // every reader's sight, as those of a stream that was killed.
  if (beginWrite(db).ok()) {
    if (const int rc = TableSchema(layout_).dropStaging(db); rc != SQLITE_OK) {
      (void)failed(db, statusOf(db, rc));
    } else {
      (void)commit(db);
    }
  }
  target_ = Target::undecided;
}

bool BatchWriter::transactionIsLong() const {
  return changesInTransaction_ >= KeyedTable::kStreamBatchRows ||
         std::chrono::steady_clock::now() - transactionBegan_ > kLongestTransaction;
}

void BatchWriter::afterChange(sqlite3* db) {
  ++changesInTransaction_;
  // A failure here is kept as the stream's and answered by its end.
  if (transactionIsLong()) (void)commit(db);
}

void BatchWriter::commitIfLong(sqlite3* db) {
  // A failure here is kept as the stream's and answered by its end.
  if (inTransaction_ && transactionIsLong()) (void)commit(db);
}

FileStatus BatchWriter::takeFailure() {
  failed_.store(false, std::memory_order_relaxed);
  return std::exchange(failure_, std::nullopt).value_or(FileStatus{});
}

void BatchWriter::checkInvariants() const {
  assert(failure_.has_value() == failed_.load(std::memory_order_relaxed));
  assert(!failure_ || !inTransaction_);
}

}  // namespace vc::files::sqlite
