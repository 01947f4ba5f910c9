// What SQLite holds for a database file opened through the journal's file system, private
// to the keyed-table driver: its methods, each forwarded to the handle of the file system
// below, through the marked file's state machine (marked_file.hpp) where a call moves it.
#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace vc::files::sqlite {

/// The room a database handle takes in SQLite's file object, before the handle of the
/// file system below.
std::size_t databaseHandleRoom();

/// Opens the database file `name` through `below` into `file`, which has room for
/// databaseHandleRoom() and then below's own handle. The result is SQLite's code; a file
/// that did not open has no methods, as SQLite expects.
int openDatabaseHandle(sqlite3_vfs* below, const char* name, sqlite3_file* file, int flags,
                       int* outFlags);

}  // namespace vc::files::sqlite
