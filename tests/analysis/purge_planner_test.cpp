// The purge's grouping: which rows each pass takes, whether the plan covers both passes or
// the second alone, and whatever the slices the shared names are judged in.
#include "analysis/purge_planner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "purge_fixture.hpp"
#include "store/store.hpp"

namespace vc::analysis {
namespace {

using testing::kExample;
using testing::Row;
using testing::textOf;
using vc::files::FileError;
using vc::store::RES;
using vc::store::resumen;
using vc::store::ResumenFile;

/// The whole table as one slice.
constexpr std::size_t kWholeTable = std::size_t{1} << 19;

class PurgePlannerTest : public testing::PurgeFixture {
 protected:
  static PurgePlan plan(PurgePass from, std::size_t sliceRows) {
    PurgePlan out;
    const vc::files::FileStatus st = PurgePlanner(resumen(), RES, from, sliceRows).run(out);
    EXPECT_TRUE(st.ok()) << static_cast<int>(st.error);
    return out;
  }
  /// The rows with these identities, as text, sorted.
  static std::vector<std::string> textsOf(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> out;
    EXPECT_TRUE(resumen()
                    .readRows(ids, {},
                              [&](std::int64_t) {
                                out.push_back(textOf(RES));
                                return true;
                              })
                    .ok());
    EXPECT_EQ(out.size(), ids.size()) << "a doomed row is not in the table";
    std::sort(out.begin(), out.end());
    return out;
  }
  /// Deletes the rows with these identities, as one change.
  static void deleteRows(const std::vector<std::int64_t>& ids) {
    ASSERT_TRUE(resumen().beginAtomic(std::chrono::seconds(1)).ok());
    ASSERT_TRUE(resumen().deleteRows(ids).ok());
    ASSERT_TRUE(resumen().commitAtomic().ok());
  }
};

/// The rows at these 1-based places, as text, sorted.
std::vector<std::string> textsAt(const std::vector<Row>& rows, const std::vector<int>& places) {
  std::vector<std::string> out;
  for (const int k : places) out.push_back(textOf(rows[static_cast<std::size_t>(k - 1)]));
  std::sort(out.begin(), out.end());
  return out;
}

struct PlanCase {
  const char* name;
  std::vector<Row> rows;
  std::vector<int> declaredOnce;   // 1-based places in rows the first pass takes
  std::vector<int> typesAllEqual;  // and those the second pass takes after it
};

TEST_F(PurgePlannerTest, TakesExactlyTheRowsOfEachPass) {
  const std::string long30(30, 'L');
  const PlanCase cases[] = {
      {"the worked example", kExample, {3}, {1, 2}},
      {"one module: a name declared once goes, twice stays only with two types",
       {{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}, {"C", "LONG"}, {"C", "SHORT"}},
       {1},
       {2, 3}},
      {"one type everywhere goes, whatever the modules, EXTERNAL flags and MODO texts",
       {{"N", "LONG", "MODA", 0, "STATIC"},
        {"N", "LONG", "MODB", 1, "EXTERNAL"},
        {"N", "LONG", "MODC", 0, ""}},
       {},
       {1, 2, 3}},
      {"a module listed twice: its single declaration forms a group of two equal rows",
       {{"V", "LONG"}, {"V", "LONG"}},
       {},
       {1, 2}},
      {"types differing only in case differ", {{"T", "long"}, {"T", "LONG"}}, {}, {}},
      {"types equal in their 30 stored characters are equal",
       {{"T", long30 + "A"}, {"T", long30 + "B"}},
       {},
       {1, 2}},
      {"names differing only in case are two names, each declared once",
       {{"CNT", "LONG"}, {"cnt", "SHORT"}},
       {1, 2},
       {}},
      {"blank names form a group like any other",
       {{"", "LONG"}, {"", "SHORT"}, {"B", "LONG"}},
       {3},
       {}},
      {"the last group is counted to the end of the table",
       {{"A", "LONG"}, {"Z", "LONG"}, {"Z", "SHORT"}},
       {1},
       {}},
      {"a single declaration at the end of the table goes",
       {{"A", "LONG"}, {"A", "SHORT"}, {"Z", "LONG"}},
       {3},
       {}},
      {"rows of equal key stay in the order they were added",
       {{"X", "T1", "M", 0, "first"}, {"X", "T2", "M", 0, "second"}, {"X", "T1", "M", 0, "third"}},
       {},
       {}},
      {"equal names with small letters form a group like capitals",
       {{"cnt", "LONG", "A"}, {"cnt", "LONG", "B"}, {"cnt", "SHORT", "C"}, {"cnt", "LONG", "D", 1}},
       {},
       {}},
      {"groups that the first pass makes adjacent are one group in the second",
       {{"a", "LONG", "M1"},
        {"a", "LONG", "M2"},
        {"A", "LONG", "M3"},
        {"a", "LONG", "M4"},
        {"a", "SHORT", "M5"}},
       {3},
       {}},
      {"names folding alike but differing in case, each in two rows not side by side",
       {{"Ab", "LONG", "M1"}, {"aB", "LONG", "M2"}, {"Ab", "LONG", "M3"}, {"aB", "SHORT", "M4"}},
       {1, 2, 3, 4},
       {}},
      {"every row doomed", {{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}}, {1}, {2, 3}},
      {"an empty table", {}, {}, {}},
  };
  // The rows of shared names are judged a slice at a time: slices of one run and of a
  // few runs give what one slice for the whole table gives.
  for (const std::size_t slice : {kWholeTable, std::size_t{1}, std::size_t{3}}) {
    for (const PlanCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice) + " rows");
      ASSERT_NO_FATAL_FAILURE(afresh(c.rows));
      const std::vector<std::string> once = textsAt(c.rows, c.declaredOnce);
      const std::vector<std::string> equal = textsAt(c.rows, c.typesAllEqual);

      const PurgePlan both = plan(PurgePass::declaredOnce, slice);
      EXPECT_EQ(textsOf(both.declaredOnce), once);
      EXPECT_EQ(textsOf(both.typesAllEqual), equal);

      // The second pass planned alone, on the table the first pass leaves, takes the same
      // rows: what the purge relies on when the table changed between the passes.
      ASSERT_NO_FATAL_FAILURE(deleteRows(both.declaredOnce));
      const PurgePlan alone = plan(PurgePass::typesAllEqual, slice);
      EXPECT_TRUE(alone.declaredOnce.empty());
      EXPECT_EQ(textsOf(alone.typesAllEqual), equal);

      // Once both passes' rows are gone, nothing is left to take.
      ASSERT_NO_FATAL_FAILURE(deleteRows(both.typesAllEqual));
      const PurgePlan after = plan(PurgePass::declaredOnce, slice);
      EXPECT_TRUE(after.declaredOnce.empty());
      EXPECT_TRUE(after.typesAllEqual.empty());
    }
  }
}

