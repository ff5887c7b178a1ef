// A whole 63 x 63 swatch of the material box against the anchor of the same
// run: the artificial horizon's disc of the same size.  Goal: the swatch at
// most twice the anchor, as it adds the material's terms to the same ball.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/controls/horizon_controls.h"
#include "framework/controls/material_box.h"

namespace {

void BM_HorizonBallAnchor(benchmark::State& state) {
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int y = 0; y < kMaterialBoxSize; ++y)
      for (int x = 0; x < kMaterialBoxSize; ++x) {
        std::uint8_t rgb[3];
        ArtificialHorizonPixel(rgb, x, y);
        sum += rgb[0] + rgb[1] + rgb[2];
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HorizonBallAnchor);

void BM_MaterialSwatch(benchmark::State& state) {
  FWMaterialBox box(nullptr, FWRect(0, 0, 65, 65));
  FWSwatchShading shading;
  shading.specularAmount = 0.5f;
  shading.ambientAmount = 0.1f;
  for (auto _ : state) {
    box.SetSwatch(shading, 0xff808080u);
    while (box.RenderSlice(1000)) {
    }
    benchmark::DoNotOptimize(box.GetSwatchImage());
  }
}
BENCHMARK(BM_MaterialSwatch);

}  // namespace
