#pragma once

#include <QImage>
#include <QString>

#include "picture_load_error.h"
#include "pixel_view.h"

namespace tonquil {

// Loads a picture file, the decoder chosen by the extension of the file's own name (case
// ignored). The result is QImage::Format_RGB32, every pixel opaque (transparency composited over
// white). Throws PictureLoadError on any failure.
QImage LoadPicture(const QString& fileName);

// The engine's view of a picture returned by LoadPicture (Format_RGB32); writes go to `image`.
PixelView ViewOf(QImage& image);

}  // namespace tonquil
