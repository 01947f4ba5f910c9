/*
 * Adds measured time to an installed tally: tallyTimeSpent publishes the pointer, each TimeSpentOn
 * reads it once when made, and its destructor adds the elapsed steady-clock nanoseconds to the
 * chosen count.
 */
#include "platform/files/sqlite/time_spent.hpp"

namespace vc::files {
namespace {

std::atomic<TimeSpent*> installed{nullptr};

}  // namespace

void tallyTimeSpent(TimeSpent* tally) {
  // Release pairs with the constructor's acquire load, so a measurement that sees this tally also
  // sees its counts already set up.
  installed.store(tally, std::memory_order_release);
}

TimeSpentOn::TimeSpentOn(std::atomic<std::int64_t> TimeSpent::*count) {
  TimeSpent* tally = installed.load(std::memory_order_acquire);
  // No tally: count_ stays null, so the destructor adds nothing.
  if (tally == nullptr) return;
  count_ = &(tally->*count);
  start_ = std::chrono::steady_clock::now();
}

TimeSpentOn::~TimeSpentOn() {
  if (count_ == nullptr) return;
  const auto spent = std::chrono::steady_clock::now() - start_;
  count_->fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count(),
                    std::memory_order_relaxed);
}

}  // namespace vc::files
