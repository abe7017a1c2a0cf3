#pragma once

#include <QImage>
#include <QWidget>

// Shows a picture at its natural size from the top-left corner, cut to the control's size.
// Without a picture it draws nothing, so the window's background shows through.
class ImageControl : public QWidget {
  Q_OBJECT

 public:
  explicit ImageControl(QWidget* parent = nullptr);

  void SetPicture(QImage picture);
  // The held picture; the conversion repaints it in place.
  QImage& Picture() { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};
