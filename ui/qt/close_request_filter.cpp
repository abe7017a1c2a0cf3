/*
 * Takes the X server's WM_DELETE_WINDOW message for the main window before Qt sees it, and turns
 * it into a call of the close callback at its place among the input. The native filter tracks
 * which of our windows are mapped. When no window but the main one is mapped, it marks the request
 * as waiting, along with its server time. The application's event filter then delivers it before
 * the first later click or key, and a queued call delivers it once the event loop is about to
 * block.
 */
#include "ui/qt/close_request_filter.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  // A failed lookup yields atom 0, which the constructor takes as no X support, so it installs no
  // filter.
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

bool IsInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      // Only input from the window system counts; events that Qt or the program posts itself mark
      // no order.
      return event.spontaneous();
    default:
      return false;
  }
}

}  // namespace

CloseRequestFilter::CloseRequestFilter(QWidget* window, std::function<void()> close)
    : window_(window), close_(std::move(close)) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // On another window system Qt's own close handling stays as it is.
  if (x11 == nullptr || x11->connection() == nullptr) return;
  protocolsAtom_ = InternAtom(x11->connection(), "WM_PROTOCOLS");
  deleteWindowAtom_ = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
  if (protocolsAtom_ == 0 || deleteWindowAtom_ == 0) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  QCoreApplication::instance()->installEventFilter(this);
  // Nothing left to deliver before it: the request's turn has come. A box that is up then runs
  // its own loop, where the request is handled as Windows handles it, under the box.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] {
            if (waiting_)
              QMetaObject::invokeMethod(
                  this, [this] { Deliver(); }, Qt::QueuedConnection);
          });
}

CloseRequestFilter::~CloseRequestFilter() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks events sent by another client, as the window manager's close message is;
  // masking it keeps such events in the same cases.
  switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
      mapped_.insert(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
      return false;
    case XCB_UNMAP_NOTIFY:
      mapped_.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
      return false;
    case XCB_DESTROY_NOTIFY:
      mapped_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
      return false;
    case XCB_CLIENT_MESSAGE:
      break;
    default:
      return false;
  }
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  // Anything but a delete request for the main window, once that window has been created, goes on
  // to Qt unchanged.
  if (client->format != 32 || client->type != protocolsAtom_ ||
      client->data.data32[0] != deleteWindowAtom_ ||
      !window_->testAttribute(Qt::WA_WState_Created) || client->window != window_->winId()) {
    return false;
  }
  const auto main = static_cast<std::uint32_t>(window_->winId());
  // Any other mapped window, such as an open box, makes the request dropped, though it is still
  // swallowed.
  const bool boxUp = std::any_of(mapped_.begin(), mapped_.end(),
                                 [main](std::uint32_t window) { return window != main; });
  if (!boxUp) {
    waiting_ = true;
    waitingTime_ = client->data.data32[1];
  }
  // Returning true keeps Qt from handling the close itself, whether the request now waits or was
  // dropped.
  return true;
}

bool CloseRequestFilter::eventFilter(QObject*, QEvent* event) {
  // Without a server time there is nothing to order by, so the request waits for the delivery
  // queued at aboutToBlock.
  if (waiting_ && waitingTime_ != 0 && IsInput(*event)) {
    const auto time = static_cast<std::uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
    // Server time wraps around; what lies less than half its range ahead came later.
    if (static_cast<std::int32_t>(time - waitingTime_) > 0) Deliver();
  }
  return false;
}

void CloseRequestFilter::Deliver() {
  // Clearing the flag before the call stops a second route, either input or the queued call, from
  // closing twice.
  if (!waiting_) return;
  waiting_ = false;
  close_();
}
