// Windows open again where they were left, whether or not the user moved them, with and
// without a window manager. Run under a real X server, plain and with openbox (see
// CMakeLists.txt); positions are read from the X server itself, frame included.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/qt/dialog_units.hpp"
#include "qt_test_support.hpp"
#include "support/x11_placement.hpp"

namespace vc::ui {
namespace {

namespace wf = window_flag;

WindowSpec mainSpec() {
  WindowSpec w;
  w.name = "P1_WINDOW";
  w.title = "Utilidad para comparar variables globales";
  w.at = {std::nullopt, std::nullopt, 181, 120};
  w.font = {"Times New Roman", 10, 400};
  w.flags = wf::thinBorder | wf::grey;
  w.controls = {{1, "BOTON1", ControlKind::button, {38, 18, 103, 16}, "Seleccion Archivo "},
                {3, "OKBUTTON", ControlKind::button, {38, 75, 103, 16}, "Salir"}};
  return w;
}

// A window opened from the main one, of each sort the program has: one with a system menu
// that can be resized, a fixed one, and one without a title.
WindowSpec overSpec(unsigned flags, const char* title) {
  WindowSpec w;
  w.name = "OVER";
  w.title = title;
  w.at = {std::nullopt, std::nullopt, 240, 150};
  w.font = {"Arial", 8, 400};
  w.flags = flags;
  w.controls = {{1, "OK", ControlKind::button, {10, 10, 50, 14}, "Ok"}};
  return w;
}

// What the settings store keeps of a window.
struct Saved {
  std::optional<int> x, y, width, height;
};

Saved saved(const Window& window) {
  return {window.x(), window.y(), window.width(), window.height()};
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  WindowPlacementTest() {
    vc::ui::testing::startApplication();
    vc::ui::testing::registerAllKinds(engine);
  }

  // Opens the window with what was saved, as the settings store restores it before the
  // window first shows, and gives back where it shows and what would be saved now.
  QPoint open(Window& window, const Saved& saved) {
    window.open();
    if (saved.x) window.setX(saved.x);
    if (saved.y) window.setY(saved.y);
    if (saved.width) window.setWidth(*saved.width);
    if (saved.height) window.setHeight(*saved.height);
    window.display();
    EXPECT_TRUE(vc::testing::waitUntilPlaced(*widgetOf(window)));
    return vc::testing::shownAt(*widgetOf(window));
  }

  QtEngine engine;
};

std::string text(QPoint p) {
  return QString::asprintf("(%d,%d)", p.x(), p.y()).toStdString();
}

TEST_F(WindowPlacementTest, AWindowOpenedFromAnotherOpensAgainWhereItWas) {
  const WindowSpec main = mainSpec();
  const struct {
    const char* name;
    WindowSpec structure;
  } cases[] = {
      {"resizable with a system menu",
       overSpec(wf::systemMenu | wf::resizable | wf::maximizeBox, "Analisis")},
      {"fixed", overSpec(wf::grey, "Resumen")},
      {"without a title", overSpec(wf::grey, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window below(main, engine);
    open(below, {});
    Saved kept;
    std::vector<std::string> places;
    for (int opening = 0; opening < 4; ++opening) {
      Window over(c.structure, engine);
      places.push_back(text(open(over, kept)));
      kept = saved(over);
      over.close();
    }
    EXPECT_EQ(places, std::vector<std::string>(4, places.front()));
  }
}

// Moved by the program, or by the user through the window manager, to a place whose
// saved units name it exactly, away from where it opened; then opened six times, and
// hidden and shown once.
TEST_F(WindowPlacementTest, AMovedWindowOpensAgainWhereItWasPut) {
  const WindowSpec main = mainSpec();
  const WindowSpec structure = overSpec(wf::systemMenu | wf::resizable, "Analisis");
  Window below(main, engine);
  open(below, {});
  const qt::DialogUnits units = qt::DialogUnits::of(QFont("Arial", 8));
  const QPoint put(units.exactX(60), units.exactY(50));
  const struct {
    const char* name;
    bool (*move)(Window&, QPoint);
  } cases[] = {
      {"by the program",
       [](Window& w, QPoint at) {
         const qt::DialogUnits u = qt::DialogUnits::of(widgetOf(w)->font());
         w.setX(u.fromPixelsX(at.x()));
         w.setY(u.fromPixelsY(at.y()));
         return true;
       }},
      {"by the user",
       [](Window& w, QPoint at) { return vc::testing::moveAsTheUserWould(*widgetOf(w), at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Saved kept;
    {
      Window over(structure, engine);
      open(over, kept);
      if (!c.move(over, put)) continue;  // no window manager to ask
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return vc::testing::shownAt(*widgetOf(over)) == put &&
                   vc::ui::qt::framePlace(*widgetOf(over)) == put;
          },
          10000));
      kept = saved(over);
      over.close();
    }
    std::vector<std::string> places;
    for (int opening = 0; opening < 6; ++opening) {
      Window over(structure, engine);
      places.push_back(text(open(over, kept)));
      if (opening == 0) {
        // Hidden and shown again, as the report's progress window is around its preview,
        // and saved at once, before the window manager has framed it again.
        over.hide();
        over.show();
        EXPECT_EQ(over.x(), kept.x);
        EXPECT_EQ(over.y(), kept.y);
        EXPECT_TRUE(vc::testing::waitUntilPlaced(*widgetOf(over)));
        places.push_back(text(vc::testing::shownAt(*widgetOf(over))));
      }
      kept = saved(over);
      over.close();
    }
    EXPECT_EQ(places, std::vector<std::string>(7, text(put)));
  }
}

TEST_F(WindowPlacementTest, TheMainWindowOpensAgainWhereItWas) {
  const WindowSpec main = mainSpec();
  Saved kept;
  std::vector<std::string> places;
  for (int start = 0; start < 3; ++start) {
    Window window(main, engine);
    places.push_back(text(open(window, kept)));
    kept = saved(window);
    window.close();
  }
  EXPECT_EQ(places, std::vector<std::string>(3, places.front()));
}

}  // namespace
}  // namespace vc::ui
