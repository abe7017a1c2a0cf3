#pragma once

#include <string>
#include <vector>

namespace tonquil::test {

// JPEG files written marker by marker, for what an encoder would not write: a huge declared
// size, scans without data, as many scans as wanted. The entropy-coded data is left out, so a
// decoder runs out of it at once and decodes every block as zero.
struct CraftedScan {
  std::vector<int> components;  // 1-based, in frame order
  int ss = 0;                   // spectral selection
  int se = 63;
  int ah = 0;  // successive approximation
  int al = 0;
};

struct CraftedComponent {
  int h = 1;  // sampling factors
  int v = 1;
};

struct CraftedJpeg {
  int width = 8;
  int height = 8;
  std::vector<CraftedComponent> components = std::vector<CraftedComponent>(1);
  bool progressive = false;
  bool arithmetic = false;  // arithmetic coding instead of Huffman tables
  int restartInterval = 0;  // a restart marker is due every this many MCUs
  std::vector<CraftedScan> scans;
};

std::string CraftedJpegBytes(const CraftedJpeg& jpeg);

// A progressive script's first scan, the DC coefficients of every component.
CraftedScan DcScan(int components);

// The most passes over the largest picture's blocks that the scans of a JPEG may make.
inline constexpr int kMaxFullPasses = 12;

// `count` copies of an AC scan of component 1 after a DC scan.
CraftedJpeg ProgressiveWithScans(int width, int height, int count);

// The scans libjpeg's own progressive script writes for a YCbCr picture.
std::vector<CraftedScan> LibjpegYcbcrScript();

// A square progressive picture of `components` at full resolution.
CraftedJpeg Progressive(int side, int components, std::vector<CraftedScan> scans);

struct JpegBomb {
  const char* name;
  CraftedJpeg jpeg;
  // Refused before any scan is decoded, in little memory; otherwise once its scans have used
  // the budget of passes, in the memory of its coefficients.
  bool atOnce;
};

// Files of a few hundred bytes to 10 KB that would make libjpeg keep coefficients above the
// picture limit, or pass over them scan after scan: each must be refused.
std::vector<JpegBomb> JpegBombs();

}  // namespace tonquil::test
