/*
 * Writes a JPEG byte stream marker by marker from a CraftedJpeg description, with no entropy-coded
 * data. It also builds the scan scripts and the list of oversized or over-scanned "bombs" a
 * decoder must refuse. CraftedJpegBytes writes a start-of-image marker, one quantization table,
 * the frame header, Huffman tables unless the coding is arithmetic, an optional restart interval,
 * one header per scan, and an end-of-image marker. DcScan, ProgressiveWithScans and Progressive
 * fill the description that CraftedJpegBytes consumes.
 */
#include "tests/support/crafted_jpeg.h"

#include <cstdint>
#include <utility>

namespace tonquil::test {
namespace {

// Writes the value big-endian in two bytes, and only the low 16 bits survive. For example, 16384
// becomes 0x40 0x00.
void AppendBig16(std::string& bytes, int value) {
  bytes += static_cast<char>((value >> 8) & 0xFF);
  bytes += static_cast<char>(value & 0xFF);
}

// A marker segment: its code, then its length (counting itself) and body.
void AppendSegment(std::string& bytes, int code, const std::string& body) {
  bytes += '\xFF';
  bytes += static_cast<char>(code);
  // The length covers its own two bytes and the body but not the marker. A body of 5 bytes is
  // written with a length of 7.
  AppendBig16(bytes, static_cast<int>(body.size()) + 2);
  bytes += body;
}

// One Huffman table of class `tableClass` with a single code, one bit long, for symbol 0: a DC
// difference of 0, or an end of block.
std::string OneCodeTable(int tableClass) {
  std::string body;
  // The table class goes in the high nibble and the table id, 0, in the low nibble.
  body += static_cast<char>(tableClass << 4);
  // The counts of codes for lengths 1 to 16 follow: one code of length 1, then fifteen zeros, and
  // finally the single symbol value 0.
  body += '\x01';
  body += std::string(15, '\0');
  body += '\0';
  return body;
}

}  // namespace

std::string CraftedJpegBytes(const CraftedJpeg& jpeg) {
  // The stream starts with the start-of-image marker.
  std::string bytes = "\xFF\xD8";
  // Table 0 has 8-bit precision and all 64 quantization entries set to 1. Every component refers
  // to it through the zero byte written per component below.
  AppendSegment(bytes, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  std::string frame;
  // The sample precision is 8 bits.
  frame += '\x08';
  AppendBig16(frame, jpeg.height);
  AppendBig16(frame, jpeg.width);
  frame += static_cast<char>(jpeg.components.size());
  for (std::size_t i = 0; i < jpeg.components.size(); ++i) {
    // Component ids are 1-based in frame order, which is what CraftedScan::components refers to.
    frame += static_cast<char>(i + 1);
    frame += static_cast<char>(jpeg.components[i].h << 4 | jpeg.components[i].v);
    frame += '\0';
  }
  // The frame marker depends on the coding and on progressiveness. For example, arithmetic and
  // progressive together give 0xCA, while neither gives 0xC0.
  const int frameCode =
      jpeg.arithmetic ? (jpeg.progressive ? 0xCA : 0xC9) : (jpeg.progressive ? 0xC2 : 0xC0);
  AppendSegment(bytes, frameCode, frame);
  // Arithmetic coding uses no Huffman tables, so these DC and AC tables are written only for
  // Huffman coding.
  if (!jpeg.arithmetic) {
    AppendSegment(bytes, 0xC4, OneCodeTable(0));
    AppendSegment(bytes, 0xC4, OneCodeTable(1));
  }
  // A restart interval segment appears only for a positive interval, and its body is the interval
  // as two bytes.
  if (jpeg.restartInterval > 0) {
    std::string interval;
    AppendBig16(interval, jpeg.restartInterval);
    AppendSegment(bytes, 0xDD, interval);
  }
  // Each scan gets only its header. With no coded data after it, the decoder meets the next marker
  // at once.
  for (const CraftedScan& scan : jpeg.scans) {
    std::string header;
    header += static_cast<char>(scan.components.size());
    for (const int component : scan.components) {
      header += static_cast<char>(component);
      header += '\0';  // DC and AC table 0
    }
    header += static_cast<char>(scan.ss);
    header += static_cast<char>(scan.se);
    // Ah goes in the high nibble and Al in the low nibble of one byte.
    header += static_cast<char>(scan.ah << 4 | scan.al);
    AppendSegment(bytes, 0xDA, header);
  }
  return bytes + "\xFF\xD9";
}

// With se set to 0 and ss left at 0, the scan covers only the DC coefficient, for components 1
// through `components`.
CraftedScan DcScan(int components) {
  CraftedScan scan;
  scan.se = 0;
  for (int c = 1; c <= components; ++c) scan.components.push_back(c);
  return scan;
}

CraftedJpeg ProgressiveWithScans(int width, int height, int count) {
  CraftedJpeg jpeg;
  jpeg.width = width;
  jpeg.height = height;
  jpeg.progressive = true;
  jpeg.scans.push_back(DcScan(1));
  // Every later scan is an AC scan of coefficients 1 to 63 of component 1, so the file has `count`
  // scans in all. A count of 1 leaves only the DC scan.
  for (int i = 1; i < count; ++i) jpeg.scans.push_back({{1}, 1, 63, 0, 0});
  return jpeg;
}

std::vector<CraftedScan> LibjpegYcbcrScript() {
  return {
      {{1, 2, 3}, 0, 0, 0, 1}, {{1}, 1, 5, 0, 2},  {{3}, 1, 63, 0, 1},      {{2}, 1, 63, 0, 1},
      {{1}, 6, 63, 0, 2},      {{1}, 1, 63, 2, 1}, {{1, 2, 3}, 0, 0, 1, 0}, {{3}, 1, 63, 1, 0},
      {{2}, 1, 63, 1, 0},      {{1}, 1, 63, 1, 0},
  };
}

CraftedJpeg Progressive(int side, int components, std::vector<CraftedScan> scans) {
  CraftedJpeg jpeg;
  jpeg.width = side;
  jpeg.height = side;
  jpeg.components.assign(static_cast<std::size_t>(components), CraftedComponent{});
  jpeg.progressive = true;
  jpeg.scans = std::move(scans);
  return jpeg;
}

std::vector<JpegBomb> JpegBombs() {
  CraftedJpeg scanPerComponent = Progressive(16384, 3, {});
  // Turning progressive off makes a sequential frame, and each of its three scans covers
  // coefficients 0 to 63 of one component.
  scanPerComponent.progressive = false;
  for (int c = 1; c <= 3; ++c) scanPerComponent.scans.push_back({{c}, 0, 63, 0, 0});
  const std::vector<CraftedScan> cmykScans = {
      DcScan(4), {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}, {{3}, 1, 63, 0, 0}, {{4}, 1, 63, 0, 0}};
  // This is one scan more than kMaxFullPasses, 13 in all.
  const int overBudget = kMaxFullPasses + 1;
  CraftedJpeg arithmetic = ProgressiveWithScans(16384, 16384, overBudget);
  arithmetic.arithmetic = true;
  CraftedJpeg restarts = ProgressiveWithScans(16384, 16384, overBudget);
  restarts.restartInterval = 1;
  return {
      // 2 GiB of coefficients, 1.5 GiB, and 1.5 GiB in a sequential file of three scans.
      {"progressive CMYK 16384 x 16384", Progressive(16384, 4, cmykScans), true},
      {"progressive YCbCr 16384 x 16384", Progressive(16384, 3, LibjpegYcbcrScript()), true},
      {"a scan per component, 16384 x 16384", scanPerComponent, true},
      // Too many scans: over a small picture the count stops them, over a huge one the passes.
      {"101 scans over 64 x 64", ProgressiveWithScans(64, 64, 101), true},
      {"180 empty scans over 16384 x 16384", ProgressiveWithScans(16384, 16384, 180), false},
      {"1000 empty scans over 8192 x 8192", ProgressiveWithScans(8192, 8192, 1000), false},
      {"200 empty scans over 16000 x 16000", ProgressiveWithScans(16000, 16000, 200), false},
      // Few enough scans, but one pass more over 512 MiB of coefficients than the budget.
      {"13 empty scans over 16384 x 16384", ProgressiveWithScans(16384, 16384, overBudget), false},
      {"13 arithmetic-coded scans over 16384 x 16384", arithmetic, false},
      {"13 scans with a restart every block", restarts, false},
  };
}

}  // namespace tonquil::test
