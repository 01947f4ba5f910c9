#include "platform/ui/qt/frame_place.hpp"

#include <QWidget>
#include <QWindow>

namespace vc::ui::qt {
namespace {

// The offset of a shown window's inside from its frame's corner, once the window manager
// has framed its native window. Until then (or with no window manager at all) the
// widget's own idea holds: it is the place the window was asked to be at.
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
  if (!insideOffset(window)) return window.frameGeometry();
  return window.geometry().marginsAdded(window.windowHandle()->frameMargins());
}

void moveFrame(QWidget& window, QPoint at) {
  if (const std::optional<QPoint> offset = insideOffset(window))
    window.setGeometry(QRect(at + *offset, window.size()));
  else
    window.move(at);
}

}  // namespace vc::ui::qt
