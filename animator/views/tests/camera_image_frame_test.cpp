// The camera window's image frame: its size from the element looked
// through, its fit into the view area, the shade around it, the clipping of
// image rectangles and the fit of the camera view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/handoff/light_render_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/view_element.h"
#include "base/field_chart.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

// Answers every element with the same settings, so a test changes the output by writing to this
// one record. The two matrix routines build nothing and return 0.
class OutputDouble : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  int LightBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override { *out = settings; }
  ImageOutputSpec settings;
};

// A camera background source of fixed rectangles and tracks.
class BackgroundDouble : public CameraBackgroundServices {
 public:
  // A kind of 0 stands for no background: the rectangles are left unwritten and no tracks are
  // offered either.
  std::int32_t CameraBackgroundRects(const Element*, double, const FWRect&, FWRect* image, FWRect* placed) override {
    if (!kind) return 0;
    *image = imageRect, *placed = placedRect;
    return kind;
  }
  const MatchMoveRecord* CameraMatchMove(const Element*) override { return kind ? &tracks : nullptr; }
  const RotoscopeLayer* CameraRotoscopeLayer(const Element*) override { return nullptr; }
  std::int32_t kind = 0;
  FWRect imageRect, placedRect;
  MatchMoveRecord tracks;
};

// The view element, the image frame, the field chart, the pixel aspect switch and the installed
// services are global. They are put back around each test, so no test sees what another one left.
class CameraFrameTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Light elements need their routines in place before a test adds one and reads its record.
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    ViewElement_Reset();
    CameraLights::Install(&output);
    IgnorePixelAspect() = false;
  }
  void TearDown() override {
    // The slots outlive the fixture, so they must let go of the doubles before those are
    // destroyed.
    CameraLights::Install(nullptr);
    CameraBackgrounds::Install(nullptr);
    FieldChart_Reset();
    ViewElement_Reset();
    SetCameraImageFrame(FWRect(0, 0, 0, 0));
    SceneTest::TearDown();
  }
  // Makes a new camera the element looked through. The size, layout and pixel aspect go into the
  // shared double and not into the camera, so they hold for whatever element is asked about next.
  Element* LookThroughCamera(int width, int height, std::int32_t layout = 0, float aspect = 1) {
    output.settings.width = width, output.settings.height = height, output.settings.layoutMode = layout;
    output.settings.pixelAspect = aspect;
    Element* camera = Add(kKindCamera);
    SetViewElement(camera);
    return camera;
  }
  LightRecordRoutines lightRoutines;
  OutputDouble output;
};

TEST_F(CameraFrameTest, TheFrameFitsTheLimitingSideTwentyInsideAndCentresTheOther) {
  LookThroughCamera(640, 480);
  struct Case {
    double w, h;
    FWRect area, frame;
  };
  // In the first case the width of 346.7 rounds to 347, and the left edge is (500 - 347) / 2 = 76
  // in whole pixels. In the third, 100 less two insets of 20 leaves 60 each way.
  for (const Case& c : {
           // Height-limited: 260 high, 260 x 640 / 480 = 346.7 wide, centred.
           Case{640, 480, FWRect(0, 0, 500, 300), FWRect(76, 20, 423, 280)},
           // Width-limited: 160 wide, 160 x 480 / 640 = 120 high, centred.
           Case{640, 480, FWRect(10, 10, 210, 410), FWRect(30, 150, 190, 270)},
           Case{100, 100, FWRect(0, 0, 100, 100), FWRect(20, 20, 80, 80)},
       }) {
    FWRect frame;
    EXPECT_TRUE(FitImageFrame(c.w, c.h, c.area, &frame));
    EXPECT_EQ(frame, c.frame) << c.area.Width() << "x" << c.area.Height();
  }
}

