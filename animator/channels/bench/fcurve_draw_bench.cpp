// Drawing the function-curve graph: 20 channels of 1,000 keys into a
// 1920 x 600 image (one edited, the others behind it), against the anchor
// of evaluating the same curves once per pixel column.  The goal: drawing
// within 3 times the evaluation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/fcurve_view.h"
#include "animator/scene/scene_start.h"
#include "framework/draw/image_buffer.h"

namespace {

// Keys lie 1/30 second apart, so the last of the 1,000 is at 33.3 seconds; the time scale in Scene
// relies on the same 30.
constexpr int kChannels = 20, kKeys = 1000, kWidth = 1920, kHeight = 600;

struct Scene {
  Scene() {
    Time_ResetDefaults();
    Scene_Start();
    for (int n = 0; n < kChannels; ++n) {
      ChannelDeclaration d;
      d.valueKind = ChannelScalar;
      // Ids step by 10 because a channel's curves are addressed as its id plus a small component
      // number; 5000, 5010 and so on leave that room.
      d.id = 5000 + 10 * n;
      Channel* c = Channel_Create(d);
      CurveBlock* curve = Channel_GetMainCurve(c);
      Curve_InitType(curve, CurveHermite);
      for (int i = 0; i < kKeys; ++i)
        Curve_AppendKey(curve, Key_Create(std::sin(i * 0.37 + n) * 10 + n, i / 30.0, CurveHermite));
      // Run once the last key is in, so that the range and the segments cover all 1,000 keys.
      Curve_UpdateTimeRange(curve);
      Curve_RebuildSegments(curve);
      channels.push_back(c);
      CurveSet_AddChannel(view.curveSet, c, 1);
    }
    view.active = channels[0];
    view.displayFlags = kCurveDefaultOptions & ~kCurveRulers;
    // The keys' 33 seconds across the width.
    view.timeScale = kWidth / (kKeys / 30.0), view.valueScale = kHeight / 40.0, view.valueOffset = kHeight / 2.0;
    FCurveView_SetBounds(view, FWRect(0, 0, kWidth, kHeight));
  }
  ~Scene() {
    for (Channel* c : channels) Channel_Free(c);
    Scene_Stop();
  }
  FCurveView view;
  std::vector<Channel*> channels;
};

// Built on the first call, which a benchmark makes before its timed loop, so set-up is not
// measured and both benchmarks work on the same curves.
Scene& Shared() {
  static Scene scene;
  return scene;
}

void BM_EvaluateOncePerColumn(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    double sum = 0;
    for (Channel* c : s.channels) {
      CurveBlock* curve = Channel_GetMainCurve(c);
      // Turns a column back into a time: the scale is 1920 / 33.33 = 57.6 columns a second, so
      // with no offset column 576 gives 10 seconds. One pass makes 20 x 1920 = 38,400 evaluations.
      for (int i = 0; i < kWidth; ++i) sum += Curve_Evaluate(curve, (i - s.view.timeOffset) / s.view.timeScale, 0);
    }
    // Without a use of the sum the compiler could drop the evaluations.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EvaluateOncePerColumn)->Unit(benchmark::kMillisecond);

void BM_DrawTwentyChannels(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    FCurveView_RenderBackground(s.view);
    FCurveView_Render(s.view, FCurveTimeLines{1.0, {}, false});
    benchmark::DoNotOptimize(s.view.image->GetPixels());
  }
  // The picture's checksum: speed work must leave it as it is.
  std::uint64_t hash = 1469598103934665603ull;
  // Read after the timed loop, so hashing adds nothing to the result. The multiplication makes the
  // hash depend on pixel order, and unsigned overflow simply wraps.
  const ImageBuffer& image = *s.view.image;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) hash = (hash ^ image.Row32(y)[x]) * 1099511628211ull;
  char label[32];
  std::snprintf(label, sizeof label, "pixels %016llx", static_cast<unsigned long long>(hash));
  state.SetLabel(label);
}
BENCHMARK(BM_DrawTwentyChannels)->Unit(benchmark::kMillisecond);

}  // namespace
