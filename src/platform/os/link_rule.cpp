#include "platform/os/link_rule.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string_view>

#include "platform/os/os.hpp"

namespace vc::files {
namespace {

// As many links as the system itself follows in one name before it gives up.
constexpr int kMostLinks = 40;

/// Puts the parts of path, in order, before those already in parts.
void prependParts(std::string_view path, std::deque<std::string>& parts) {
  std::deque<std::string> ahead;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) ahead.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  parts.insert(parts.begin(), ahead.begin(), ahead.end());
}

std::string joined(const std::string& folder, std::string_view part) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(part);
  return path;
}

/// The folder above `folder`, which holds no link: its last part taken away.
std::string above(const std::string& folder) {
  if (folder == "/") return folder;
  if (folder.empty()) return "..";
  const auto slash = folder.find_last_of('/');
  const std::string_view last = slash == std::string::npos
                                    ? std::string_view(folder)
                                    : std::string_view(folder).substr(slash + 1);
  if (last == "..") return joined(folder, "..");
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : folder.substr(0, slash);
}

}  // namespace

bool mayFollowLink(std::uint32_t owner, std::uint32_t user) {
  return owner == user || owner == 0;
}

WritePath resolveForWrite(const std::string& path) {
  if (path.empty()) return {{}, path};
  const uid_t user = ::geteuid();
  std::string done = path.front() == '/' ? "/" : "";  // resolved so far: it holds no link
  std::deque<std::string> parts;
  prependParts(path, parts);
  int links = 0;
  bool pastTheEnd = false;  // beyond a part that is not there: the rest as written
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    if (pastTheEnd) {
      done = joined(done, part);
      continue;
    }
    if (part == "..") {
      done = above(done);
      continue;
    }
    const std::string candidate = joined(done, part);
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) {
      pastTheEnd = true;
      done = candidate;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = candidate;
      continue;
    }
    if (!mayFollowLink(st.st_uid, user)) return {FileStatus::of(FileError::accessDenied), path};
    if (++links > kMostLinks) return {statusFromErrno(ELOOP), path};
    std::string target(kLongestPath, '\0');
    const ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
    if (n < 0) return {statusFromErrno(errno), path};
    if (static_cast<std::size_t>(n) >= target.size()) {
      return {FileStatus::of(FileError::invalidFilename), path};
    }
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target.front() == '/') done.assign(1, '/');
    prependParts(target, parts);
  }
  return {{}, done.empty() ? std::string(".") : done};
}

}  // namespace vc::files
