// Where a top-level widget's frame is, and moving it there, with the frame's margins as
// the window system gives them now.
//
// A widget keeps its own copy of its frame's margins, taken when it last moved or was
// resized. A window manager frames a native window after it shows, and on a busy desktop
// it may do so after the widget's last move: the widget's copy is then stale (none at
// all, or the margins of a half-made frame) until the window moves again, and a place
// read or set through it is off by a title bar, which the next opening repeats. The
// native window asks the window system again each time the window manager reframes it,
// so the margins come from there; the widget's inside, which follows every move the
// window system reports, is sound.
#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

namespace vc::ui::qt {

/// The top left corner of `window`'s frame.
QPoint framePlace(const QWidget& window);
/// `window`'s frame, its margins as the window system gave them last.
QRect frameRect(const QWidget& window);
/// Moves `window` so that its frame's top left corner is at `at`.
void moveFrame(QWidget& window, QPoint at);

}  // namespace vc::ui::qt
