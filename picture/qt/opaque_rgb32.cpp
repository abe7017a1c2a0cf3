/*
 * Turns any decoded QImage into opaque Format_RGB32 by compositing over white, with a path chosen
 * by format. RGB32 passes through unchanged. ARGB32, plain or premultiplied, is rewritten row by
 * row in place and then relabelled. Palette formats composite only their colour table before
 * converting. Any other format is converted, going through ARGB32 when it carries alpha.
 */
#include "opaque_rgb32.h"

#include <algorithm>
#include <utility>

#include "rgb_picture.h"

namespace tonquil {
namespace {

// QRgb has the layout of our own pixels.
QRgb OpaqueOverWhite(QRgb pixel) { return OverWhite(pixel); }

// Premultiplied channels already hold channel * alpha; white adds 255 - alpha.
QRgb PremultipliedOverWhite(QRgb pixel) {
  // With alpha 0x80 and a premultiplied red of 0x40, white adds 127, giving 0xBF. The min caps
  // sums above 255.
  const unsigned white = 255 - static_cast<unsigned>(qAlpha(pixel));
  const auto over = [white](int channel) {
    return static_cast<int>(std::min(255u, static_cast<unsigned>(channel) + white));
  };
  return qRgb(over(qRed(pixel)), over(qGreen(pixel)), over(qBlue(pixel)));
}

// Takes the image by value, so a moved-in image is rewritten without a copy.
template <typename Composite>
QImage CompositeInPlace(QImage image, Composite composite) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::transform(row, row + width, row, composite);
  }
  // Only relabels the pixels, since ARGB32 and RGB32 share one 32-bit layout.
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace

QImage ToOpaqueRgb32(QImage image) {
  switch (image.format()) {
    case QImage::Format_Invalid:
      return {};
    case QImage::Format_RGB32:
      return image;
    case QImage::Format_ARGB32:
      return CompositeInPlace(std::move(image), OpaqueOverWhite);
    case QImage::Format_ARGB32_Premultiplied:
      return CompositeInPlace(std::move(image), PremultipliedOverWhite);
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: {
      // Compositing the colour table spares a full-size intermediate.
      QList<QRgb> colours = image.colorTable();
      std::transform(colours.begin(), colours.end(), colours.begin(), OpaqueOverWhite);
      image.setColorTable(colours);
      return std::move(image).convertToFormat(QImage::Format_RGB32);
    }
    default:
      if (image.hasAlphaChannel()) {
        QImage argb = std::move(image).convertToFormat(QImage::Format_ARGB32);
        // The conversion gives a null image when it cannot allocate.
        if (argb.isNull()) return {};
        return CompositeInPlace(std::move(argb), OpaqueOverWhite);
      }
      return std::move(image).convertToFormat(QImage::Format_RGB32);
  }
}

}  // namespace tonquil
