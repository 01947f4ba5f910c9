// Runs part of a test in a child process without root's privileges. Tests run as root,
// and root ignores file permissions: a folder that may not be written or listed only
// shows as such to another user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>

namespace vc::testing {

/// The user and group the child takes (nobody, nogroup).
inline constexpr uid_t kNobody = 65534;

/// Makes this process user and group kNobody, without root's supplementary groups; false
/// when it could not. Meant for a forked child: there is no way back.
inline bool becomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

/// The same for the user and group of number `user`, which need no account.
inline bool becomeUser(uid_t user) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
         ::setresuid(user, user, user) == 0;
}

/// A forked child that has become user and group kNobody (or the user and group of the
/// number given) and runs body while the test goes on; body writes what the test should
/// see into its string.
class NobodyChild {
 public:
  explicit NobodyChild(const std::function<int(std::string&)>& body, uid_t user = kNobody) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      std::string report;
      int status = 120;
      if (becomeUser(user)) {
        // Nothing may leave the child but its status: an exception would have it run the
        // rest of the test program as the other user.
        try {
          status = body(report);
        } catch (...) {
          status = 122;
        }
      }
      for (std::size_t done = 0; done < report.size();) {
        const ssize_t n = ::write(out[1], report.data() + done, report.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::_exit(status);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~NobodyChild() { (void)finish(); }
  NobodyChild(const NobodyChild&) = delete;
  NobodyChild& operator=(const NobodyChild&) = delete;

  /// Waits for the child to end: its exit status (body's answer; 120 when it could not
  /// drop privileges; 122 when body threw; -1 when it died or never started) and the
  /// string.
  std::pair<int, std::string> finish() {
    if (pid_ <= 0) return {status_, report_};
    char buf[512];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0)
      report_.append(buf, static_cast<std::size_t>(n));
    ::close(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {status_, report_};
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
  std::string report_;
};

/// Runs body in a forked child that has become user and group kNobody and waits for it.
inline std::pair<int, std::string> runAsNobody(const std::function<int(std::string&)>& body) {
  return NobodyChild(body).finish();
}

/// Runs body in a forked child that has become the user and group of number `user`
/// (no account needs to exist for it) and waits for it.
inline std::pair<int, std::string> runAsUser(uid_t user,
                                             const std::function<int(std::string&)>& body) {
  return NobodyChild(body, user).finish();
}

}  // namespace vc::testing