// A camera window shrunk below the two insets must not turn its frame inside
// out: the view's scale follows the frame's height and would mirror the
// picture.  An area with no extent leaves the frame as it was.
TEST_F(CameraFrameTest, AnAreaSmallerThanTheInsetsGivesAFrameInsideItAndNeverInverted) {
  LookThroughCamera(640, 480);
  // The two insets take 40, so a side of 30 would come out as -10 if nothing held it back; a side
  // of 41 leaves a single pixel.
  for (const FWRect& area : {FWRect(0, 0, 320, 30), FWRect(0, 0, 30, 320), FWRect(5, 5, 6, 6), FWRect(0, 0, 500, 41)}) {
    FWRect frame;
    ASSERT_TRUE(FitImageFrame(640, 480, area, &frame)) << area.Width() << "x" << area.Height();
    // A width or height of 0 is allowed here; only a negative one would turn the picture round.
    EXPECT_GE(frame.Width(), 0) << area.Width() << "x" << area.Height();
    EXPECT_GE(frame.Height(), 0) << area.Width() << "x" << area.Height();
    EXPECT_TRUE(frame.top >= area.top && frame.bottom <= area.bottom && frame.left >= area.left &&
                frame.right <= area.right)
        << area.Width() << "x" << area.Height();
  }
  // Odd starting values, so that any write made despite the refusal would show.
  FWRect frame(1, 2, 3, 4);
  for (const FWRect& area : {FWRect(0, 0, 0, 0), FWRect(0, 0, 320, -10), FWRect(10, 0, 0, 200)}) {
    EXPECT_FALSE(FitImageFrame(640, 480, area, &frame)) << area.Width() << "x" << area.Height();
    EXPECT_EQ(frame, FWRect(1, 2, 3, 4));
  }
}

TEST_F(CameraFrameTest, TheImageSizeComesFromTheElementLookedThroughAndIsNeverBelowOne) {
  struct Case {
    int width, height;
    std::int32_t layout;
    int w, h;
  };
  // Layout 1 takes a quarter of the width: 2000 becomes 500. Whatever falls to 0 or below is
  // raised to 1, which keeps later divisions by the size finite.
  for (const Case& c : {Case{640, 480, 0, 640, 480}, Case{2000, 500, 1, 500, 500},
                        Case{3, 480, 1, 1, 480},  // a quarter of 3 pixels truncates to 0
                        Case{0, -4, 0, 1, 1}}) {  // a damaged project
    ViewElement_Reset();
    LookThroughCamera(c.width, c.height, c.layout);
    std::int32_t w = 0, h = 0;
    GetViewElementImageSize(&w, &h);
    EXPECT_EQ(w, c.w) << c.width << " " << c.layout;
    EXPECT_EQ(h, c.h);
    FWRect frame(1, 2, 3, 4);
    FitImageFrame(w, h, FWRect(0, 0, 500, 300), &frame);
    // An image of 1 x 480 scaled to 260 high is only about half a pixel wide, so a width of 0 must
    // pass.
    EXPECT_GE(frame.Width(), 0);
    EXPECT_LE(frame.Width(), 500) << "finite and inside the area";
  }
  // With nothing to look through, the size falls back to 640 x 480.
  ViewElement_Reset();
  std::int32_t w = 0, h = 0;
  GetViewElementImageSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480) << "no view element";
  Element* spot = Add(kKindLight);
  Light_Record(spot)->type = kLightSpot;
  SetViewElement(spot);
  GetViewElementImageSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 640) << "a light without a shadow map";
}

TEST_F(CameraFrameTest, APanoramaOrAnIgnoredAspectLeavesThePixelAspectOut) {
  LookThroughCamera(400, 400, 0, 2.0f);
  FWRect frame;
  EXPECT_EQ(GetViewPixelAspect(), 2.0);
  // With pixels twice as wide as high, 400 x 400 is shown in the shape 800 x 400. The width is
  // limited to 500 - 40 = 460, and the height follows as 230.
  ASSERT_TRUE(FitImageFrame(400, 400, FWRect(0, 0, 500, 300), &frame));
  EXPECT_EQ(frame.Width(), 460) << "twice as wide as high: the width limits";
  EXPECT_EQ(frame.Height(), 230);
  // With the aspect ignored the image is square again, and the height limits it to 300 - 40 = 260.
  IgnorePixelAspect() = true;
  ASSERT_TRUE(FitImageFrame(400, 400, FWRect(0, 0, 500, 300), &frame));
  EXPECT_EQ(frame.Width(), 260);
  output.settings.layoutMode = 1;
  EXPECT_EQ(GetViewPixelAspect(), 1.0);
}

