// Which symbolic links are followed to a file that is written. A user may run varcompass
// in a folder that someone else owns; that owner can put links under the names varcompass
// writes, pointing at this user's own files, to have them written over. Only this user's
// and the superuser's links are trusted with a write.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/file_error.hpp"

namespace vc::files {

/// Whether a link that `owner` made may be followed for a write by `user`: only when the
/// user made it, or the superuser did.
bool mayFollowLink(std::uint32_t owner, std::uint32_t user);

/// A name to write under, with its links resolved.
struct WritePath {
  /// accessDenied when a link on the way belongs to someone else; fileSystemError when
  /// the links lead round in a circle or too far.
  FileStatus status;
  /// The path with every symbolic link on the way (folders and the name itself) resolved,
  /// so that it names no link at the moment it was resolved; absolute when the path was.
  /// Past the first part that does not exist the rest is kept as written, so that the
  /// name of a file still to be made comes through.
  std::string path;
};

/// Resolves path for a write as this process's effective user, under mayFollowLink.
/// Whatever is written afterwards goes to the answer's path, never through the given
/// name, so that every piece of work on the file (its side files included) names one
/// file. A part that cannot be looked at (a folder that may not be entered) is kept as
/// written: the write that follows fails on it as it would have.
WritePath resolveForWrite(const std::string& path);

}  // namespace vc::files
