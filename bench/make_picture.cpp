// Writes a smooth, photo-like test picture: tonquil-bench-picture WIDTH HEIGHT FILE...
// Each FILE gets the same pixels in the format its extension names (JPEG at quality 90).
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QImage MakePicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      // Broad gradients and soft waves, like sky and landscape, plus a little sensor noise.
      const double light = 0.5 + 0.3 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v - u);
      const double dx = u - 0.6;
      const double dy = v - 0.4;
      const double spot = std::exp(-(dx * dx + dy * dy) * 12.0);
      noise = noise * 1664525u + 1013904223u;
      const double grain = static_cast<double>((noise >> 24) & 15) - 7.5;
      auto channel = [&](double base) {
        return static_cast<int>(std::clamp(base * 255.0 + grain, 0.0, 255.0));
      };
      row[x] = qRgb(channel(light * (0.7 + 0.3 * v) + 0.3 * spot), channel(light * 0.9 + 0.1 * u),
                    channel(0.35 + 0.5 * (1.0 - v) * light));
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tonquil-bench-picture WIDTH HEIGHT FILE...\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (width <= 0 || height <= 0) {
    std::fputs("tonquil-bench-picture: WIDTH and HEIGHT must be positive\n", stderr);
    return 2;
  }
  const QImage picture = MakePicture(width, height);
  for (int i = 3; i < argc; ++i) {
    const QString fileName = QString::fromLocal8Bit(argv[i]);
    const bool isJpeg = fileName.endsWith(".jpg", Qt::CaseInsensitive);
    if (!picture.save(fileName, nullptr, isJpeg ? 90 : -1)) {
      std::fprintf(stderr, "tonquil-bench-picture: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
