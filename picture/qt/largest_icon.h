#pragma once

#include <QIODevice>
#include <QImage>

#include "picture_format.h"

namespace tonquil {

// Reads, of an ICO, CUR or ICNS file, the largest image that decodes: pixel area first, then
// colour depth. Images above the picture limit are passed over. Null when none decodes.
QImage ReadLargestIcon(QIODevice& device, PictureFormat format);

}  // namespace tonquil
