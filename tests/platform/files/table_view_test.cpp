/*
 * Tests for TableView, a cursor over a KeyedTable that moves apart from the table's own
 * declaration cursor and from any other view. The view needs an order from setOrder before it
 * reads anything. Once it has one, it steps forward and back from either end, skips rows deleted
 * through the declaration, and turns a position into an estimated fraction of the key range and
 * back again. It keeps its place when the table is closed and reopened, and if its table object is
 * destroyed every call answers recordNotAvailable, empty or nullptr. Positions also go to text and
 * back, and text of the wrong size is refused.
 */
#include "platform/files/table_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "keyed_read_fixture.hpp"
#include "keyed_test_table.hpp"
#include "platform/files/keyed_table.hpp"
#include "support/plain_sqlite.hpp"

namespace vc::files {
namespace {

using testing::kByName;
using testing::kNotAvailable;
using testing::kTestFile;
using testing::Names;
using testing::testSpec;

/// A table of rows named by the test, read through the declaration and through views.
using KeyedReadTest = testing::KeyedReadFixture;
/// A table with two keys.
using TwoKeyTest = testing::TwoKeyFixture;

TEST_F(KeyedReadTest, AViewReadsBothWaysFromEitherEnd) {
  addAll({"c", "a", "d", "b"});
  TableView view(table);
  EXPECT_EQ(view.next(), FileError::recordNotAvailable) << "no order yet";
  view.setOrder(kByName);
  EXPECT_EQ(readOn([&] { return view.next(); }), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(view.next(), FileError::recordNotAvailable);
  // The failed next leaves the view on d, so going back starts at c and not at d.
  EXPECT_EQ(readOn([&] { return view.previous(); }), (Names{"c", "b", "a"}));
  view.toLast();
  EXPECT_EQ(readOn([&] { return view.previous(); }), (Names{"d", "c", "b", "a"}));
  view.toFirst();
  EXPECT_EQ(view.previous(), FileError::recordNotAvailable);
}

// Only plain SQLite's integrity check of two.dat is asserted here, so the rows must already be in
// the file when the body runs.
TEST_F(TwoKeyTest, ShortKeyedTextsKeepTheKeysSound) {
  // Each keyed text gets a folded copy bound for the insert; short copies must not move
  // while bound, or a key gets another row's bytes.
  EXPECT_EQ(vc::testing::plainIntegrity("two.dat"), "ok");
}

TEST(PositionText, TextThatNoPositionGaveIsRefused) {
  // An empty text, a text of 9 characters and one of 1025 are all refused.
  for (const std::string& text : {std::string(), std::string(9, 'x'), std::string(1025, 'x')}) {
    EXPECT_FALSE(decodePosition(text).has_value()) << text.size();
  }
  // The key holds a NUL and a 0xff byte, built with an explicit length of 3 so the NUL is kept;
  // the round trip must keep every byte.
  const CursorPosition p{1, std::string("A\0\xff", 3), KeyedTable::kBeforeAll};
  EXPECT_EQ(decodePosition(encodePosition(p)), p);
}

TEST_F(KeyedReadTest, TheViewAndTheDeclarationKeepTheirOwnPlaces) {
  addAll({"a", "b", "c", "d", "e"});
  TableView view(table);
  view.setOrder(kByName);
  table.clearToLowest();
  table.set(kByName);
  ASSERT_EQ(table.next(), FileError::none);  // declaration on a
  EXPECT_EQ(readOn([&] { return view.next(); }, 3), (Names{"a", "b", "c"}));
  ASSERT_EQ(table.next(), FileError::none);
  EXPECT_EQ(shown(), "b") << "the view did not move the declaration";
  ASSERT_EQ(table.next(), FileError::none);  // c
  ASSERT_EQ(table.deleteCurrent(), FileError::none);
  ASSERT_EQ(table.next(), FileError::none);  // d, one ahead of the view
  ASSERT_EQ(table.deleteCurrent(), FileError::none);
  // The view stands on c, which is now deleted. Its next skips the deleted d and gives only e, and
  // stepping back skips c.
  EXPECT_EQ(readOn([&] { return view.next(); }), (Names{"e"})) << "nothing deleted is read";
  EXPECT_EQ(readOn([&] { return view.previous(); }), (Names{"b", "a"}));
  ASSERT_EQ(table.next(), FileError::none);
  EXPECT_EQ(shown(), "e") << "the view did not move the declaration";

  // Two views are apart too.
  TableView other(table);
  other.setOrder(kByName);
  // Both views fill the one row buffer, so shown() gives whatever was read last. view steps e then
  // b, since c and d are gone, and other steps a then b.
  view.toLast();
  ASSERT_EQ(view.previous(), FileError::none);
  ASSERT_EQ(other.next(), FileError::none);
  ASSERT_EQ(view.previous(), FileError::none);
  EXPECT_EQ(shown(), "b");
  ASSERT_EQ(other.next(), FileError::none);
  EXPECT_EQ(shown(), "b");
}

TEST_F(KeyedReadTest, TheEstimatesFollowKeyValues) {
  TableView view(table);
  view.setOrder(kByName);
  EXPECT_TRUE(view.empty());
  view.setAtFraction(0.5);
  EXPECT_EQ(view.next(), FileError::recordNotAvailable);
  // On an empty view, placing at a fraction finds nothing, and a position's fraction is 0.
  EXPECT_EQ(view.fractionOf(view.position()), 0);

  // AA, AB, ..., ZZ: evenly spread over their first letters, so the estimate is within
  // one first letter's share of the true place.
  Names names;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) names.push_back(std::string{a, b});
  }
  addAll(names);
  EXPECT_FALSE(view.empty());
  view.toFirst();
  double last = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(view.next(), FileError::none);
    const double f = view.fractionOf(view.position());
    // The true place is i / 675 over 676 names, so the tolerance of 1/26 is one first letter's
    // share.
    const double truth = static_cast<double>(i) / static_cast<double>(names.size() - 1);
    EXPECT_GE(f, last) << row.name();
    EXPECT_NEAR(f, truth, 1.0 / 26) << row.name();
    last = f;
  }
  EXPECT_EQ(last, 1.0);