TEST_F(CameraFrameTest, TheShadeDarkensFourBandsOnceEach) {
  ImageBuffer image(FWRect(0, 0, 40, 30), 32);
  FWDrawContext pen(&image);
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  const FWRect frame(10, 8, 30, 22);
  ShadeOutsideFrame(&pen, FWRect(0, 0, 40, 30), frame);
  // Adds up the three colour bytes of a pixel, so their order does not matter. Rows are stepped by
  // GetRowBytes, since a row may be longer than its pixels.
  auto at = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    return int(p[0]) + int(p[1]) + int(p[2]);
  };
  const int plain = 3 * 200, shaded = at(20, 2);
  EXPECT_EQ(at(20, 15), plain) << "inside the frame";
  // Shading 120/255 towards black leaves 135/255 of 600, about 318, which lies between the bounds
  // of 270 and 360.
  EXPECT_LT(shaded, plain * 60 / 100) << "about 120/255 towards black";
  EXPECT_GT(shaded, plain * 45 / 100);
  // Three of these points lie in corners, where overlapping bands would shade twice and give about
  // 168 instead of 318.
  for (auto [x, y] : {std::pair{2, 2}, {2, 15}, {35, 2}, {35, 27}, {20, 27}})
    EXPECT_EQ(at(x, y), shaded) << x << "," << y << ": every band once, corners not twice";
}

TEST_F(CameraFrameTest, ClippingMovesTheSourceInProportionAndRefusesAnEmptyDestination) {
  struct Case {
    FWRect destination, source;
    bool result;
    FWRect clippedDestination, clippedSource;
  };
  const FWRect bounds(0, 0, 100, 100);
  // In the first case half the destination lies left of the bounds, so the left half of the source
  // goes too: 0 to 200 becomes 100 to 200. In the second, 50 of 100 across and 50 of 200 down
  // remain, which takes 5 of 10 and 5 of 20 from the source.
  for (const Case& c : {
           Case{FWRect(-50, 0, 50, 100), FWRect(0, 0, 200, 200), true, FWRect(0, 0, 50, 100), FWRect(100, 0, 200, 200)},
           Case{FWRect(50, 50, 150, 250), FWRect(0, 0, 10, 20), true, FWRect(50, 50, 100, 100), FWRect(0, 0, 5, 5)},
           Case{FWRect(10, 10, 20, 20), FWRect(0, 0, 4, 4), true, FWRect(10, 10, 20, 20), FWRect(0, 0, 4, 4)},
           Case{FWRect(200, 0, 300, 50), FWRect(0, 0, 4, 4), false, FWRect(200, 0, 300, 50), FWRect(0, 0, 4, 4)},
           Case{FWRect(10, 10, 10, 50), FWRect(0, 0, 4, 4), false, FWRect(10, 10, 10, 50), FWRect(0, 0, 4, 4)},
       }) {
    FWRect d = c.destination, s = c.source;
    // A refusal must leave both rectangles untouched. A destination without width is refused too,
    // as it gives no scale to the source.
    EXPECT_EQ(ClipImageRects(bounds, &d, &s), c.result);
    EXPECT_EQ(d, c.clippedDestination);
    EXPECT_EQ(s, c.clippedSource);
  }
}

