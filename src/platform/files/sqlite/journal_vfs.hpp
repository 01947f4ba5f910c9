// The SQLite file system every keyed-table connection uses: the system's own ("unix"), with
// the rollback journal of a file in a folder this user cannot change kept in the user's
// private journal folder, and the file marked unreadable while that journal is needed.
// Private to the keyed-table driver. The contract is written at the top of journal_vfs.cpp;
// a database file's states, at the top of marked_file.cpp.
#pragma once

#include <sqlite3.h>

namespace vc::files::sqlite {

/// The name to open connections with; registers the file system on first use.
const char* journalVfs();

// Its hooks for tests (a layer below it, a probe at each moment of a change) are in
// platform/files/test_hooks.hpp.

}  // namespace vc::files::sqlite
