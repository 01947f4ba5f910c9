/*
 * Reads and sets a top-level widget's state, place and size in dialog units taken from its font,
 * converting to and from pixels on each call. Places are measured at the frame's top-left corner
 * rather than the widget's inside. Sizes change only when the placement was made resizable.
 * centre() snaps the size to exact unit pixels, then centres the frame on the primary screen's
 * available area.
 */
#include "platform/report/qt/widget_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/ui/qt/frame_place.hpp"

namespace vc::report::qt {

WidgetPlacement::WidgetPlacement(QWidget& widget, bool resizable)
    : widget_(widget), resizable_(resizable), units_(ui::qt::DialogUnits::of(widget.font())) {}

bool WidgetPlacement::maximized() const {
  return (widget_.windowState() & Qt::WindowMaximized) != 0;
}

bool WidgetPlacement::minimized() const {
  return (widget_.windowState() & Qt::WindowMinimized) != 0;
}

std::optional<int> WidgetPlacement::x() const {
  return units_.fromPixelsX(ui::qt::framePlace(widget_).x());
}

std::optional<int> WidgetPlacement::y() const {
  return units_.fromPixelsY(ui::qt::framePlace(widget_).y());
}

std::optional<int> WidgetPlacement::width() const {
  return units_.fromPixelsX(widget_.width());
}

std::optional<int> WidgetPlacement::height() const {
  return units_.fromPixelsY(widget_.height());
}

// Sets or clears one state flag and keeps the others, so maximizing leaves a minimized flag as it
// was.
void WidgetPlacement::setState(Qt::WindowState state, bool on) {
  const Qt::WindowStates now = widget_.windowState();
  widget_.setWindowState(on ? (now | state) : (now & ~state));
}

void WidgetPlacement::setMaximized(bool on) {
  setState(Qt::WindowMaximized, on);
}

void WidgetPlacement::setMinimized(bool on) {
  setState(Qt::WindowMinimized, on);
}

// Keeps the frame's current y, so setting x alone moves only across; an empty value changes
// nothing.
void WidgetPlacement::setX(std::optional<int> x) {
  if (x) ui::qt::moveFrame(widget_, {units_.toPixelsX(*x), ui::qt::framePlace(widget_).y()});
}

void WidgetPlacement::setY(std::optional<int> y) {
  if (y) ui::qt::moveFrame(widget_, {ui::qt::framePlace(widget_).x(), units_.toPixelsY(*y)});
}

// Floors the pixel width at 1, so a zero or negative unit width still leaves a widget with some
// width.
void WidgetPlacement::setWidth(int width) {
  if (resizable_) widget_.resize(std::max(units_.toPixelsX(width), 1), widget_.height());
}

void WidgetPlacement::setHeight(int height) {
  if (resizable_) widget_.resize(widget_.width(), std::max(units_.toPixelsY(height), 1));
}

void WidgetPlacement::centre() {
  // At pixels that the placement saved in units names again, so that a widget that was
  // neither moved nor resized opens the next time exactly as it was.
  if (resizable_) widget_.resize(units_.exactX(widget_.width()), units_.exactY(widget_.height()));
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = widget_.size();
  // The max keeps a widget wider than the area at its left edge: an area 1000 wide from 0 and a
  // widget 1200 wide give (1000-1200)/2 = -100, raised to 0.
  const int x = std::max(area.left(), area.left() + (area.width() - size.width()) / 2);
  const int y = std::max(area.top(), area.top() + (area.height() - size.height()) / 2);
  ui::qt::moveFrame(widget_, {units_.exactXWithin(x, area.left(), area.right()),
                              units_.exactYWithin(y, area.top(), area.bottom())});
}

}  // namespace vc::report::qt
