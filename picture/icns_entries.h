#pragma once

#include <QIODevice>

namespace tonquil {

// False unless a file is an ICNS file whose every entry is of a known type and holds the data
// its type needs: lengths that fit in the file (Qt's decoder allocates what a length declares),
// whole unpacked images and packed planes that cover every pixel (Qt leaves missing pixels
// unset). The device is left at its start.
bool IcnsEntriesFit(QIODevice& device);

}  // namespace tonquil
