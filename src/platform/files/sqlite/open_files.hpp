// The database files this process has open through the journal's file system, by the name
// SQLite opened them under, private to the keyed-table driver: what every handle of one
// name shares, so that a journal's name leads to what is known of its database file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/sqlite/private_journal.hpp"

namespace vc::files::sqlite {

/// One name's entry; it lives while any handle opened under the name does.
struct OpenFile;

/// What is known of a database file, as one look at its entry saw it.
struct OpenFileFacts {
  bool privateFolder = false;            // its folder cannot be changed by this user
  bool markedByUs = false;               // the header carried this user's mark, last seen
  std::optional<FileIdentity> identity;  // of the file when it was opened
  /// New journals of the file go to the private folder.
  bool usesPrivate() const { return privateFolder || markedByUs; }
};

/// A handle opened under name, on the file of that identity, counted in the name's entry.
/// The same name for another file than the entry's: the file opened last stands for the
/// name.
OpenFile* registerOpening(const std::string& name, const std::optional<FileIdentity>& identity,
                          bool privateFolder);
/// A handle closed; the entry goes with its last handle.
void releaseOpening(OpenFile* file);

OpenFileFacts factsOf(const OpenFile* file);
/// What the header says, as a handle of the file saw it last.
void setMarkedByUs(OpenFile* file, bool marked);
bool markedByUs(const OpenFile* file);

/// The facts of the database file whose main journal is named `journal`; nothing when the
/// name is no journal's or its file is not open here.
std::optional<OpenFileFacts> factsOfJournal(std::string_view journal);

}  // namespace vc::files::sqlite
