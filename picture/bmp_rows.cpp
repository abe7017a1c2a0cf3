/*
 * Judges from a BMP file's first bytes and its size whether the file is long enough for the
 * uncompressed pixel rows its header describes. It takes width, height, bit count and colour count
 * from the 12-byte OS/2 header or a larger Windows one, puts the rows after the colour table or at
 * the data offset if that is later, and compares the bytes left with height rows of padded size.
 * Any start it cannot judge passes as true: fewer than 26 bytes, no "BM", a short larger header or
 * compressed rows.
 */
#include "bmp_rows.h"

#include <algorithm>
#include <cstdlib>

#include "byte_order.h"

namespace tonquil {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;  // the OS/2 header: 16-bit sizes, 3-byte colours
constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::int64_t kV4HeaderSize = 108;

enum Compression : std::uint32_t { kRgb = 0, kBitFields = 3 };

}  // namespace

bool BmpHoldsItsRows(std::span<const std::uint8_t> start, std::int64_t fileSize) {
  const std::uint8_t* header = start.data();
  const auto got = static_cast<std::int64_t>(start.size());
  if (got < 26 || header[0] != 'B' || header[1] != 'M') return true;

  const auto dataOffset = static_cast<std::int32_t>(Little32(header + 10));
  const std::int64_t headerSize = Little32(header + 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitCount = 0;
  std::int64_t colours = 0;
  if (headerSize == kCoreHeaderSize) {
    width = Little16(header + 18);
    height = Little16(header + 20);
    bitCount = Little16(header + 24);
  } else {
    // The larger headers' fields reach byte 50, where the colour count ends.
    if (got < static_cast<std::int64_t>(kBmpStartBytes)) return true;
    const std::uint32_t compression = Little32(header + 30);
    if (compression != kRgb && compression != kBitFields) return true;
    width = std::abs(std::int64_t{static_cast<std::int32_t>(Little32(header + 18))});
    height = std::abs(std::int64_t{static_cast<std::int32_t>(Little32(header + 22))});
    bitCount = Little16(header + 28);
    colours = Little32(header + 46);
  }
  // A count of 0 means a full table: at 8 bits, 256 entries, so 1024 bytes after a 40-byte header.
  if (bitCount <= 8 && colours == 0) colours = std::int64_t{1} << bitCount;
  if (bitCount > 8) colours = 0;

  // Where Qt reads the rows: after the colour table, or at the data offset when that lies later.
  const std::int64_t tableStart =
      kFileHeaderSize + (headerSize >= kV4HeaderSize ? kInfoHeaderSize : headerSize);
  const std::int64_t tableEnd = tableStart + colours * (headerSize == kCoreHeaderSize ? 3 : 4);
  // The offset is read as signed, so a field above 2^31 turns negative and the table's end wins.
  const std::int64_t rowsStart = std::max(tableEnd, std::int64_t{dataOffset});
  // Rows are padded to 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12.
  const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
  const std::int64_t available = fileSize - rowsStart;
  if (available < 0) return false;
  // Divided rather than multiplied: a forged header's row size times its height overflows.
  return rowBytes == 0 || available / rowBytes >= height;
}

}  // namespace tonquil
