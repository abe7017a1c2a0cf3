// tonquil-cli over the public picture suites: a picture it loads gives every pixel the gray level
// of the suite's own rendering (or, without one, of ImageMagick's decoding); a picture it may not
// load it refuses with the one message. Both the picture and its reference go through tonquil-cli
// with a table of all 256 levels, so the text art compares the levels of every pixel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/picture_suites.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// rust-icns decodes each of its icons to one of its PNG files (its own golden tests).
const std::map<std::string, std::string>& IcnsRenderings() {
  static const std::map<std::string, std::string> renderings = {
      {"icon.icns", "icon.png"},    {"icm#.icns", "icm#.png"},  {"icm4.icns", "icm4.png"},
      {"icm8.icns", "icm8.png"},    {"is32.icns", "16x16.png"}, {"il32.icns", "32x32.png"},
      {"it32.icns", "128x128.png"}, {"icp4.icns", "16x16.png"}, {"icp5.icns", "32x32.png"},
      {"ic07.icns", "128x128.png"}, {"ic11.icns", "32x32.png"}, {"ic12.icns", "64x64.png"},
  };
  return renderings;
}

constexpr auto kTimeLimit = std::chrono::seconds(20);

struct Outcome {
  enum Kind { kArt, kRefused, kUnsound } kind = kUnsound;
  std::string art;
  std::string what;  // for kUnsound: what went wrong
};

