#include "cli/streamed_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

// Strips of about 192 KiB: three let the decoder run ahead while a slow output drains, and each
// takes long enough to decode that an idle core's slow wake-up (a lot of it on a virtual machine)
// costs little. With 48 KiB strips the two threads took turns more than they overlapped.
constexpr std::int64_t kStripBytes = 192 * 1024;
constexpr std::int64_t kMaxStripRows = 64;
constexpr int kStrips = 3;
// A raw strip is a whole band of the JPEG's blocks, which on a very wide picture is larger: then
// two, which still overlap as each takes long to decode.
constexpr std::size_t kLargeRawStrip = 256 * 1024;

// Decoded rows, or samples that the converting thread develops into rows itself.
struct Strip {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> raw;
  std::int64_t rows = 0;
};

std::int64_t StripRows(PictureSize size) {
  return std::clamp<std::int64_t>(kStripBytes / (4 * size.width), std::int64_t{1},
                                  std::min(kMaxStripRows, size.height));
}

}  // namespace

void ConvertOnThisThread(StripDecoder& decoder, StripConverter& converter) {
  const PictureSize size = decoder.size();
  const std::int64_t stripRows = StripRows(size);
  std::vector<std::uint32_t> strip(static_cast<std::size_t>(stripRows * size.width));
  for (std::int64_t y = 0; y < size.height;) {
    const std::int64_t rows = std::min(stripRows, size.height - y);
    decoder.ReadRows(strip.data(), rows);
    converter.Convert(PixelView{strip.data(), size.width, rows, size.width});
    y += rows;
  }
  decoder.Finish();
}

void ConvertStreamed(StripDecoder& decoder, StripConverter& converter) {
  const PictureSize size = decoder.size();
  const std::int64_t stripRows = StripRows(size);
  RawStrips* const raw = decoder.Raw();
  std::vector<Strip> strips(raw && raw->StripBytes() > kLargeRawStrip ? 2 : kStrips);
  for (Strip& strip : strips) {
    if (raw) {
      strip.raw.resize(raw->StripBytes());
    } else {
      strip.pixels.resize(static_cast<std::size_t>(stripRows * size.width));
    }
  }
  // Raw strips are developed a part at a time into rows of the converting thread's own.
  std::vector<std::uint32_t> developed(raw ? static_cast<std::size_t>(stripRows * size.width) : 0);
  const auto convert = [&](Strip& strip) {
    if (!raw) {
      converter.Convert(PixelView{strip.pixels.data(), size.width, strip.rows, size.width});
      return;
    }
    for (std::int64_t done = 0; done < strip.rows;) {
      const std::int64_t rows = std::min(stripRows, strip.rows - done);
      raw->Develop(strip.raw.data(), done, rows, developed.data());
      converter.Convert(PixelView{developed.data(), size.width, rows, size.width});
      done += rows;
    }
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Strip*> filled;
  std::vector<Strip*> free;
  for (Strip& strip : strips) free.push_back(&strip);
  bool decodingEnded = false;
  std::exception_ptr conversionError;

  std::thread converting([&] {
    try {
      for (;;) {
        Strip* strip = nullptr;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return !filled.empty() || decodingEnded; });
          if (filled.empty()) return;
          strip = filled.front();
          filled.pop_front();
        }
        convert(*strip);
        std::lock_guard lock(mutex);
        free.push_back(strip);
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      conversionError = std::current_exception();
      changed.notify_all();
    }
  });

  const auto stopConverting = [&](bool dropPending) {
    {
      std::lock_guard lock(mutex);
      if (dropPending) filled.clear();
      decodingEnded = true;
      changed.notify_all();
    }
    converting.join();
  };

  bool stopped = false;
  try {
    for (std::int64_t y = 0; y < size.height;) {
      Strip* strip = nullptr;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !free.empty() || conversionError; });
        if (conversionError) {
          stopped = true;
          break;
        }
        strip = free.back();
        free.pop_back();
      }
      if (raw) {
        strip->rows = raw->Read(strip->raw.data());
        if (strip->rows == 0) throw PictureLoadError();
      } else {
        strip->rows = std::min(stripRows, size.height - y);
        decoder.ReadRows(strip->pixels.data(), strip->rows);
      }
      y += strip->rows;
      std::lock_guard lock(mutex);
      filled.push_back(strip);
      changed.notify_all();
    }
    if (!stopped) decoder.Finish();
  } catch (...) {
    stopConverting(true);
    throw;
  }
  stopConverting(false);
  if (conversionError) std::rethrow_exception(conversionError);
}

}  // namespace tonquil
