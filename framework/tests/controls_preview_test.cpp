// The exposure controller and the function and fog previews.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/controls/preview_controls.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

using Previews = ControlsTest;

TEST_F(Previews, TheExposureRangeWindowAndTheirLimits) {
  FWExposureController exposure(control, FWRect(100, 100, 120, 302));
  exposure.SetRange(0, 100);
  EXPECT_DOUBLE_EQ(exposure.Centre(), 25);
  EXPECT_DOUBLE_EQ(exposure.Width(), 50);
  exposure.SetCentreAndWidth(150, 0, nullptr);
  EXPECT_DOUBLE_EQ(exposure.Centre(), 100);
  EXPECT_DOUBLE_EQ(exposure.Width(), 1e-7);
  const FWRect inner(101, 101, 119, 301);
  EXPECT_EQ(ExposureValueToPosition(inner, 0, 100, 0), 101);
  EXPECT_EQ(ExposureValueToPosition(inner, 0, 100, 100), 301);
  EXPECT_EQ(ExposureValueToPosition(inner, 5, 5, 3), 101);
  EXPECT_EQ(ExposureValueToPosition(inner, 0, 100, std::nan("")), 101);
  EXPECT_DOUBLE_EQ(ExposurePositionToValue(inner, 0, 100, 101), 0);
  EXPECT_NEAR(ExposurePositionToValue(inner, 0, 100, 301), 100, 1e-6);
  // The two mappings undo each other to within a row.
  const std::int32_t row = ExposureValueToPosition(inner, 0, 100, 40);
  EXPECT_NEAR(ExposurePositionToValue(inner, 0, 100, row), 40, 2);
}

TEST_F(Previews, DraggingTheCentreWithShiftKeepsTheLowerEndOnTheMinimumAndAMissIsNotTaken) {
  auto* exposure = Add(new FWExposureController(control, FWRect(100, 100, 120, 302)));
  TrackingRecorder recorder;
  exposure->SetCommandTarget(&recorder);
  exposure->SetRange(0, 100);
  const FWRect inner(101, 101, 119, 301);
  const std::int16_t centre = std::int16_t(ExposureValueToPosition(inner, 0, 100, 25));
  ws->ScriptPointer({At(110, centre, true), At(110, centre + 30, true), At(110, centre + 30, false)});
  ws->InjectKeyDown(FWKey::kShift);
  FWEvent press;
  press.kind = kMouseDownEvent;
  press.where = FWPoint(centre, 110);
  EXPECT_TRUE(exposure->DoMouseDown(&press));
  ws->InjectKeyUp(FWKey::kShift);
  EXPECT_GT(exposure->Centre(), 25);
  EXPECT_NEAR(exposure->Centre() - exposure->Width() / 2, 0, 1e-9);
  EXPECT_EQ(recorder.log, "012C");
  // More than 3 rows from every marker (25, 0 and 50 again): not taken, no phase.
  exposure->SetRange(0, 100);
  recorder.log.clear();
  const std::int16_t far = std::int16_t(ExposureValueToPosition(inner, 0, 100, 95));
  press.where = FWPoint(far, 110);
  ws->ScriptPointer({At(110, far, false)});
  EXPECT_FALSE(exposure->DoMouseDown(&press));
  EXPECT_EQ(recorder.log, "");
}

// The height of column x of a preview image: the light rows above its frame.
int ColumnHeight(const ImageBuffer* image, int x) {
  const int bottom = image->GetRect().Height() - 2;
  int n = 0;
  for (int y = bottom; y > 0 && (image->Row32(y)[x] & 0xFFFFFF) == 0xF0F0F0; --y) ++n;
  return n;
}

TEST_F(Previews, TheFunctionRampReachesTheTopAndTheEmptyFogGraphIsFlat) {
  FWFunctionPreview ramp(control, FWRect(0, 0, 52, 43));
  ASSERT_NE(ramp.Image(), nullptr);
  ramp.SetValue(1);
  const int height = 43 - 3;
  EXPECT_EQ(ColumnHeight(ramp.Image(), 1), 0);                   // t = 0: under the frame
  EXPECT_NEAR(ColumnHeight(ramp.Image(), 50), height, 2);        // just before the right edge
  EXPECT_LT(ColumnHeight(ramp.Image(), 25), ColumnHeight(ramp.Image(), 40));
  FWFogPreview fog(control, FWRect(0, 0, 52, 43));
  fog.SetValues(0, 0);
  for (int x : {2, 10, 30, 49}) EXPECT_EQ(ColumnHeight(fog.Image(), x), 0) << x;
  // Values that are not numbers, or far out, draw inside the image.
  fog.SetValues(std::nanf(""), 1e30f);
  EXPECT_EQ(ColumnHeight(fog.Image(), 10), 0);
  fog.SetValues(0, 1e30f);
  EXPECT_EQ(ColumnHeight(fog.Image(), 49), 43 - 2);  // cut to the image's top
}

}  // namespace
