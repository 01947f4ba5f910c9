/*
 * Checks the Qt list control that a window builds from its structure. The format string gives the
 * columns, headers, widths in dialog units, alignment, and the picture each cell goes through,
 * while a TableSource supplies the rows. The fixture starts the application, registers every
 * control kind on a QtEngine, and fills three rows that exercise clipping, non-ASCII bytes,
 * overflow and a negative number. Further tests cover when the model takes new data, scroll bar
 * policy from control flags, selection in both directions, Home and End keys, focus, unreadable
 * formats, colour columns, and grabbing the window as an image.
 */
#include "platform/ui/qt/list_control.hpp"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "platform/ui/qt/dialog_units.hpp"
#include "qt_test_support.hpp"

namespace vc::ui {
namespace {

namespace cf = control_flag;
using vc::ui::testing::TableSource;

// The analysis window's list, with the module counts of a small application.
WindowSpec analysisSpec(unsigned listFlags = 0, std::string format =
                                                    "99L(2)|M~Modulo~@s20@36C(2)|M~Locales~@n3@"
                                                    "28C(2)|M~Externals~@n3@") {
  WindowSpec w;
  w.name = "P7_WINDOW";
  w.title = "Resumen de Variables Globales por Modulo";
  w.at = {std::nullopt, std::nullopt, 213, 224};
  w.font = {"Times New Roman", 10, 400};
  w.flags = window_flag::thinBorder | window_flag::grey;
  // The list's flags and format come from the parameters, so tests can vary scroll flags and
  // formats on the same window.
  w.controls = {
      {1, "LIST1", ControlKind::list, {7, 8, 196, 181}, "", {}, listFlags, std::move(format)},
      {2, "DETALLES", ControlKind::button, {14, 197, 71, 14}, "Ver Detalles"},
      {3, "OKBUTTON", ControlKind::button, {114, 197, 71, 14}, "Salir", {}, cf::defaultButton},
  };
  return w;
}

class ListControlTest : public ::testing::Test {
 protected:
  ListControlTest() {
    vc::ui::testing::startApplication();
    vc::ui::testing::registerAllKinds(engine);
    source.rows = {
        {std::string("CONTABILIDAD_GENERAL_Y_MAS"), 12LL, 3LL},
        {std::string("N\xd3MINA \x80"), 1000LL, 0LL},
        {std::string("VENTAS"), -5LL, 999LL},
    };
  }
  // dynamic_cast yields null if control 1 is not a ListControl. The first test asserts it is not
  // null before using it.
  qt::ListControl* list(Window& w) { return dynamic_cast<qt::ListControl*>(widgetOf(w, 1)); }
  QString cell(Window& w, int row, int column) {
    // Reads the display role of the model, that is the text after the picture was applied.
    return list(w)->model()->index(row, column).data().toString();
  }

