// The marked file's state machine (marked_file.hpp). The mark and its removal are each one
// write of the mark's span, forced to disk.
//
// The states of one handle, as the code names them:
//   change     undecided: nothing written since the handle last held SHARED or less;
//              unmarked: written without the mark (its journal lies beside the file, or
//              the file is kept with the log, whose copies into the file it can redo);
//              marked: written under the mark, its journal in the private folder.
//   lock       the handle's lock level, NONE to EXCLUSIVE.
//   withLog    its shared memory is mapped: its connection keeps the write-ahead log.
// What the handles of one file in this process share (open_files.hpp):
//   markedByUs the header carried this user's mark when a handle last looked.
// On disk: the mark (this user's, another user's, or none) and the private journal.
//
// SHARED is taken in markedLock, which calls look; each other function named is the one
// where the move is made.
//
// from      | event (function): condition                | action                     | to
// ----------+--------------------------------------------+----------------------------+---------
// undecided | SHARED taken (look): our mark, private     | markedByUs; access says    | undecided
//           |   journal there                            |   the journal exists, and  |
//           |                                            |   SQLite plays it back     |
// undecided | SHARED taken (look): our mark, no journal  | own bytes written back,    | undecided
//           |   (committed, then killed)                 |   synced; not markedByUs   |
// undecided | SHARED taken (look): no mark of ours,      | the journal deleted under  | undecided
//           |   private journal there                    |   RESERVED: none needs it  |
// undecided | first write (beforeWrite): journal beside, | none                       | unmarked
//           |   withLog, or header in write-ahead form   |                            |
// undecided | first write (beforeWrite): EXCLUSIVE,      | mark written and synced;   | marked
//           |   private journal there, no mark on disk   |   markedByUs               |
// undecided | first write (beforeWrite): EXCLUSIVE,      | own = plain bytes;         | marked
//           |   journal there, our mark (a playback) or  |   markedByUs               |
//           |   no header yet (page 1 will take it)      |                            |
// undecided | first write (beforeWrite): otherwise       | the write refused          | undecided
// unmarked  | write (markedWrite, markedTruncate)        | forwarded                  | unmarked
// marked    | write or read of the mark's bytes          | the file's own bytes kept  | marked
//           |   (markedWrite, markedRead)                |   or answered; mark stays  |
// marked    | lock below EXCLUSIVE (markedUnlock):       | own bytes written back,    | undecided
//           |   private journal gone (committed, rolled  |   synced; not markedByUs   |
//           |   back)                                    |                            |
// marked    | lock below EXCLUSIVE (markedUnlock):       | none: the mark keeps the   | undecided
//           |   journal still there (the change could    |   file for its playback    |
//           |   not end)                                 |                            |
// unmarked  | lock SHARED or less (markedUnlock)         | none                       | undecided
//
// Invariants:
// - undecided when the handle takes SHARED from NONE, and once it leaves a lock for SHARED
//   or less. (With the log, the file is copied into under SHARED: unmarked then lasts.)
// - marked: lock EXCLUSIVE, not read-only, not withLog, markedByUs, and this user's mark
//   on disk (or no header yet); unmarked: not read-only.
// - The mark is on disk only while a private journal that can undo the change is: the
//   journal is written and synced before the file's first write, and the mark is cleared
//   only once the journal is gone.
// - The mark is written and cleared under EXCLUSIVE, or cleared under SHARED when no
//   journal is left, when no other opening can be writing.
// - A file marked by another user is read by no one here: SQLite refuses it ("not a
//   database"), and the open calls it an invalid file.
#include "platform/files/sqlite/marked_file.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/files/sqlite/journal_vfs.hpp"
#include "platform/files/sqlite/private_journal.hpp"
#include "platform/files/test_hooks.hpp"

