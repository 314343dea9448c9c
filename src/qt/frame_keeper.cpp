/*
 * Steers a window's outer frame to a requested rectangle through an event filter, as a state
 * machine that only moves forward. Show, move and resize events try the correction while a frame
 * may still be unreported; expose and activation let it conclude that there is none. Unknown
 * becomes Sized when the client size is computed, and Placed once the window has that size.
 */
#include "qt/frame_keeper.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace fanjian {

FrameKeeper::FrameKeeper(QWidget* window, const QRect& frame) : QObject(window), window_(window), frame_(frame) {
  window_->move(frame_.topLeft());
  window_->installEventFilter(this);
}

bool FrameKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (state_ == State::Placed) return false;
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Show:
        // The platform window exists now; its expose tells that it is mapped.
        if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
        correct(false);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        correct(false);
        break;
      case QEvent::WindowActivate:
        correct(true);
        break;
      default:
        break;
    }
  } else if (event->type() == QEvent::Expose && window_->windowHandle() == watched &&
             window_->windowHandle()->isExposed()) {
    correct(true);
  }
  return false;
}

void FrameKeeper::correct(bool settled) {
  if (!window_->isVisible()) return;
  const QSize frame = window_->frameGeometry().size();
  const QSize client = window_->size();
  if (state_ == State::Unknown) {
    // A window manager that frames the window does so before it maps it.
    if (frame == client && !settled) return;
    state_ = State::Sized;
    // A wanted frame of 400x300 and a reported 410x330 around a 400x300 client give a client of
    // 390x270.
    client_ = frame_.size() - (frame - client);
    if (client != client_) {
      window_->resize(client_);
      return;
    }
  }
  if (client != client_) return;
  // Set before the move, so that the Move event it causes is ignored.
  state_ = State::Placed;
  if (window_->frameGeometry().topLeft() != frame_.topLeft()) window_->move(frame_.topLeft());
  if (QWindow* handle = window_->windowHandle()) handle->removeEventFilter(this);
  window_->removeEventFilter(this);
}

}  // namespace fanjian
