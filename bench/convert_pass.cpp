// Times the conversion pass alone against writing as many bytes to a file in one go:
//   tonquil-bench-convert TABLE PICTURE OUTPUT [RUNS]
// The table and the picture are loaded once; each run converts a fresh copy of the picture.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/convert_picture.h"
#include "convert/gray_table.h"
#include "picture/load_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A fresh copy in the same kind of memory that LoadPicture decodes a picture into.
tonquil::RgbPicture CopyOf(const tonquil::RgbPicture& picture) {
  tonquil::RgbPicture copy = tonquil::AllocatePicture(picture.width, picture.height);
  std::copy_n(picture.pixels.get(),
              static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
              copy.pixels.get());
  return copy;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The baseline: the whole text art's size handed to the file in one write (looping only if the
// kernel takes less), then closed.
void WriteInOneGo(const std::string& fileName, const std::vector<char>& bytes) {
  const int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot open " + fileName);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) throw std::runtime_error("cannot write " + fileName);
    done += static_cast<std::size_t>(written);
  }
  if (close(fd) != 0) throw std::runtime_error("cannot close " + fileName);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tonquil-bench-convert TABLE PICTURE OUTPUT [RUNS]\n", stderr);
    return 2;
  }
  const std::string output = argv[3];
  // OUTPUT is removed before every run: never a device such as /dev/null.
  struct stat info {};
  if (lstat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "tonquil-bench-convert: %s is not a regular file\n", output.c_str());
    return 2;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
  try {
    const tonquil::GrayLevels levels = tonquil::LoadGrayTable(argv[1]);
    const tonquil::RgbPicture original = tonquil::LoadPicture(std::string(argv[2]));
    const std::size_t textSize = static_cast<std::size_t>(original.height) *
                                 (2 * static_cast<std::size_t>(original.width) + 2);
    const std::vector<char> sameBytes(textSize, '#');

    std::vector<double> convertTimes;
    std::vector<double> discardTimes;
    std::vector<double> writeTimes;
    for (int run = 0; run < runs; ++run) {
      tonquil::RgbPicture picture = CopyOf(original);  // the pass repaints what it reads
      tonquil::PixelView view = tonquil::ViewOf(picture);
      unlink(output.c_str());
      auto start = Clock::now();
      tonquil::ConvertPicture(view, levels, output);
      convertTimes.push_back(Seconds(start));

      // The same pass with the bytes discarded: what the lookups and repainting cost alone.
      // Standard output, pointed at /dev/null, is written without the lock a named file takes.
      picture = CopyOf(original);
      view = tonquil::ViewOf(picture);
      std::fflush(stdout);
      const int savedOutput = dup(STDOUT_FILENO);
      const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
      dup2(devNull, STDOUT_FILENO);
      start = Clock::now();
      tonquil::ConvertPicture(view, levels, std::string());
      discardTimes.push_back(Seconds(start));
      dup2(savedOutput, STDOUT_FILENO);
      close(devNull);
      close(savedOutput);

      unlink(output.c_str());
      start = Clock::now();
      WriteInOneGo(output, sameBytes);
      writeTimes.push_back(Seconds(start));
    }
    unlink(output.c_str());

    const double convertMedian = Median(convertTimes);
    const double writeMedian = Median(writeTimes);
    std::printf("picture %dx%d, text art %zu bytes, %d runs\n", original.width, original.height,
                textSize, runs);
    std::printf("conversion pass      median %.4f s\n", convertMedian);
    std::printf("  the same to /dev/null  %.4f s\n", Median(discardTimes));
    std::printf("one write, same size median %.4f s\n", writeMedian);
    std::printf("ratio %.2f\n", convertMedian / writeMedian);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tonquil-bench-convert: %s\n", error.what());
    return 1;
  }
  return 0;
}
