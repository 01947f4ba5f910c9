// The keyed table's rows and cursor: STREAM and FLUSH, RECORDS, ADD and DELETE, and the
// reads of one row at a time in a key's order (SET, EOF, NEXT, PREVIOUS, positions).
#include <sqlite3.h>

#include "platform/files/keyed_table.hpp"
#include "platform/files/sqlite/opening.hpp"
#include "platform/files/table_view.hpp"

namespace vc::files {

// A stream is refused when the table is not open or atomic_ is set. Otherwise the writer begins
// buffering adds.
FileStatus KeyedTable::stream() {
  if (open_ == nullptr || atomic_) return FileStatus::of(FileError::accessDenied);
  open_->writer.begin();
  return {};
}

FileStatus KeyedTable::flush() {
  // With nothing open there is nothing to flush, and that counts as success.
  if (open_ == nullptr) return {};
  return open_->writer.end();
}

std::uint64_t KeyedTable::records() {
  if (open_ == nullptr) return 0;
  const Open::Use use = open_->readable();
  // The stale reads of this opening's cursor and of every view's cursor are stopped before the
  // count runs.
  use.cursor.stopStale();
  for (TableView* view : views_) view->cursor().stopStale();
  sqlite3_stmt* st = use.count.get();
  std::uint64_t n = 0;
  // A step that yields no row leaves the count at 0.
  if (sqlite3_step(st) == SQLITE_ROW) n = static_cast<std::uint64_t>(sqlite3_column_int64(st, 0));
  // The reset lets the shared count statement run again on the next call.
  sqlite3_reset(st);
  return n;
}

FileError KeyedTable::add() {
  if (open_ == nullptr) return error_ = FileError::accessDenied;
  sqlite::StreamWriter& writer = open_->writer;
  // Inside a stream the row goes to the writer's batch; outside one it is written at once. Either
  // result is kept in error_.
  return error_ = writer.active() ? writer.add(record_) : writer.addNow(record_);
}

FileError KeyedTable::deleteCurrent() {
  // A delete needs a current row; with none, nothing is touched.
  if (open_ == nullptr || !open_->cursorState().current()) {
    return error_ = FileError::recordNotAvailable;
  }
  sqlite::StreamWriter& writer = open_->writer;
  if (writer.active()) {
    // A failure of the stream's preparation ends the delete before anything is erased.
    if (const FileStatus st = writer.beforeDelete(); !st.ok()) return error_ = st.error;
  }
  stopReads();
  const Open::Use use = open_->connected();
  sqlite3_stmt* st = use.erase.get();
  // The row erased is the one the cursor stands on, by its id.
  sqlite3_bind_int64(st, 1, *use.cursor.current());
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite::noteTableWrite();
  if (writer.active()) writer.afterDelete();
  // The cursor has no current row after the attempt, whether the erase succeeded or failed.
  use.cursor.forgetCurrent();
  return error_ = rc == SQLITE_DONE ? FileError::none : sqlite::statusOf(use.db, rc).error;
}

void KeyedTable::clearToLowest() {
  files::clearToLowest(layout_, record_);
}

void KeyedTable::set(KeyId key) {
  if (open_ != nullptr) open_->readable().cursor.set(key.index);
}

bool KeyedTable::eof() {
  if (open_ == nullptr) return true;
  sqlite::KeyCursor& cursor = open_->readable().cursor;
  const bool more = cursor.peek();
  // Each call sets error_ from the cursor, which clears it when the peek succeeded; bof below only
  // overwrites it when the cursor reports an error.
  error_ = cursor.lastError();
  return !more;
}

FileError KeyedTable::next() {
  error_ = open_ == nullptr ? FileError::recordNotAvailable : open_->readable().cursor.next();
  return error_;
}

bool KeyedTable::bof() {
  if (open_ == nullptr) return true;
  sqlite::KeyCursor& cursor = open_->readable().cursor;
  const bool more = cursor.peekBack();
  if (cursor.lastError() != FileError::none) error_ = cursor.lastError();
  return !more;
}

FileError KeyedTable::previous() {
  error_ = open_ == nullptr ? FileError::recordNotAvailable : open_->readable().cursor.previous();
  return error_;
}

void KeyedTable::setOnFirstComponent(KeyId key) {
  if (open_ != nullptr) open_->readable().cursor.setOnFirstComponent(key.index);
}

CursorPosition KeyedTable::position() const {
  // A table with no order set gives an empty position.
  if (open_ == nullptr || !open_->cursorState().order()) return {};
  return open_->cursorState().position();
}

void KeyedTable::set(const CursorPosition& position) {
  if (open_ != nullptr) open_->readable().cursor.setPosition(position);
}

FileError KeyedTable::reget(const CursorPosition& position) {
  if (open_ == nullptr) return error_ = FileError::recordNotAvailable;
  sqlite::KeyCursor& cursor = open_->readable().cursor;
  error_ = cursor.reget(position.sequence, position.key);
  // A recordNotAvailable that stems from a cursor error is reported as that error.
  if (error_ == FileError::recordNotAvailable && cursor.lastError() != FileError::none) {
    error_ = cursor.lastError();
  }
  return error_;
}

}  // namespace vc::files
