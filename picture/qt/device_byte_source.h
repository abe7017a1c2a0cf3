#pragma once

#include <QIODevice>

#include "byte_source.h"

namespace tonquil {

// The bytes of a Qt device from its current position, for the toolkit-free readers.
class DeviceByteSource : public ByteSource {
 public:
  explicit DeviceByteSource(QIODevice& device) : device_(device) {}
  std::int64_t Read(std::uint8_t* out, std::int64_t count) override;
  std::int64_t Remaining() const override;

 private:
  QIODevice& device_;
};

}  // namespace tonquil
