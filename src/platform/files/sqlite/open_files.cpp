/*
 * Maps each name a database was opened under to one counted entry whose facts every handle of that
 * name shares, all behind one mutex. registerOpening adds a reference, and releaseOpening erases
 * the entry with its last one. The other calls read or set the facts under the same lock.
 */
#include "platform/files/sqlite/open_files.hpp"

#include <functional>
#include <map>
#include <mutex>

#include "platform/files/sqlite/database_file.hpp"

namespace vc::files::sqlite {

struct OpenFile {
  int refs = 0;
  OpenFileFacts facts;
  const std::string* name = nullptr;  // the entry's key
};

namespace {

std::mutex guard;

// Never freed: a connection may still close while the process ends.
std::map<std::string, OpenFile, std::less<>>& entries() {
  static auto* const all = new std::map<std::string, OpenFile, std::less<>>;
  return *all;
}

}  // namespace

OpenFile* registerOpening(const std::string& name, const std::optional<FileIdentity>& identity,
                          bool privateFolder) {
  const std::lock_guard lock(guard);
  const auto it = entries().try_emplace(name).first;
  OpenFile& e = it->second;
  // A first handle, or one on a file of another identity, starts the facts afresh, with markedByUs
  // false.
  if (e.refs == 0 || e.facts.identity != identity) {
    e.facts = OpenFileFacts{privateFolder, /*markedByUs=*/false, identity};
  }
  ++e.refs;
  // The map's own key stays at its address until the entry is erased.
  e.name = &it->first;
  return &e;
}

void releaseOpening(OpenFile* file) {
  const std::lock_guard lock(guard);
  if (--file->refs == 0) entries().erase(entries().find(*file->name));
}

OpenFileFacts factsOf(const OpenFile* file) {
  const std::lock_guard lock(guard);
  return file->facts;
}

void setMarkedByUs(OpenFile* file, bool marked) {
  const std::lock_guard lock(guard);
  file->facts.markedByUs = marked;
}

bool markedByUs(const OpenFile* file) {
  const std::lock_guard lock(guard);
  return file->facts.markedByUs;
}

std::optional<OpenFileFacts> factsOfJournal(std::string_view journal) {
  if (journal.size() <= kJournalSuffix.size() || !journal.ends_with(kJournalSuffix)) {
    return std::nullopt;
  }
  const std::lock_guard lock(guard);
  // For "x" followed by kJournalSuffix this finds the entry of "x". std::less<> lets the view be
  // looked up without building a string.
  const auto it = entries().find(journal.substr(0, journal.size() - kJournalSuffix.size()));
  if (it == entries().end()) return std::nullopt;
  return it->second.facts;
}

}  // namespace vc::files::sqlite
