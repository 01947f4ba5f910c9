// The keyed table's bulk reads, for work that visits a large part of the table once: a
// whole key read from its index alone, and many rows by identity.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/keyed_table.hpp"
#include "platform/files/sqlite/connection.hpp"
#include "platform/files/sqlite/opening.hpp"
#include "platform/files/sqlite/row_reader.hpp"
#include "platform/files/sqlite/sqlite_support.hpp"
#include "platform/files/sqlite/table_schema.hpp"

namespace vc::files {

// Steps the key's scan statement, which yields the row id in column 0 and the key's columns from
// column 1. For each row it builds the value of the key's first `leading` components and hands it
// to `each`.
FileStatus KeyedTable::scanKey(
    KeyId key, std::size_t leading,
    const std::function<bool(std::int64_t rowId, std::string_view keyValue)>& each) {
  if (open_ == nullptr) return FileStatus::of(FileError::accessDenied);
  if (key.index >= layout_.keys.size()) {
    return {FileError::invalidRecordDeclaration, "0", "no such key"};
  }
  sqlite3* db = open_->readable().db;
  int rc = SQLITE_OK;
  const sqlite::Statement scan(db, sqlite::TableSchema(layout_).keyScanSql(key.index, leading), rc);
  if (!scan) return sqlite::statusOf(db, rc);
  sqlite3_stmt* st = scan.get();
  const auto& all = layout_.keys[key.index].components;
  // The count is capped at the key's own size: with a 3-component key, a `leading` of 5 uses all 3
  // components, and a `leading` of 0 gives an empty value.
  const std::span<const std::size_t> components(all.data(), std::min(leading, all.size()));
  // One buffer is reused for every row, so the view handed to `each` is only valid during that
  // call.
  std::string value;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    value.clear();
    sqlite::appendKeyValue(layout_, components, st, 1, value);
    // A callback that returns false ends the scan early, and that counts as success.
    if (!each(sqlite3_column_int64(st, 0), value)) return {};
  }
  // The loop ends on the first code other than SQLITE_ROW. Only SQLITE_DONE means every row was
  // read.
  return rc == SQLITE_DONE ? FileStatus{} : sqlite::statusOf(db, rc);
}

// Reads the chosen fields of each listed row into record_ and calls `each` with its id, in
// ascending order. The ids must be ascending. Ids with no row are skipped, and a repeated id is
// read once.
FileStatus KeyedTable::readRows(std::span<const std::int64_t> ascendingIds,
                                std::span<const std::size_t> fields,
                                const std::function<bool(std::int64_t rowId)>& each) {
  if (open_ == nullptr) return FileStatus::of(FileError::accessDenied);
  // No ids means nothing to read, so no statement is prepared.
  if (ascendingIds.empty()) return {};
  // Every field index is checked before any row is read, so a bad one reads nothing.
  for (const std::size_t f : fields) {
    if (f >= layout_.fields.size())
      return {FileError::invalidRecordDeclaration, "0", "no such field"};
  }
  sqlite3* db = open_->readable().db;
  const sqlite::TableSchema schema(layout_);
  // The ends of the range come from the first and last ids, which is correct only because the ids
  // are ascending.
  const std::int64_t low = ascendingIds.front();
  const std::int64_t high = ascendingIds.back();
  int rc = SQLITE_OK;
  // Identities close together are read by walking the rows between them in the table's
  // own order, which costs a step a row; scattered ones are sought one by one, which
  // costs a seek each.
  constexpr std::uint64_t kWalkWhenOneIn = 8;
  // The difference is taken in unsigned form so that ids far apart cannot overflow. For example,
  // low -5 and high 10 give a span of 15.
  const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  // Walking is chosen when the ids average more than one per 8 identities. For example, 100 ids in
  // a span of 600 give 75 < 100, so the rows are walked; 100 ids in a span of 10000 give 1250, so
  // each id is sought.
  if (span / kWalkWhenOneIn < ascendingIds.size()) {
    const sqlite::Statement walk(db, schema.rowRangeSql(fields), rc);
    if (!walk) return sqlite::statusOf(db, rc);
    sqlite3_stmt* st = walk.get();
    sqlite3_bind_int64(st, 1, low);
    sqlite3_bind_int64(st, 2, high);
    auto wanted = ascendingIds.begin();
    // Stepping stops once every wanted id has been matched, which can leave rc at SQLITE_ROW.
    while (wanted != ascendingIds.end() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      const std::int64_t id = sqlite3_column_int64(st, 0);
      while (wanted != ascendingIds.end() && *wanted < id) ++wanted;  // gone
      // A row between the wanted ids is passed over unread.
      if (wanted == ascendingIds.end() || *wanted != id) continue;
      sqlite::readRowInto(layout_, record_, st, 1, fields);
      // Moving past the matched id also makes any repeat of it fall behind the next row, so the
      // repeat is skipped by the loop above.
      ++wanted;
      if (!each(id)) return {};
    }
    // SQLITE_ROW here means the walk stopped early because every id had been met.
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? FileStatus{} : sqlite::statusOf(db, rc);
  }
  const sqlite::Statement seek(db, schema.byIdentitySql(fields), rc);
  if (!seek) return sqlite::statusOf(db, rc);
  sqlite3_stmt* st = seek.get();
  std::optional<std::int64_t> previous;
  for (const std::int64_t id : ascendingIds) {
    // Only adjacent repeats are skipped; this relies on the ids being ascending.
    if (previous == id) continue;
    previous = id;
    sqlite3_bind_int64(st, 1, id);
    rc = sqlite3_step(st);
    // The columns are read before the reset, and the statement is reset before `each` runs, so it
    // is idle during the callback.
    if (rc == SQLITE_ROW) sqlite::readRowInto(layout_, record_, st, 1, fields);
    sqlite3_reset(st);
    // SQLITE_DONE means no row has this id.
    if (rc == SQLITE_DONE) continue;  // gone
    if (rc != SQLITE_ROW) return sqlite::statusOf(db, rc);
    if (!each(id)) return {};
  }
  return {};
}

std::optional<std::uint64_t> KeyedTable::changeCount() {
  if (open_ == nullptr) return std::nullopt;
  return sqlite::changeCountOf(open_->connected().db);
}

}  // namespace vc::files
