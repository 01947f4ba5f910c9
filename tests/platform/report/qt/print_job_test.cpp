/*
 * Tests qt::printPages, which writes a laid-out PageSet's page range to a PDF file or a named
 * printer and returns a PrintResult whose outcome and reason are checked here. Each test builds
 * its pages through layOut, which drives a ReportInstance through open, text and rows, then close,
 * and reads the PDF back with pdfinfo and a text extraction to check page counts and content. The
 * failure cases cover unwritable paths, a link owned by another user, an unknown printer and empty
 * ranges. A window that keeps asking to be repainted checks that the busy cursor is up during the
 * job and gone after it.
 */
#include "platform/report/qt/print_job.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/report/report_instance.hpp"
#include "platform/report/sample_report.hpp"
#include "report_qt_support.hpp"
#include "support/temp_folder.hpp"

namespace vc::report {
namespace {

namespace sample = testing::sample;

class PrintJobTest : public ::testing::Test {
 protected:
  // The application has to be running before any widget or print job exists, so every test gets it
  // from this constructor.
  PrintJobTest() { testing::startApplication(); }

  // open must come before setText and print, and close yields the PageSet. The date and time
  // stamps are fixed so the page footer can be matched exactly.
  PageSet layOut(int rows) {
    ReportInstance report(structure, vars.bindings());
    report.open();
    report.setText(sample::DATE_STAMP, "12/10/26");
    report.setText(sample::TIME_STAMP, "02:05 PM");
    for (int i = 0; i < rows; ++i) {
      // The bound variables are set before print(DETAIL) reads them; modules cycle with i % 3, so
      // rows 0, 1, 2, 3 get MOD0, MOD1, MOD2, MOD0.
      vars.row("VAR" + std::to_string(i), "MOD" + std::to_string(i % 3), "LONG", "EXTERNAL");
      report.print(sample::DETAIL);
    }
    return report.close();
  }

