// The state machine of a database file opened through the journal's file system, private
// to the keyed-table driver: while a change whose journal lies in this user's private
// folder writes the file, the file carries this user's mark (journal_mark.hpp), so that
// every other opening refuses it rather than read it half-written. The states, their moves
// and their invariants are written at the top of marked_file.cpp, beside the code, and
// checked in debug builds. database_handle.cpp calls each event at its method's moment.
#pragma once

#include <sqlite3.h>

#include "platform/files/sqlite/journal_mark.hpp"
#include "platform/files/sqlite/open_files.hpp"

namespace vc::files::sqlite {

/// Where the change of a handle stands, as the table names it.
enum class Change { undecided, unmarked, marked };

/// One database handle's state, over the handle of the file system below.
struct MarkedFile {
  sqlite3_file* real = nullptr;
  OpenFile* shared = nullptr;  // its name's entry, held while the handle lives
  int lock = SQLITE_LOCK_NONE;
  bool readOnly = false;
  bool withLog = false;  // its shared memory is mapped: its connection keeps the log
  Change change = Change::undecided;
  Own own{};  // the file's own bytes under the mark, while marked
};

// The events of the table, each with the result of the call below (SQLite's code).
int markedRead(MarkedFile& f, void* buffer, int amount, sqlite3_int64 offset);
int markedWrite(MarkedFile& f, const void* buffer, int amount, sqlite3_int64 offset);
int markedTruncate(MarkedFile& f, sqlite3_int64 size);
int markedLock(MarkedFile& f, int level);
int markedUnlock(MarkedFile& f, int level);
int markedShmMap(MarkedFile& f, int page, int pageSize, int extend, void volatile** out);
int markedShmUnmap(MarkedFile& f, int deleteFlag);

}  // namespace vc::files::sqlite
