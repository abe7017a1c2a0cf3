/*
 * Allocates blank QImages. Those of 8 MiB or more are backed by an anonymous private mapping
 * rounded up to 2 MiB and advised for huge pages. The QImage's cleanup callback unmaps the memory
 * through a heap-held Mapping. Zero sizes, sub-byte depths, small images and failed mappings fall
 * back to an ordinary QImage.
 */
#include "large_image.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace tonquil {
namespace {

constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kSmallImageBytes = 8u << 20;

// What Unmap needs to release the mapping once the QImage lets go of its buffer.
struct Mapping {
  void* address;
  std::size_t length;
};

void Unmap(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  ::munmap(mapping->address, mapping->length);
  delete mapping;
}

}  // namespace

QImage AllocateImage(QSize size, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  if (size.width() <= 0 || size.height() <= 0 || depth % 8 != 0) return QImage(size, format);
  const std::size_t bytesPerLine =
      (static_cast<std::size_t>(size.width()) * (depth / 8) + 3) & ~std::size_t{3};
  const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(size.height());
  if (bytes < kSmallImageBytes) return QImage(size, format);

  // Rounds the length up to whole huge pages: 9 MiB becomes 10 MiB. Anonymous mapped pages start
  // out zero-filled.
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* address =
      ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) return QImage(size, format);
  ::madvise(address, length, MADV_HUGEPAGE);  // only advice: without it the image works as well
  return QImage(static_cast<uchar*>(address), size.width(), size.height(),
                static_cast<qsizetype>(bytesPerLine), format, Unmap, new Mapping{address, length});
}

}  // namespace tonquil
