#pragma once

#include <QImage>
#include <QWidget>

#include "picture/rgb_picture.h"

// Shows a picture at its natural size from the top-left corner, cut to the control's size.
// Without a picture it draws nothing, so the window's background shows through.
class ImageControl : public QWidget {
  Q_OBJECT

 public:
  explicit ImageControl(QWidget* parent = nullptr);

  void SetPicture(tonquil::RgbPicture picture);
  // The held picture; the conversion repaints it in place.
  tonquil::RgbPicture& Held() { return picture_; }
  // The held picture as it is painted, on the same pixels.
  const QImage& Picture() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tonquil::RgbPicture picture_;
  QImage shown_;
};
