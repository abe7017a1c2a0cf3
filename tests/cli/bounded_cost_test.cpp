// Small files that claim huge things in parts of the picture file the conversion does not use:
// each converts to the art of its picture, or is refused where what it claims swallows the
// picture, within a few seconds and a fixed memory bound, whatever it claims.
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

constexpr double kMaxSeconds = 5.0;
constexpr long kMaxExtraKiB = 100 * 1024;  // above what the program takes to start

void AppendBig32(std::string& bytes, std::uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>((value >> shift) & 0xFF);
}

void AppendLittle(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  AppendBig32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  AppendBig32(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

// `size` zero bytes deflated: about a thousandth of that.
std::string Deflated(std::size_t size) {
  const std::vector<Bytef> zeros(size, 0);
  uLongf length = compressBound(static_cast<uLong>(size));
  std::vector<Bytef> out(length);
  if (compress2(out.data(), &length, zeros.data(), static_cast<uLong>(size), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

// A 32 x 32 PNG with `extra` (whole chunks, or the start of one) between its header and pixels.
std::string PngWith(const std::string& extra) {
  const std::string png = PngBytes(PhotoLike(32, 32, 7), {});
  constexpr std::size_t kAfterHeader = 8 + 25;
  return png.substr(0, kAfterHeader) + extra + png.substr(kAfterHeader);
}

// A chunk that declares a length the file does not hold: its header and a little data only.
std::string ChunkDeclaring(const std::string& type, std::uint32_t length) {
  std::string chunk;
  AppendBig32(chunk, length);
  return chunk + type + std::string(2048, 'x');
}

std::string Repeated(const std::string& chunk, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += chunk;
  return all;
}

constexpr std::size_t kBomb = std::size_t{256} << 20;  // inflates to 256 MiB

// An ICO or CUR file of one PNG image.
std::string IconOf(const std::string& png, int type) {
  std::string file;
  AppendLittle(file, 0, 2);
  AppendLittle(file, static_cast<std::uint32_t>(type), 2);
  AppendLittle(file, 1, 2);
  file += std::string("\x20\x20\x00\x00", 4);
  AppendLittle(file, 1, 2);
  AppendLittle(file, 32, 2);
  AppendLittle(file, static_cast<std::uint32_t>(png.size()), 4);
  AppendLittle(file, 22, 4);
  return file + png;
}

std::string IcnsOf(const std::string& png) {
  std::string body = "ic07";
  AppendBig32(body, static_cast<std::uint32_t>(8 + png.size()));
  body += png;
  std::string file = "icns";
  AppendBig32(file, static_cast<std::uint32_t>(8 + body.size()));
  return file + body;
}

// A JPEG with a flood of comment and application markers before its frame.
std::string JpegWithMarkers(int count) {
  const std::string jpeg = JpegBytes(PhotoLike(32, 32, 7), {});
  std::string markers;
  for (int i = 0; i < count; ++i) {
    markers += i % 2 == 0 ? "\xFF\xFE" : "\xFF\xE2";
    const std::string body(60, static_cast<char>('a' + i % 26));
    markers += static_cast<char>(((body.size() + 2) >> 8) & 0xFF);
    markers += static_cast<char>((body.size() + 2) & 0xFF);
    markers += body;
  }
  return jpeg.substr(0, 2) + markers + jpeg.substr(2);
}

// What a crafted file gives: the text art of the picture it was made from, or a refusal.
enum class Outcome { kConverts, kRefused };

struct CraftedCase {
  const char* fileName;
  std::string bytes;
  Outcome outcome;
  const char* madeFrom;  // the sound file of the same picture
};

std::vector<CraftedCase> CraftedFiles() {
  const std::string declaresHuge = ChunkDeclaring("iTXt", 1952932185);
  const std::string bomb = Deflated(kBomb);
  const std::string ztxtBomb = Chunk("zTXt", std::string("Comment\0\0", 9) + bomb);
  const std::string itxtBomb = Chunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + bomb);
  const std::string iccpBomb = Chunk("iCCP", std::string("profile\0\0", 9) + bomb);
  constexpr Outcome kConverts = Outcome::kConverts;
  // A chunk that declares more than the file holds takes the pixels after it for its own.
  constexpr Outcome kRefused = Outcome::kRefused;
  return {
      {"itxt-declares-1.9-gb.png", PngWith(declaresHuge), kRefused, "sound.png"},
      {"unknown-chunk-declares-2-gb.png", PngWith(ChunkDeclaring("prVt", 0x7FFFFFFF)), kRefused,
       "sound.png"},
      {"ztxt-bomb.png", PngWith(ztxtBomb), kConverts, "sound.png"},
      {"compressed-itxt-bomb.png", PngWith(itxtBomb), kConverts, "sound.png"},
      {"iccp-bomb.png", PngWith(iccpBomb), kConverts, "sound.png"},
      {"text-chunk-flood.png", PngWith(Repeated(Chunk("tEXt", std::string("k\0v", 3)), 200000)),
       kConverts, "sound.png"},
      {"unknown-chunk-flood.png", PngWith(Repeated(Chunk("prVt", "data"), 200000)), kConverts,
       "sound.png"},
      {"itxt-declares-1.9-gb.ico", IconOf(PngWith(declaresHuge), 1), kRefused, "sound.png"},
      {"ztxt-bomb.cur", IconOf(PngWith(ztxtBomb), 2), kConverts, "sound.png"},
      {"ztxt-bomb.icns", IcnsOf(PngWith(ztxtBomb)), kConverts, "sound.png"},
      {"marker-flood.jpg", JpegWithMarkers(100000), kConverts, "sound.jpg"},
  };
}

TEST(CliBoundedCost, CraftedFilesConvertOrFailQuicklyInBoundedMemory) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  ASSERT_NE(start.out, "") << "the program did not run";
  // The pictures the crafted files are made from, and their text art.
  WriteBytes(scratch / "sound.png", PngWith(""));
  WriteBytes(scratch / "sound.jpg", JpegBytes(PhotoLike(32, 32, 7), {}));
  std::map<std::string, std::string> artOf;
  for (const char* sound : {"sound.png", "sound.jpg"}) {
    const CliResult result = RunCli({sound}, scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.out.size(), 32u * (2 * 32 + 2));
    artOf[sound] = result.out;
  }
  for (const CraftedCase& c : CraftedFiles()) {
    SCOPED_TRACE(c.fileName);
    WriteBytes(scratch / c.fileName, c.bytes);
    const auto began = std::chrono::steady_clock::now();
    const CliResult result = RunCli({"--output", "art.txt", c.fileName}, scratch);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (c.outcome == Outcome::kConverts) {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(ReadBytes(scratch / "art.txt"), artOf.at(c.madeFrom));
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err,
                std::string("tonquil-cli: ") + c.fileName + ": Unsupported image format\n");
    }
    std::filesystem::remove(scratch / "art.txt");
    EXPECT_LT(seconds, kMaxSeconds);
    // A child's peak counts the pages it shared with this process before it started the
    // program: the same floor for both runs, so the difference still bounds the conversion.
    EXPECT_LT(result.peakKiB - start.peakKiB, kMaxExtraKiB);
  }
}

}  // namespace
}  // namespace tonquil::test
