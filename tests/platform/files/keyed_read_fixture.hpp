// Tables of rows named by the test, read through a declaration's own cursor and through
// views: the fixtures of the key cursor's and the table view's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "keyed_table_fixture.hpp"
#include "keyed_test_table.hpp"
#include "platform/files/keyed_table.hpp"
#include "support/temp_folder.hpp"

namespace vc::files::testing {

using Names = std::vector<std::string>;

inline constexpr KeyId kByName{0};

/// A read's answer as the file layer words it, with its number: for the tables of
/// expected reads.
inline std::string errorName(FileError e) {
  return std::string(errorText(e)) + " (" + std::to_string(static_cast<int>(e)) + ")";
}

/// What a read answers when no row is there to read.
inline const std::string kNotAvailable = errorName(FileError::recordNotAvailable);

/// A table of the test layout, open, with rows the test adds.
class KeyedReadFixture : public KeyedTableFixture {
 protected:
  KeyedReadFixture() {
    (void)table.create();
    EXPECT_TRUE(table.open(kReadWriteDenyNone).ok());
  }

  void addAll(const std::vector<std::string>& names) {
    for (const auto& n : names) add(n);
  }
  /// The row in the buffer as "NAME" or "NAME/INFO" when it has one.
  std::string shown() const {
    std::string info(row.INFO, sizeof row.INFO);
    info = info.substr(0, info.find_last_not_of(' ') + 1);
    return info.empty() ? row.name() : row.name() + "/" + info;
  }
  /// The row read, or the error's name.
  std::string shown(FileError e) const { return e == FileError::none ? shown() : errorName(e); }
  /// Reads with `step` until it answers otherwise than none; the rows read.
  template <class Step>
  std::vector<std::string> readOn(Step step, int limit = 100) {
    std::vector<std::string> out;
    while (limit-- > 0 && step() == FileError::none) out.push_back(shown());
    return out;
  }
  void putName(const std::string& name, int flag = 0) { row.set(name, flag); }
  /// The table made again, empty and open.
  void startAfresh() {
    table.close();
    std::filesystem::remove(kTestFile);
    (void)table.create();
    ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
  }
};

/// The test layout with two other keys, for orders changed under a saved position: by
/// name, and by info then name.
inline const TableSpec& twoKeySpec() {
  static const TableSpec layout{
      "rows", sizeof(TestRow), testSpec().fields, {{"byname", {0, 1}}, {"byinfo", {2, 0}}}};
  return layout;
}

/// "two.dat" of the two-key layout, holding a/z b/y c/x d/w.
class TwoKeyFixture : public ::testing::Test {
 protected:
  TwoKeyFixture() {
    (void)table.create();
    EXPECT_TRUE(table.open(kReadWriteDenyNone).ok());
    // By name: a/z b/y c/x d/w; by info: d/w c/x b/y a/z.
    for (const auto& [name, info] : {std::pair{"b", "y"}, {"d", "w"}, {"a", "z"}, {"c", "x"}}) {
      row.set(name, 0, info);
      EXPECT_EQ(table.add(), FileError::none);
    }
  }
  /// Deletes the row named `name` through the declaration's own cursor.
  void deleteNamed(const std::string& name) {
    row.set(name, 0);
    table.set(KeyId{0});
    ASSERT_EQ(table.next(), FileError::none);
    ASSERT_EQ(row.name(), name);
    ASSERT_EQ(table.deleteCurrent(), FileError::none);
  }
  /// The row read, or the error's name.
  std::string read(FileError e) const { return e == FileError::none ? row.name() : errorName(e); }

  vc::testing::TempFolder folder;
  TestRow row{};
  KeyedTable table{twoKeySpec(), "two.dat", &row};
};

}  // namespace vc::files::testing
