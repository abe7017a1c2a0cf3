#pragma once

#include <QIODevice>

namespace tonquil {

// False when an uncompressed BMP is shorter than the pixel rows its header promises. Qt's decoder
// reports such a file as a success and leaves the missing rows unset. True for every other file,
// which the decoder then judges; the device is left at its start.
bool BmpHoldsItsRows(QIODevice& device);

}  // namespace tonquil
