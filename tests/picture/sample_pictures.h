#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace tonquil::testing {

// A small picture with many colours and every kind of alpha.
QImage Varied(int width, int height);
QImage VariedOpaque(int width, int height);

struct Sample {
  const char* fileName;
  QByteArray bytes;
};

// One valid file of each format and its main variants, made here; the damaged-picture sweep
// starts from these.
std::vector<Sample> Samples();

}  // namespace tonquil::testing
