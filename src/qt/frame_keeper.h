// Keeps a top-level window's outer frame, title bar and borders included, at
// the rectangle it opens with.
//
// The window manager adds its frame around the client area, and may place
// the frame elsewhere than asked (icewm puts it 5 pixels up and left). Once
// the frame is known, the client area is resized so that the frame has the
// outer size; once that has taken effect, the frame is moved where it belongs
// if it is not there. Both happen once, so the user may move and resize the
// window afterwards. A window manager that draws no frame leaves the client
// area as the outer rectangle.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace fanjian {

class FrameKeeper : public QObject {
  Q_OBJECT

 public:
  // Serves `window` (a top-level widget, which owns the keeper) until its
  // frame is at `frame`. The window is moved there at once.
  FrameKeeper(QWidget* window, const QRect& frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class State { Unknown, Sized, Placed };
  // `settled`: the window is mapped or active, so a frame of the client
  // area's size is no frame at all rather than one not reported yet.
  void correct(bool settled);

  QWidget* window_;
  QRect frame_;
  State state_ = State::Unknown;
  QSize client_;
};

}  // namespace fanjian
