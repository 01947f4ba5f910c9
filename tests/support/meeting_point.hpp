// A point in a forked child's work where it stops until the test lets it go on, so that
// the test can change things under it at a known moment.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <utility>

namespace vc::testing {

/// Two pipes, made before the child is forked: the child says it has come to the point
/// and waits; the test waits for that word and then lets it go on.
class MeetingPoint {
 public:
  MeetingPoint() : made_(::pipe(ready_) == 0 && ::pipe(go_) == 0) {}
  ~MeetingPoint() {
    closeEnd(ready_[0]);
    closeEnd(ready_[1]);
    closeEnd(go_[0]);
    closeEnd(go_[1]);
  }
  MeetingPoint(const MeetingPoint&) = delete;
  MeetingPoint& operator=(const MeetingPoint&) = delete;

  /// False when the pipes could not be made.
  bool made() const { return made_; }

  /// In the child: says it is at the point and waits until the test lets it go on, or
  /// until the test's end is closed because the test stopped early (the child's copies of
  /// the test's ends are closed first, so that closing is seen).
  void arriveAndWait() {
    closeEnd(ready_[0]);
    closeEnd(go_[1]);
    char byte = 0;
    (void)!::write(ready_[1], "r", 1);
    (void)!::read(go_[0], &byte, 1);
  }

  /// The test's ends, taken once the child is forked; declared after the child, they close
  /// before the child is waited for, so a child held at the point is never waited on.
  class TestSide {
   public:
    TestSide(int ready, int go) : ready_(ready), go_(go) {}
    ~TestSide() {
      ::close(ready_);
      ::close(go_);
    }
    TestSide(const TestSide&) = delete;
    TestSide& operator=(const TestSide&) = delete;

    /// Waits until the child is at the point; false when it ended without coming there.
    bool childArrived() const {
      char byte = 0;
      return ::read(ready_, &byte, 1) == 1;
    }
    /// Lets the child go on; false when it could not be told (it has ended).
    bool letGo() const { return ::write(go_, "g", 1) == 1; }

   private:
    int ready_;
    int go_;
  };

  /// In the test, once the child is forked: the child's ends are closed here, so that a
  /// child that ends early is seen at once, and a child that has ended cannot stop the
  /// test with SIGPIPE. The test's ends go to the answer.
  TestSide testSide() {
    closeEnd(ready_[1]);
    closeEnd(go_[0]);
    ::signal(SIGPIPE, SIG_IGN);
    return TestSide(std::exchange(ready_[0], -1), std::exchange(go_[1], -1));
  }

 private:
  static void closeEnd(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
  }

  int ready_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  bool made_;
};

}  // namespace vc::testing
