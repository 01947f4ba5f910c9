/*
 * Gives a path one spelling through std::filesystem, and hands the path back unchanged on any
 * error.
 */
#include "platform/files/sqlite/canonical_path.hpp"

#include <filesystem>

namespace vc::files {

std::string canonicalPath(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

}  // namespace vc::files
