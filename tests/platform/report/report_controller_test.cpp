/*
 * Drives the report controller end to end over a small keyed table of names, with a scripted
 * engine and scripted print output. The fixture wires an error manager and the engine, sets up
 * file access and the relation, and replaces the controller's clock so each reading moves one hour
 * on, which makes every timer event take exactly one row. runReport prepares the step object and
 * the record process, registers Cancel as an action, binds process, report and preview, then opens
 * the window, starts the timer, runs the event loop and releases. NameProcess wraps the record
 * process to count reads, note reads after the end of the file, and fail after a set number of
 * rows.
 */
#include "platform/report/report_controller.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/report/scripted/scripted_output.hpp"
#include "report_test_table.hpp"
#include "sample_report.hpp"

namespace vc::report {
namespace {

using files::FileError;
using testing::kCancel;
using testing::kPercent;
using testing::ReportTableTest;

// Prints each row's name; fails to read once `failAfter` rows were read, when set.
class NameProcess : public RecordProcess {
 public:
  // The fixture constructs report, vars and row before process, so these references are bound to
  // live objects.
  NameProcess(ReportInstance& report, testing::SampleVariables& vars, files::testing::TestRow& row)
      : report_(report), vars_(vars), row_(row) {}

  RecordAnswer onRecord() override {
    // The base handles the record first; the row's name then goes into the sample variables and
    // the detail band is printed. The base's answer is returned unchanged, so the controller's
    // flow is the same as without the wrapper.
    const RecordAnswer answer = RecordProcess::onRecord();
    vars_.row(row_.name(), "M", "LONG", "");
    (void)report_.print(testing::sample::DETAIL);
    return answer;
  }

  // Counts only successful reads. readsAfterEnd counts every attempt made after end of file was
  // reported, which shows whether the timer kept firing.
  int reads = 0;
  int readsAfterEnd = 0;
  // A value of -1 turns injection off. With 2, the first two reads succeed and the third attempt
  // fails.
  int failAfter = -1;

 protected:
  FileError readNext() override {
    if (ended_) ++readsAfterEnd;
    // The base read is skipped on an injected failure, so neither the table position nor reads
    // advances.
    if (failAfter >= 0 && reads >= failAfter) return FileError::fileSystemError;
    const FileError e = RecordProcess::readNext();
    if (e == FileError::none) ++reads;
    // ended_ is recomputed on every read. Only recordNotAvailable counts as the end, not a
    // failure.
    ended_ = e == FileError::recordNotAvailable;
    return e;
  }

 private:
  ReportInstance& report_;
  testing::SampleVariables& vars_;
  files::testing::TestRow& row_;
  bool ended_ = false;
};

class ReportControllerTest : public ReportTableTest {
 protected:
  ReportControllerTest() {
    manager.bindErrorStatus(&status);
    manager.setPresenter(&engine);
    access.setUp(table, manager);
    relation.init(access);
    // Each reading of the clock is an hour on: a timer event takes exactly one row.
    ReportController::setTimeSource([this] { return clock += std::chrono::hours(1); });
  }
  // An empty function restores the default time source, so the hourly clock does not reach other
  // tests.
  ~ReportControllerTest() override { ReportController::setTimeSource({}); }

  // A function-local static, so every test in this file shares one status object.
  static errors::ErrorStatus& status() {
    static errors::ErrorStatus s;
    return s;
  }

  /// One run of the controller over the table, as a report procedure makes it.
  Response runReport() {
    step.init(step_controls::digits | step_controls::upperCase, 3);
    process.init(
        view, relation, window, kPercent, step,
        [this] { return std::string_view(row.NAME, sizeof row.NAME); }, bar);
    // The rows are read in the order of key 0, not in the order they were added.
    process.addSortOrder(files::KeyId{0});
    controller.addAction(kCancel, Response::cancelled);
    controller.bindReport(process, report, preview);
    // ERRORS is set before the window opens, so read failures reach the manager and show up as the
    // engine's messages.
    controller.ERRORS = &manager;
    controller.openWindow();
    controller.setTimer(10);
    controller.eventLoop();
    (void)controller.release();
    return controller.RESPONSE;
  }

