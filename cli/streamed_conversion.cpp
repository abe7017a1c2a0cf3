#include "cli/streamed_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tonquil {
namespace {

// Strips of about 192 KiB: three let the decoder run ahead while a slow output drains, and each
// takes long enough to decode that an idle core's slow wake-up (a lot of it on a virtual machine)
// costs little. With 48 KiB strips the two threads took turns more than they overlapped.
constexpr std::int64_t kStripBytes = 192 * 1024;
constexpr std::int64_t kMaxStripRows = 64;
constexpr int kStrips = 3;

struct Strip {
  std::vector<std::uint32_t> pixels;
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
  std::vector<Strip> strips(kStrips);
  for (Strip& strip : strips) strip.pixels.resize(static_cast<std::size_t>(stripRows * size.width));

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
        converter.Convert(PixelView{strip->pixels.data(), size.width, strip->rows, size.width});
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
      strip->rows = std::min(stripRows, size.height - y);
      decoder.ReadRows(strip->pixels.data(), strip->rows);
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
