#include <array>

#include "animator/translators/dxf/dxf_keywords.h"

namespace BabelLib {

namespace {

DXFColor Rgb(float r, float g, float b) { return DXFColor{{b, g, r, 255.0f}}; }

// Group g (1 to 24) of the entries 10 to 249: the saturated hue at 15 (g - 1)
// degrees; the channel that changes between the six primaries moves in
// quarters of 255.
DXFColor Hue(int group) {
  const int degrees = 15 * (group - 1);
  const int sector = degrees / 60;
  const float up = 255.0f * float(degrees % 60) / 60.0f;
  const float down = 255.0f - up;
  switch (sector) {
    case 0: return Rgb(255, up, 0);
    case 1: return Rgb(down, 255, 0);
    case 2: return Rgb(0, 255, up);
    case 3: return Rgb(0, down, 255);
    case 4: return Rgb(up, 0, 255);
    default: return Rgb(255, 0, down);
  }
}

// Units digit 0 is the hue itself; the even digits darken it step by step
// and each odd digit is a paler form of the even one below.
DXFColor Shaded(int index) {
  static constexpr float kValue[5] = {1.0f, 0.8f, 0.6f, 0.45f, 0.3f};
  DXFColor c = Hue(index / 10);
  const int digit = index % 10;
  const float value = kValue[digit / 2];
  for (int k = 0; k < 3; ++k) {
    float channel = c.v[k] * value;
    if (digit % 2) channel = (channel + 255.0f * value) * 0.5f;
    c.v[k] = channel;
  }
  return c;
}

DXFColor FromIndex(int i) {
  static const DXFColor kFirst[10] = {Rgb(255, 255, 255), Rgb(255, 0, 0),     Rgb(255, 255, 0), Rgb(0, 255, 0),
                                      Rgb(0, 255, 255),   Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(255, 255, 255),
                                      Rgb(255, 255, 255), Rgb(255, 255, 255)};
  if (i < 10) return kFirst[i];
  if (i < 250) return Shaded(i);
  const float grey = 255.0f - float(i - 249) / 7.0f;
  return Rgb(grey, grey, grey);
}

const std::array<DXFColor, kDXFColorCount>& Table() {
  static const std::array<DXFColor, kDXFColorCount> table = [] {
    std::array<DXFColor, kDXFColorCount> t{};
    for (int i = 0; i < kDXFColorCount; ++i) t[i] = FromIndex(i);
    return t;
  }();
  return table;
}

}  // namespace

void DXFColorForIndex(int index, DXFColor& out) {
  if (index >= 0 && index < kDXFColorCount) out = Table()[index];
}

int DXFColorIndexFor(const DXFColor& color) {
  for (int i = 0; i < kDXFColorCount; ++i)
    if (Table()[i] == color) return i;
  return 0;
}

int DXFNearestColorIndex(const DXFColor& color) {
  int nearest = 0;
  float best = -1;
  // Entry 0 stands for the block's colour (BYBLOCK) when a file is read; a
  // face written with it would take its colour from elsewhere, so white
  // goes out as 7.
  for (int i = 1; i < kDXFColorCount; ++i) {
    float distance = 0;
    for (int k = 0; k < 3; ++k) {
      const float d = Table()[i].v[k] - color.v[k];
      distance += d * d;
    }
    if (best < 0 || distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace BabelLib
