#include "platform/files/sqlite/journal_mode.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/files/sqlite/database_file.hpp"
#include "platform/files/sqlite/private_journal.hpp"
#include "platform/files/sqlite/sqlite_support.hpp"
#include "platform/os/os.hpp"

namespace vc::files::sqlite {

Journal journalFor(const std::string& path) {
  // SQLite keeps its side files beside the file a link leads to, so that folder counts.
  std::string real = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  Os& seam = os();
  if (seam.stat(logOf(real)) != PathKind::missing) {
    // Replaying the log is the only way to the changes it holds, and only an opening
    // that can also write its index may add to it; the others may read it.
    const bool writable = seam.checkAccess(logOf(real), AccessMode::readWrite).ok() &&
                          seam.checkAccess(logIndexOf(real), AccessMode::readWrite).ok();
    return writable ? Journal::writeAheadLog : Journal::none;
  }
  if (seam.canChangeFolder(folderOf(real))) return Journal::writeAheadLog;
  const std::optional<FileIdentity> identity = identityOf(real);
  if (!identity || !privateJournalPath(*identity, /*create=*/true)) return Journal::none;
  return Journal::privateRollback;
}

FileStatus leaveWriteAheadMode(const std::string& path) {
  Os& seam = os();
  if (seam.stat(logOf(path)) != PathKind::missing) return {};  // its log holds changes
  const OsOpen opened = seam.open(path, AccessMode::readWrite);
  if (opened.fd < 0) return opened.status;
  char header[kReadVersionAt + 1] = {};
  FileStatus status;
  const long got = seam.read(opened.fd, header, sizeof header, 0);
  if (got == static_cast<long>(sizeof header) &&
      std::memcmp(header, kHeaderMagic, sizeof kHeaderMagic) == 0 &&
      inWriteAheadForm(static_cast<unsigned char>(header[kWriteVersionAt]),
                       static_cast<unsigned char>(header[kReadVersionAt]))) {
    const char plain[2] = {static_cast<char>(kRollbackVersion),
                           static_cast<char>(kRollbackVersion)};
    status = seam.writeDurably(opened.fd, plain, sizeof plain, kWriteVersionAt);
  }
  seam.close(opened.fd);
  return status;
}

namespace {

/// Whether the connection's file is kept with the log now.
bool keptWithTheLog(sqlite3* db) {
  int rc = SQLITE_OK;
  const Statement mode(db, "PRAGMA journal_mode", rc);
  if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
  return text != nullptr && std::strcmp(text, "wal") == 0;
}

}  // namespace

int useJournal(sqlite3* db, Journal journal, FormChange change) {
  if (journal == Journal::none) return SQLITE_READONLY;
  if (journal == Journal::privateRollback) {
    // A log came beside the file after its journal was chosen (its owner's program was
    // stopped meanwhile). It holds changes of the file's own, and leaving it would mean
    // deleting it, which this user may not: the file is a plain one with a stale log
    // beside it if the deletion fails. Refused as a file in use; the next opening finds
    // the log and works with it.
    if (keptWithTheLog(db)) return SQLITE_BUSY;
    // The journal is deleted at each commit, so that one found later always belongs to a
    // change that did not end; each commit is forced to disk, journal first.
    if (const int rc = exec(db, "PRAGMA journal_mode=DELETE"); rc != SQLITE_OK) return rc;
    return exec(db, "PRAGMA synchronous=FULL");
  }
  // The rollback journal beside the file, as the file is kept, is as safe as the log.
  if (change == FormChange::followTheFile && !keptWithTheLog(db)) return SQLITE_OK;
  if (const int rc = exec(db, "PRAGMA journal_mode=WAL"); rc != SQLITE_OK) {
    // The last close leaves the file a plain one, and turning the log on again waits for
    // every other connection to be between changes. While one is in a change, this
    // opening keeps the rollback journal beside the file, which the folder allows, and
    // takes to the log as soon as another opening has turned it on.
    return (rc & 0xFF) == SQLITE_BUSY ? SQLITE_OK : rc;
  }
  // With the log, a commit is safe from a crash of the program without forcing it to
  // disk; the end of a stream forces the log into the file (StreamWriter).
  return exec(db, "PRAGMA synchronous=NORMAL");
}

int endWriteAheadLog(sqlite3* db, const std::string& path) {
  sqlite3_busy_timeout(db, 0);
  Os& seam = os();
  if (seam.mayRemove(logOf(path)) && seam.mayRemove(logIndexOf(path))) {
    return exec(db, "PRAGMA journal_mode=DELETE");
  }
  return exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace vc::files::sqlite