TEST_F(CameraFrameTest, TheLensComesFromTheCameraOrALightsConeOrTheFirstCamera) {
  double ox = 0, oy = 0, lens = 0;
  GetViewElementLensAndOffset(&ox, &oy, &lens);
  EXPECT_EQ(lens, 2) << "nothing looked through";
  Element* camera = LookThroughCamera(640, 480);
  // The camera's lens is its channel 2000, while the two offsets come from the output settings.
  WithValue(AddChannel(camera, 2000), 1.5);
  output.settings.shiftX = 12, output.settings.shiftY = -3;
  GetViewElementLensAndOffset(&ox, &oy, &lens);
  EXPECT_EQ(lens, 1.5);
  EXPECT_EQ(ox, 12);
  EXPECT_EQ(oy, -3);
  Element* radial = Add(kKindLight);
  Light_Record(radial)->type = kLightRadial;
  // Without the reset the camera looked through before could still be the view element, and the
  // fallback would go untested.
  ViewElement_Reset();
  SetViewElement(radial);  // cannot be looked through: the first camera
  GetViewElementLensAndOffset(&ox, &oy, &lens);
  EXPECT_EQ(lens, 1.5);
  // kOutputRegion is a bit number, not a mask, so it has to be shifted.
  output.settings.outputFlags |= 1u << kOutputRegion;
  EXPECT_TRUE(ViewElementHasRenderRegion());
}

// A lens of no number would leave the camera window's view empty; the
// default stands in for it.
TEST_F(CameraFrameTest, ALensOfNoNumberGivesTheDefault) {
  Element* camera = LookThroughCamera(640, 480);
  Channel* lensChannel = AddChannel(camera, 2000);
  output.settings.shiftX = 12;
  // None of the three is finite, and a plain range comparison would let a NaN through, as every
  // ordering test against it is false.
  for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
    WithValue(lensChannel, value);
    double ox = -1, oy = -1, lens = 0;
    GetViewElementLensAndOffset(&ox, &oy, &lens);
    EXPECT_EQ(lens, 2) << value;
    // Only the lens is replaced; the offsets still come from the settings.
    EXPECT_EQ(ox, 12) << value;
  }
}

}  // namespace

namespace {

// The preview time labels: two framed white boxes just above the frame's
// bottom, one centred, one ending 5 inside the right edge; the pen keeps its
// colours.
TEST_F(CameraFrameTest, ThePreviewTimeLabelsSitAboveTheFramesBottomCentredAndAtTheRight) {
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  FWDynamicString probe;
  // Without the templates the drawing checks below would fail for a reason that has nothing to do
  // with the layout, so this is settled first.
  probe.SetFromStringList(kPreviewLabelList, 2);
  ASSERT_GT(probe.Length(), 0u) << "the label templates are in the resources";
  ImageBuffer image(FWRect(0, 0, 300, 120), 32);
  FWDrawContext pen(&image);
  // Neither the black of the box frames nor their white, so every pixel a label touches can be
  // told from the background.
  const FWColor grey = FWColor::RGB(64, 64, 64);
  pen.PaintRectWithColor(nullptr, grey);
  pen.SetForeColorRGB(10, 20, 30);
  const FWColor fore = pen.GetForeColor(), back = pen.GetBackColor();
  const FWRect frame(20, 10, 280, 110);
  DrawPreviewTimeLabels(&pen, frame, 2.5);
  CloseResourceFile(resources);

  auto black = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  };
  auto greyAt = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    return p[0] == 64 && p[1] == 64 && p[2] == 64;
  };
  // The boxes' bottom line is the row 3 above the frame's bottom.
  const int row = frame.bottom - 3;
  // Collects the unbroken stretches of black in that row, each with its first and last x. The
  // bottom line of a box is one stretch, so two boxes give two runs.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < 300; ++x) {
    if (!black(x, row)) continue;
    if (runs.empty() || runs.back().second != x - 1)
      runs.push_back({x, x});
    else
      runs.back().second = x;
  }
  ASSERT_EQ(runs.size(), 2u);
  // First plus last is twice the middle, here 20 + 280 - 1 = 299 for a centred box. The allowance
  // of 2 therefore means one pixel of shift.
  EXPECT_LE(std::abs((runs[0].first + runs[0].second) - (frame.left + frame.right - 1)), 2) << "centred";
  // The right edge lies just outside the rectangle: a box ending 5 inside 280 ends at 275, and its
  // last pixel is 274.
  EXPECT_EQ(runs[1].second, frame.right - 6) << "the right box ends 5 inside the frame";
  for (int x = 0; x < 300; ++x) EXPECT_TRUE(greyAt(x, frame.bottom - 1)) << x << ": nothing below the boxes";
  EXPECT_TRUE(greyAt(runs[0].first - 1, row)) << "nothing beside them";
  EXPECT_EQ(pen.GetForeColor(), fore);
  EXPECT_EQ(pen.GetBackColor(), back);
}

