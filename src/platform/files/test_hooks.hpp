// The hooks that only tests use, in one place: refusals at chosen points of the keyed-table
// driver, a probe at each moment of a change kept in a private journal, a file system put
// under the journal's own, and another folder for private journals. Nothing is arranged
// unless a test asks; the program itself never calls any of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/file_error.hpp"

struct sqlite3_vfs;

namespace vc::files {

/// The points of the keyed-table driver at which a test can make it fail.
enum class FaultPoint { deleteRow, commit };

/// The nth time from now (1 = the next) that point is reached, it fails with error, in
/// this process; any earlier arrangement for the point is replaced.
void refuseAt(FaultPoint point, std::uint64_t nth, FileError error);
/// Drops every arrangement.
void clearFaults();

}  // namespace vc::files

namespace vc::files::sqlite {

/// The moments of a change written with a private journal, in their order, for tests
/// that stop a process at each of them.
enum class JournalMoment {
  firstWrite,   // the first write to the file in a change, before anything is written
  marked,       // the mark is in the file and forced to disk
  pageWritten,  // a write to the file is done
  journalGone,  // the lock leaves EXCLUSIVE, before the mark is looked at
  cleared,      // the mark is gone from the file and that is forced to disk
};

/// Called at each moment in this process (nullptr: nothing is called).
void setJournalProbeForTests(void (*probe)(JournalMoment));

/// Forwards the journal's file system to `below` (itself over the system's file system)
/// instead of the system's own, or to the system's own again for nullptr. False, and
/// nothing changed, when below's file handles would not fit.
bool putLayerBelowForTests(sqlite3_vfs* below);

/// The journal folder to use instead of /var/tmp/varcompass-<euid>; nothing restores that
/// one.
void setPrivateJournalFolderForTests(std::optional<std::string> folder);

}  // namespace vc::files::sqlite
