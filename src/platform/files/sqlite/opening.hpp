// What one declaration of a keyed table holds while its file is open, private to the
// keyed-table driver: shared by the driver's files for the lifecycle, the atomic changes
// and the bulk reads.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/files/keyed_table.hpp"
#include "platform/files/sqlite/connection.hpp"
#include "platform/files/sqlite/connection_hand_off.hpp"
#include "platform/files/sqlite/journal_mode.hpp"
#include "platform/files/sqlite/key_cursor.hpp"
#include "platform/files/sqlite/sqlite_support.hpp"
#include "platform/files/sqlite/stream_writer.hpp"
#include "platform/files/sqlite/table_guard.hpp"

namespace vc::files {

class KeyedTable::Open {
 public:
  Open(const TableSpec& layout, unsigned char* record, std::function<void()> stopReads)
      : writer(layout, link_, std::move(stopReads)), cursor_(layout, record) {}
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  ~Open() { waitForSettler(); }

  void waitForSettler() {
    if (settler.joinable()) settler.join();
  }

  /// The connection and what is prepared on it, as the driver uses them.
  struct Use {
    sqlite3* db;
    sqlite::Statement& erase;
    sqlite::Statement& count;
    sqlite::KeyCursor& cursor;
  };
  /// The driver's one way to the connection and to everything prepared on it (the views'
  /// cursors included): waits until the stream's helper is done with them.
  Use connected() { return {link_.db(), erase_, count_, cursor_}; }
  /// The same once this opening's own changes of a stream are readable, for a read.
  Use readable() {
    writer.beforeRead();
    return connected();
  }
  /// The cursor's own state (order, position, the row read last): none of it is the
  /// connection's, so it is read without waiting.
  const sqlite::KeyCursor& cursorState() const { return cursor_; }
  /// The connection as the open makes it.
  sqlite::Connection& connection() { return link_.connection(); }

  // Declared first, so that it ends last: after the connection, which may hold locks of
  // the database engine on the file.
  TableGuard guard;

 private:
  // Before the writer, which lends it, and before the statements, which end before it.
  sqlite::ConnectionHandOff link_;

 public:
  sqlite::StreamWriter writer;

 private:
  sqlite::Statement erase_;
  sqlite::Statement count_;
  sqlite::KeyCursor cursor_;

 public:
  std::string canonical;  // the path the helper thread opens the file by
  sqlite::Journal journal = sqlite::Journal::none;
  // Copies a committed change from the log into the file on a connection of its own,
  // while the opening goes on (commitAtomic).
  std::thread settler;
};

}  // namespace vc::files
