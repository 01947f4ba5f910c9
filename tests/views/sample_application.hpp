// The sample application under tests/fixtures/app, copied into a test's folder so that a
// whole run may write beside its sources.
#pragma once

#include <filesystem>
#include <string>

namespace vc::testing {

/// Copies every source of the sample application into folder; the answer is the path of
/// its main source, MAIN.clw, there.
inline std::string copySampleApplication(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(fs::path(VC_FIXTURES_DIR) / "app"))
    fs::copy_file(e.path(), folder / e.path().filename());
  return (folder / "MAIN.clw").string();
}

}  // namespace vc::testing
