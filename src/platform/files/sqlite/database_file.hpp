// What the keyed-table driver knows of the database engine's own files, private to it: the
// side files the engine keeps beside a database file, and the bytes of the file's header
// that the driver reads or writes itself. One home for their names, offsets and values.
#pragma once

#include <string>
#include <string_view>

namespace vc::files::sqlite {

// --- the side files, named after the database file --------------------------------------

/// The rollback journal beside the file.
inline constexpr std::string_view kJournalSuffix = "-journal";
/// The write-ahead log, and the index of the log that its openings share.
inline constexpr std::string_view kLogSuffix = "-wal";
inline constexpr std::string_view kLogIndexSuffix = "-shm";

inline std::string journalBeside(const std::string& path) {
  return path + std::string(kJournalSuffix);
}
inline std::string logOf(const std::string& path) {
  return path + std::string(kLogSuffix);
}
inline std::string logIndexOf(const std::string& path) {
  return path + std::string(kLogIndexSuffix);
}

// --- the header, the first bytes of page 1 ----------------------------------------------

inline constexpr int kHeaderSize = 100;
/// The text, its terminating zero included, that opens every database file.
inline constexpr char kHeaderMagic[] = "SQLite format 3";
/// The versions that write and read the file, one byte each: both say the file's form.
inline constexpr int kWriteVersionAt = 18;
inline constexpr int kReadVersionAt = 19;
inline constexpr unsigned char kRollbackVersion = 1;    // a plain file, journaled by rollback
inline constexpr unsigned char kWriteAheadVersion = 2;  // a file kept with the log
/// Bytes that the engine keeps zero and never checks.
inline constexpr int kReservedAt = 72;
inline constexpr int kReservedSize = 20;

/// Whether the two version bytes say write-ahead form.
constexpr bool inWriteAheadForm(unsigned char writeVersion, unsigned char readVersion) {
  return writeVersion == kWriteAheadVersion && readVersion == kWriteAheadVersion;
}

}  // namespace vc::files::sqlite
