// A results table made afresh for each case of the purge's tests, and its rows read back
// as text for assertions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.hpp"
#include "support/resumen_rows.hpp"
#include "support/temp_folder.hpp"

namespace vc::analysis::testing {

using Row = vc::testing::ResumenRow;

/// Every field of a row, "NOMBRE|TIPO|MODULO|EXTERNAL|MODO".
inline std::string textOf(const vc::store::ResumenRecord& r) {
  return std::string(r.NOMBRE.clipped()) + "|" + std::string(r.TIPO.clipped()) + "|" +
         std::string(r.MODULO.clipped()) + "|" + std::to_string(r.EXTERNAL) + "|" +
         std::string(r.MODO.clipped());
}

inline std::string textOf(const Row& row) {
  vc::store::ResumenRecord r{};
  vc::testing::fillRecord(row, r);
  return textOf(r);
}

// The worked example in name order: pass 1 takes FECHA, pass 2 both rows of CNT.
inline const std::vector<Row> kExample = {
    {"CNT", "LONG", "COMPRAS", 0},    {"CNT", "LONG", "VENTAS", 1},
    {"FECHA", "LONG", "VENTAS", 0},   {"TOTAL", "DECIMAL(10", "COMPRAS", 0},
    {"TOTAL", "LONG", "VENTAS", 0},   {"X", "STRING(20)", "VENTAS", 0},
    {"X", "STRING(30)", "VENTAS", 1},
};

/// This thread's resumen, made in a temporary folder and open for the test.
class PurgeFixture : public ::testing::Test {
 protected:
  PurgeFixture() {
    vc::store::attachThreadFiles();
    EXPECT_TRUE(vc::store::resumen().create().ok());
    open();
  }
  ~PurgeFixture() override {
    vc::store::resumen().close();
    vc::store::detachThreadFiles();
  }

  static void open() { ASSERT_TRUE(vc::store::resumen().open(vc::files::kReadWriteDenyNone).ok()); }
  static void close() { vc::store::resumen().close(); }
  /// A new resumen.dat, open, holding rows.
  static void afresh(const std::vector<Row>& rows) {
    close();
    ASSERT_TRUE(vc::store::resumen().remove().ok());
    ASSERT_TRUE(vc::store::resumen().create().ok());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(vc::testing::addResumenRows(rows));
  }

  /// Every row, every field, in the key's order.
  static std::vector<std::string> rowsBy(vc::files::KeyId key) {
    vc::store::ResumenFile& table = vc::store::resumen();
    std::vector<std::string> out;
    table.clearToLowest();
    table.set(key);
    while (!table.eof()) {
      EXPECT_EQ(table.next(), vc::files::FileError::none);
      out.push_back(textOf(vc::store::RES));
    }
    return out;
  }

  vc::testing::TempFolder folder;
};

}  // namespace vc::analysis::testing
