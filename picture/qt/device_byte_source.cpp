/*
 * Lets the toolkit-free readers pull bytes from a QIODevice, starting at its current position.
 */
#include "device_byte_source.h"

namespace tonquil {

std::int64_t DeviceByteSource::Read(std::uint8_t* out, std::int64_t count) {
  const qint64 got = device_.read(reinterpret_cast<char*>(out), count);
  // A read error, reported as -1, becomes 0 bytes.
  return got > 0 ? got : 0;
}

std::int64_t DeviceByteSource::Remaining() const {
  // -1 tells readers that a sequential device cannot give its length.
  if (device_.isSequential()) return -1;
  return device_.size() - device_.pos();
}

}  // namespace tonquil