  QtEngine engine;
  TableSource source;
};

TEST_F(ListControlTest, ShowsTheFormatsColumnsAndTheDataThroughPictures) {
  const WindowSpec structure = analysisSpec();
  Window window(structure, engine);
  window.bind(1, &source);
  window.open();
  window.display();
  qt::ListControl* l = list(window);
  ASSERT_NE(l, nullptr);
  QAbstractItemModel* m = l->model();
  ASSERT_EQ(m->columnCount(), 3);
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_TRUE(l->horizontalHeader()->isVisible());
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Modulo"));
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Locales"));
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Externals"));

  struct Case {
    int row;
    int column;
    QString shown;
  };
  // @s20 keeps the first 20 characters: the 26 of CONTABILIDAD_GENERAL_Y_MAS become
  // CONTABILIDAD_GENERAL. Four digits in the three-wide @n3 give ###.
  const Case cases[] = {
      {0, 0, QStringLiteral("CONTABILIDAD_GENERAL")},  // @s20
      {0, 1, QStringLiteral("12")},                    // the fill of @n3 is not drawn
      {0, 2, QStringLiteral("3")},
      {1, 0, QString::fromUtf8("N\u00d3MINA \u20ac")},  // Windows-1252 bytes
      {1, 1, QStringLiteral("###")},                    // 1000 does not fit @n3
      {2, 1, QStringLiteral("-5")},
      {2, 2, QStringLiteral("999")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(cell(window, c.row, c.column), c.shown);
  }

  // Widths in dialog units, user-resizable, aligned as the format says.
  const qt::DialogUnits units = qt::DialogUnits::of(widgetOf(window)->font());
  // The expected widths are the numbers that open each column of the format, converted to pixels
  // through the dialog units of the window's font.
  const int widths[] = {99, 36, 28};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l->horizontalHeader()->sectionSize(i), units.toPixelsX(widths[i]));
    EXPECT_EQ(l->horizontalHeader()->sectionResizeMode(i), QHeaderView::Interactive);
    EXPECT_TRUE(l->columns()[static_cast<std::size_t>(i)].column.rightBorder);
  }
  // The (2) after L in the first column is an indent of 2 dialog units.
  EXPECT_EQ(l->columns()[0].indentPixels, units.toPixelsX(2));
  EXPECT_TRUE(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
  EXPECT_TRUE(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
}

TEST_F(ListControlTest, ShowsTheDataAsOfTheLastRedisplay) {
  const WindowSpec structure = analysisSpec();
  Window window(structure, engine);
  window.bind(1, &source);
  window.open();
  window.display();  // the empty list the analysis starts from is shown first...
  TableSource later;
  window.bind(1, &later);
  // The second source is empty at this redisplay, so the model shows no row even though the first
  // source had three.
  window.display();
  EXPECT_EQ(list(window)->model()->rowCount(), 0);

  later.rows = {{std::string("UNO"), 1LL, 2LL}};  // ...the rows only from the next one
  // Filling the source does not change the model. It takes the rows only at the next display.
  EXPECT_EQ(list(window)->model()->rowCount(), 0);
  window.display();
  ASSERT_EQ(list(window)->model()->rowCount(), 1);
  EXPECT_EQ(cell(window, 0, 0), QStringLiteral("UNO"));

  later.rows.clear();  // a source that shrinks between redisplays is never read stale
  list(window)->repaint();
  window.display();
  EXPECT_EQ(list(window)->model()->rowCount(), 0);
}

TEST_F(ListControlTest, ScrollBarsOnlyWhereTheStructureAsks) {
  struct Case {
    unsigned flags;
    Qt::ScrollBarPolicy horizontal;
    Qt::ScrollBarPolicy vertical;
  };
  const Case cases[] = {
      {0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
      {cf::vScroll, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded},
      {cf::hScroll | cf::vScroll, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const WindowSpec structure = analysisSpec(c.flags);
    Window window(structure, engine);
    // Rows accumulate in the shared source across cases, and there are always at least 200, so the
    // list overflows and the vertical bar's visibility depends only on the policy.
    for (int i = 0; i < 200; ++i) source.rows.push_back({std::string("M"), 1LL, 1LL});
    window.bind(1, &source);
    window.open();
    window.display();
    EXPECT_EQ(list(window)->horizontalScrollBarPolicy(), c.horizontal);
    EXPECT_EQ(list(window)->verticalScrollBarPolicy(), c.vertical);
    EXPECT_EQ(list(window)->verticalScrollBar()->isVisible(), c.vertical != Qt::ScrollBarAlwaysOff);
  }
}

TEST_F(ListControlTest, SelectionFollowsTheStateBothWays) {
  const WindowSpec structure = analysisSpec();
  Window window(structure, engine);
  window.bind(1, &source);
  window.control(1).list().selectedRow = 2;
  window.open();
  window.display();
  // selectedRow counts from 1, with 0 for none, so selectedRow 2 is model row 1.
  EXPECT_EQ(list(window)->currentIndex().row(), 1);

  // The user's choice goes back to the state, with an event for the list.
  QTimer::singleShot(0, [&] {
    qt::ListControl* l = list(window);
    const QRect row = l->visualRect(l->model()->index(2, 0));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, row.center());
  });
  const Event e = engine.waitEvent(window);
  EXPECT_EQ(e.kind, EventKind::newSelection);
  EXPECT_EQ(e.control, 1);
  EXPECT_EQ(window.control(1).list().selectedRow, 3);

  window.control(1).list().selectedRow = 0;  // none
  window.display();
  // Setting 0 and redisplaying clears the widget's selection, the state-to-widget direction.
  EXPECT_FALSE(list(window)->selectionModel()->hasSelection());
}

// Home and End go to the first and the last row, as in any list, with or without Ctrl;
// the choice reaches the program as the user's.
TEST_F(ListControlTest, HomeAndEndGoToTheFirstAndTheLastRow) {
  const WindowSpec structure = analysisSpec();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int row;
  } cases[] = {{"Home", Qt::Key_Home, Qt::NoModifier, 1},
               {"End", Qt::Key_End, Qt::NoModifier, 3},
               {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
               {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window window(structure, engine);
    window.bind(1, &source);
    window.control(1).list().selectedRow = 2;
    window.open();
    window.display();
    window.select(1);
    // The press after the key ends the wait should the key do nothing.
    QTimer::singleShot(0, [&] {
      QTest::keyClick(list(window), c.key, c.modifiers);
      // Clicking OK ensures waitEvent returns even if the key did nothing, so the test fails on
      // the event kind instead of hanging.
      vc::ui::testing::click(window, 3);
    });
    const Event e = engine.waitEvent(window);
    EXPECT_EQ(e.kind, EventKind::newSelection);
    EXPECT_EQ(window.control(1).list().selectedRow, c.row);
    // The expected rows are one-based: row 1 is model row 0 and row 3 is the last of the three.
    EXPECT_EQ(list(window)->currentIndex().row(), c.row - 1);
  }
}

TEST_F(ListControlTest, GainingTheFocusChoosesNoRow) {
  const WindowSpec structure = analysisSpec();
  Window window(structure, engine);
  window.bind(1, &source);
  window.open();
  window.display();
  // Focusing the list alone must not select a row. The only event then comes from OK, and
  // selectedRow stays 0.
  window.select(1);
  ASSERT_EQ(widgetOf(window)->focusWidget(), widgetOf(window, 1));
  QTimer::singleShot(0, [&] { vc::ui::testing::click(window, 3); });
  const Event e = engine.waitEvent(window);  // no selection event before the press
  EXPECT_EQ(e.kind, EventKind::accepted);
  EXPECT_EQ(e.control, 3);
  EXPECT_EQ(window.control(1).list().selectedRow, 0);
}

TEST_F(ListControlTest, AnUnreadableFormatShowsTheFirstField) {
  // An empty format, one of only separators, and one of only tildes each still yield at least one
  // column showing the first field unclipped.
  for (const char* format : {"", "|||", "~~"}) {
    SCOPED_TRACE(format);
    const WindowSpec structure = analysisSpec(0, format);
    Window window(structure, engine);
    window.bind(1, &source);
    window.open();
    window.display();
    ASSERT_GE(list(window)->model()->columnCount(), 1);
    EXPECT_EQ(cell(window, 0, 0), QStringLiteral("CONTABILIDAD_GENERAL_Y_MAS"));
  }
}

TEST_F(ListControlTest, ColourColumnsLeaveTheirColourFieldsUnshown) {
  // Four colour fields follow a "*" column's own field; the next column shows the field
  // after them.
  const WindowSpec structure = analysisSpec(0, "40L~Nombre~*@s10@40L~Tipo~@s10@");
  Window window(structure, engine);
  TableSource rows;
  // Field 0 is A, fields 1 to 4 are the colour fields of the * column, and the next column takes
  // field 5, LONG.
  rows.rows = {{std::string("A"), -1LL, 65535LL, -1LL, 33023LL, std::string("LONG")}};
  window.bind(1, &rows);
  window.open();
  window.display();
  EXPECT_EQ(cell(window, 0, 0), QStringLiteral("A"));
  EXPECT_EQ(cell(window, 0, 1), QStringLiteral("LONG"));
}

TEST_F(ListControlTest, GrabsTheAnalysisWindow) {
  const WindowSpec structure = analysisSpec();
  Window window(structure, engine);
  window.bind(1, &source);
  window.control(1).list().selectedRow = 1;
  window.open();
  window.select(1);
  // The image goes to the test framework's temporary folder. Only the success of the grab is
  // checked.
  const std::string path = ::testing::TempDir() + "list_control_test_analysis.png";
  EXPECT_TRUE(grabWindow(window, path));
}

}  // namespace
}  // namespace vc::ui
