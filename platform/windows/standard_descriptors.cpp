// Windows side of platform/standard_descriptors.h.
#include "platform/standard_descriptors.h"

namespace tonquil {

// Windows never hands a new file or window the handle of a standard stream that is missing: a
// missing one stays invalid, and writing to it fails.
void ReserveStandardDescriptors() noexcept {}

// No signal ends a Windows program for a failed write.
void FailWritesInsteadOfSignals(bool) noexcept {}

}  // namespace tonquil
