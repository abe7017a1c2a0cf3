#pragma once

#include <QImage>
#include <QSize>

namespace tonquil {

// A blank image for a decoder to fill. Large ones live in memory asking for huge pages: first
// touching a big picture page by page costs more than decoding it.
QImage AllocateImage(QSize size, QImage::Format format);

}  // namespace tonquil