  std::chrono::steady_clock::time_point clock{};
  errors::ErrorManager manager;
  files::FileAccessBase access;
  testing::SampleVariables vars;
  ReportSpec def = testing::sampleReport();
  ReportInstance report{def, vars.bindings()};
  NameProcess process{report, vars, row};
  ScriptedOutput output;
  PrintPreview preview{output};

  ReportController controller{window};
};

TEST_F(ReportControllerTest, ReadsRowByTickAndPreviewsWithTheWindowHidden) {
  addAll({"C", "A", "B"});
  output.leavePreview();
  // The first row and its percentage are there before any tick.
  engine.inspect([](ui::Window& w) { EXPECT_EQ(w.control(kPercent).text, "1% Complete"); });
  EXPECT_EQ(controller.prepare(), ui::Answer::proceed);
  EXPECT_EQ(runReport(), Response::completed);
  EXPECT_EQ(process.reads, 3);
  EXPECT_EQ(process.readsAfterEnd, 0) << "the timer stopped with the last row";
  ASSERT_EQ(output.previews().size(), 1u);
  EXPECT_EQ(output.transcript(), (std::vector<std::string>{"preview: 1 pages"}));
  EXPECT_EQ(engine.transcript(),
            (std::vector<std::string>{"open: Progress", "hide: Progress", "show: Progress"}));
  // Sorted on key 0, the names added as C, A, B are read as A, B, C, so the buffer ends on C.
  EXPECT_EQ(row.name(), "C") << "the buffer holds the last row printed";
  EXPECT_EQ(controller.release(), ui::Answer::eventDone) << "a second release changes nothing";
}

TEST_F(ReportControllerTest, CancelBetweenTicksShowsNothing) {
  addAll({"A", "B", "C", "D", "E"});
  engine.afterTicks(2).press("CANCEL");
  EXPECT_EQ(controller.prepare(), ui::Answer::proceed);
  EXPECT_EQ(runReport(), Response::cancelled);
  // One row is read before any tick and one on each of the two ticks before Cancel: 1 + 2 = 3.
  EXPECT_EQ(process.reads, 3) << "the first row, then one a tick";
  EXPECT_TRUE(output.previews().empty());
  EXPECT_TRUE(output.prints().empty());
  EXPECT_FALSE(report.isOpen());
}

TEST_F(ReportControllerTest, ATableWithNoRowsSaysSo) {
  // Scripts the acknowledgement of the message box that the empty table brings up.
  engine.acknowledge();
  EXPECT_EQ(controller.prepare(), ui::Answer::proceed);
  EXPECT_EQ(runReport(), Response::cancelled);
  ASSERT_EQ(engine.messages().size(), 1u);
  EXPECT_EQ(engine.messages()[0].caption, "No Records");
  EXPECT_EQ(engine.messages()[0].text, "There are no records available to process.");
  EXPECT_TRUE(output.previews().empty());
}

TEST_F(ReportControllerTest, AFailedReadAfterTheFirstRowIsNotTheEnd) {
  addAll({"A", "B", "C", "D"});
  // A and B are read. The third attempt returns fileSystemError, so the run ends cancelled with a
  // file access message rather than ending as if the file were done.
  process.failAfter = 2;
  engine.acknowledge();
  EXPECT_EQ(controller.prepare(), ui::Answer::proceed);
  EXPECT_EQ(runReport(), Response::cancelled);
  ASSERT_EQ(engine.messages().size(), 1u);
  EXPECT_EQ(engine.messages()[0].caption, "File Access Error");
  EXPECT_EQ(engine.messages()[0].text,
            "File rows.dat could not be read.  Error: File System Error (90).");
  EXPECT_TRUE(output.previews().empty()) << "a half-read table is never shown as complete";
}

}  // namespace
}  // namespace vc::report
