// An opening's connection and the one helper thread it may be lent to, private to the
// keyed-table driver: a stream's batches are written on the helper while the opening's
// thread goes on, and every other use of the connection first waits for the helper.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/files/sqlite/connection.hpp"

namespace vc::files::sqlite {

/// The connection is made without SQLite's own mutex, so two threads must never use it at
/// once; this class is the only way to it, and it makes them take turns.
///
///   state  | who may use the connection       | moves on
///   held   | the opening's thread             | lend(work)        -> lent
///   lent   | the helper, running `work` alone | the work is done  -> held
///   held   |                                  | stop()            -> held, no helper
/// connection() and lend() wait in `lent` until the work is done, so that the opening's
/// thread never uses the connection while the helper does.
///
/// Invariants, asserted in debug builds: connection() is called on the opening's thread
/// only (the one that made the hand-off), never on the helper; lent work runs on the helper
/// only; at most one piece of work is lent at a time.
class ConnectionHandOff {
 public:
  ConnectionHandOff();
  /// Waits for the work lent and ends the helper; the connection closes after it.
  ~ConnectionHandOff();
  ConnectionHandOff(const ConnectionHandOff&) = delete;
  ConnectionHandOff& operator=(const ConnectionHandOff&) = delete;

  /// The connection, for the opening's thread, once the work lent to the helper (if any)
  /// is done: the one way to it outside that work.
  Connection& connection();
  sqlite3* db() { return connection().db; }

  /// Lends the connection to the helper thread (started on first use), which runs `work`
  /// with it while the caller goes on; any work lent before is done first. False when no
  /// thread can be had: then nothing is lent, and the caller does the work itself.
  bool lend(std::function<void(sqlite3*)> work);

  /// Waits for the work lent, then ends the helper thread; the next lend starts another.
  void stop();

 private:
  void waitUntilHeld(std::unique_lock<std::mutex>& lock);
  void helperLoop();

  Connection connection_;
  std::thread::id owner_;
  std::thread helper_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Under lock_: the work lent and not yet taken (work_), lent and not yet done (lent_),
  // and the helper asked to end (stop_).
  std::function<void(sqlite3*)> work_;
  bool lent_ = false;
  bool stop_ = false;
};

}  // namespace vc::files::sqlite
