#pragma once
// The per-light lens flare record, as far as the occlusion test of the
// facet stages reads and writes it: the flare set-up fills the visibility
// samples and screen box, the facet stages hide samples behind geometry,
// and the flare drawing scales a light with a size by visible / total.
#include <cstdint>

struct FlareRec {
  std::uint32_t sampleCount = 0;     // sample points on the light's disc
  std::int32_t visibleSamples = 0;   // of which still visible
  float (*samples)[3] = nullptr;     // eye space; a hidden point has z = NaN
  float screenBounds[4] = {0, 0, 0, 0};  // minimum x, minimum y, maximum x, maximum y
};
