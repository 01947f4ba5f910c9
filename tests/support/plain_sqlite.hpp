// What a plain SQLite client, beside this process's own openings, finds in a table file:
// the proof that the file is sound for any client, not only through the driver.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vc::testing {

/// The answer of SQLite's integrity check on one connection.
struct IntegrityAnswer {
  int rc = SQLITE_OK;  // the error that stopped the check, SQLITE_OK when it ran
  std::string text;    // its first line ("ok" for a sound file) when it ran
};

/// Runs the integrity check on db.
inline IntegrityAnswer checkIntegrity(sqlite3* db) {
  IntegrityAnswer answer;
  sqlite3_stmt* st = nullptr;
  answer.rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  if (answer.rc == SQLITE_OK) {
    const int step = sqlite3_step(st);
    if (step == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      answer.text = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    } else {
      answer.rc = step == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
  }
  sqlite3_finalize(st);
  return answer;
}

/// The integrity check's first line for the file at path, opened read-only by a plain
/// client: "ok" for a sound file; "cannot open" when it does not open; the error's text
/// when the check cannot run.
inline std::string plainIntegrity(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const IntegrityAnswer check = checkIntegrity(db);
    answer = check.rc == SQLITE_OK ? check.text : sqlite3_errstr(check.rc);
  }
  sqlite3_close(db);
  return answer;
}

/// The two version bytes of the file's header (offsets 18 and 19): "1 1" for a file in
/// rollback form, "2 2" for one in write-ahead form; "none" when the file is shorter.
inline std::string headerVersions(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char bytes[20] = {};
  if (!in.read(bytes, sizeof bytes)) return "none";
  return std::to_string(bytes[18]) + " " + std::to_string(bytes[19]);
}

}  // namespace vc::testing
