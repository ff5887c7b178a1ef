// Both smoothing filters fit a quadratic to each window of samples, so a
// path that is itself quadratic comes through unchanged, ends included.
#include <gtest/gtest.h>

#include "animator/elements/records/camera_track_data.h"
#include "base/fw_string.h"

namespace {

TEST(TrackSmoothing, AQuadraticPathIsKeptExactlyByEitherFilter) {
  for (std::int32_t kind : {0, 1}) {
    TrackPoint path(FWStr<255>("q"), 10, 0, 0);
    const auto x = [](int i) { return 0.5f * float(i * i) - 3.0f * float(i) + 2.0f; };
    const auto y = [](int i) { return -0.25f * float(i * i) + 4.0f * float(i); };
    for (int i = 0; i < 10; ++i) path.SetSample(i, {x(i), y(i), 0, 1});
    ASSERT_TRUE(path.Smooth(kind, true, true)) << "kind " << kind;
    for (int i = 0; i < 10; ++i) {
      EXPECT_NEAR(path.GetSample(i).x, x(i), 1e-4) << "kind " << kind << " at " << i;
      EXPECT_NEAR(path.GetSample(i).y, y(i), 1e-4) << "kind " << kind << " at " << i;
    }
  }
}

}  // namespace