TEST_F(PurgePlannerTest, TheSecondPassAloneTakesEveryGroupOfOneTypeOnTheTableAsItIs) {
  // As when another opening changed the table between the passes: a row whose name is
  // in no other row is a group whose types are all equal.
  for (const std::size_t slice : {kWholeTable, std::size_t{1}}) {
    SCOPED_TRACE("slices of " + std::to_string(slice) + " rows");
    ASSERT_NO_FATAL_FAILURE(afresh(kExample));
    const PurgePlan alone = plan(PurgePass::typesAllEqual, slice);
    EXPECT_TRUE(alone.declaredOnce.empty());
    EXPECT_EQ(textsOf(alone.typesAllEqual), textsAt(kExample, {1, 2, 3}));
  }
}

TEST_F(PurgePlannerTest, GroupsLargerThanSixteenBitsAreJudgedWhole) {
  constexpr std::size_t kRows = 65537;
  struct Case {
    const char* name;
    const char* oddFirstType;  // the type of the first row; every other row is LONG
    std::size_t taken;         // by the second pass
  };
  const Case cases[] = {{"one type: all go", "LONG", kRows}, {"two types: all stay", "SHORT", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows(kRows, Row{"GLO:N", "LONG"});
    rows.front().tipo = c.oddFirstType;
    ASSERT_NO_FATAL_FAILURE(afresh(rows));
    const PurgePlan both = plan(PurgePass::declaredOnce, kWholeTable);
    EXPECT_TRUE(both.declaredOnce.empty());
    EXPECT_EQ(both.typesAllEqual.size(), c.taken);
    if (c.taken > 0) {
      std::vector<std::int64_t> ids = both.typesAllEqual;
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a row taken twice";
    }
  }
}

TEST_F(PurgePlannerTest, LeavesTheTablesCursorWhereItStood) {
  ASSERT_NO_FATAL_FAILURE(afresh(kExample));
  ResumenFile& table = resumen();
  table.clearToLowest();
  table.set(ResumenFile::indnom);
  ASSERT_EQ(table.next(), FileError::none);
  ASSERT_EQ(table.next(), FileError::none);  // the second CNT
  const vc::files::CursorPosition before = table.position();
  (void)plan(PurgePass::declaredOnce, kWholeTable);
  EXPECT_EQ(table.position(), before);
  ASSERT_EQ(table.next(), FileError::none);
  EXPECT_EQ(textOf(RES), textOf(kExample[2]));
}

}  // namespace
}  // namespace vc::analysis