namespace vc::files::sqlite {
namespace {

std::atomic<void (*)(JournalMoment)> probe{nullptr};

void note(JournalMoment moment) {
  if (auto* p = probe.load(std::memory_order_relaxed)) p(moment);
}

const sqlite3_io_methods& realOf(const MarkedFile& f) {
  return *f.real->pMethods;
}

/// Reads the mark's span as the file holds it now.
int readSpan(const MarkedFile& f, Span& span) {
  return realOf(f).xRead(f.real, span.data(), span.size(), kSpanBegin);
}

// --- the table's moves, checked in debug builds ------------------------------------------

/// The events that move `change`, named as in the table.
enum class Step { firstWrite, lockBelowExclusive, lockSharedOrLess };

struct Move {
  Change from;
  Step step;
  Change to;
};

/// Every move of `change` the table allows.
constexpr Move kMoves[] = {
    {Change::undecided, Step::firstWrite, Change::unmarked},
    {Change::undecided, Step::firstWrite, Change::marked},
    {Change::marked, Step::lockBelowExclusive, Change::undecided},
    {Change::unmarked, Step::lockSharedOrLess, Change::undecided},
    {Change::undecided, Step::lockSharedOrLess, Change::undecided},
};

[[maybe_unused]] bool allowed(Change from, Step step, Change to) {
  return std::any_of(std::begin(kMoves), std::end(kMoves),
                     [&](const Move& m) { return m.from == from && m.step == step && m.to == to; });
}

/// The table's invariants for the handle's state.
[[maybe_unused]] bool holdsInvariants(const MarkedFile& f) {
  switch (f.change) {
    case Change::undecided:
      return true;
    case Change::unmarked:
      return !f.readOnly;
    case Change::marked: {
      if (f.readOnly || f.withLog || f.lock != SQLITE_LOCK_EXCLUSIVE) return false;
      if (!markedByUs(f.shared)) return false;
      Span span{};
      const int rc = readSpan(f, span);
      return rc == SQLITE_IOERR_SHORT_READ || (rc == SQLITE_OK && markedBy(span) == thisUser());
    }
  }
  return false;
}

void moveTo(MarkedFile& f, [[maybe_unused]] Step step, Change to) {
  assert(allowed(f.change, step, to));
  f.change = to;
  assert(holdsInvariants(f));
}

// --- the mark ----------------------------------------------------------------------------

/// Lays `own` over the mark's bytes of `span`, which holds the file's span (with `keep`,
/// keeping what was there), and writes the span back in one write, forced to disk.
int writeSpanWith(MarkedFile& f, Span& span, const Own& own, Own* keep = nullptr) {
  overlay(span.data(), static_cast<int>(span.size()), kSpanBegin, own, keep);
  int rc = realOf(f).xWrite(f.real, span.data(), span.size(), kSpanBegin);
  if (rc == SQLITE_OK) rc = realOf(f).xSync(f.real, SQLITE_SYNC_NORMAL);
  return rc;
}

/// Writes `own` over the mark's bytes as the file holds them now.
int writeOwn(MarkedFile& f, const Own& own) {
  Span span{};
  if (const int rc = readSpan(f, span); rc != SQLITE_OK) return rc;
  return writeSpanWith(f, span, own);
}

/// Whether the header carries this user's mark, as the file holds it now.
bool carriesOurMark(const MarkedFile& f) {
  Span span{};
  return readSpan(f, span) == SQLITE_OK && markedBy(span) == thisUser();
}

/// Deletes the private journal of a file that does not carry this user's mark: the
/// change that wrote it died before it touched the file, so nothing can need it. Done
/// under the file's RESERVED lock, which every change takes before it writes its
/// journal; when another opening holds it, that opening's change may be writing this
/// very journal, and it is left.
void dropUnneededJournal(MarkedFile& f, const FileIdentity& identity) {
  if (realOf(f).xLock(f.real, SQLITE_LOCK_RESERVED) != SQLITE_OK) return;
  if (!carriesOurMark(f)) forgetPrivateJournal(identity);
  (void)realOf(f).xUnlock(f.real, SQLITE_LOCK_SHARED);
}

/// SHARED taken: what the header says of a mark, the mark of a change that was committed
/// and then killed taken away, and a journal that no change can need deleted.
void look(MarkedFile& f) {
  assert(f.change == Change::undecided);
  const bool ours = carriesOurMark(f);
  setMarkedByUs(f.shared, ours);
  const std::optional<FileIdentity> identity = factsOf(f.shared).identity;
  if (f.readOnly || !identity) return;
  if (!ours) {
    if (privateJournalPresence(*identity) == JournalPresence::present) {
      dropUnneededJournal(f, *identity);
    }
    return;
  }
  // No other opening writes while this one holds its shared lock. A journal still there
  // is played back by SQLite, since access says it exists; one that is gone was deleted
  // by the commit, whose pages are all in the file.
  if (privateJournalPresence(*identity) != JournalPresence::absent) return;
  if (writeOwn(f, kPlainOwn) == SQLITE_OK) setMarkedByUs(f.shared, false);
}

/// Before the first write of a change: the mark, when the change's journal is private.
int beforeWrite(MarkedFile& f) {
  if (f.change != Change::undecided) return SQLITE_OK;
  const OpenFileFacts facts = factsOf(f.shared);
  Span span{};
  const int read = readSpan(f, span);
  if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) return read;
  const bool newFile = read == SQLITE_IOERR_SHORT_READ;
  // With the log, the file is written only by copies of pages from the log, which the
  // log can make again after a kill; its header may still say rollback form until the
  // first copy of page 1.
  const bool writeAhead = f.withLog || (!newFile && spanInWriteAheadForm(span));
  if (!facts.usesPrivate() || writeAhead) {
    moveTo(f, Step::firstWrite, Change::unmarked);
    return SQLITE_OK;
  }
  note(JournalMoment::firstWrite);
  // A write that no journal on disk can undo would leave the file damaged by a kill.
  if (f.lock < SQLITE_LOCK_EXCLUSIVE || !facts.identity ||
      privateJournalPresence(*facts.identity) != JournalPresence::present) {
    return SQLITE_IOERR_WRITE;
  }
  if (newFile) {
    // No header yet: it comes with the first write of page 1, which takes the mark.
    f.own = kPlainOwn;
  } else if (const std::optional<std::uint32_t> by = markedBy(span)) {
    // Left by a change that was killed, and now played back: the file's own bytes under
    // it are those of every rollback-journal file.
    if (*by != thisUser()) return SQLITE_IOERR_WRITE;
    f.own = kPlainOwn;
  } else {
    if (const int rc = writeSpanWith(f, span, markOf(thisUser()), &f.own); rc != SQLITE_OK) {
      return rc;
    }
    note(JournalMoment::marked);
  }
  setMarkedByUs(f.shared, true);
  moveTo(f, Step::firstWrite, Change::marked);
  return SQLITE_OK;
}

}  // namespace

