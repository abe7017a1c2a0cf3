// Writes a smooth, photo-like test picture: tonquil-bench-picture WIDTH HEIGHT FILE...
// Each FILE gets the same pixels in the format its extension names (.jpg at quality 90, or .png),
// written row by row, so pictures far larger than the memory the tool may use can be made.
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Broad gradients and soft waves, like sky and landscape, plus a little sensor noise. The waves
// and the spot are split into column and row factors, so huge pictures are made quickly.
class Picture {
 public:
  // Works out the column factors once: u in [0, 1), the sine and cosine of 6u and of u, and the
  // column half of the spot's Gaussian. MakeRow combines them with row factors, so no pixel needs
  // its own trigonometry.
  Picture(int width, int height) : width_(width), height_(height) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      columns_.push_back({u, std::sin(6.0 * u), std::cos(6.0 * u), std::sin(u), std::cos(u),
                          std::exp(-(u - 0.6) * (u - 0.6) * 12.0)});
    }
  }

  // Fills `row` with width_ red, green, blue triples, so it must hold 3 * width_ samples. The
  // noise state carries over from call to call, so the same pixels come out only when rows are
  // made in order from 0.
  void MakeRow(int y, std::vector<JSAMPLE>& row) {
    const double v = static_cast<double>(y) / height_;
    const double sin2v = std::sin(2.0 * v), cos2v = std::cos(2.0 * v);
    const double sin4v = std::sin(4.0 * v), cos4v = std::cos(4.0 * v);
    const double spotRow = std::exp(-(v - 0.4) * (v - 0.4) * 12.0);
    for (int x = 0; x < width_; ++x) {
      const Column& c = columns_[x];
      // sin(6u + 2v) * cos(4v - u)
      const double wave = (c.sin6u * cos2v + c.cos6u * sin2v) * (cos4v * c.cosu + sin4v * c.sinu);
      // The wave lies in [-1, 1], so light stays between 0.2 and 0.8.
      const double light = 0.5 + 0.3 * wave;
      const double spot = c.spot * spotRow;
      // A linear congruential step that wraps modulo 2^32. Bits 24 to 27 give 0 to 15, so grain
      // runs from -7.5 to 7.5 levels.
      noise_ = noise_ * 1664525u + 1013904223u;
      const double grain = static_cast<double>((noise_ >> 24) & 15) - 7.5;
      const auto channel = [&](double base) {
        // Clamping before the cast keeps a value out of range, such as 1.0 * 255 + 7.5 = 262.5,
        // from wrapping; it becomes 255. The cast then truncates.
        return static_cast<JSAMPLE>(std::clamp(base * 255.0 + grain, 0.0, 255.0));
      };
      // Samples go red, green, blue, the order JCS_RGB and PNG_COLOR_TYPE_RGB expect.
      row[3 * x] = channel(light * (0.7 + 0.3 * v) + 0.3 * spot);
      row[3 * x + 1] = channel(light * 0.9 + 0.1 * c.u);
      row[3 * x + 2] = channel(0.35 + 0.5 * (1.0 - v) * light);
    }
  }

 private:
  struct Column {
    double u, sin6u, cos6u, sinu, cosu, spot;
  };
  int width_;
  int height_;
  std::vector<Column> columns_;
  std::uint32_t noise_ = 12345;
};

// Takes exactly height rows, top to bottom, each of width RGB triples. Finish completes the file
// and closes it.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Row(JSAMPLE* row) = 0;
  virtual void Finish() = 0;
};

class JpegWriter final : public Writer {
 public:
  JpegWriter(std::FILE* file, int width, int height) : file_(file) {
    info_.err = jpeg_std_error(&errors_);
    jpeg_create_compress(&info_);
    jpeg_stdio_dest(&info_, file);
    info_.image_width = static_cast<JDIMENSION>(width);
    info_.image_height = static_cast<JDIMENSION>(height);
    info_.input_components = 3;
    info_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info_);
    jpeg_set_quality(&info_, 90, TRUE);
    // The header is written here, so rows can follow at once; TRUE writes all the tables.
    jpeg_start_compress(&info_, TRUE);
  }
  // libjpeg takes an array of row pointers, hence the address of the single pointer.
  void Row(JSAMPLE* row) override { jpeg_write_scanlines(&info_, &row, 1); }
  void Finish() override {
    jpeg_finish_compress(&info_);
    jpeg_destroy_compress(&info_);
    std::fclose(file_);
  }

 private:
  std::FILE* file_;
  jpeg_compress_struct info_{};
  jpeg_error_mgr errors_{};
};

class PngWriter final : public Writer {
 public:
  PngWriter(std::FILE* file, int width, int height) : file_(file) {
    // With no error callbacks, libpng's own default error handling applies.
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info_ = png_create_info_struct(png_);
    png_init_io(png_, file);
    // 8 bits per channel and no interlacing let rows go out one at a time, in order.
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
  }
  void Row(JSAMPLE* row) override { png_write_row(png_, row); }
  void Finish() override {
    png_write_end(png_, info_);
    png_destroy_write_struct(&png_, &info_);
    std::fclose(file_);
  }

 private:
  std::FILE* file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// The match is case-sensitive, so ".JPG" is refused.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tonquil-bench-picture WIDTH HEIGHT FILE...\n", stderr);
    return 2;
  }
  // atoi gives 0 for text that is not a number, which the check below rejects.
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (width <= 0 || height <= 0) {
    std::fputs("tonquil-bench-picture: WIDTH and HEIGHT must be positive\n", stderr);
    return 2;
  }
  // Every writer is opened before any row is made, so each row is computed once and handed to all
  // files.
  std::vector<std::unique_ptr<Writer>> writers;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    std::FILE* file = std::fopen(argv[i], "wb");
    const bool jpeg = EndsWith(name, ".jpg");
    // Either failure ends the run with status 1 before any row is made.
    if (file == nullptr || (!jpeg && !EndsWith(name, ".png"))) {
      std::fprintf(stderr, "tonquil-bench-picture: cannot write %s as .jpg or .png\n", argv[i]);
      return 1;
    }
    if (jpeg) {
      writers.push_back(std::make_unique<JpegWriter>(file, width, height));
    } else {
      writers.push_back(std::make_unique<PngWriter>(file, width, height));
    }
  }
  // The size is computed in size_t, so a large width cannot overflow int. This one buffer is
  // reused for every row.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    picture.MakeRow(y, row);
    for (auto& writer : writers) writer->Row(row.data());
  }
  // Only after the last row does each writer end its format and close its file.
  for (auto& writer : writers) writer->Finish();
  return 0;
}