  vc::testing::TempFolder folder;
  ReportSpec structure = testing::sampleReport();
  testing::SampleVariables vars;
};

// Returns -1 when pdfinfo prints no "Pages:" line, for a missing or unreadable file, so a count
// check fails instead of stoi throwing; the quotes keep paths with spaces whole for the shell.
int pdfPages(const std::string& path) {
  const std::string info = testing::commandOutput("pdfinfo '" + path + "' 2>&1");
  std::smatch m;
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

TEST_F(PrintJobTest, APdfHoldsTheHeaderEveryRowAndThePageNumbers) {
  vars.fileName = (folder.path() / "app" / "MAIN.clw").string();
  // Fifty rows fill two pages, which the range {1, 2} and the page-count check below rely on.
  const PageSet pages = layOut(50);
  const std::string path = (folder.path() / "report.pdf").string();
  const PrintResult result =
      qt::printPages(pages, {1, 2}, "resumen Report", {PrintTarget::Kind::pdfFile, path});
  ASSERT_EQ(result.outcome, PrintResult::Outcome::done) << result.reason;
  EXPECT_EQ(pdfPages(path), 2);

  const std::string text = testing::pdfText(path);
  EXPECT_NE(text.find("Informe de Diferencias :"), std::string::npos) << text;
  const std::string fileName(vars.fileName.clipped());
  EXPECT_TRUE(std::regex_search(text, std::regex("Archivo 1:\\s+" + fileName))) << text;
  for (const char* heading : {"Variable", "Modulo", "Tipo", "Modo"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const std::regex row("VAR" + std::to_string(i) + "\\s+MOD" + std::to_string(i % 3) +
                         "\\s+LONG\\s+EXTERNAL");
    EXPECT_TRUE(std::regex_search(text, row));
  }
  EXPECT_TRUE(std::regex_search(text, std::regex("Date:\\s+12/10/26\\s+Time:\\s+02:05 PM")));
  EXPECT_TRUE(std::regex_search(text, std::regex("Page\\s+1\\b")));
  EXPECT_TRUE(std::regex_search(text, std::regex("Page\\s+2\\b")));
}

TEST_F(PrintJobTest, LongValuesAreCondensedNotCutAndLongFileNamesLoseTheirMiddle) {
  std::string longName = "/";
  // Each folder part is 23 characters, so the path is 1 + 7 × 23 + 8 = 170 characters, under the
  // 200 asserted.
  for (int i = 0; i < 7; ++i) longName += "a-rather-long-folder-" + std::to_string(i) + "/";
  longName += "MAIN.clw";
  ASSERT_LT(longName.size(), 200u);  // it fits the variable; only the box is too narrow
  vars.fileName = longName;
  ReportInstance report(structure, vars.bindings());
  report.open();
  // Two names that differ only at the end, in capitals: wider than their column.
  const std::string first = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW1";
  const std::string second = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW2";
  for (const std::string& n : {first, second}) {
    vars.row(n, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "TYPE", "MODE");
    report.print(sample::DETAIL);
  }
  const PageSet pages = report.close();
  const std::string path = (folder.path() / "long.pdf").string();
  ASSERT_EQ(qt::printPages(pages, {1, 1}, "job", {PrintTarget::Kind::pdfFile, path}).outcome,
            PrintResult::Outcome::done);
  const std::string text = testing::pdfText(path);
  for (const std::string& n : {first, second})
    EXPECT_TRUE(std::regex_search(text, std::regex(n + "\\s+M{30}\\s+TYPE\\s+MODE"))) << text;
  // One line: the start of the name, an ellipsis, and its end.
  EXPECT_TRUE(std::regex_search(text, std::regex("Archivo 1:\\s+/a-rather-long-folder-0/[^\n]*"
                                                 "\xE2\x80\xA6[^\n]*MAIN\\.clw")))
      << text;
}

TEST_F(PrintJobTest, AFileThatCannotBeWrittenIsAFailureWithItsReason) {
  const PageSet pages = layOut(1);
  // Three bad targets: a folder that does not exist, an existing folder, and an empty path.
  const std::string missingFolder = (folder.path() / "no such folder" / "x.pdf").string();
  const std::string aFolder = folder.path().string();
  for (const std::string& path : {missingFolder, aFolder, std::string()}) {
    SCOPED_TRACE(path);
    const PrintResult r = qt::printPages(pages, {1, 1}, "job", {PrintTarget::Kind::pdfFile, path});
    EXPECT_EQ(r.outcome, PrintResult::Outcome::failed);
    EXPECT_FALSE(r.reason.empty());
    // An empty path has nothing to find in the reason, so only the other two are checked for it.
    if (!path.empty()) {
      EXPECT_NE(r.reason.find(path), std::string::npos) << r.reason;
    }
  }
  // A failed job must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

TEST_F(PrintJobTest, AnExistingFileIsReplacedWhole) {
  const std::string path = (folder.path() / "old.pdf").string();
  // A non-PDF file already at the path: only a whole replacement lets pdfinfo read the two pages
  // of the range.
  vc::testing::TempFolder::write(path, "not a pdf");
  const PageSet pages = layOut(90);
  ASSERT_EQ(qt::printPages(pages, {2, 3}, "job", {PrintTarget::Kind::pdfFile, path}).outcome,
            PrintResult::Outcome::done);
  EXPECT_EQ(pdfPages(path), 2);
  // Printing pages 2 to 3 keeps their report numbers, so "Page 3" appears in a two-page file.
  EXPECT_TRUE(std::regex_search(testing::pdfText(path), std::regex("Page\\s+3\\b")));
}

TEST_F(PrintJobTest, ThePdfGoesThroughNoLinkOfAnotherUsers) {
  // Run as root, whom no permission stops: only the owner of the link can.
  const std::filesystem::path notes = folder.path() / "notes";
  vc::testing::TempFolder::write(notes, "root's notes");
  ::chmod(notes.c_str(), 0600);
  const std::string planted = (folder.path() / "planted.pdf").string();
  const std::string own = (folder.path() / "own.pdf").string();
  ASSERT_EQ(::symlink(notes.c_str(), planted.c_str()), 0);
  // Changing a link's owner needs privilege; without it this assertion stops the test instead of
  // letting it pass for the wrong reason.
  ASSERT_EQ(::lchown(planted.c_str(), 4002, 4002), 0);
  const PageSet pages = layOut(1);
  const PrintResult r = qt::printPages(pages, {1, 1}, "job", {PrintTarget::Kind::pdfFile, planted});
  EXPECT_EQ(r.outcome, PrintResult::Outcome::failed);
  EXPECT_NE(r.reason.find(planted), std::string::npos) << r.reason;
  // The target's content is unchanged, so the job did not write through the planted link.
  EXPECT_EQ(vc::testing::TempFolder::read(notes), "root's notes");
  // The user's own link leads to the file that is written, and stays a link.
  ASSERT_EQ(::symlink("written.pdf", own.c_str()), 0);
  ASSERT_EQ(qt::printPages(pages, {1, 1}, "job", {PrintTarget::Kind::pdfFile, own}).outcome,
            PrintResult::Outcome::done);
  EXPECT_TRUE(std::filesystem::is_symlink(own));
  EXPECT_EQ(pdfPages((folder.path() / "written.pdf").string()), 1);
}

TEST_F(PrintJobTest, AMissingPrinterIsAFailure) {
  const PageSet pages = layOut(1);
  const PrintResult r =
      qt::printPages(pages, {1, 1}, "job", {PrintTarget::Kind::printer, "no printer of this name"});
  EXPECT_EQ(r.outcome, PrintResult::Outcome::failed);
  EXPECT_NE(r.reason.find("no printer of this name"), std::string::npos) << r.reason;
}

TEST_F(PrintJobTest, NoPagesToPrintIsAFailure) {
  const PageSet pages = layOut(1);
  const std::string path = (folder.path() / "x.pdf").string();
  // {1, 0} ends before it starts and {5, 6} lies past the single page; neither may leave a file
  // behind.
  for (PageRange range : {PageRange{1, 0}, PageRange{5, 6}}) {
    EXPECT_EQ(qt::printPages(pages, range, "job", {PrintTarget::Kind::pdfFile, path}).outcome,
              PrintResult::Outcome::failed);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A window that asks to be painted again each time it is, and notes the cursor then.
class RepaintingWindow : public QWidget {
 public:
  // Paints before the job, such as those from show(), are ignored until this is set.
  bool printing = false;
  std::vector<Qt::CursorShape> cursorsWhilePrinting;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!printing) return;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // With no override cursor the arrow is noted, so any paint outside the busy cursor breaks the
    // equality checked below.
    cursorsWhilePrinting.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    // Asking for another paint from inside paintEvent means paints keep arriving as long as the
    // job lets events run.
    update();
  }
};

// While pages are printed the windows are painted again, under the busy cursor; after the
// job, whether it printed or failed, the cursor is as it was.
TEST_F(PrintJobTest, WhilePrintingWindowsArePaintedUnderTheBusyCursor) {
  // Four hundred rows give more than three pages, so the job lasts long enough for repaints to
  // happen during it.
  const PageSet pages = layOut(400);
  ASSERT_GT(pages.pageCount(), 3);
  const struct {
    const char* name;
    std::string path;
    PrintResult::Outcome outcome;
  } cases[] = {
      {"printed", (folder.path() / "resumen.pdf").string(), PrintResult::Outcome::done},
      {"failed", (folder.path() / "no such folder" / "resumen.pdf").string(),
       PrintResult::Outcome::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RepaintingWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Set only after the window is exposed, with update() queuing the first noted paint.
    window.printing = true;
    window.update();
    const PrintResult result = qt::printPages(pages, {1, pages.pageCount()}, "resumen Report",
                                              {PrintTarget::Kind::pdfFile, c.path});
    window.printing = false;
    EXPECT_EQ(result.outcome, c.outcome) << result.reason;
    EXPECT_FALSE(window.cursorsWhilePrinting.empty());
    EXPECT_EQ(window.cursorsWhilePrinting,
              std::vector<Qt::CursorShape>(window.cursorsWhilePrinting.size(), Qt::WaitCursor));
    // The override cursor must be taken down whether the job printed or failed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
}  // namespace vc::report