TEST_F(CameraFrameTest, TheBackgroundImageMapsIntoTheFrameAndAnEmptyImageStaysFinite) {
  LookThroughCamera(640, 480);
  SetCameraImageFrame(FWRect(77, 20, 423, 280));
  BackgroundDouble background;
  CameraBackgrounds::Install(&background);
  // The scale is the placed size over the image size, and the origin is the placed edge less the
  // scaled image edge, vertical before horizontal. The third case gives 100 / 50 = 2 down and 200
  // / 100 = 2 across, then 20 - 2 * 20 = -20 and 77 - 2 * 10 = 57. An empty image counts as one
  // pixel, so the division stays finite.
  struct Case {
    const char* what;
    std::int32_t kind;
    FWRect image, placed;
    double sv, sh, ov, oh;
  };
  const Case cases[] = {
      {"no source: the image fills the frame", 0, {}, {}, 1, 1, 20, 77},
      {"a layer at half size", kBackgroundLayer, FWRect(0, 0, 640, 480), FWRect(100, 50, 420, 290), 0.5, 0.5, 50, 100},
      {"an image rectangle not at 0", kBackgroundMatchMove, FWRect(10, 20, 110, 70), FWRect(77, 20, 277, 120), 2, 2,
       -20, 57},
      {"a damaged empty image counts one pixel", kBackgroundLayer, FWRect(5, 5, 5, 5), FWRect(77, 20, 423, 280), 260,
       346, 20 - 5 * 260, 77 - 5 * 346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The double is installed once and asked again on each call, so changing its fields is enough
    // for the next case.
    background.kind = c.kind, background.imageRect = c.image, background.placedRect = c.placed;
    double sv = 0, sh = 0, ov = 0, oh = 0;
    GetViewElementImageScale(&sv, &sh);
    GetViewElementImageOrigin(&ov, &oh);
    EXPECT_DOUBLE_EQ(sv, c.sv);
    EXPECT_DOUBLE_EQ(sh, c.sh);
    EXPECT_DOUBLE_EQ(ov, c.ov);
    EXPECT_DOUBLE_EQ(oh, c.oh);
  }
}

TEST_F(CameraFrameTest, TrackedPointsAreFramedAtTheirFramesPositionAndOnlyWhereTheyHoldIt) {
  LookThroughCamera(640, 480);
  const FWRect frame(20, 10, 180, 130);
  SetCameraImageFrame(frame);
  BackgroundDouble background;
  background.kind = kBackgroundMatchMove;
  background.imageRect = FWRect(0, 0, 80, 60);
  background.placedRect = frame;
  // The first boolean of the record switches the drawing of the points on.
  background.tracks.booleans[0] = true;
  // The alpha comes first in this colour, so this is opaque red.
  background.tracks.colour = {255, 255, 0, 0};
  background.tracks.size = 3;
  // Scale 2: image point (10, 10) lies at (40, 30), (40, 30) at (100, 70).
  auto target = [](std::vector<std::pair<float, float>> samples) {
    TrackingTarget t;
    for (auto [x, y] : samples) t.points.push_back({{x, y, 0, 1}, 0});
    return t;
  };
  background.tracks.targets = {target({{0, 0}, {0, 0}, {10, 10}}), target({{40, 30}})};
  CameraBackgrounds::Install(&background);
  ImageBuffer image(FWRect(0, 0, 200, 150), 32);
  FWDrawContext pen(&image);
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  pen.SetForeColorRGB(10, 20, 30);
  const FWColor fore = pen.GetForeColor();
  auto red = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    // The bytes of a pixel lie blue, green, red in memory, so red is the third.
    return p[2] == 255 && p[1] == 0 && p[0] == 0;
  };
  auto untouched = [&] {
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (red(x, y)) return false;
    return true;
  };
  background.tracks.booleans[0] = false;
  DrawTrackedPoints(&pen, frame, 2);
  EXPECT_TRUE(untouched()) << "points hidden by the record";
  background.tracks.booleans[0] = true;
  DrawTrackedPoints(&pen, frame, 2);
  // A size of 3 puts the edges 3 pixels out from the centre (40, 30): the left one at x 37, the
  // top one at y 27.
  EXPECT_TRUE(red(37, 30) && red(40, 27)) << "the square around the long point's third position";
  // This block surrounds (100, 70), where the short track's only sample would appear if it were
  // held past its end.
  for (int y = 60; y < 80; ++y)
    for (int x = 90; x < 110; ++x) EXPECT_FALSE(red(x, y)) << "the short point holds no third frame";
  EXPECT_EQ(pen.GetForeColor(), fore);
  // Wipes the squares of the earlier drawing, which would otherwise be found again.
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  DrawTrackedPoints(&pen, frame, 0);
  EXPECT_TRUE(red(97, 70)) << "frame 0: the short point too";
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  // A frame before the first sample or far past the last must draw nothing and must not read
  // outside the list.
  DrawTrackedPoints(&pen, frame, -1);
  DrawTrackedPoints(&pen, frame, 1 << 30);
  EXPECT_TRUE(untouched());
}