// Runs tonquil-cli on `picture` with the all-levels table, in `scratch`, within the time limit.
Outcome Convert(const Scratch& scratch, const fs::path& picture) {
  CliSettings settings = SettingsFor(scratch);
  settings.build = CliBuild::kLinux;
  const std::string name = picture.string();
  const pid_t child = StartCli({"--table", (scratch / "levels.txt").string(), name}, settings);
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  siginfo_t info{};
  bool hung = false;
  while (true) {
    info.si_pid = 0;
    // WNOWAIT leaves the child for WaitForCli to collect.
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const CliResult result = WaitForCli(child, settings);
  Outcome outcome;
  if (hung) {
    outcome.what = "no end within 20 s";
  } else if (result.signal != 0) {
    outcome.what = "signal " + std::to_string(result.signal);
  } else if (result.exitCode == 0 && !result.out.empty() && result.err.empty()) {
    outcome.kind = Outcome::kArt;
    outcome.art = result.out;
  } else if (result.exitCode == 1 && result.out.empty() &&
             result.err == "tonquil-cli: " + name + ": Unsupported image format\n") {
    outcome.kind = Outcome::kRefused;
  } else {
    outcome.what = "exit " + std::to_string(result.exitCode) + ": " + result.err;
  }
  return outcome;
}

// Runs a shell command; true when it succeeded.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// ImageMagick's decoding of `picture` as a PNG that tonquil-cli reads exactly: of an icon file
// the largest image (pixel area, then depth), alpha kept, 16-bit samples kept. ImageMagick takes
// a PNG with gAMA 1.0 for linear light and would convert its samples: they are kept as they are.
std::optional<fs::path> ImageMagickDecoding(const Scratch& scratch, const fs::path& picture) {
  const fs::path frames = scratch.capture() / "frames.txt";
  if (!Shell("identify -format '%w %h %z\\n' " + Quoted(picture.string()) + " >" +
             Quoted(frames.string()) + " 2>/dev/null")) {
    return std::nullopt;
  }
  std::ifstream list(frames);
  int width = 0, height = 0, depth = 0, index = 0, best = -1;
  long bestArea = -1;
  int bestDepth = 0;
  while (list >> width >> height >> depth) {
    const long area = static_cast<long>(width) * height;
    if (area > bestArea || (area == bestArea && depth > bestDepth)) {
      best = index;
      bestArea = area;
      bestDepth = depth;
    }
    ++index;
  }
  if (best < 0) return std::nullopt;
  const fs::path decoded = scratch.capture() / "imagemagick.png";
  const std::string format = bestDepth > 8 ? "PNG64:" : "PNG32:";
  if (!Shell("convert " + Quoted(picture.string() + "[" + std::to_string(best) + "]") +
             " -set colorspace sRGB " + format + Quoted(decoded.string()) + " 2>/dev/null")) {
    return std::nullopt;
  }
  return decoded;
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string LittleBytes(std::uint64_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// libXpm's pixmaps read-me: plaid-v1.xpm is the "alternate version of plaid.xpm in XPM version 1
// format", plaid-v2.xpm the one "in XPM version 2 \"natural\" format"; plaid-v3.xpm is that
// picture in version 3, which ImageMagick reads.
std::string SamePictureAs(const std::string& relative) {
  if (relative == "libxpm/pixmaps/good/plaid-v1.xpm" ||
      relative == "libxpm/pixmaps/good/plaid-v2.xpm") {
    return "libxpm/pixmaps/good/plaid-v3.xpm";
  }
  return relative;
}

// ImageMagick reads every BMP header inside an icon as 40 bytes. For a one-image icon whose
// uncompressed BMP image has another header and no alpha, its colour rows become a BMP file of
// their own and its AND mask a 1-bit one (1 = white), and ImageMagick joins the two: the
// transparent pixels come out white, as over a white ground.
std::optional<fs::path> IconBmpImage(const Scratch& scratch, const fs::path& icon) {
  const std::string bytes = ReadBytes(icon);
  if (bytes.size() < 22 || Little32(bytes, 4) % 0x10000 != 1) return std::nullopt;
  const std::size_t size = Little32(bytes, 14), at = Little32(bytes, 18);
  if (at > bytes.size() || size > bytes.size() - at || size < 40) return std::nullopt;
  std::string image = bytes.substr(at, size);
  const std::uint32_t headerSize = Little32(image, 0), width = Little32(image, 4);
  const std::uint32_t height = Little32(image, 8) / 2, bits = Little32(image, 12) >> 16;
  if (headerSize == 40 || headerSize > size || Little32(image, 16) != 0 || bits > 24 ||
      width == 0 || width > 4096 || height == 0 || height > 4096) {
    return std::nullopt;
  }
  const std::size_t colours = bits > 8                   ? 0
                              : Little32(image, 32) != 0 ? Little32(image, 32)
                                                         : 1u << bits;
  const std::size_t rows = headerSize + 4 * colours;
  const std::size_t rowBytes = (width * bits + 31) / 32 * 4, maskRowBytes = (width + 31) / 32 * 4;
  if (rows + (rowBytes + maskRowBytes) * height > size) return std::nullopt;
  image.replace(8, 4, LittleBytes(height, 4));
  const fs::path colour = scratch.capture() / "icon-colour.bmp";
  WriteBytes(colour, "BM" + LittleBytes(14 + size, 4) + LittleBytes(0, 4) +
                         LittleBytes(14 + rows, 4) + image);
  const std::string maskHeader =
      LittleBytes(40, 4) + LittleBytes(width, 4) + LittleBytes(height, 4) + LittleBytes(1, 2) +
      LittleBytes(1, 2) + std::string(24, '\0') + LittleBytes(0, 4) + LittleBytes(0xFFFFFF, 4);
  const fs::path mask = scratch.capture() / "icon-mask.bmp";
  WriteBytes(mask, "BM" + LittleBytes(14 + 48 + maskRowBytes * height, 4) + LittleBytes(0, 4) +
                       LittleBytes(14 + 48, 4) + maskHeader +
                       image.substr(rows + rowBytes * height, maskRowBytes * height));
  const fs::path decoded = scratch.capture() / "icon-image.png";
  if (!Shell("convert " + Quoted(colour.string()) + " " + Quoted(mask.string()) +
             " -compose Lighten -composite -set colorspace sRGB PNG32:" + Quoted(decoded.string()) +
             " 2>/dev/null")) {
    return std::nullopt;
  }
  return decoded;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The largest PNG entry of an ICNS file, as a file of its own: where that is the icon's largest
// image, libpng's decoding of it is the reference (ImageMagick reads no ICNS).
std::optional<fs::path> LargestPngEntry(const Scratch& scratch, const fs::path& icns) {
  const std::string bytes = ReadBytes(icns);
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  std::string largest;
  std::uint64_t largestArea = 0;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::size_t length = BigEndian32(bytes, at + 4);
    if (length < 8 || length > bytes.size() - at) break;
    const std::string entry = bytes.substr(at + 8, length - 8);
    if (entry.size() >= 24 && entry.starts_with(signature)) {
      const std::uint64_t area =
          std::uint64_t{BigEndian32(entry, 16)} * std::uint64_t{BigEndian32(entry, 20)};
      if (area > largestArea) {
        largest = entry;
        largestArea = area;
      }
    }
    at += length;
  }
  if (largest.empty()) return std::nullopt;
  const fs::path entryFile = scratch.capture() / "icns-entry.png";
  WriteBytes(entryFile, largest);
  return entryFile;
}

class SuiteReferences {
 public:
  SuiteReferences(const fs::path& folder, const std::vector<std::string>& pictures)
      : folder_(folder) {
    ReadBmpSuiteDescription();
    // image-rs holds byte-identical copies of many BMP Suite files, with renderings of its own.
    for (const std::string& relative : pictures) {
      std::vector<fs::path>& renderings = byContent_[ReadBytes(folder / relative)];
      for (const fs::path& rendering : OwnRenderings(relative)) {
        if (std::find(renderings.begin(), renderings.end(), rendering) == renderings.end()) {
          renderings.push_back(rendering);
        }
      }
    }
  }

  // The suites' own renderings of a picture and of every byte-identical copy of it.
  std::vector<fs::path> Renderings(const std::string& relative) const {
    const auto copies = byContent_.find(ReadBytes(folder_ / relative));
    return copies != byContent_.end() ? copies->second : OwnRenderings(relative);
  }

 private:
  // bmpsuite.html shows each file after its correct renderings (one or more, "or"), in one row.
  void ReadBmpSuiteDescription() {
    const fs::path html = folder_ / "bmpsuite/html/bmpsuite.html";
    if (!fs::is_regular_file(html)) return;
    const std::string text = ReadBytes(html);
    const std::regex image("<img src=\"([^\"]+)\"");
    std::vector<fs::path> renderings;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), image);
         match != std::sregex_iterator(); ++match) {
      const std::string source = (*match)[1].str();
      if (source.starts_with("../")) {
        bmpSuite_["bmpsuite/" + source.substr(3)] = renderings;
        renderings.clear();
      } else {
        renderings.push_back(folder_ / "bmpsuite/html" / source);
      }
    }
  }

  std::vector<fs::path> OwnRenderings(const std::string& relative) const {
    const fs::path path(relative);
    std::vector<fs::path> candidates;
    if (const auto described = bmpSuite_.find(relative); described != bmpSuite_.end()) {
      candidates = described->second;
    } else if (relative.starts_with("image-rs/tests/images/")) {
      const std::string rest = relative.substr(std::string("image-rs/tests/images/").size());
      candidates.push_back(folder_ / "image-rs/tests/reference" / (rest + ".png"));
    } else if (relative.starts_with("rust-icns/tests/icns/")) {
      const auto rendering = IcnsRenderings().find(path.filename().string());
      if (rendering != IcnsRenderings().end()) {
        candidates.push_back(folder_ / "rust-icns/tests/png" / rendering->second);
      }
    } else if (relative == "pillow/Tests/images/hopper_mask.ico") {
      candidates.push_back(folder_ / "pillow/Tests/images/hopper_mask.png");
    }
    std::vector<fs::path> found;
    for (const fs::path& candidate : candidates) {
      if (fs::is_regular_file(candidate)) found.push_back(candidate);
    }
    return found;
  }

  fs::path folder_;
  std::map<std::string, std::vector<fs::path>> bmpSuite_;
  std::map<std::string, std::vector<fs::path>> byContent_;
};

