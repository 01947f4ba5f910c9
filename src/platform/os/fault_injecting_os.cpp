/*
 * Wraps a real Os and passes each call through unless a rule refuses it. Rules, counts and
 * one-shot actions are keyed by the kind of call and the last component of the path. Calls that
 * take a descriptor are matched by the path it was opened under, which open records and close
 * forgets. Every guarded call is counted, refused or not. Names marked as locked make removals
 * refuse and make heldByOthers answer yes.
 */
#include "platform/os/fault_injecting_os.hpp"

#include <algorithm>

namespace vc::files {
namespace {

// Trailing slashes go first, so "/a/b/" gives "b"; "/" and an empty path give an empty name, and a
// path without a slash is its own name.
std::string lastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One PosixOs for the whole process, made on first use, backs every instance built with the
// default constructor.
PosixOs& realPosix() {
  static PosixOs instance;
  return instance;
}

}  // namespace

FaultInjectingOs::FaultInjectingOs() : real_(realPosix()) {}

void FaultInjectingOs::refuse(Call call, const std::string& name, FileError error, int times) {
  std::lock_guard guard(lock_);
  // A second rule for the same call and name replaces the first, remaining count included.
  rules_[{call, name}] = Rule{error, times};
}

void FaultInjectingOs::makeReadOnly(const std::string& name) {
  refuse(Call::openReadWrite, name, FileError::accessDenied);
  refuse(Call::checkReadWrite, name, FileError::accessDenied);
}

void FaultInjectingOs::lockByOtherProcess(const std::string& name) {
  std::lock_guard guard(lock_);
  locked_.push_back(name);
}

void FaultInjectingOs::beforeNext(Call call, const std::string& name,
                                  std::function<void()> meanwhile) {
  std::lock_guard guard(lock_);
  meanwhile_[{call, name}] = std::move(meanwhile);
}

int FaultInjectingOs::calls(Call call, const std::string& name) const {
  std::lock_guard guard(lock_);
  const auto it = calls_.find({call, name});
  return it == calls_.end() ? 0 : it->second;
}

FileError FaultInjectingOs::injected(Call call, const std::string& path) {
  // A descriptor this seam did not open gives an empty path here, so only rules under an empty
  // name can reach it.
  const std::pair<Call, std::string> key{call, lastComponent(path)};
  std::function<void()> meanwhile;
  {
    std::lock_guard guard(lock_);
    if (const auto it = meanwhile_.find(key); it != meanwhile_.end()) {
      meanwhile = std::move(it->second);
      meanwhile_.erase(it);
    }
  }
  // Runs outside the lock: std::mutex is not recursive, so an action that calls back into this
  // seam would otherwise deadlock. The action was taken out of the map first, so it runs only
  // once.
  if (meanwhile) meanwhile();
  std::lock_guard guard(lock_);
  ++calls_[key];
  const auto it = rules_.find(key);
  // A count of zero means the rule is used up. A negative count is never lowered and refuses every
  // time. With times 2, two calls fail and the third passes.
  if (it == rules_.end() || it->second.times == 0) return FileError::none;
  if (it->second.times > 0) --it->second.times;
  return it->second.error;
}

OsOpen FaultInjectingOs::open(const std::string& path, AccessMode mode) {
  const Call call = mode == AccessMode::readWrite ? Call::openReadWrite : Call::openReadOnly;
  if (const FileError e = injected(call, path); e != FileError::none) {
    return {-1, FileStatus::of(e)};
  }
  OsOpen opened = real_.open(path, mode);
  if (opened.fd >= 0) {
    std::lock_guard guard(lock_);
    // Only a successful open is recorded, so that later reads and holds on this descriptor can be
    // matched by name.
    descriptors_[opened.fd] = path;
  }
  return opened;
}

FileStatus FaultInjectingOs::create(const std::string& path) {
  if (const FileError e = injected(Call::create, path); e != FileError::none) {
    return FileStatus::of(e);
  }
  return real_.create(path);
}

FileStatus FaultInjectingOs::createNew(const std::string& path) {
  // Shares the rules and counts of Call::create with create.
  if (const FileError e = injected(Call::create, path); e != FileError::none) {
    return FileStatus::of(e);
  }
  return real_.createNew(path);
}

std::string FaultInjectingOs::pathOf(int fd) const {
  std::lock_guard guard(lock_);
  const auto it = descriptors_.find(fd);
  return it == descriptors_.end() ? std::string() : it->second;
}

long FaultInjectingOs::read(int fd, char* buffer, std::size_t n, std::uint64_t offset) {
  // A refused read answers -1 without reading any bytes.
  if (injected(Call::read, pathOf(fd)) != FileError::none) return -1;
  return real_.read(fd, buffer, n, offset);
}

void FaultInjectingOs::close(int fd) {
  {
    std::lock_guard guard(lock_);
    // Forgotten before the real close, so that a later descriptor with the same number is not
    // taken for this file.
    descriptors_.erase(fd);
  }
  real_.close(fd);
}

FileStatus FaultInjectingOs::checkAccess(const std::string& path, AccessMode mode) {
  const Call call = mode == AccessMode::readWrite ? Call::checkReadWrite : Call::checkReadOnly;
  if (const FileError e = injected(call, path); e != FileError::none) return FileStatus::of(e);
  return real_.checkAccess(path, mode);
}

FileStatus FaultInjectingOs::remove(const std::string& path) {
  if (const FileError e = injected(Call::remove, path); e != FileError::none) {
    return FileStatus::of(e);
  }
  return real_.remove(path);
}

bool FaultInjectingOs::mayRemove(const std::string& path) {
  // Uses the same rules as remove and counts as a remove call.
  if (injected(Call::remove, path) != FileError::none) return false;
  return real_.mayRemove(path);
}

bool FaultInjectingOs::canChangeFolder(const std::string& folder) {
  if (injected(Call::changeFolder, folder) != FileError::none) return false;
  return real_.canChangeFolder(folder);
}

std::optional<std::vector<std::string>> FaultInjectingOs::listFolder(const std::string& folder) {
  if (injected(Call::listFolder, folder) != FileError::none) return std::nullopt;
  return real_.listFolder(folder);
}

FileStatus FaultInjectingOs::removeUnlessLocked(const std::string& path,
                                                const std::vector<std::string>& sideFiles) {
  if (const FileError e = injected(Call::remove, path); e != FileError::none) {
    return FileStatus::of(e);
  }
  // Rules are checked before the lock list, so an injected error wins over accessDenied for a
  // locked name.
  if (lockedByOtherProcess(path)) return FileStatus::of(FileError::accessDenied);
  return real_.removeUnlessLocked(path, sideFiles);
}

FileStatus FaultInjectingOs::holdShared(int fd, std::chrono::milliseconds wait) {
  if (const FileError e = injected(Call::hold, pathOf(fd)); e != FileError::none) {
    return FileStatus::of(e);
  }
  return real_.holdShared(fd, wait);
}

bool FaultInjectingOs::heldByOthers(int fd) {
  // Not counted as a call: the answer is yes when the name was locked here or the real seam sees
  // another holder.
  return lockedByOtherProcess(pathOf(fd)) || real_.heldByOthers(fd);
}

bool FaultInjectingOs::lockedByOtherProcess(const std::string& path) const {
  std::lock_guard guard(lock_);
  return std::find(locked_.begin(), locked_.end(), lastComponent(path)) != locked_.end();
}

}  // namespace vc::files
