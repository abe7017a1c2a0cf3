#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <set>

class QWidget;

// The main window's close requests, taken from the X connection and handed to `close` in their
// order among the clicks and keys. Qt itself drops a close request for a window that a modal
// box blocks, and handles the raw events ahead of the clicks it has still to deliver: so a close
// clicked while the window was busy, after a click that brings up a box, would be lost. One
// clicked while a box of ours is on screen is dropped, as Windows ignores a click on a window
// that a box disables.
class CloseRequestFilter : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  CloseRequestFilter(QWidget* window, std::function<void()> close);
  CloseRequestFilter(const CloseRequestFilter&) = delete;
  CloseRequestFilter& operator=(const CloseRequestFilter&) = delete;
  ~CloseRequestFilter() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  // Delivers a waiting request before the first click or key that came after it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Deliver();

  QWidget* window_;
  std::function<void()> close_;
  std::uint32_t protocolsAtom_ = 0;
  std::uint32_t deleteWindowAtom_ = 0;
  // Our windows that are mapped, as the raw events tell in the server's order.
  std::set<std::uint32_t> mapped_;
  bool waiting_ = false;
  // The server time of the waiting request; 0 when the window manager gave none.
  std::uint32_t waitingTime_ = 0;
};
