// Whole analyses as uid 4001 in an application folder that uid 4002 owns (0755), where
// 4002 planted links under the names the program writes, pointing into a 0700 folder of
// 4001's. Nothing is written through those links, and nothing is made where they point;
// the user's own links keep working. The runs are in a child process that takes uid
// 4001, since root ignores permissions; root makes the folders and gives the links to
// their owners (lchown).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/as_nobody.hpp"
#include "support/meeting_point.hpp"
#include "support/temp_folder.hpp"
#include "whole_analysis.hpp"

namespace vc::views {
namespace {

namespace fs = std::filesystem;
using testing::analyse;
using testing::Analysis;
using testing::kFatal;
using testing::kModuleSource;
using testing::lines;
using testing::mainSourceNaming;
using testing::namesIn;
using testing::rowsIn;
using vc::testing::TempFolder;

constexpr uid_t kUser = 4001;   // runs the program
constexpr uid_t kOwner = 4002;  // owns the application folder

/// Every entry under a folder, with what it holds, for a before-and-after comparison.
std::vector<std::pair<std::string, std::string>> filesUnder(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (fs::is_symlink(e.symlink_status())) {
      out.emplace_back(name, "-> " + fs::read_symlink(e.path()).string());
    } else if (fs::is_regular_file(e.symlink_status())) {
      // A short file as its bytes, a table by its size and a digest of its bytes.
      const std::string bytes = TempFolder::read(e.path());
      out.emplace_back(name, bytes.size() < 200
                                 ? bytes
                                 : std::to_string(bytes.size()) + " bytes, digest " +
                                       std::to_string(std::hash<std::string>{}(bytes)));
    } else {
      out.emplace_back(name + "/", "");
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// "app" of kOwner's with the sources of MAIN (naming VENTAS and FALTA, which is missing)
/// and a results table anyone may write; "home" of kUser's (0700) with a notes file, an
/// empty file, a results table of the user's own and an empty folder "sub".
class PlantedLinksTest : public ::testing::Test {
 protected:
  PlantedLinksTest() {
    ::chmod(folder.path().c_str(), 0755);
    fs::create_directory(app);
    fs::create_directory(home);
    fs::create_directory(home / "sub");
    TempFolder::write(app / "MAIN.clw", mainSourceNaming({"VENTAS"}));
    TempFolder::write(app / "VENTAS.CLW", kModuleSource);
    // The sources are opened for reading and writing first, as every file is.
    ::chmod((app / "MAIN.clw").c_str(), 0666);
    ::chmod((app / "VENTAS.CLW").c_str(), 0666);
    // The user's own table, with the rows of one analysis.
    fs::current_path(home);
    EXPECT_TRUE(analyse((app / "MAIN.clw").string(), 0, true).messages.empty());
    fs::remove(home / "varcompass.INI");
    fs::current_path(app);
    EXPECT_TRUE(analyse((app / "MAIN.clw").string(), 0, true).messages.empty());
    fs::remove(app / "varcompass.INI");
    ::chmod((app / "resumen.dat").c_str(), 0666);
    TempFolder::write(home / "notes.txt", "my own notes\r\n");
    TempFolder::write(home / "empty.dat", "");
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      ::lchown(e.path().c_str(), kUser, kUser);
    }
    ::chown(home.c_str(), kUser, kUser);
    ::chmod(home.c_str(), 0700);
    for (const auto& e : fs::directory_iterator(app)) ::lchown(e.path().c_str(), kOwner, kOwner);
    ::chown(app.c_str(), kOwner, kOwner);
    ::chmod(app.c_str(), 0755);
  }

  void plant(const fs::path& target, const std::string& name, uid_t owner = kOwner) {
    ASSERT_EQ(::symlink(target.c_str(), (app / name).c_str()), 0);
    ASSERT_EQ(::lchown((app / name).c_str(), owner, owner), 0);
  }
  std::string mainSource() const { return (app / "MAIN.clw").string(); }

  /// One analysis as kUser in app: its boxes and list, and its status.
  std::pair<int, std::string> analysisAsUser(int boxes, bool goesOn) {
    return vc::testing::runAsUser(kUser, [&](std::string& out) {
      if (::chdir(app.c_str()) != 0) return 121;
      try {
        const Analysis a = analyse(mainSource(), boxes, goesOn);
        out = lines(a.messages) + lines(a.list);
        return a.status;
      } catch (const std::exception& e) {
        out = e.what();  // the script did not fit what the program showed
        return 123;
      }
    });
  }

  TempFolder folder;
  fs::path app = folder.path() / "app";
  fs::path home = folder.path() / "home";
};

TEST_F(PlantedLinksTest, TheSettingsAreNotWrittenThroughAnotherUsersLink) {
  plant(home / "notes.txt", "varcompass.INI");
  const auto homeBefore = filesUnder(home);
  const auto appBefore = namesIn(app);
  const auto [status, report] = analysisAsUser(0, true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "VENTAS 1 1\n");
  EXPECT_EQ(filesUnder(home), homeBefore);
  EXPECT_EQ(namesIn(app), appBefore);  // no new settings file, nor one half made
  // The table beside them was written as usual: the REMOVE failed, so the rows were added.
  EXPECT_EQ(rowsIn(app / "resumen.dat"), 4);
}

TEST_F(PlantedLinksTest, TheTableIsNotOpenedThroughAnotherUsersLink) {
  struct Case {
    const char* name;
    const char* target;  // in home
  };
  const Case cases[] = {
      {"a link to an empty file", "empty.dat"},
      {"a link to the user's own results table", "resumen.dat"},
      {"a link that points nowhere", "sub/resumen.dat"},
  };
  const std::string expected =
      std::string(
          "Access Denied: Could not get write access to resumen.dat so trying read-only.\n"
          "File Access Error: File resumen.dat could not be opened.  Error: Access Denied (5).") +
      kFatal + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(app / "resumen.dat");
    plant(home / c.target, "resumen.dat");
    const auto homeBefore = filesUnder(home);
    const auto appBefore = namesIn(app);
    const auto [status, report] = analysisAsUser(2, false);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(filesUnder(home), homeBefore);
    EXPECT_EQ(namesIn(app), appBefore);
    EXPECT_EQ(rowsIn(home / "resumen.dat"), 2);
  }
}

TEST_F(PlantedLinksTest, NoSideFileOfTheTableIsWrittenThroughAnotherUsersLink) {
  // The database engine opens its side files without following a link; a journal or a log
  // that seems to be there but cannot be opened keeps the table from being opened at all.
  const std::vector<std::string> cases[] = {
      {"resumen.dat-journal"},
      {"resumen.dat-wal", "resumen.dat-shm"},
  };
  const std::string expected =
      std::string(
          "File Access Error: File resumen.dat could not be opened.  Error: unable to "
          "open database file (14).") +
      kFatal + "\n";
  for (const std::vector<std::string>& sideFiles : cases) {
    SCOPED_TRACE(sideFiles.front());
    for (const std::string& side : sideFiles) plant(home / "notes.txt", side);
    const auto homeBefore = filesUnder(home);
    const auto [status, report] = analysisAsUser(1, false);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(filesUnder(home), homeBefore);
    for (const std::string& side : sideFiles) fs::remove(app / side);
    EXPECT_EQ(rowsIn(app / "resumen.dat"), 2);  // the table itself is as it was
  }
}

TEST_F(PlantedLinksTest, AMissingModuleSourceIsNotMadeWhereAnotherUsersLinkPoints) {
  TempFolder::write(app / "MAIN.clw", mainSourceNaming({"VENTAS", "FALTA"}));
  plant(home / "sub/FALTA.CLW", "FALTA.CLW");
  const auto homeBefore = filesUnder(home);
  const auto [status, report] = analysisAsUser(1, false);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(report, "File Creation Error: Error: (Access Denied (5)) creating " +
                        (app / "FALTA.CLW").string() + "." + kFatal + "\n");
  EXPECT_EQ(filesUnder(home), homeBefore);
}

TEST_F(PlantedLinksTest, APurgeAfterALinkWasPlantedUnderTheOpenTablesNameLeavesItsTarget) {
  // The owner of the folder puts the link in the table's place while the user's analysis
  // window has the table open; then the user purges.
  vc::testing::MeetingPoint meeting;
  ASSERT_TRUE(meeting.made());
  vc::testing::NobodyChild purging(
      [&](std::string& out) {
        if (::chdir(app.c_str()) != 0) return 121;
        try {
          const Analysis a = analyse(mainSource(), 0, true, [&](vc::ui::ScriptedEngine& e) {
            e.press("DETALLES")
                .inspect([&](vc::ui::Window&) { meeting.arriveAndWait(); })
                .press("DEPURAR")
                .acknowledge()
                .press("OKBUTTON");
          });
          out = lines(a.messages) + lines(a.list);
          return a.status;
        } catch (const std::exception& e) {
          out = e.what();
          return 123;
        }
      },
      kUser);
  const auto test = meeting.testSide();
  ASSERT_TRUE(test.childArrived());
  fs::remove(app / "resumen.dat");
  plant(home / "resumen.dat", "resumen.dat");
  const auto homeBefore = filesUnder(home);
  ASSERT_TRUE(test.letGo());
  const auto [status, report] = purging.finish();
  // The purge is refused: the name no longer names the file that the opening holds, and
  // the link under it is not followed.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report,
            "Depurar: No se pudo depurar resumen.dat.  Error: Access Denied (5).\nVENTAS 1 1\n");
  EXPECT_EQ(filesUnder(home), homeBefore);
  EXPECT_EQ(rowsIn(home / "resumen.dat"), 2);
}

TEST_F(PlantedLinksTest, TheUsersOwnLinksAreFollowed) {
  // Links that the user made (given to the user here, since only the owner of the folder
  // could make them in it): the settings and the table kept in the user's own folder.
  plant(home / "notes.txt", "varcompass.INI", kUser);
  fs::remove(app / "resumen.dat");
  plant(home / "resumen.dat", "resumen.dat", kUser);
  const auto [status, report] = analysisAsUser(0, true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "VENTAS 1 1\n");
  // The link could not be removed, so the rows went into the table it names.
  EXPECT_EQ(rowsIn(home / "resumen.dat"), 4);
  const std::string notes = TempFolder::read(home / "notes.txt");
  EXPECT_EQ(notes.rfind("my own notes\r\n", 0), 0u);
  EXPECT_NE(notes.find("[Main]"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(app / "varcompass.INI")));
  // The log and its index went with the file they belong to, and the close took them away.
  EXPECT_EQ(namesIn(home),
            (std::vector<std::string>{"empty.dat", "notes.txt", "resumen.dat", "sub"}));
}

}  // namespace
}  // namespace vc::views
