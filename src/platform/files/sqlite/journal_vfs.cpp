// The keyed table's file system: the system's own "unix" one, forwarded call for call, with
// a safe rollback journal for files in folders this user cannot change.
//
// Such a folder takes no journal beside the file, and a change written without one is
// lost half-done when the process is killed. So the journal "<file>-journal" of such a
// file lives in the user's private folder (private_journal.hpp), under a name made of the
// file's device, inode and birth time. Only this user's openings can see it there; every
// other opening (another user, any other SQLite client) would read the half-written file
// as if it were whole. To keep them out, the file carries a mark while its pages are being
// changed (marked_file.cpp, where the states of a database file and their invariants are
// written).
//
// What is forwarded unchanged: every call on files other than databases (journals, logs,
// temporary files) once its name is mapped; every call on the file system itself except
// open, delete and access of a main journal. What changes, for a file whose new journals
// go to the private folder (its folder cannot be changed, or it carries this user's mark)
// and has no journal beside it:
// - open / delete of "<file>-journal" use the private journal instead;
// - access says the journal exists when the beside one does (as always), or when the
//   private one does and the file carries this user's mark: a private journal of a file
//   without the mark was never needed (the process died before it wrote the file), and
//   replaying it could undo another opening's later change;
// - a database file is opened as a handle of its own (database_handle.hpp), through the
//   marked file's state machine (marked_file.hpp): never mapped into memory, so that every
//   read passes there, and claiming no atomic writes, so that SQLite always journals.
#include "platform/files/sqlite/journal_vfs.hpp"

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/files/sqlite/database_handle.hpp"
#include "platform/files/sqlite/open_files.hpp"
#include "platform/files/sqlite/private_journal.hpp"
#include "platform/files/test_hooks.hpp"

