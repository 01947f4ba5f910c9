// Which links are followed for a write: a folder's owner may plant links under the names
// another user writes there, pointing into that user's private files. The cases run as
// uid 4001 in a folder of uid 4002's, in a child process, since root ignores permissions
// and would be no other user.
#include "platform/os/link_rule.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/os.hpp"
#include "support/as_nobody.hpp"
#include "support/temp_folder.hpp"

namespace vc::files {
namespace {

namespace fs = std::filesystem;
using vc::testing::TempFolder;

constexpr uid_t kUser = 4001;   // runs the program
constexpr uid_t kOwner = 4002;  // owns the shared folder and plants links in it

// A link may be followed only when its owner is the user or the superuser (0). Another user's link
// is refused, even for the superuser.
TEST(MayFollowLinkTest, OnlyTheUsersOwnAndTheSuperusersLinks) {
  struct Case {
    const char* name;
    std::uint32_t owner;
    std::uint32_t user;
    bool followed;
  };
  const Case cases[] = {
      {"the user's own", kUser, kUser, true},
      {"the superuser's", 0, kUser, true},
      {"another user's", kOwner, kUser, false},
      {"the superuser's own", 0, 0, true},
      {"another user's, for the superuser", kOwner, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mayFollowLink(c.owner, c.user), c.followed);
  }
}

/// A folder "shared" of kOwner's (0755) and a folder "private" of kUser's (0700) holding
/// "notes"; links are made by root and given to their owner.
class LinkRuleTest : public ::testing::Test {
 protected:
  // The test process is root, so it builds the layout and then hands ownership over. root() is
  // opened to 0755 so that kUser can reach both folders.
  LinkRuleTest() {
    ::chmod(root().c_str(), 0755);
    fs::create_directory(shared());
    fs::create_directory(mine());
    fs::create_directory(mine() / "sub");
    TempFolder::write(mine() / "notes", "my notes");
    TempFolder::write(shared() / "plain", "plain");
    ::chown((mine() / "notes").c_str(), kUser, kUser);
    ::chown((mine() / "sub").c_str(), kUser, kUser);
    ::chown(mine().c_str(), kUser, kUser);
    ::chmod(mine().c_str(), 0700);
    ::chown(shared().c_str(), kOwner, kOwner);
    ::chmod(shared().c_str(), 0755);
  }
  // lchown gives the link itself its owner; chown would follow the link and change the target
  // instead.
  void link(const std::string& target, const fs::path& name, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0) << name;
    ASSERT_EQ(::lchown(name.c_str(), owner, owner), 0) << name;
  }
  const fs::path& root() const { return folder.path(); }
  fs::path shared() const { return root() / "shared"; }
  fs::path mine() const { return root() / "private"; }

