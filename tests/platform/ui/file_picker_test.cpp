/*
 * Checks the file picker against a scripted engine. It covers the open-file request the picker
 * builds (title, filter pairs and starting folder), the path returned and the cancel flag for
 * chosen and cancelled dialogs, and whether the process's current folder is kept.
 * WanderingDialogEngine changes the current folder inside the dialog call, the way a desktop
 * dialog may, so keeping the folder is tested against a real change rather than an untouched one.
 */
#include "platform/ui/file_picker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/scripted/scripted_engine.hpp"
#include "support/temp_folder.hpp"

namespace vc::ui {
namespace {

namespace fs = std::filesystem;
using vc::testing::TempFolder;

TEST(FilePickerTest, BuildsTheRequestAndKeepsTheCurrentFolder) {
  const fs::path start = fs::current_path();
  const fs::path other = fs::temp_directory_path();
  ScriptedEngine engine;
  FilePicker picker(engine);
  picker.init();
  EXPECT_EQ(picker.WINDOWTITLE.clipped(), "Select A File");
  EXPECT_EQ(picker.FLAGS, file_flag::explorer);
  picker.setFilter("clw files   ", "*.clw");
  // The trailing blanks of "clw files   " are dropped and a bar joins description and pattern. The
  // request later splits them back into one pair.
  EXPECT_EQ(picker.MASKSTRING.clipped(), "clw files|*.clw");
  picker.WINDOWTITLE = "Archivo CLW de la varcompass  EXE";
  picker.CLEARONCANCEL = 1;

  // Two dialogs are scripted in order: the first chooses a file and the second is cancelled. The
  // cancelled one gives an empty result with DIALOGCANCELLED set to 1.
  engine.chooseFile((other / "a.clw").string()).cancelFile();
  EXPECT_EQ(picker.askFile(/*keepFolder=*/true), (other / "a.clw").string());
  EXPECT_EQ(picker.DIALOGCANCELLED, 0);
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(picker.askFile(/*keepFolder=*/true), "");
  EXPECT_EQ(picker.DIALOGCANCELLED, 1);

  ASSERT_EQ(engine.fileDialogs().size(), 2u);
  const OpenFileRequest& r = engine.fileDialogs()[0];
  EXPECT_EQ(r.title, "Archivo CLW de la varcompass  EXE");
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].first, "clw files");
  EXPECT_EQ(r.filters[0].second, "*.clw");
  EXPECT_EQ(r.folder, start.string());
}

/// A dialog that leaves the current folder where the user browsed to, as a desktop's
/// open-file dialog may.
class WanderingDialogEngine : public ScriptedEngine {
 public:
  explicit WanderingDialogEngine(fs::path browsedTo) : browsedTo_(std::move(browsedTo)) {}
  std::optional<std::string> askOpenFile(const OpenFileRequest& request) override {
    // Changes the process-wide current folder before delegating, so the picker must undo it
    // itself.
    fs::current_path(browsedTo_);
    return ScriptedEngine::askOpenFile(request);
  }

 private:
  fs::path browsedTo_;
};

TEST(FilePickerTest, TheFolderIsKeptWhateverTheDialogDid) {
  TempFolder start;
  fs::create_directory("browsed");
  fs::create_directory("default");
  const fs::path browsed = fs::canonical("browsed");
  const fs::path byDefault = fs::canonical("default");
  const fs::path home = fs::canonical(start.path());
  struct Case {
    const char* name;
    bool keepFolder;
    bool choose;
    bool defaultFolder;
    fs::path after;
  };
  // Only when keepFolder is false does the current folder stay where the dialog left it. The
  // request's folder is DEFAULTDIRECTORY when set, else the current folder.
  const Case cases[] = {
      {"a file chosen after browsing", true, true, false, home},
      {"cancelled after browsing", true, false, false, home},
      {"the default folder left again", true, true, true, home},
      {"no keeping: where the dialog left it", false, true, true, browsed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from home, since the last case leaves the process in the browsed folder.
    fs::current_path(home);
    WanderingDialogEngine engine(browsed);
    FilePicker picker(engine);
    picker.init();
    if (c.defaultFolder) picker.DEFAULTDIRECTORY = byDefault.string();
    if (c.choose)
      engine.chooseFile((browsed / "a.clw").string());
    else
      engine.cancelFile();
    (void)picker.askFile(c.keepFolder);
    EXPECT_EQ(fs::current_path(), c.after);
    ASSERT_EQ(engine.fileDialogs().size(), 1u);
    EXPECT_EQ(engine.fileDialogs()[0].folder, (c.defaultFolder ? byDefault : home).string());
    if (c.keepFolder) {
      // SAVEPATH holds the folder from before the dialog, not the one browsed to.
      EXPECT_EQ(picker.SAVEPATH.clipped(), home.string());
    }
  }
}

TEST(FilePickerTest, BlankMaskMeansAllFiles) {
  ScriptedEngine engine;
  FilePicker picker(engine);
  picker.init();
  engine.cancelFile();
  picker.askFile(/*keepFolder=*/false);
  ASSERT_EQ(engine.fileDialogs().size(), 1u);
  // A picker given no filter still sends one pair, All Files with *.*.
  EXPECT_EQ(engine.fileDialogs()[0].filters.at(0).first, "All Files");
  EXPECT_EQ(engine.fileDialogs()[0].filters.at(0).second, "*.*");
}

}  // namespace
}  // namespace vc::ui
