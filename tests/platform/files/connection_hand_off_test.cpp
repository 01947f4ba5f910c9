// The hand-off of an opening's connection to its helper thread: nothing reaches the
// connection while work lent to the helper runs.
#include "platform/files/sqlite/connection_hand_off.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace vc::files::sqlite {
namespace {

/// Work that takes a while and then says it is done. The pause only gives a way in that
/// does not wait the chance to come back first; a way in that waits is right whatever the
/// pause.
std::function<void(sqlite3*)> slowWork(std::atomic<bool>& done) {
  return [&done](sqlite3*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done.store(true);
  };
}

TEST(ConnectionHandOffTest, EveryWayToTheConnectionWaitsForTheWorkLent) {
  struct Case {
    const char* name;
    std::function<void(ConnectionHandOff&)> reach;
  };
  const Case cases[] = {
      {"connection", [](ConnectionHandOff& h) { (void)h.connection(); }},
      {"db", [](ConnectionHandOff& h) { (void)h.db(); }},
      {"lend again", [](ConnectionHandOff& h) { ASSERT_TRUE(h.lend([](sqlite3*) {})); }},
      {"stop", [](ConnectionHandOff& h) { h.stop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionHandOff handOff;
    std::atomic<bool> done{false};
    ASSERT_TRUE(handOff.lend(slowWork(done)));
    c.reach(handOff);
    // Each way in comes back only once the work lent is done.
    EXPECT_TRUE(done.load());
  }
}

TEST(ConnectionHandOffTest, WorkLentInTurnRunsOneAtATimeInItsOrderOnTheHelper) {
  ConnectionHandOff handOff;
  std::vector<int> ran;  // written only by the helper, read after a wait
  std::vector<std::thread::id> on;
  std::atomic<int> running{0};
  bool overlapped = false;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(handOff.lend([&, i](sqlite3*) {
      overlapped = overlapped || running.fetch_add(1) != 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ran.push_back(i);
      on.push_back(std::this_thread::get_id());
      running.fetch_sub(1);
    }));
  }
  // A helper that ended with stop() is started again by the next lend.
  handOff.stop();
  ASSERT_TRUE(handOff.lend([&](sqlite3*) {
    ran.push_back(3);
    on.push_back(std::this_thread::get_id());
  }));
  (void)handOff.connection();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(on.size(), 4u);
  for (const std::thread::id id : on) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace vc::files::sqlite