  struct Case {
    double fraction;
    std::string next;
  };
  // Fractions below 0 clamp to the first row. A fraction of 1 or more places the view past the
  // last row, so next finds nothing.
  const Case ends[] = {{-1, "AA"}, {0, "AA"}, {1, kNotAvailable}, {2, kNotAvailable}};
  for (const Case& c : ends) {
    SCOPED_TRACE(c.fraction);
    view.setAtFraction(c.fraction);
    const FileError e = view.next();
    EXPECT_EQ(e == FileError::none ? shown() : kNotAvailable, c.next);
  }
  // For f = 0.5, next should land near index 338 of 676 ("NA"), and the row before it must
  // estimate below f.
  for (const double f : {0.01, 0.25, 0.5, 0.75, 0.999}) {
    SCOPED_TRACE(f);
    view.setAtFraction(f);
    ASSERT_EQ(view.next(), FileError::none);
    const auto at = std::find(names.begin(), names.end(), row.name()) - names.begin();
    EXPECT_NEAR(static_cast<double>(at) / static_cast<double>(names.size()), f, 1.0 / 26);
    // The row read is the first whose estimate is at or after the fraction.
    EXPECT_GE(view.fractionOf(view.position()), f - 1e-9);
    ASSERT_EQ(view.previous(), FileError::none);
    EXPECT_LT(view.fractionOf(view.position()), f);
  }
  // At fraction 1 the view is past the end, so previous gives the last row.
  view.setAtFraction(1);
  ASSERT_EQ(view.previous(), FileError::none);
  EXPECT_EQ(shown(), "ZZ");
}

TEST_F(KeyedReadTest, AViewKeepsItsPlaceAcrossACloseAndOutlivesItsTable) {
  addAll({"a", "b", "c"});
  auto view = std::make_unique<TableView>(table);
  view->setOrder(kByName);
  ASSERT_EQ(view->next(), FileError::none);
  table.close();
  // While the table is closed the view reads nothing. After reopening, it resumes after a.
  EXPECT_EQ(view->next(), FileError::recordNotAvailable);
  ASSERT_TRUE(table.open(kReadWriteDenyNone).ok());
  EXPECT_EQ(readOn([&] { return view->next(); }), (Names{"b", "c"}));

  // A second table object on the same file, which the view will outlive.
  auto gone = std::make_unique<KeyedTable>(testSpec(), kTestFile, &row);
  ASSERT_TRUE(gone->open(kReadWriteDenyNone).ok());
  TableView orphan(*gone);
  orphan.setOrder(kByName);
  ASSERT_EQ(orphan.next(), FileError::none);
  gone.reset();
  // Once the table is destroyed, every move and placement is allowed and does nothing, and each
  // read answers recordNotAvailable.
  orphan.setOrder(kByName);
  orphan.toLast();
  orphan.setFromRecord();
  orphan.setOnFirstComponent();
  orphan.setAtFraction(0.5);
  orphan.restore({});
  EXPECT_EQ(orphan.next(), FileError::recordNotAvailable);
  EXPECT_EQ(orphan.previous(), FileError::recordNotAvailable);
  EXPECT_EQ(orphan.reget({}), FileError::recordNotAvailable);
  EXPECT_TRUE(orphan.empty());
  EXPECT_EQ(orphan.table(), nullptr);
}

}  // namespace
}  // namespace vc::files
