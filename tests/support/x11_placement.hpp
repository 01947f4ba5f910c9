// Where the X server itself shows a top-level window, and a wait until a window manager,
// when one runs, has taken a newly shown window in hand. Tests of window placement read
// positions here rather than from the toolkit's own idea of them. On any platform other
// than X11 the toolkit's idea is all there is.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/ui/qt/frame_place.hpp"

namespace vc::testing {

inline xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

/// Whether a window manager has announced itself on the root window.
inline bool windowManagerRuns() {
  xcb_connection_t* c = x11Connection();
  if (!c) return false;
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!atom) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool runs =
      atom->atom != XCB_ATOM_NONE && reply && xcb_get_property_value_length(reply) > 0;
  std::free(reply);
  std::free(atom);
  return runs;
}

/// The window of the tree just below the root that holds `window`: the manager's frame
/// when one has taken the window in hand, else the window itself.
inline std::optional<xcb_window_t> outermost(xcb_connection_t* c, xcb_window_t window) {
  for (;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return std::nullopt;
    const bool top = tree->parent == tree->root;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (top) return window;
    window = parent;
  }
}

/// The top left corner of `widget`'s window as the X server shows it, frame included; the
/// toolkit's position where there is no X server.
inline QPoint shownAt(const QWidget& widget) {
  xcb_connection_t* c = x11Connection();
  if (!c) return widget.pos();
  const std::optional<xcb_window_t> top = outermost(c, static_cast<xcb_window_t>(widget.winId()));
  if (!top) return {-1000000, -1000000};
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, *top), nullptr);
  if (!g) return {-1000000, -1000000};
  const QPoint at(g->x, g->y);
  std::free(g);
  return at;
}

/// Asks the window manager to move `widget`'s frame to `at`, as the user dragging it
/// would. False where no window manager runs to ask.
inline bool moveAsTheUserWould(const QWidget& widget, QPoint at) {
  xcb_connection_t* c = x11Connection();
  if (!c || !windowManagerRuns()) return false;
  const char name[] = "_NET_MOVERESIZE_WINDOW";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!atom) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(widget.winId());
  message.type = atom->atom;
  // North-west gravity (the frame's corner), x and y given, asked for by the user's tools.
  message.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12);
  message.data.data32[1] = static_cast<std::uint32_t>(at.x());
  message.data.data32[2] = static_cast<std::uint32_t>(at.y());
  std::free(atom);
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return true;
}

/// Waits until `widget`'s window is mapped and, under a window manager, framed, with the
/// program's idea of its frame's place the same as the server's. On failure, says what it
/// saw.
inline ::testing::AssertionResult waitUntilPlaced(const QWidget& widget) {
  const bool managed = windowManagerRuns();
  const auto placed = [&] {
    const QWindow* handle = widget.windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (managed && handle->frameMargins().isNull()) return false;
    return shownAt(widget) == vc::ui::qt::framePlace(widget);
  };
  if (QTest::qWaitFor(placed, 10000)) return ::testing::AssertionSuccess();
  const QWindow* handle = widget.windowHandle();
  if (!handle) return ::testing::AssertionFailure() << "no native window";
  const QPoint frame = vc::ui::qt::framePlace(widget);
  const QMargins margins = handle->frameMargins();
  const QPoint shown = shownAt(widget);
  return ::testing::AssertionFailure()
         << "exposed " << handle->isExposed() << ", frame at (" << frame.x() << "," << frame.y()
         << "), margins (" << margins.left() << "," << margins.top() << "), shown at (" << shown.x()
         << "," << shown.y() << ")";
}

}  // namespace vc::testing
