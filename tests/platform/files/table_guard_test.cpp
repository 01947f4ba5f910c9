// An opening's hold on its table file (table_guard.hpp): a removal in this process or
// another is refused while an opening holds the file, whatever journal it keeps; an
// opening that a removal overtakes finds the name free and never works on a deleted file.
#include "platform/files/sqlite/table_guard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "keyed_table_fixture.hpp"
#include "peer_process.hpp"
#include "platform/os/fault_injecting_os.hpp"
#include "platform/os/os.hpp"
#include "support/temp_folder.hpp"

namespace vc::files {
namespace {

using testing::kTestFile;
using testing::Peer;
using vc::testing::TempFolder;

/// The test file in a fresh current folder, and this process's declaration of it.
using TableGuardTest = testing::KeyedTableFixture;

TEST_F(TableGuardTest, RemoveIsRefusedWhileAnotherProcessHasTheFileOpen) {
  openCreating();
  add("A");
  table.close();
  Peer peer({"hold"});
  ASSERT_TRUE(peer.ready());
  EXPECT_EQ(table.remove().error, FileError::accessDenied);
  EXPECT_TRUE(std::filesystem::exists(kTestFile));
  peer.stop();
  EXPECT_EQ(peer.finish().first, 0);
  EXPECT_TRUE(table.remove().ok());
}

TEST_F(TableGuardTest, RemoveIsRefusedWhileAnOpeningWithItsJournalInMemoryHasTheFile) {
  // As in a folder this user may not change, where no log can be kept: between its
  // changes such an opening holds none of the database engine's locks.
  FaultInjectingOs seam;
  seam.refuse(FaultInjectingOs::Call::changeFolder, ".", FileError::accessDenied);
  ScopedOs installed(seam);
  openCreating();
  add("A");
  EXPECT_EQ(Peer({"remove"}).finish(), (std::pair<int, std::string>{0, "5\n"}));
  EXPECT_EQ(names(), std::vector<std::string>{"A"});
  add("B");
  table.close();
  EXPECT_EQ(Peer({"remove"}).finish(), (std::pair<int, std::string>{0, "0\n"}));
  EXPECT_FALSE(std::filesystem::exists(kTestFile));
}

TEST_F(TableGuardTest, AnOpeningWhoseFileIsRemovedBeforeItsHoldFindsTheNameFree) {
  openCreating();
  add("A");
  table.close();
  // Another process removes the file after this opening found it and before its hold.
  FaultInjectingOs seam;
  std::pair<int, std::string> removal;
  seam.beforeNext(FaultInjectingOs::Call::hold, kTestFile,
                  [&] { removal = Peer({"remove"}).finish(); });
  ScopedOs installed(seam);
  EXPECT_EQ(table.open(kReadWriteDenyNone).error, FileError::fileNotFound);
  EXPECT_EQ(removal, (std::pair<int, std::string>{0, "0\n"}));
  EXPECT_EQ(seam.calls(FaultInjectingOs::Call::hold, kTestFile), 1);
  EXPECT_FALSE(table.isOpen());
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(std::filesystem::exists(std::string(kTestFile) + suffix)) << suffix;
  }
  openCreating();
  EXPECT_EQ(table.records(), 0u);
}

TEST_F(TableGuardTest, AnOpeningThatBeganBeforeARemoveFindsItsFileGone) {
  openCreating();
  add("A");
  table.close();
  // The peer has the file but not yet its lock, as an opening has between the two.
  Peer early({"early-open"});
  ASSERT_TRUE(early.ready());
  ASSERT_TRUE(table.remove().ok());
  TempFolder::write("go", "1");
  EXPECT_EQ(early.finish(), (std::pair<int, std::string>{0, "moved 0\n"}));
  EXPECT_FALSE(std::filesystem::exists(kTestFile));
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(std::filesystem::exists(std::string(kTestFile) + side)) << side;
  }
}

}  // namespace
}  // namespace vc::files