// A selected point (the tracking page's row) is drawn filled, the others
// framed only.
TEST_F(CameraFrameTest, ASelectedTrackedPointIsFilled) {
  LookThroughCamera(640, 480);
  const FWRect frame(0, 0, 80, 60);
  SetCameraImageFrame(frame);
  BackgroundDouble background;
  background.kind = kBackgroundMatchMove;
  // Image, placing and frame are the same rectangle, so the scale is 1 and the points lie at (20,
  // 30) and (60, 30) on the screen.
  background.imageRect = frame;
  background.placedRect = frame;
  background.tracks.booleans[0] = true;
  background.tracks.colour = {255, 0, 0, 255};
  background.tracks.size = 4;
  for (float x : {20.0f, 60.0f}) {
    TrackingTarget t;
    t.points.push_back({{x, 30, 0, 1}, 0});
    background.tracks.targets.push_back(t);
  }
  background.tracks.targets[1].selected = true;
  CameraBackgrounds::Install(&background);
  ImageBuffer image(FWRect(0, 0, 80, 60), 32);
  FWDrawContext pen(&image);
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  DrawTrackedPoints(&pen, frame, 0);
  auto blue = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
  };
  // With a size of 4 the left edges stand at x 16 and x 56. The middle tells framed from filled:
  // it keeps the grey at 20 and is blue at 60.
  EXPECT_TRUE(blue(16, 30) && !blue(20, 30)) << "the other point: its frame, not its middle";
  EXPECT_TRUE(blue(56, 30) && blue(60, 30) && blue(62, 32)) << "the selected point: filled";
}

