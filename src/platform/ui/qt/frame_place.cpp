#include "platform/ui/qt/frame_place.hpp"

#include <QWidget>
#include <QWindow>

namespace vc::ui::qt {
namespace {

// The offset of a shown window's inside from its frame's corner, as the window system
// gives it now, once the window manager has framed the native window. The widget's inside
// follows every move the window system reports; its copy of the margins is only taken
// again when it moves, so the margins are asked for here. Until a frame is known (a window
// manager that has not framed the window yet, or none at all), the widget's own idea holds:
// it is where the window was asked to be.
std::optional<QPoint> insideOffset(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (!handle || !handle->handle() || !window.isVisible()) return std::nullopt;
  const QMargins margins = handle->frameMargins();
  if (margins.left() == 0 && margins.top() == 0) return std::nullopt;
  return QPoint(margins.left(), margins.top());
}

}  // namespace

QPoint framePlace(const QWidget& window) {
  const std::optional<QPoint> offset = insideOffset(window);
  return offset ? window.geometry().topLeft() - *offset : window.pos();
}

QRect frameRect(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (!insideOffset(window)) return window.frameGeometry();
  return window.geometry().marginsAdded(handle->frameMargins());
}

void moveFrame(QWidget& window, QPoint at) {
  if (const std::optional<QPoint> offset = insideOffset(window))
    window.setGeometry(QRect(at + *offset, window.size()));
  else
    window.move(at);
}

}  // namespace vc::ui::qt
