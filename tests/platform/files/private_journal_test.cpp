// The private journal folder (private_journal.hpp): a journal goes with the table it
// belongs to, and where the folder cannot be used safely the table is only read. Cases as
// uid 65534 in forked children (private_folder_fixture.hpp).
#include "platform/files/sqlite/private_journal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/test_hooks.hpp"
#include "private_folder_fixture.hpp"

namespace vc::files {
namespace {

using namespace testing;
using sqlite::JournalMoment;

class PrivateJournalTest : public PrivateFolderTest {};

TEST_F(PrivateJournalTest, ARemovalTakesThePrivateJournalWithIt) {
  makeMaster(20000, Work::purge);
  freshTable();
  ASSERT_NO_FATAL_FAILURE(killAt(Work::purge, JournalMoment::marked, 1));
  ASSERT_EQ(journalsLeft(), 1u);
  ::chmod(app.c_str(), 0777);  // now its user may remove the file
  const auto [status, report] = runAsNobody([&](std::string& out) {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(journals.string());
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    out = std::to_string(static_cast<int>(table.remove().error));
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "0");
  EXPECT_FALSE(fs::exists(table()));
  EXPECT_EQ(journalsLeft(), 0u);
}

struct UnusableFolderCase {
  const char* name;
  std::function<fs::path(const fs::path& base)> make;  // the journal folder to use
};

class NoSafeJournalTest : public PrivateFolderTest,
                          public ::testing::WithParamInterface<UnusableFolderCase> {};

// Where no journal can be kept safely, the table is only read: the open for writing is
// refused as a folder that may not be written is (5), the open for reading gets the rows.
TEST_P(NoSafeJournalTest, TheTableIsOpenedForReadingOnly) {
  // Left in write-ahead form, as an analysis where the folder could be changed leaves it.
  makeMaster(1000, Work::purge, /*writeAheadForm=*/true);
  freshTable();
  const fs::path unusable = GetParam().make(folder.path());
  const auto [status, report] = runAsNobody([&](std::string& out) {
    if (::chdir(app.c_str()) != 0) return 121;
    sqlite::setPrivateJournalFolderForTests(unusable.string());
    TestRow row{};
    KeyedTable table(testSpec(), kTestFile, &row);
    out = std::to_string(static_cast<int>(table.open(kReadWriteDenyNone).error));
    const FileStatus reading = table.open(kReadOnlyDenyNone);
    out += " " + std::to_string(static_cast<int>(reading.error)) + " " +
           std::to_string(table.records());
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report, "5 0 1000");
  EXPECT_EQ(lookPlainly(table()).integrity, "ok");
  EXPECT_EQ(std::distance(fs::directory_iterator(app), fs::directory_iterator()), 1);
}

fs::path folderOwnedBy(const fs::path& at, uid_t owner, mode_t mode) {
  fs::create_directory(at);
  EXPECT_EQ(::chown(at.c_str(), owner, owner), 0);
  ::chmod(at.c_str(), mode);
  return at;
}

const UnusableFolderCase kUnusableFolders[] = {
    {"OfAnotherUser", [](const fs::path& b) { return folderOwnedBy(b / "j", 0, 0700); }},
    {"OpenToOthers", [](const fs::path& b) { return folderOwnedBy(b / "j", kNobody, 0755); }},
    {"ALinkToAGoodFolder",
     [](const fs::path& b) {
       folderOwnedBy(b / "good", kNobody, 0700);
       fs::create_directory_symlink(b / "good", b / "j");
       return b / "j";
     }},
    {"ThatCannotBeMade", [](const fs::path& b) { return b / "missing" / "j"; }},
};

INSTANTIATE_TEST_SUITE_P(Folders, NoSafeJournalTest, ::testing::ValuesIn(kUnusableFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vc::files
