#include "ui/qt/image_control.h"

#include <QPainter>
#include <utility>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void ImageControl::SetPicture(tonquil::RgbPicture picture) {
  picture_ = std::move(picture);
  // The loader's pixels are opaque 0xFFRRGGBB, Qt's RGB32; painting reads them where they are.
  shown_ =
      picture_.IsNull()
          ? QImage()
          : QImage(reinterpret_cast<uchar*>(picture_.pixels.get()), picture_.width, picture_.height,
                   static_cast<qsizetype>(picture_.width) * 4, QImage::Format_RGB32);
  update();
}

void ImageControl::paintEvent(QPaintEvent*) {
  if (shown_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), shown_);
}