TEST_F(CameraFrameTest, TheFieldChartDrawsOverTheFrameInItsColourAndLeavesThePensColour) {
  ImageBuffer image(FWRect(0, 0, 60, 50), 32);
  FWDrawContext pen(&image);
  pen.PaintRectWithColor(nullptr, FWColor::RGB(200, 200, 200));
  pen.SetForeColorRGB(10, 20, 30);
  const FWColor fore = pen.GetForeColor();
  // Both sides are 41, an odd number, so the diagonals meet in exactly one pixel: 10 + 20 = 30 and
  // 5 + 20 = 25.
  const FWRect frame(10, 5, 51, 46);
  DrawFieldChart(&pen, frame);
  using RGB = std::array<int, 3>;
  auto at = [&image](int x, int y) {
    const std::uint8_t* p = image.GetPixels() + y * image.GetRowBytes() + x * 4;
    // Turns the bytes round from their blue, green, red order, so the expected colours can be
    // written as red, green, blue.
    return RGB{p[2], p[1], p[0]};
  };
  EXPECT_EQ(at(30, 25), (RGB{200, 200, 200})) << "nothing while no part is on";
  // The chart's options and colours are global; the fixture's TearDown resets them for the tests
  // that follow.
  FieldChart_SetOption(kFieldChartDiagonals, 1);
  FieldChart_SetColor(3, {255, 0, 255, 0});
  DrawFieldChart(&pen, frame);
  EXPECT_EQ(at(10, 5), (RGB{0, 255, 0}));
  EXPECT_EQ(at(30, 25), (RGB{0, 255, 0})) << "the diagonals cross at the centre";
  EXPECT_EQ(at(50, 5), (RGB{0, 255, 0}));
  EXPECT_EQ(pen.GetForeColor(), fore);
}

}  // namespace

namespace cone_test {

// Appends a scalar channel that starts at the given value. The declaration points at the parameter
// itself, so it must not be kept beyond this call.
void AddScalar(Element* e, std::int32_t id, double value) {
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = id;
  d.element = e;
  d.defaultValue = &value;
  Channel* head = ChannelList_Append(Element_GetChannels(e), Channel_Create(d), nullptr);
  // Appending to an empty list makes the new channel its head, so the head has to be stored back
  // in the element.
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

}  // namespace cone_test

// A spot light's cone angles come from its channels, which a damaged project
// can fill with anything: a ratio of the two that is no number draws the
// outer circle alone.
TEST_F(CameraFrameTest, ASpotConeWhoseAnglesAreNoNumbersDrawsOnlyItsOuterCircle) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Draws the cone of a fresh spot light on white and returns all the bytes of the picture, so
  // that two cones can be compared whole.
  auto picture = [this](double first, double second, bool range) {
    Element* spot = Add(kKindLight);
    Light_Record(spot)->type = kLightSpot;
    Light_Record(spot)->flags[kLightRangeMode] = range;
    // On a light, channels 2000 and 2010 are the two cone angles; on a camera the id 2000 is the
    // lens.
    cone_test::AddScalar(spot, 2000, first);
    cone_test::AddScalar(spot, 2010, second);
    SetViewElement(spot);
    ImageBuffer image(FWRect(0, 0, 60, 60), 32);
    FWDrawContext pen(&image);
    pen.PaintRectWithColor(nullptr, FWColor::RGB(255, 255, 255));
    DrawSpotCone(&pen, FWRect(5, 5, 55, 55));
    ViewElement_Reset();
    const std::uint8_t* p = image.GetPixels();
    // The bytes are copied out because the image is destroyed when the lambda returns.
    return std::vector<std::uint8_t>(p, p + std::size_t(image.GetRowBytes()) * 60);
  };
  // An inner angle of 0 adds no circle of its own, which makes this the picture to match.
  const std::vector<std::uint8_t> outerOnly = picture(0, 40, false);
  // Guards the comparisons below: if the inner circle were never drawn at all, they would pass
  // without proving anything.
  ASSERT_NE(outerOnly, picture(20, 40, false)) << "a finite inner angle draws a second circle";
  struct Case {
    const char* what;
    double first, second;
    bool range;
  };
  // Infinity over infinity is not a number, and neither is a ratio with a NaN in it. The outer
  // circle follows the rectangle and not the angle, so an infinite outer angle must give the same
  // picture as 40.
  for (const Case& c : {Case{"range mode, infinite outer angle", 30, kInf, true},
                        Case{"both infinite", kInf, kInf, false},
                        Case{"range mode, both infinite", kInf, kInf, true},
                        Case{"inner not a number", kNaN, 40, false}})
    EXPECT_EQ(picture(c.first, c.second, c.range), outerOnly) << c.what;
}
