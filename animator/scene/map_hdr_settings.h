#pragma once
// A map's settings for images of high dynamic range and its custom
// placement box, at their defaults when made.
#include <cstdint>

// One end of the displayed and rendered range.
struct MapHDRRange {
  float value = 0;
  float measured = -1.0f;  // the image's own end when opened; -1 not measured
  std::uint8_t colour[4] = {};  // marks pixels beyond this end: A, R, G, B
  std::int32_t mode = 0;        // passed to the renderer
  std::int32_t channel = 0;     // animates the value
};

struct MapToneBlock {
  std::uint8_t enabled = 0;
  float values[3] = {1.0f, 2.0f, 10.0f};
  std::int32_t channels[4] = {};  // enabled, tone 1, tone 2, tone 3
};

struct MapHDRSettings {
  std::uint8_t highRange = 0;  // set when the image is opened; never stored
  std::int32_t version = 2;
  MapHDRRange low{0.0f, -1.0f, {0xC0, 0x00, 0x00, 0xFF}};
  MapHDRRange high{1000000.0f, -1.0f, {0xC0, 0xFF, 0x00, 0xFF}};
  MapToneBlock tone;
};

// Two corners (x, y, z each) used in place of the owner's bounds when map
// flag 22 is set and the box is not empty.
struct MapBounds {
  float values[6] = {};  // the first corner's x, y, z, then the second's
  bool IsEmpty() const {
    for (int i = 0; i < 3; ++i)
      if (values[i] != values[i + 3]) return false;
    return true;
  }
};
