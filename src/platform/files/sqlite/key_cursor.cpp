/*
 * Reads a table's rows in the order of one of its keys, from a stored position made of the key
 * number, that key's value as bytes and a sequence. prepare makes persistent statements for each
 * key: a forward scan, a backward scan, and first and last edge queries, plus one lookup by
 * sequence. The positioning calls only store a new position and idle every scan. peek and next,
 * and their backward twins, then seek and step lazily. A process-wide write generation makes a
 * scan opened before a noted write seek again from the stored position.
 */
#include "platform/files/sqlite/key_cursor.hpp"

#include <atomic>

#include "platform/files/sqlite/row_reader.hpp"
#include "platform/files/sqlite/table_schema.hpp"
#include "platform/text/ascii_case.hpp"

namespace vc::files::sqlite {
namespace {

// Starts at 1 and only grows. Each scan keeps the value it was sought under, and any difference
// later marks that scan stale.
std::atomic<std::uint64_t> writeGeneration{1};

std::uint64_t currentGeneration() {
  return writeGeneration.load(std::memory_order_acquire);
}

}  // namespace

void noteTableWrite() {
  writeGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// A null statement ends the loop, and rc, passed to each Statement, decides whether everything
// kept so far is released and the failure reported. Key k's edge statements land in edges_ at 2k
// and 2k+1.
FileStatus KeyCursor::prepare(sqlite3* db) {
  release();
  const TableSchema schema(layout_);
  int rc = SQLITE_OK;
  for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
    Scan ahead;
    ahead.statement = Statement(db, schema.scanAfterSql(k), rc, /*persistent=*/true);
    if (!ahead.statement) break;
    Scan back;
    back.statement = Statement(db, schema.scanBeforeSql(k), rc, /*persistent=*/true);
    if (!back.statement) break;
    Statement first(db, schema.edgeSql(k, /*last=*/false), rc, /*persistent=*/true);
    if (!first) break;
    Statement last(db, schema.edgeSql(k, /*last=*/true), rc, /*persistent=*/true);
    if (!last) break;
    forward_.push_back(std::move(ahead));
    backward_.push_back(std::move(back));
    edges_.push_back(std::move(first));
    edges_.push_back(std::move(last));
  }
  if (rc == SQLITE_OK) byIdentity_ = Statement(db, schema.byIdentitySql(), rc, /*persistent=*/true);
  if (rc != SQLITE_OK) {
    release();
    return openFailure(db, rc);
  }
  return {};
}

void KeyCursor::release() {
  forward_.clear();
  backward_.clear();
  edges_.clear();
  byIdentity_ = Statement();
}

// Unlike place, this also forgets the order, so look returns false until a positioning call
// chooses a key again.
void KeyCursor::reset() {
  stop();
  order_.reset();
  current_.reset();
  error_ = FileError::none;
}

// Concatenates the bytes of each component field of record_ in key order, case-folding text bytes
// and copying other bytes as they are.
std::string KeyCursor::keyValueOf(std::size_t key) const {
  std::string value;
  for (std::size_t c : layout_.keys[key].components) {
    const FieldSpec& f = layout_.fields[c];
    for (std::size_t i = 0; i < f.length; ++i) {
      const unsigned char b = record_[f.offset + i];
      value += static_cast<char>(f.kind == FieldKind::text ? text::foldAsciiCase(b) : b);
    }
  }
  return value;
}

// Repeats fill over the length of every component from `from` on. With components of 4 and 2
// bytes, from 1 gives 2 bytes, and from 0 gives 6.
std::string KeyCursor::lowestTail(std::size_t key, std::size_t from, unsigned char fill) const {
  std::string tail;
  const auto& components = layout_.keys[key].components;
  for (std::size_t i = from; i < components.size(); ++i) {
    tail.append(layout_.fields[components[i]].length, static_cast<char>(fill));
  }
  return tail;
}

// Every positioning call ends here: open scans stop, so the next look seeks from the new position,
// and the row read last is forgotten.
void KeyCursor::place(std::size_t key, std::string keyValue, std::int64_t sequence) {
  stop();
  order_ = key;
  position_ = {key, std::move(keyValue), sequence};
  current_.reset();
}

void KeyCursor::set(std::size_t key) {
  if (key >= layout_.keys.size()) return;
  place(key, keyValueOf(key), KeyedTable::kBeforeAll);
}

void KeyCursor::setOnFirstComponent(std::size_t key) {
  if (key >= layout_.keys.size() || layout_.keys[key].components.empty()) return;
  const FieldSpec& f = layout_.fields[layout_.keys[key].components.front()];
  // Keeps the record's first component and zeroes the rest. With components of 4 and 2 bytes, the
  // value is the record's first 4 key bytes followed by two zero bytes.
  std::string value = keyValueOf(key).substr(0, f.length) + lowestTail(key, 1, 0x00);
  place(key, std::move(value), KeyedTable::kBeforeAll);
}

void KeyCursor::toFirst(std::size_t key) {
  if (key >= layout_.keys.size()) return;
  place(key, lowestTail(key, 0, 0x00), KeyedTable::kBeforeAll);
}

void KeyCursor::toLast(std::size_t key) {
  if (key >= layout_.keys.size()) return;
  // All 0xFF bytes with kAfterAll, the mirror of toFirst's zero bytes with kBeforeAll.
  place(key, lowestTail(key, 0, 0xFF), KeyedTable::kAfterAll);
}

void KeyCursor::setPosition(const CursorPosition& position) {
  if (position.key >= layout_.keys.size()) return;
  // A position from elsewhere (a decoded text) may have the wrong length; one of the
  // key's length keeps the seek inside it.
  std::string value = position.keyValue;
  // Pads with zeros or cuts to the key's full length: a 4-byte value for a 6-byte key gains two
  // zero bytes.
  value.resize(lowestTail(position.key, 0, 0).size(), '\0');
  place(position.key, std::move(value), position.sequence);
}

void KeyCursor::stop() {
  for (auto* scans : {&forward_, &backward_}) {
    for (Scan& s : *scans) {
      if (s.state != Scan::State::idle) s.statement.reset();
      s.state = Scan::State::idle;
    }
  }
}

// Unlike stop, drops only the scans sought before the last noted write.
void KeyCursor::stopStale() {
  const std::uint64_t now = currentGeneration();
  for (auto* scans : {&forward_, &backward_}) {
    for (Scan& s : *scans) {
      if (s.state != Scan::State::idle && s.generation != now) {
        s.statement.reset();
        s.state = Scan::State::idle;
      }
    }
  }
}

void KeyCursor::seek(Scan& scan) {
  // Strictly after (or before) (key value, place in the order of addition).
  sqlite3_stmt* st = scan.statement.get();
  int param = 1;
  std::size_t at = 0;
  for (std::size_t c : layout_.keys[position_.key].components) {
    const FieldSpec& f = layout_.fields[c];
    if (f.kind == FieldKind::text) {
      // Parameters follow the components from 1, with the sequence last. A 3-byte text field then
      // a 1-byte field bind a 3-byte blob at 1, an integer at 2 and the sequence at 3.
      sqlite3_bind_blob(st, param, position_.keyValue.data() + at, static_cast<int>(f.length),
                        SQLITE_TRANSIENT);
    } else {
      // A non-text field binds only its first byte, as an integer from 0 to 255.
      sqlite3_bind_int(st, param, static_cast<unsigned char>(position_.keyValue[at]));
    }
    at += f.length;
    ++param;
  }
  sqlite3_bind_int64(st, param, position_.sequence);
  scan.generation = currentGeneration();
}

bool KeyCursor::look(std::vector<Scan>& scans) {
  error_ = FileError::none;
  if (!order_ || *order_ >= scans.size()) return false;
  Scan& scan = scans[*order_];
  // The stale scan is sought again from position_, which read keeps at the last row, so rows
  // written meanwhile are seen.
  if (scan.state != Scan::State::idle && scan.generation != currentGeneration()) {
    scan.statement.reset();
    scan.state = Scan::State::idle;
  }
  // pending is a row stepped to but not yet read: repeated peeks return it without moving, and
  // only read makes it consumed so the next look steps on.
  if (scan.state == Scan::State::pending) return true;
  if (scan.state == Scan::State::idle) seek(scan);
  const int rc = sqlite3_step(scan.statement.get());
  if (rc == SQLITE_ROW) {
    scan.state = Scan::State::pending;
    return true;
  }
  // At the end the scan lets go of its read, so that it neither holds back the journal
  // nor misses rows another process adds meanwhile.
  if (rc != SQLITE_DONE) {
    error_ = statusOf(sqlite3_db_handle(scan.statement.get()), rc).error;
  }
  scan.statement.reset();
  scan.state = Scan::State::idle;
  return false;
}

bool KeyCursor::peek() {
  return look(forward_);
}

bool KeyCursor::peekBack() {
  return look(backward_);
}

FileError KeyCursor::read(std::vector<Scan>& scans, std::vector<Scan>& opposite) {
  if (!look(scans)) return FileError::recordNotAvailable;
  Scan& scan = scans[*order_];
  sqlite3_stmt* st = scan.statement.get();
  // Column 0 holds the sequence, and the fields start at column 1.
  readRowInto(layout_, record_, st, 1);
  position_.keyValue = keyValueOf(*order_);
  position_.sequence = sqlite3_column_int64(st, 0);
  current_ = position_.sequence;
  scan.state = Scan::State::consumed;
  // The other direction was sought from the old position.
  Scan& other = opposite[*order_];
  // The opposite scan was sought from the old position, so it is idled to seek again from this row
  // if the direction turns.
  if (other.state != Scan::State::idle) other.statement.reset();
  other.state = Scan::State::idle;
  return FileError::none;
}

FileError KeyCursor::next() {
  return read(forward_, backward_);
}

FileError KeyCursor::previous() {
  return read(backward_, forward_);
}

FileError KeyCursor::reget(std::int64_t sequence, std::size_t fallbackKey) {
  error_ = FileError::none;
  if (!byIdentity_) return FileError::recordNotAvailable;
  const std::size_t key = order_.value_or(fallbackKey);
  if (key >= layout_.keys.size()) return FileError::recordNotAvailable;
  sqlite3_stmt* st = byIdentity_.get();
  sqlite3_bind_int64(st, 1, sequence);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) readRowInto(layout_, record_, st, 1);
  byIdentity_.reset();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) error_ = statusOf(sqlite3_db_handle(st), rc).error;
    return FileError::recordNotAvailable;
  }
  place(key, keyValueOf(key), sequence);
  // Set after place, which clears current_.
  current_ = sequence;
  return FileError::none;
}

std::optional<std::string> KeyCursor::edgeKeyValue(std::size_t key, bool last) {
  error_ = FileError::none;
  // For example, key 1's last edge is at index 3.
  const std::size_t at = key * 2 + (last ? 1 : 0);
  if (at >= edges_.size()) return std::nullopt;
  sqlite3_stmt* st = edges_[at].get();
  const int rc = sqlite3_step(st);
  std::optional<std::string> value;
  if (rc == SQLITE_ROW) {
    value.emplace();
    appendKeyValue(layout_, layout_.keys[key].components, st, 0, *value);
  } else if (rc != SQLITE_DONE) {
    error_ = statusOf(sqlite3_db_handle(st), rc).error;
  }
  edges_[at].reset();
  return value;
}

}  // namespace vc::files::sqlite