namespace vc::files::sqlite {
namespace {

constexpr const char* kVfsName = "varcompass";

sqlite3_vfs* systemVfs() {
  static sqlite3_vfs* const vfs = sqlite3_vfs_find("unix");
  return vfs;
}

// A layer that tests put under this one (a disk that fills up); nothing in the program.
std::atomic<sqlite3_vfs*> layerBelow{nullptr};

// Room in each file handle for a layer below that keeps a little of its own before the
// system's handle.
constexpr int kRoomForLayerBelow = 64;

/// The file system this one forwards to: the system's own, unless a test put a layer
/// between the two.
sqlite3_vfs* unixVfs() {
  sqlite3_vfs* below = layerBelow.load(std::memory_order_acquire);
  return below != nullptr ? below : systemVfs();
}

/// A journal's name, kept for as long as the process lives: the unix file system holds on
/// to the name of a file it has open.
const char* intern(std::string name) {
  static auto* const names = new std::set<std::string, std::less<>>;
  return names->insert(std::move(name)).first->c_str();
}

bool besideExists(const char* journal) {
  int exists = 0;
  sqlite3_vfs* u = unixVfs();
  return u->xAccess(u, journal, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists != 0;
}

/// Where a main journal's name leads in this file system.
struct JournalPlace {
  enum class Kind {
    asNamed,    // the journal under its own name, beside the file
    elsewhere,  // the private journal at path
    nowhere,    // the private journal is needed, and its folder cannot be used
  } kind;
  std::string path;
};

/// The private journal for a file whose new journals go to the private folder and that has
/// none beside it; the name itself for every other name.
JournalPlace placeOf(const char* journal, bool create) {
  const std::optional<OpenFileFacts> facts = factsOfJournal(journal);
  if (!facts || !facts->usesPrivate() || besideExists(journal)) {
    return {JournalPlace::Kind::asNamed, {}};
  }
  std::optional<std::string> path =
      facts->identity ? privateJournalPath(*facts->identity, create) : std::nullopt;
  if (!path) return {JournalPlace::Kind::nowhere, {}};
  return {JournalPlace::Kind::elsewhere, std::move(*path)};
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* u = unixVfs();
  if (name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
    return openDatabaseHandle(u, name, file, flags, outFlags);
  }
  if (name != nullptr && (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
    const JournalPlace place = placeOf(name, (flags & SQLITE_OPEN_CREATE) != 0);
    if (place.kind == JournalPlace::Kind::nowhere) return SQLITE_CANTOPEN;
    if (place.kind == JournalPlace::Kind::elsewhere) {
      return u->xOpen(u, intern(place.path), file, flags, outFlags);
    }
  }
  // Anything else is the unix file system's own, in the same room.
  return u->xOpen(u, name, file, flags, outFlags);
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncFolder) {
  sqlite3_vfs* u = unixVfs();
  const JournalPlace place = placeOf(name, /*create=*/false);
  if (place.kind == JournalPlace::Kind::nowhere) return SQLITE_IOERR_DELETE;
  const bool elsewhere = place.kind == JournalPlace::Kind::elsewhere;
  return u->xDelete(u, elsewhere ? place.path.c_str() : name, syncFolder);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  sqlite3_vfs* u = unixVfs();
  const int rc = u->xAccess(u, name, flags, out);
  if (rc != SQLITE_OK || *out != 0 || flags != SQLITE_ACCESS_EXISTS) return rc;
  if (const std::optional<OpenFileFacts> facts = factsOfJournal(name);
      facts && facts->markedByUs && facts->identity) {
    *out = privateJournalPresence(*facts->identity) == JournalPresence::present ? 1 : 0;
  }
  return rc;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return unixVfs()->xFullPathname(unixVfs(), name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
  return unixVfs()->xDlOpen(unixVfs(), name);
}
void vfsDlError(sqlite3_vfs*, int n, char* out) {
  unixVfs()->xDlError(unixVfs(), n, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return unixVfs()->xDlSym(unixVfs(), handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) {
  unixVfs()->xDlClose(unixVfs(), handle);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out) {
  return unixVfs()->xRandomness(unixVfs(), n, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
  return unixVfs()->xSleep(unixVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
  return unixVfs()->xCurrentTime(unixVfs(), out);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* out) {
  return unixVfs()->xGetLastError(unixVfs(), n, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return unixVfs()->xCurrentTimeInt64(unixVfs(), out);
}
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return unixVfs()->xSetSystemCall(unixVfs(), name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) {
  return unixVfs()->xGetSystemCall(unixVfs(), name);
}
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) {
  return unixVfs()->xNextSystemCall(unixVfs(), name);
}

}  // namespace

const char* journalVfs() {
  static const bool registered = [] {
    sqlite3_vfs* u = systemVfs();
    if (u == nullptr || u->iVersion < 3) return false;
    static sqlite3_vfs shim{};
    shim.iVersion = 3;
    // Journals and other files are the unix file system's own, in the same room.
    shim.szOsFile = static_cast<int>(databaseHandleRoom()) + u->szOsFile + kRoomForLayerBelow;
    shim.mxPathname = u->mxPathname;
    shim.zName = kVfsName;
    shim.xOpen = vfsOpen;
    shim.xDelete = vfsDelete;
    shim.xAccess = vfsAccess;
    shim.xFullPathname = vfsFullPathname;
    shim.xDlOpen = vfsDlOpen;
    shim.xDlError = vfsDlError;
    shim.xDlSym = vfsDlSym;
    shim.xDlClose = vfsDlClose;
    shim.xRandomness = vfsRandomness;
    shim.xSleep = vfsSleep;
    shim.xCurrentTime = vfsCurrentTime;
    shim.xGetLastError = vfsGetLastError;
    shim.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    shim.xSetSystemCall = vfsSetSystemCall;
    shim.xGetSystemCall = vfsGetSystemCall;
    shim.xNextSystemCall = vfsNextSystemCall;
    return sqlite3_vfs_register(&shim, /*makeDflt=*/0) == SQLITE_OK;
  }();
  // Unregistered, the name opens nothing: no table is written without its journal.
  (void)registered;
  return kVfsName;
}

bool putLayerBelowForTests(sqlite3_vfs* below) {
  if (below != nullptr && below->szOsFile > systemVfs()->szOsFile + kRoomForLayerBelow) {
    return false;
  }
  layerBelow.store(below, std::memory_order_release);
  return true;
}

}  // namespace vc::files::sqlite
