/*
 * Gives SQLite a database file object that wraps the handle of the file system below, kept in the
 * same allocation: the wrapper sits at the start and the handle below begins at an aligned offset
 * after it. Reads, writes, truncation, locks and shared-memory mapping go through the marked
 * file's functions, while the other calls are forwarded unchanged. Opening registers the file as a
 * shared opening, and closing releases it after the handle below is closed. Memory mapping is
 * refused and atomic-write capabilities are hidden, so that every page passes through the marked
 * reads and writes and SQLite always journals.
 */
#include "platform/files/sqlite/database_handle.hpp"

#include <new>

#include "platform/files/sqlite/marked_file.hpp"
#include "platform/files/sqlite/private_journal.hpp"
#include "platform/os/os.hpp"

namespace vc::files::sqlite {
namespace {

/// What SQLite holds for a database file: this part, then the handle below.
struct DatabaseHandle {
  sqlite3_file base;  // first: SQLite sees a DatabaseHandle as its sqlite3_file
  MarkedFile marked;
};

// Rounds the wrapper's size up to the strictest fundamental alignment, so the handle below starts
// aligned: for example, a 40-byte wrapper with 16-byte alignment gives (40+15)/16*16 = 48.
constexpr std::size_t kBelowAt = (sizeof(DatabaseHandle) + alignof(std::max_align_t) - 1) /
                                 alignof(std::max_align_t) * alignof(std::max_align_t);

MarkedFile& markedOf(sqlite3_file* file) {
  // Valid because base is the first member: the pointer SQLite passes is the DatabaseHandle's own
  // address.
  return reinterpret_cast<DatabaseHandle*>(file)->marked;
}

/// The handle below, and its methods.
sqlite3_file* below(sqlite3_file* file) {
  return markedOf(file).real;
}
const sqlite3_io_methods& methodsBelow(sqlite3_file* file) {
  return *below(file)->pMethods;
}

int dbClose(sqlite3_file* file) {
  MarkedFile& f = markedOf(file);
  const int rc = methodsBelow(file).xClose(f.real);
  // Released only after the handle below is closed, undoing the registerOpening made by a
  // successful open; the close result of the handle below is still returned.
  releaseOpening(f.shared);
  return rc;
}

int dbRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return markedRead(markedOf(file), buffer, amount, offset);
}

int dbWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  return markedWrite(markedOf(file), buffer, amount, offset);
}

int dbTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return markedTruncate(markedOf(file), size);
}

int dbSync(sqlite3_file* file, int flags) {
  return methodsBelow(file).xSync(below(file), flags);
}

int dbFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return methodsBelow(file).xFileSize(below(file), size);
}

int dbLock(sqlite3_file* file, int level) {
  return markedLock(markedOf(file), level);
}

int dbUnlock(sqlite3_file* file, int level) {
  return markedUnlock(markedOf(file), level);
}

int dbCheckReservedLock(sqlite3_file* file, int* out) {
  return methodsBelow(file).xCheckReservedLock(below(file), out);
}

int dbFileControl(sqlite3_file* file, int op, void* arg) {
  return methodsBelow(file).xFileControl(below(file), op, arg);
}

int dbSectorSize(sqlite3_file* file) {
  return methodsBelow(file).xSectorSize(below(file));
}

int dbDeviceCharacteristics(sqlite3_file* file) {
  // A write the device makes atomically would let SQLite write without a journal.
  constexpr int kAtomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K |
                          SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K |
                          SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K | SQLITE_IOCAP_ATOMIC64K |
                          SQLITE_IOCAP_BATCH_ATOMIC;
  return methodsBelow(file).xDeviceCharacteristics(below(file)) & ~kAtomic;
}

int dbShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
  return markedShmMap(markedOf(file), page, pageSize, extend, out);
}

int dbShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return methodsBelow(file).xShmLock(below(file), offset, n, flags);
}

void dbShmBarrier(sqlite3_file* file) {
  methodsBelow(file).xShmBarrier(below(file));
}

int dbShmUnmap(sqlite3_file* file, int deleteFlag) {
  return markedShmUnmap(markedOf(file), deleteFlag);
}

// Pages are never mapped: a mapped read would pass the mark by.
int dbFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}

int dbUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return methodsBelow(file).xUnfetch(below(file), offset, page);
}

// Version 3 of the method table, so SQLite uses the shared-memory calls and fetch/unfetch; the
// entries follow the field order of sqlite3_io_methods.
const sqlite3_io_methods kDatabaseMethods = {
    3,
    dbClose,
    dbRead,
    dbWrite,
    dbTruncate,
    dbSync,
    dbFileSize,
    dbLock,
    dbUnlock,
    dbCheckReservedLock,
    dbFileControl,
    dbSectorSize,
    dbDeviceCharacteristics,
    dbShmMap,
    dbShmLock,
    dbShmBarrier,
    dbShmUnmap,
    dbFetch,
    dbUnfetch,
};

}  // namespace

std::size_t databaseHandleRoom() {
  // The handle below's own size is added to this value by the file system that registers szOsFile.
  return kBelowAt;
}

int openDatabaseHandle(sqlite3_vfs* vfsBelow, const char* name, sqlite3_file* file, int flags,
                       int* outFlags) {
  auto* handle = new (file) DatabaseHandle{};
  handle->base.pMethods = nullptr;
  MarkedFile& f = handle->marked;
  // Points the handle below to the aligned room after the wrapper, inside the object SQLite
  // allocated.
  f.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kBelowAt);
  int out = 0;
  const int rc = vfsBelow->xOpen(vfsBelow, name, f.real, flags, &out);
  // The flags are reported even when the open fails.
  if (outFlags != nullptr) *outFlags = out;
  if (rc != SQLITE_OK) return rc;
  // Taken from what the file system below actually granted, so a read-write request that was
  // opened read-only is recorded as read-only.
  f.readOnly = (out & SQLITE_OPEN_READONLY) != 0;
  // A journal beside a file in a folder this user cannot change could not be made there.
  f.shared = registerOpening(name, identityOf(name), !os().canChangeFolder(folderOf(name)));
  // Methods are set last, so a handle that has methods always has an open file below and a
  // registered opening for dbClose to undo.
  handle->base.pMethods = &kDatabaseMethods;
  return SQLITE_OK;
}

}  // namespace vc::files::sqlite
