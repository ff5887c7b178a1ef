#pragma once
// Z-buffer frames: the facet references of a band become 32-bit depths in
// place, and the frame's depth range follows them.
#include <cstdint>

struct LRect;
struct ShadeContext;

struct DepthOutputSettings {
  bool image;     // a depth or distance picture: the background is +infinity, not 0
  bool distance;  // with image: distances from the eye
  bool inverse;   // the facets' depth planes give -1/z
  double scale;   // sample to view units at depth 1
  double centreX, centreY, inverseAspect;
};

// Rows hold 8-byte facet slots (null facet: empty) for the band's sample
// rows and columns; each row becomes band.width floats from its first byte.
// The range is widened by the values at the ends of every run.  With a
// context the host is polled before each row.
void ConvertDepthRows(unsigned char** rows, const LRect& band, bool drawn, const DepthOutputSettings& settings,
                      float* depthMin, float* depthMax, const ShadeContext* poll = nullptr);
