// The "Depurar " button's work around the table's: the refill, the empty-table message,
// the buttons, and the notice when a pass fails.
#include "views/purge_results.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "globals/globals.hpp"
#include "platform/files/test_hooks.hpp"
#include "store/store.hpp"
#include "support/program_fixture.hpp"
#include "support/resumen_rows.hpp"
#include "support/write_lock_holder.hpp"
#include "views/window_styles.hpp"

namespace vc::views {
namespace {

using vc::files::FaultPoint;
using vc::files::FileError;
using vc::ui::Window;

// Control ids for the two buttons; purgeResults gets them so it can enable or disable each one,
// and every case checks both afterwards.
constexpr int kReporte = 3;
constexpr int kDepurar = 7;

// The spec is built once, on the first call, by the lambda that initialises the static, and every
// later call returns that same object.
const vc::ui::WindowSpec& twoButtons() {
  static const vc::ui::WindowSpec structure = [] {
    vc::ui::WindowSpec w = fixedDialog("P_WINDOW", "Purga", 200, 40);
    w.controls = {{kReporte, "REPORTE", vc::ui::ControlKind::button, {10, 10, 40, 14}, "Reporte"},
                  {kDepurar, "DEPURAR", vc::ui::ControlKind::button, {60, 10, 40, 14}, "Depurar "}};
    return w;
  }();
  return structure;
}

// The text shown when the purge leaves the table empty; its caption is empty, so the comparison
// below expects ": " before it.
constexpr const char* kEmpty =
    "No se ha encontrado Global Data con difrerencias en esta Varcompass";

TEST(PurgeResultsTest, RefillsThenTellsOfAnEmptyTableOrAFailedPassAndDisablesTheButtons) {
  struct Case {
    const char* name;
    std::vector<vc::testing::ResumenRow> rows;
    FaultPoint point;
    // Which occurrence of the fault point is refused: with commit and 2, the first pass's commit
    // succeeds and the second pass's is refused.
    std::uint64_t refusedAt;  // 0: nothing refused
    std::uint64_t left;
    std::vector<std::string> messages;  // "caption: text", in order
    bool reporteEnabled;
  };
  const std::string notice = "Depurar: No se pudo depurar resumen.dat.  Error: Access Denied (5).";
  // In the first case only A's lone LONG row is removed, and the two T rows stay because their
  // types differ, so 2 are left. In the second case every row goes and Reporte is disabled.
  const Case cases[] = {
      {"rows with differing types stay",
       {{"A", "LONG"}, {"T", "LONG"}, {"T", "SHORT"}},
       FaultPoint::deleteRow,
       0,
       2,
       {},
       true},
      {"every row goes",
       {{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}},
       FaultPoint::deleteRow,
       0,
       0,
       {std::string(": ") + kEmpty},
       false},
      {"a DELETE refused in pass 1 leaves the table whole",
       {{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}},
       FaultPoint::deleteRow,
       1,
       3,
       {notice},
       true},
      {"a FLUSH refused in pass 2 leaves what pass 1 left",
       {{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}},
       FaultPoint::commit,
       2,
       2,
       {notice},
       true},
      {"a refusal on a table that pass 1 empties: both the message and the notice",
       {{"A", "LONG"}, {"B", "LONG"}},
       FaultPoint::commit,
       2,
       0,
       {std::string(": ") + kEmpty, notice},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vc::testing::ProgramFixture program;
    ASSERT_EQ(vc::store::resumenRelation->open(), vc::errors::Severity::benign);
    vc::testing::addResumenRows(c.rows);
    // One acknowledgement is queued for each expected message, so scriptDone below fails if a
    // message is missing or an extra one appears.
    for (std::size_t i = 0; i < c.messages.size(); ++i) program.engine.acknowledge();
    if (c.refusedAt > 0) vc::files::refuseAt(c.point, c.refusedAt, FileError::accessDenied);

    Window window(twoButtons(), *globals::windowEngine);
    std::vector<std::string> refills;  // what had been shown when the browse refilled
    // The refill callback records how many messages had been shown at that moment, so {"0"} means
    // exactly one refill, made before any message.
    purgeResults({window,
                  [&] { refills.push_back(std::to_string(program.engine.messages().size())); },
                  kReporte, kDepurar});
    // Faults are cleared right after the purge, so the checks and the next case's fixture run
    // without refusals.
    vc::files::clearFaults();

    EXPECT_EQ(refills, std::vector<std::string>{"0"});
    EXPECT_EQ(vc::store::resumen().records(), c.left);
    std::vector<std::string> shown;
    for (const auto& m : program.engine.messages()) {
      shown.push_back(m.caption + ": " + m.text);
      EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(window.isEnabled(kReporte), c.reporteEnabled);
    // Depurar ends disabled in every case, whether the pass failed or not.
    EXPECT_FALSE(window.isEnabled(kDepurar));
    EXPECT_TRUE(program.engine.scriptDone());
    // Each case opens the relation in its own fixture, so it is closed here before the next case.
    vc::store::resumenRelation->close();
  }
}

// Each pass waits for another process's write lock as long as resumen's other openings
// do: its lock recover time, here 1 s, against a peer that keeps the lock for 3 s.
TEST(PurgeResultsTest, APassWaitsForALockAsLongAsResumensLockRecoverTime) {
  vc::testing::ProgramFixture program;
  ASSERT_EQ(vc::store::resumenRelation->open(), vc::errors::Severity::benign);
  // A recover time of 1 s is shorter than the peer's 3 s hold, so the pass gives up while the lock
  // is still held: all 3 rows stay and one notice is shown.
  vc::store::resumenAccess->lockRecover = 1;  // after the first use, which sets it to 10
  vc::testing::addResumenRows({{"A", "LONG"}, {"B", "LONG"}, {"B", "LONG"}});
  vc::testing::WriteLockHolder peer("resumen.dat", std::chrono::seconds(3));
  ASSERT_TRUE(peer.locked());
  // One acknowledgement for that single notice.
  program.engine.acknowledge();

  Window window(twoButtons(), *globals::windowEngine);
  purgeResults({window, [] {}, kReporte, kDepurar});
  // Waits for the peer to release its lock before the table is counted.
  peer.waitForEnd();

  EXPECT_EQ(vc::store::resumen().records(), 3u);
  std::vector<std::string> shown;
  for (const auto& m : program.engine.messages()) shown.push_back(m.caption + ": " + m.text);
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Depurar: No se pudo depurar resumen.dat.  Error: Access Denied (5)."});
  EXPECT_TRUE(program.engine.scriptDone());
  vc::store::resumenRelation->close();
}

}  // namespace
}  // namespace vc::views