// How many levels a picture may differ from its reference by; 0 for all but these.
int AllowedDifference(const std::string& relative) {
  // 11-11-10-bit samples were written from finer values than the rendering's, which rounds those:
  // no narrowing of the samples alone lands on both sides of it (1690 gives 210, 357 gives 45),
  // so a sample next to a rounding step may come out one level off.
  static const std::set<std::string> finerThanTheirSamples = {
      "bmpsuite/q/rgb32-111110.bmp", "image-rs/tests/images/bmp/images/rgb32-111110.bmp"};
  return finerThanTheirSamples.contains(relative) ? 1 : 0;
}

// Why `relative` does not meet its class, or "" when it does.
std::string Judge(const Scratch& scratch, const fs::path& folder, const std::string& relative,
                  const SuiteReferences& references) {
  const SuiteClass suiteClass = ClassOf(relative);
  const Outcome outcome = Convert(scratch, folder / relative);
  if (outcome.kind == Outcome::kUnsound) return outcome.what;
  if (outcome.kind == Outcome::kRefused) {
    return suiteClass == SuiteClass::kGood ? "refused" : "";
  }
  if (suiteClass == SuiteClass::kRefuse) return "loaded, not refused";

  std::vector<fs::path> candidates = references.Renderings(relative);
  std::vector<std::string> tried;
  const auto matches = [&](const fs::path& reference, const std::string& label) {
    const Outcome wanted = Convert(scratch, reference);
    if (wanted.kind != Outcome::kArt) {
      tried.push_back(label + " unreadable");
      return false;
    }
    if (wanted.art == outcome.art) return true;
    const std::vector<int> got = LevelsOfArt(outcome.art);
    const std::vector<int> want = LevelsOfArt(wanted.art);
    std::ostringstream how;
    if (got.size() != want.size()) {
      how << label << ": " << got.size() << " pixels, not " << want.size();
    } else {
      std::size_t differing = 0;
      int largest = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        differing += got[i] != want[i] ? 1 : 0;
        largest = std::max(largest, std::abs(got[i] - want[i]));
      }
      if (largest <= AllowedDifference(relative)) return true;
      how << label << ": " << differing << " of " << got.size() << " pixels differ, by up to "
          << largest << " levels";
    }
    tried.push_back(how.str());
    return false;
  };
  for (const fs::path& candidate : candidates) {
    if (matches(candidate, fs::relative(candidate, folder).generic_string())) return "";
  }
  if (fs::path(relative).extension() == ".icns") {
    if (const auto entry = LargestPngEntry(scratch, folder / relative)) {
      if (matches(*entry, "largest PNG entry")) return "";
    }
  }
  if (fs::path(relative).extension() == ".ico") {
    if (const auto image = IconBmpImage(scratch, folder / relative)) {
      if (matches(*image, "icon's BMP image with its mask")) return "";
    }
  }
  // Where a suite's rendering and ImageMagick disagree, matching either will do.
  const std::string same = SamePictureAs(relative);
  if (const auto decoded = ImageMagickDecoding(scratch, folder / same)) {
    if (matches(*decoded, same == relative ? "ImageMagick" : "ImageMagick of " + same)) return "";
  } else {
    tried.push_back("ImageMagick cannot read it");
  }
  std::string reason = "loaded, matching no reference:";
  for (const std::string& each : tried) reason += " [" + each + "]";
  return reason;
}

TEST(SuiteConformance, EveryPictureMeetsItsClass) {
  const std::optional<fs::path> folder = PictureSuitesFolderOrSkip();
  if (!folder) return;
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  const std::vector<std::string> pictures = SuitePictures(*folder);
  ASSERT_FALSE(pictures.empty());
  const SuiteReferences references(*folder, pictures);
  for (const std::string& relative : pictures) {
    const std::string failure = Judge(scratch, *folder, relative, references);
    EXPECT_EQ(failure, "") << relative << " (" << NameOf(ClassOf(relative)) << ")";
  }
}

}  // namespace
}  // namespace tonquil::test