int markedRead(MarkedFile& f, void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = realOf(f).xRead(f.real, buffer, amount, offset);
  if (f.change == Change::marked && touchesMark(amount, offset) &&
      (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) {
    overlay(static_cast<unsigned char*>(buffer), amount, offset, f.own);
  }
  return rc;
}

int markedWrite(MarkedFile& f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = beforeWrite(f); rc != SQLITE_OK) return rc;
  int rc = SQLITE_OK;
  if (f.change == Change::marked && touchesMark(amount, offset)) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::vector<unsigned char> copy(bytes, bytes + amount);
    overlay(copy.data(), amount, offset, markOf(thisUser()), &f.own);
    rc = realOf(f).xWrite(f.real, copy.data(), amount, offset);
  } else {
    rc = realOf(f).xWrite(f.real, buffer, amount, offset);
  }
  if (rc == SQLITE_OK) note(JournalMoment::pageWritten);
  return rc;
}

int markedTruncate(MarkedFile& f, sqlite3_int64 size) {
  if (const int rc = beforeWrite(f); rc != SQLITE_OK) return rc;
  return realOf(f).xTruncate(f.real, size);
}

int markedLock(MarkedFile& f, int level) {
  const int rc = realOf(f).xLock(f.real, level);
  if (rc != SQLITE_OK) return rc;
  const int before = f.lock;
  f.lock = std::max(before, level);
  if (before == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED) look(f);
  return rc;
}

int markedUnlock(MarkedFile& f, int level) {
  if (level < SQLITE_LOCK_EXCLUSIVE && f.change == Change::marked) {
    note(JournalMoment::journalGone);
    const std::optional<FileIdentity> identity = factsOf(f.shared).identity;
    sqlite3_int64 size = 0;
    // A journal still there must stay usable: the mark keeps the file for its playback.
    // A new file rolled back to nothing has no header to give back.
    if (identity && privateJournalPresence(*identity) == JournalPresence::absent &&
        realOf(f).xFileSize(f.real, &size) == SQLITE_OK) {
      if (size < kHeaderSize || writeOwn(f, f.own) == SQLITE_OK) {
        setMarkedByUs(f.shared, false);
        note(JournalMoment::cleared);
      }
    }
    moveTo(f, Step::lockBelowExclusive, Change::undecided);
  }
  if (level <= SQLITE_LOCK_SHARED) moveTo(f, Step::lockSharedOrLess, Change::undecided);
  const int rc = realOf(f).xUnlock(f.real, level);
  if (rc == SQLITE_OK) f.lock = level;
  return rc;
}

int markedShmMap(MarkedFile& f, int page, int pageSize, int extend, void volatile** out) {
  const int rc = realOf(f).xShmMap(f.real, page, pageSize, extend, out);
  if (rc == SQLITE_OK || (rc & 0xFF) == SQLITE_READONLY) f.withLog = true;
  return rc;
}

int markedShmUnmap(MarkedFile& f, int deleteFlag) {
  f.withLog = false;
  return realOf(f).xShmUnmap(f.real, deleteFlag);
}

void setJournalProbeForTests(void (*p)(JournalMoment)) {
  probe.store(p, std::memory_order_relaxed);
}

}  // namespace vc::files::sqlite
