// The ground most of the keyed-table driver's tests stand on: a fresh current folder, a
// buffer of the test layout, and this process's declaration of the test file over it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyed_test_reads.hpp"
#include "keyed_test_table.hpp"
#include "platform/files/keyed_table.hpp"
#include "support/temp_folder.hpp"

namespace vc::files::testing {

/// The test file's declaration in a folder of its own; the file itself is made by the test
/// (or by a fixture built on this one), so that a test can also start from no file at all.
class KeyedTableFixture : public ::testing::Test {
 protected:
  /// Opens the file shared for reading and writing, making it first when it is not there.
  void openCreating() {
    FileStatus st = table.open(kReadWriteDenyNone);
    if (st.error == FileError::fileNotFound) {
      ASSERT_TRUE(table.create().ok());
      st = table.open(kReadWriteDenyNone);
    }
    ASSERT_TRUE(st.ok()) << st.driverText;
  }
  /// Adds one row through the declaration's buffer.
  void add(const std::string& name, int flag = 0, const std::string& info = "") {
    row.set(name, flag, info);
    ASSERT_EQ(table.add(), FileError::none);
  }
  /// Every row's name in the order of the first key.
  std::vector<std::string> names() { return namesInKeyOrder(table, row); }

  // The folder first: the declaration's file lives in it and must go before it does.
  vc::testing::TempFolder folder;
  TestRow row{};
  KeyedTable table{testSpec(), kTestFile, &row};
};

}  // namespace vc::files::testing
