#pragma once

#include <QIODevice>

namespace tonquil {

// False when an ICNS file declares an entry, or a table-of-contents length, that does not fit in
// the file (Qt's decoder allocates what such a length declares before reading it), or holds a
// packed 24-bit entry whose planes end early. True for every other file, which the decoder then
// judges; the device is left at its start.
bool IcnsEntriesFit(QIODevice& device);

}  // namespace tonquil
