// The 3-D windows reach the display's drags and bounds through the slot the
// program installs.
#include "animator/display/install/interactive_display_install.h"

#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/display/primitives/view_geometry.h"
#include "animator/display/scene_display_services.h"
#include "animator/scene/element_primitive.h"
#include "animator/groups/region_box.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_display_prefs.h"
#include "animator/views/view_display_services.h"

namespace {

class InstallTest : public scene_test::SelectionTest {
 protected:
  void TearDown() override {
    InteractiveDisplay_Install(false);
    TransRotator::Instance()->SetMode(0);
    SelectionTest::TearDown();
  }
};

TEST_F(InstallTest, TheSlotAnswersWithTheDisplaysOwnRoutines) {
  ASSERT_EQ(ViewDisplay::Get(), nullptr);
  InteractiveDisplay_Install(true);
  ViewDisplayServices* display = ViewDisplay::Get();
  ASSERT_NE(display, nullptr);

  Element* g = Add(kKindGroup);
  RegionBox& box = Group_Record(g)->source.extent;
  box.kind = 3;
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) box.corners[i][axis] = float(((i >> axis) & 1) ? 3 : -3);
  double min[3], max[3];
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -100) << "nothing selected: the default box";
  Selection_Add(g);
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -3);
  EXPECT_EQ(max[2], 3);
  display->Scene_GetPositionBounds(2 | 0x8000, -1, min, max);
  EXPECT_EQ(min[0], -100) << "points only leaves the group out";

  EXPECT_TRUE(display->TransRotator_SetMode(3));
  EXPECT_EQ(TransRotator::Instance()->mode, 3);
  EXPECT_FALSE(display->TransRotator_SetMode(3)) << "no change, no redraw";

  EXPECT_FALSE(display->View_DragElement(nullptr, FWPoint(), nullptr, 1)) << "nothing to drag";
  EXPECT_FALSE(display->View_DragDeformerGizmo(nullptr, nullptr));

  InteractiveDisplay_Install(false);
  EXPECT_EQ(ViewDisplay::Get(), nullptr);
}


TEST_F(InstallTest, TheScenesPathCurveAndListCopyAreTheDisplays) {
  InteractiveDisplay_Install(true);
  DisplayServices* display = Display::Get();
  ASSERT_NE(display, nullptr);
  Time_ResetDefaults();
  gProjectTime.frameCount = 30;
  gProjectTime.endTime = Time_FrameToTime(30);
  CurveBlock x;
  FillCurve(&x, CurveLinear, {{Time_FrameToTime(1), -20}, {Time_FrameToTime(21), 20}});
  for (int side : {1, 2}) Curve_SetExtrapolation(&x, side, ExtrapolateHold);
  ElementPathCurves curves;
  curves.x = &x;
  display->PathCurve_SetPath(curves, false, false);
  // The kinds name their colours by number; the display colours the
  // preferences set are what the path is drawn in.
  InitViewColors();
  SetViewColor(ViewColorEntryOfPrefsColour(4), FWColor::RGB(250, 10, 20));
  SetViewColor(ViewColorEntryOfPrefsColour(5), FWColor::RGB(30, 40, 240));
  const PathColours colours;
  struct Row {
    const char* path;
    std::int32_t colour;
    std::uint8_t r, g, b;
  };
  for (const Row& row : {Row{"position", colours.position, 250, 10, 20}, Row{"aim", colours.aim, 30, 40, 240}}) {
    pixel_view::Screen s(80, 60);
    ViewRecord view = pixel_view::PixelView(80, 60);
    SetEngineCameraFromView(view, &s.engine);
    s.engine.BeginSceneClear();
    EXPECT_TRUE(display->PathCurve_Draw(&view, reinterpret_cast<DrawContext*>(&s.drawer), Atlas::kIdentityMatrix4,
                                        row.colour, colours.shared[0], colours.shared[1]));
    s.engine.EndScene();
    // The path runs along y = 0 from x -20 to 20: row 30, columns 20 to 60.
    const std::uint8_t* line = s.image.GetPixels() + 30 * s.image.GetRowBytes();
    int lit = 0;
    for (int h = 0; h < 80; ++h) {
      const std::uint8_t* p = line + 4 * h;
      lit += p[2] == row.r && p[1] == row.g && p[0] == row.b;  // B, G, R, A
    }
    EXPECT_GE(lit, 39) << row.path;
    EXPECT_LE(lit, 42) << row.path;
  }
  InitViewColors();
  Curve_FreeKeys(&x);
  Time_ResetDefaults();

  CVertexListVec<Fxyzw> source(2);
  source.Items()[1] = {1, 2, 3, 4};
  CVertexListVec<Cxyz> copy;
  display->CopyVertexList(&source, &copy);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items()[1].z, 3.0);
}

}  // namespace

namespace {

// The preferences' groups 1 to 4 reach the manipulators through their
// setters: the shared handles take the new sizes at once.
TEST(ManipulatorPrefsSizes, GroupsOneToFourAreTheCommonSetAndEachHandlesOwn) {
  const float common[4] = {5, 2, 4, 1}, move[4] = {10, 2, 5, 2}, rotate[4] = {9, 1, 7, 3}, scale[4] = {6, 4, 8, 1};
  ASSERT_TRUE(Manipulators_SetPrefsSizes(1, common));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(2, move));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(3, rotate));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(4, scale));
  EXPECT_EQ(ManipulatorSizes().axisLength, 4);
  EXPECT_EQ(Translator::Instance()->screenSize, 10) << "the shared move handle is resized";
  EXPECT_EQ(Translator::Instance()->coneX.start, 5) << "its cones start at the new axis length";
  EXPECT_EQ(TransRotator::Instance()->GetTrackballSize(), 2.25f * 7 * 9);
  EXPECT_EQ(TransScalar::Instance()->ballX.centre[0], 8);
  const float* sets[] = {common, move, rotate, scale};
  for (int group = 1; group <= 4; ++group) {
    float got[4] = {};
    ASSERT_TRUE(Manipulators_GetPrefsSizes(group, got)) << group;
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(sets[group - 1], sets[group - 1] + 4)) << group;
  }
  float unused[4];
  EXPECT_FALSE(Manipulators_GetPrefsSizes(5, unused)) << "the icons own groups 5 and 6";
  EXPECT_FALSE(Manipulators_SetPrefsSizes(0, move));

  const float initial[4] = {8, 3, 6, 1};
  for (int group = 2; group <= 4; ++group) Manipulators_SetPrefsSizes(group, initial);
  ResetManipulatorSizes();
  EXPECT_EQ(Translator::GetAxisLength(), 6);
  EXPECT_EQ(ManipulatorSizes().axisLength, 6);
}

}  // namespace
