// Questions asked of output settings, and their reset.
#include <gtest/gtest.h>

#include "animator/handoff/output_queries.h"
#include "animator/shell/glow_layers.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"
#include "handoff_test_support.h"

namespace {

using namespace handoff_test;

// The flag bit alone is not enough: one sub-frame is an ordinary render, and a count of 0 must
// read as off too. In the other direction, four sub-frames without the bit also stay off.
TEST(OutputQueries, MultiPassBlurNeedsTheBitAndMoreThanOneSubFrame) {
  const struct Case {
    bool bit;
    std::int32_t subFrames;
    bool on;
  } cases[] = {{true, 1, false}, {true, 2, true}, {false, 4, false}, {true, 0, false}};
  for (const Case& c : cases) {
    ImageOutputSpec spec;
    if (c.bit) spec.outputFlags2 |= 1u << 2;
    spec.blurSubFrames = c.subFrames;
    EXPECT_EQ(MultiPassBlurOn(spec), c.on) << c.bit << " " << c.subFrames;
  }
}

// The glow layers live in a list outside the spec, so the answer changes between calls while the
// spec stays the same. A layer with its flags cleared does not count, and the second layer, left
// as GlowLayer_New made it, does. Freeing the layers at the end keeps them from leaking into later
// tests.
TEST(OutputQueries, GlowNeedsTheBitAndAnEnabledLayer) {
  ImageOutputSpec spec;
  spec.outputFlags |= 1u << kOutputGlow;
  EXPECT_FALSE(GlowRenderOn(nullptr));
  EXPECT_FALSE(GlowRenderOn(&spec)) << "no layers";
  GlowLayer* off = GlowLayer_New(nullptr, 2, 1);
  off->flags = 0;
  GlowLayers_Append(off);
  EXPECT_FALSE(GlowRenderOn(&spec));
  GlowLayers_Append(GlowLayer_New(nullptr, 2, 1));
  EXPECT_TRUE(GlowRenderOn(&spec));
  spec.outputFlags &= ~(1u << kOutputGlow);
  EXPECT_FALSE(GlowRenderOn(&spec));
  GlowLayers_FreeAll();
}

TEST(OutputQueries, ScenesAndRegions) {
  ImageOutputSpec spec;
  spec.layoutMode = 1;
  spec.formatCode = kOutputMovie;
  EXPECT_TRUE(IsPanoLayoutMovieOrPict(spec));
  spec.formatCode = kOutputPng;
  EXPECT_FALSE(IsPanoLayoutMovieOrPict(spec));
  // The region is held as fractions of the frame, so on 640 by 480 the expected edges are 0.25 *
  // 640 = 160, 0.5 * 640 = 320, 0.1 * 480 = 48 and 1 * 480 = 480.
  spec.regionLeft = 0.25;
  spec.regionRight = 0.5;
  spec.regionTop = 0.1;
  spec.regionBottom = 1;
  const FWRect frame(0, 0, 640, 480);
  FWRect out;
  OutputRegionRect(spec, frame, &out);
  EXPECT_EQ(out.right, 640) << "without the region bit the whole frame";
  spec.outputFlags |= 1u << kOutputRegion;
  OutputRegionRect(spec, frame, &out);
  EXPECT_EQ(out.left, 160);
  EXPECT_EQ(out.right, 320);
  EXPECT_EQ(out.top, 48);
  EXPECT_EQ(out.bottom, 480);
}

TEST(OutputQueries, TheResetTakesTheScreenAndTheViewFactorPreference) {
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1600, 900)));
  RenderPreferenceDouble prefs;
  prefs.prefs.viewFactor = 2.5f;
  RenderPreferenceSource::Install(&prefs);
  ImageOutputSpec spec;
  // Values a fresh reset would not leave, so the checks below fail if the reset skips either
  // field.
  spec.formatCode = kOutputMovie;
  spec.blurSubFrames = 9;
  ResetImageOutputSpec(&spec);
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  EXPECT_EQ(spec.width, screen->rect.Width());
  EXPECT_EQ(spec.height, screen->rect.Height());
  EXPECT_EQ(spec.viewFactor, 2.5f);
  EXPECT_EQ(spec.formatCode, kOutputImage);
  EXPECT_EQ(spec.blurSubFrames, 1);
  EXPECT_EQ(spec.outputFlags, 0x036FDF79u);
  EXPECT_TRUE(spec.secondName == "Render Settings");
  // The installed source points at a local of this test, so it has to be taken out before the test
  // returns.
  RenderPreferenceSource::Install(nullptr);
  FWSetWindowSystem(nullptr);
  CloseResourceFile(resources);
}

}  // namespace
