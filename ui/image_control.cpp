/*
 * Holds a picture and paints it unscaled from the control's top-left; setting one schedules a
 * repaint, and a null picture paints nothing.
 */
#include "image_control.h"

#include <QPainter>
#include <utility>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void ImageControl::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void ImageControl::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
}
