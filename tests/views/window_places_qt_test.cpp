// The whole program on the real widgets, run twice: its main window, the analysis window
// opened four times and the browse three times, none of them moved, each open where it
// was the time before, frame and all, as the X server shows them. Run under a real X
// server, plain and with openbox (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/program.hpp"
#include "platform/ui/qt/qt_engine.hpp"
#include "platform/ui/window.hpp"
#include "sample_application.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_placement.hpp"

namespace vc::views {
namespace {

using vc::ui::Event;
using vc::ui::EventKind;
using vc::ui::Window;

constexpr char kMain[] = "Utilidad para comparar variables globales";
constexpr char kAnalysis[] = "Resumen de Variables Globales por Modulo";
constexpr char kBrowse[] = "Vista comparativa de Variables Globales";

Event press(Window& window, const std::string& equate) {
  return {EventKind::accepted, window.number(equate)};
}

// Chooses the application, analyses it four times, opens the browse three times from the
// last analysis window, and ends; notes where each window showed when it first waited.
class PlacesTour : public vc::ui::QtEngine {
 public:
  explicit PlacesTour(std::string source) : source_(std::move(source)) {}

  void openWindow(Window& window) override {
    opened_.insert(&window);
    QtEngine::openWindow(window);
  }

  Event waitEvent(Window& window) override {
    const std::string& title = window.structure().title;
    if (opened_.erase(&window)) note(window);
    if (title == kMain)
      return press(window, ++mainSteps_ == 1  ? "BOTON1"
                           : ++analyses_ <= 4 ? "ANALIZAR"
                                              : "OKBUTTON");
    if (title == kAnalysis)
      return press(window, analyses_ < 4 || ++browses_ > 3 ? "OKBUTTON" : "DETALLES");
    return press(window, "OKBUTTON");
  }

  std::optional<std::string> askOpenFile(const vc::ui::OpenFileRequest&) override {
    return source_;
  }

  std::map<std::string, std::vector<std::string>> places;

 private:
  void note(Window& window) {
    QWidget* widget = vc::ui::widgetOf(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(vc::testing::waitUntilPlaced(*widget));
    const QPoint at = vc::testing::shownAt(*widget);
    char place[32];
    std::snprintf(place, sizeof place, "(%d,%d)", at.x(), at.y());
    places[window.structure().title].push_back(place);
  }

  std::string source_;
  std::set<const Window*> opened_;  // opened, and not yet waited on
  int mainSteps_ = 0;
  int analyses_ = 0;
  int browses_ = 0;
};

TEST(WindowPlacesQtTest, NotMovedEveryWindowOpensAgainWhereItWas) {
  vc::testing::TempFolder folder;
  const std::string mainSource = vc::testing::copySampleApplication(folder.path());
  std::vector<std::string> mainPlaces;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    PlacesTour tour(mainSource);
    EXPECT_EQ(vc::frame::runApplication(tour), 0);
    const std::vector<std::string>& analysis = tour.places[kAnalysis];
    const std::vector<std::string>& browse = tour.places[kBrowse];
    ASSERT_EQ(analysis.size(), 4u);
    ASSERT_EQ(browse.size(), 3u);
    EXPECT_EQ(analysis, std::vector<std::string>(4, analysis.front()));
    EXPECT_EQ(browse, std::vector<std::string>(3, browse.front()));
    ASSERT_EQ(tour.places[kMain].size(), 1u);
    mainPlaces.push_back(tour.places[kMain].front());
  }
  EXPECT_EQ(mainPlaces[1], mainPlaces[0]);
}

}  // namespace
}  // namespace vc::views
