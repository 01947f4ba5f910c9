// Another process holding a table file's write lock, as any SQLite client may: what a
// table's own openings must wait for, and give up on, while it lasts.
#pragma once

#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace vc::testing {

/// A forked plain client that opens the file, begins a write transaction (BEGIN
/// IMMEDIATE) and keeps it, changing nothing, for `hold` from the moment it has the lock,
/// or until release(); then it commits and closes. With no `hold`, until release().
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::filesystem::path& file,
                           std::optional<std::chrono::milliseconds> hold = std::nullopt) {
    int ready[2];
    int done[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(done) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      sqlite3* db = nullptr;
      const bool locked =
          sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      (void)!::write(ready[1], locked ? "1" : "0", 1);
      if (locked) {
        // Until the test's end of the pipe closes, or the time is up.
        pollfd word{done[0], POLLIN, 0};
        (void)::poll(&word, 1, hold ? static_cast<int>(hold->count()) : -1);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      }
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    ready_ = ready[0];
    done_ = done[1];
    if (pid_ < 0) release();
  }
  ~WriteLockHolder() { release(); }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

  /// Waits until the holder has the lock; false when it could not take it (or never ran).
  bool locked() {
    char byte = 0;
    return ready_ >= 0 && ::read(ready_, &byte, 1) == 1 && byte == '1';
  }

  /// Waits for the holder to let go in its own time and end.
  void waitForEnd() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    closeEnds();
  }

  /// Has the holder let go now, and waits for it to end. The word is the closing of the
  /// pipe, which a holder that has ended already cannot answer with SIGPIPE.
  void release() {
    if (done_ >= 0) ::close(done_);
    done_ = -1;
    waitForEnd();
  }

 private:
  void closeEnds() {
    if (ready_ >= 0) ::close(ready_);
    if (done_ >= 0) ::close(done_);
    ready_ = done_ = -1;
  }

  pid_t pid_ = -1;
  int ready_ = -1;
  int done_ = -1;
};

}  // namespace vc::testing
