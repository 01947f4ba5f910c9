/*
 * Lets an opening's thread lend its connection to one helper thread at a time. lend stores the
 * work and sets lent_; the helper's loop takes the work and runs it outside the lock, then clears
 * lent_ and wakes every waiter. connection(), lend and stop all wait on the same condition until
 * lent_ is false, so the opening's thread never touches the connection while lent work runs.
 */
#include "platform/files/sqlite/connection_hand_off.hpp"

#include <cassert>
#include <system_error>
#include <utility>

namespace vc::files::sqlite {

ConnectionHandOff::ConnectionHandOff() : owner_(std::this_thread::get_id()) {}

ConnectionHandOff::~ConnectionHandOff() {
  stop();
}

void ConnectionHandOff::waitUntilHeld(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !lent_; });
}

Connection& ConnectionHandOff::connection() {
  // The helper reaches the connection only through the work it was lent; asking here would
  // wait for itself.
  assert(std::this_thread::get_id() == owner_);
  // Without a helper thread nothing can be lent, so the connection is returned without taking the
  // lock.
  if (helper_.joinable()) {
    std::unique_lock lock(lock_);
    waitUntilHeld(lock);
  }
  return connection_;
}

bool ConnectionHandOff::lend(std::function<void(sqlite3*)> work) {
  assert(std::this_thread::get_id() == owner_);
  if (!helper_.joinable()) {
    try {
      helper_ = std::thread([this] { helperLoop(); });
    } catch (const std::system_error&) {
      return false;
    }
  }
  std::unique_lock lock(lock_);
  waitUntilHeld(lock);
  assert(!work_);
  work_ = std::move(work);
  lent_ = true;
  // The lock is released before the wake-up, so the helper can take it at once.
  lock.unlock();
  changed_.notify_all();
  return true;
}

void ConnectionHandOff::helperLoop() {
  std::unique_lock lock(lock_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || work_; });
    if (!work_) return;  // stop_, and nothing lent: stop() waits for lent work first
    const std::function<void(sqlite3*)> work = std::exchange(work_, nullptr);
    // The work runs outside the lock, so the opening's thread can wait on changed_ in the
    // meantime.
    lock.unlock();
    work(connection_.db);
    lock.lock();
    lent_ = false;
    changed_.notify_all();
  }
}

void ConnectionHandOff::stop() {
  if (!helper_.joinable()) return;
  {
    std::unique_lock lock(lock_);
    waitUntilHeld(lock);
    stop_ = true;
  }
  changed_.notify_all();
  helper_.join();
  // The flag is reset so that a later lend starts a helper that does not end at once.
  stop_ = false;
}

}  // namespace vc::files::sqlite