  TempFolder folder;
};

TEST_F(LinkRuleTest, ResolvesTheUsersAndTheSuperusersLinksAndRefusesAnyOtherOnTheWay) {
  const std::string notes = (mine() / "notes").string();
  link(notes, shared() / "own", kUser);
  link(notes, shared() / "roots", 0);
  link(notes, shared() / "others", kOwner);
  link((mine() / "missing").string(), shared() / "othersDangling", kOwner);
  link((mine() / "missing").string(), shared() / "ownDangling", kUser);
  // A chain is refused as soon as any link along it is another user's, whichever end that link is
  // at.
  link("others", shared() / "ownToOthers", kUser);
  link("own", shared() / "othersToOwn", kOwner);
  link(mine().string(), shared() / "othersFolder", kOwner);
  link(mine().string(), shared() / "ownFolder", kUser);
  // A relative target is resolved from the link's own folder, shared, so it reaches private/notes.
  link("../private/notes", shared() / "ownRelative", kUser);
  // A link to itself ends in an error with a driver code, neither a path nor a refusal.
  link("loop", shared() / "loop", kUser);

  struct Case {
    const char* name;  // under shared()
    std::string expected;
  };
  const std::string denied = "denied";
  // Names that do not exist resolve to themselves. Missing trailing parts, as in sub/new/deeper,
  // are added after the resolved folder. A ".." applies after the link before it has been
  // followed.
  const Case cases[] = {
      {"plain", (shared() / "plain").string()},
      {"new", (shared() / "new").string()},
      {"own", notes},
      {"roots", notes},
      {"ownRelative", notes},
      {"ownFolder/notes", notes},
      {"ownFolder/../shared/plain", (shared() / "plain").string()},
      {"ownDangling", (mine() / "missing").string()},
      {"ownFolder/sub/new/deeper", (mine() / "sub/new/deeper").string()},
      {"others", denied},
      {"othersDangling", denied},
      {"ownToOthers", denied},
      {"othersToOwn", denied},
      {"othersFolder/notes", denied},
      {"loop", "error 40"},
  };
  // The child runs as kUser and writes each result as one line, so a single comparison of the
  // whole report shows every case that differs.
  const auto [status, report] = vc::testing::runAsUser(kUser, [&](std::string& out) {
    for (const Case& c : cases) {
      const WritePath resolved = resolveForWrite((shared() / c.name).string());
      out += std::string(c.name) + " -> ";
      if (resolved.status.error == FileError::accessDenied) {
        out += denied;
      } else if (!resolved.status.ok()) {
        // Errors other than accessDenied are reported by their driver code.
        out += "error " + resolved.status.driverCode;
      } else {
        out += resolved.path;
      }
      out += "\n";
    }
    return 0;
  });
  ASSERT_EQ(status, 0);
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.name) + " -> " + c.expected + "\n";
  EXPECT_EQ(report, expected);
}

TEST_F(LinkRuleTest, ARelativeNameKeepsItsFolderAndResolvesFromIt) {
  link("plain", shared() / "own", 0);
  // This changes the test process's own current folder, so the relative names below resolve from
  // shared.
  fs::current_path(shared());
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"plain", "plain"},   {"./own", "plain"},
      {"new", "new"},       {"../shared/own", "../shared/plain"},
      {"../x/y", "../x/y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const WritePath resolved = resolveForWrite(c.path);
    EXPECT_TRUE(resolved.status.ok());
    EXPECT_EQ(resolved.path, c.expected);
  }
}

TEST_F(LinkRuleTest, TheSuperuserFollowsNoOtherUsersLinkEither) {
  // Run as root, the one process that ignores every permission of the target.
  TempFolder::write(root() / "secret", "root's");
  ::chmod((root() / "secret").c_str(), 0600);
  link((root() / "secret").string(), shared() / "others", kOwner);
  link((root() / "secret").string(), shared() / "roots", 0);
  // Root could read the secret file, yet it still refuses kOwner's link; its own link is followed.
  EXPECT_EQ(resolveForWrite((shared() / "others").string()).status.error, FileError::accessDenied);
  EXPECT_EQ(resolveForWrite((shared() / "roots").string()).path, (root() / "secret").string());
}

TEST_F(LinkRuleTest, CreateMakesNothingWhereAnotherUsersLinkPoints) {
  link((mine() / "sub/planted").string(), shared() / "planted", kOwner);
  link((mine() / "sub/mine").string(), shared() / "mine", kUser);
  ::chown(shared().c_str(), kUser, kUser);  // the user may make files here
  const auto [status, report] = vc::testing::runAsUser(kUser, [&](std::string& out) {
    const FileStatus planted = os().create((shared() / "planted").string());
    const FileStatus own = os().create((shared() / "mine").string());
    out = std::to_string(static_cast<int>(planted.error)) + " " +
          std::to_string(static_cast<int>(own.error));
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(report, "5 0");
  // Nothing was made where the planted link points. The user's own link led to a regular file, and
  // the planted link was left as it was.
  EXPECT_FALSE(fs::exists(fs::symlink_status(mine() / "sub/planted")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mine() / "sub/mine")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared() / "planted")));
}

}  // namespace
}  // namespace vc::files
