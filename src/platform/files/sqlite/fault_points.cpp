/*
 * Keeps, for each fault point, a countdown of arrivals and the error to answer when it runs out.
 * Tests set or clear countdowns under a mutex, and the driver's faultAt takes that mutex only when
 * the atomic flag says some countdown is set. Each arrangement fires once.
 */
#include "platform/files/sqlite/fault_points.hpp"

#include <array>
#include <atomic>
#include <mutex>

namespace vc::files {
namespace {

struct Arrangement {
  std::uint64_t remaining = 0;  // arrivals left until the refusal; 0: none arranged
  FileError error = FileError::none;
};

std::atomic<bool> anyArranged{false};
std::mutex guard;
// Indexed by the FaultPoint value cast to a size.
std::array<Arrangement, 2> arrangements;

}  // namespace

void refuseAt(FaultPoint point, std::uint64_t nth, FileError error) {
  const std::lock_guard lock(guard);
  arrangements[static_cast<std::size_t>(point)] = {nth, error};
  anyArranged.store(true, std::memory_order_relaxed);
}

void clearFaults() {
  const std::lock_guard lock(guard);
  arrangements = {};
  anyArranged.store(false, std::memory_order_relaxed);
}

FileError faultAt(FaultPoint point) {
  if (!anyArranged.load(std::memory_order_relaxed)) return FileError::none;
  const std::lock_guard lock(guard);
  Arrangement& a = arrangements[static_cast<std::size_t>(point)];
  // With nth = 3, the first two arrivals count down to 2 and then 1 and answer none; the third
  // reaches 0 and answers the error. Later arrivals find 0 and answer none, and nth = 0 arranges
  // nothing.
  if (a.remaining == 0 || --a.remaining != 0) return FileError::none;
  return a.error;
}

}  // namespace vc::files
