// The move, rotate and scale handles: their parts' sizes, the part under a
// window point, placement on screen and the scale handle's stretching.
#include "animator/display/manipulators/manipulators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "base/math/matrix.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"

namespace {

ViewRecord PixelView() { return pixel_view::PixelView(200, 200); }
FWPoint Window(double x, double y) { return pixel_view::WindowPoint(200, 200, x, y); }
struct Screen : pixel_view::Screen {
  Screen() : pixel_view::Screen(200, 200) {}
};

class ManipulatorTest : public ::testing::Test {
 protected:
  // The sizes given to SetSize are remembered outside the handle and picked up by handles made
  // later, in other tests too. Resetting before and after keeps a test that changes them from
  // shifting the pixel positions the others expect.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    // Temporaries are enough here, because what matters is the remembered set SetSize leaves
    // behind. At 8 pixels per unit and an axis length of 6, a handle built afterwards has axes of
    // 48 px.
    Translator().SetSize(8, 3, 6, 1);
    TransRotator().SetSize(8, 3, 6, 1);
    TransScalar().SetSize(8, 3, 6, 1);
  }
  Screen s;
  ViewRecord view = PixelView();
  Atlas::Matrix4 identity;
};

// Despite the name it reads the coordinate chosen by axis: 0 x, 1 y, 2 z.
double VertexX(const VertexList* list, std::int32_t i, int axis = 0) {
  double v[4];
  list->Get(i, v);
  return v[axis];
}

TEST_F(ManipulatorTest, InitialSizesPlaceConesAndBalls) {
  Translator move;
  // Vertex 21 is the cone's tip. It lies at axis length plus cube size, here 6 + 3 = 9; the sizes
  // test below gets 5 + 2 = 7 the same way.
  EXPECT_EQ(VertexX(move.coneX.vertices.get(), 21), 9) << "cone tip at 9 units";
  EXPECT_EQ(VertexX(move.coneZ.vertices.get(), 21, 2), 9);
  EXPECT_EQ(move.lineY.boundsMax[1], 6.0f);
  TransScalar scale;
  EXPECT_EQ(scale.ballX.centre[0], 6.0f);
  EXPECT_EQ(scale.ballX.size, 1.5f);
  TransRotator rotate;
  // This comes to 108 px across, so the outer sphere reaches 54 px from the centre, just beyond
  // the 48 px circles.
  EXPECT_FLOAT_EQ(rotate.GetTrackballSize(), 2.25f * 6 * 8);
  // The casts give the braced list one element type, as the three parts are of different classes.
  for (DisplayPrimitive* p : {static_cast<DisplayPrimitive*>(&move.cube), static_cast<DisplayPrimitive*>(&scale.ballY),
                              static_cast<DisplayPrimitive*>(&rotate.ringZ)})
    EXPECT_FALSE(p->screenSized) << "the handle sizes itself once, not each part";
}

// Positions are pixels from the handle's centre, at 8 px per handle unit: the x cone's tip at 9
// units falls at 72 px. For the diagonal rotate rows the distance counts: (34, 34) is 48.1 px out,
// on the circle; (37, 37) is 52.3 px, between the circle and the 54 px rim; (60, 60) is 84.9 px,
// beyond everything.
TEST_F(ManipulatorTest, PartsUnderThePoint) {
  Translator move;
  TransScalar scale;
  TransRotator rotate;
  struct Row {
    Manipulator* handle;
    double x, y;
    std::int32_t want;
    const char* what;
  };
  const Row rows[] = {
      {&move, 0, 0, 1, "the cube beats the z axis seen end on"},
      {&move, 30, 0, 2, "x line"},
      {&move, 60, 0, 2, "x cone: the same code as the line"},
      {&move, 70, 0, 2, "near the x cone's tip at 72 px"},
      {&move, 78, 0, 0, "past the tip"},
      {&move, 0, 30, 3, "y line"},
      {&move, 30, 30, 0, "between the axes"},
      {&scale, 0, 0, 1, "scale cube"},
      {&scale, 48, 0, 2, "x ball at 6 units"},
      {&scale, 0, 48, 3, "y ball"},
      {&scale, 30, 0, 0, "the scale lines are not picked"},
      {&rotate, 34, 34, 4, "z circle at 48 px"},
      {&rotate, 20, 20, 1, "inner sphere"},
      {&rotate, 37, 37, 5, "outer sphere outside the circle"},
      {&rotate, 60, 60, 0, "outside the ball"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.handle->HitTest(&view, &s.drawer, identity, Window(row.x, row.y)), row.want) << row.what;
}

TEST_F(ManipulatorTest, ARingHitBehindTheCentreFallsThroughToTheSpheres) {
  TransRotator rotate;
  Atlas::Matrix4 tilt;
  Atlas::MatrixRotateX(tilt, 60 * M_PI / 180);
  // The top view looks along +z (nearer is lower z): the z circle's point
  // at 150 degrees lies in front of the centre, its point at 30 degrees
  // behind it.
  const double r = 48;
  // Tilting by 60 degrees about x halves the circle's height on screen, hence the factor 0.5 (cos
  // 60) on y. The points come out at about (24, -20.8) and (24, 20.8), both 31.7 px from the
  // centre and so both over the inner sphere; they differ in depth, some 36 px before and behind
  // the centre.
  const double a = 150 * M_PI / 180, b = 30 * M_PI / 180;
  // Set ahead of both calls so that the last check can tell whether picking puts back the mode it
  // found.
  s.engine.SetCullMode(2);
  const std::int32_t front = rotate.HitTest(&view, &s.drawer, tilt, Window(r * std::sin(a), r * std::cos(a) * 0.5));
  const std::int32_t back = rotate.HitTest(&view, &s.drawer, tilt, Window(r * std::sin(b), r * std::cos(b) * 0.5));
  EXPECT_EQ(front, 4);
  EXPECT_EQ(back, 1) << "the far side of the circle is the inner sphere's";
  EXPECT_EQ(s.engine.GetCullMode(), 2) << "cull mode restored";
}

TEST_F(ManipulatorTest, PlacementIgnoresElementScaleAndWorldAlignmentIgnoresRotation) {
  Translator move;
  Atlas::Matrix4 turned;
  // A quarter turn takes the x axis onto y, so a handle that follows the element is picked at (0,
  // 30) and one that ignores its rotation at (30, 0).
  Atlas::MatrixRotateZ(turned, M_PI / 2);
  EXPECT_EQ(move.HitTest(&view, &s.drawer, turned, Window(30, 0)), 2) << "world aligned: x stays x";
  move.worldAligned = false;
  EXPECT_EQ(move.HitTest(&view, &s.drawer, turned, Window(0, 30)), 2) << "the x axis turned onto y";
  EXPECT_EQ(move.HitTest(&view, &s.drawer, turned, Window(30, 0)), 0) << "nothing where x was";

  Atlas::Matrix4 scaled;
  Atlas::MatrixScale(scaled, 4, 4, 4);
  // Translating after scaling leaves the offset at 10 instead of 40. With the element's scale
  // ignored, the x ball is then expected at 10 + 6 * 8 = 58 px.
  Atlas::MatrixTranslate(scaled, 10, 0, 0);
  TransScalar scale;
  EXPECT_EQ(scale.HitTest(&view, &s.drawer, scaled, Window(58, 0)), 2) << "the ball 48 px from the moved centre";
  EXPECT_EQ(scale.HitTest(&view, &s.drawer, scaled, Window(10 + 4 * 48, 0)), 0);

  RegionBox extent;
  RegionInit(&extent, 0);
  // World alignment was switched off above and is put back before the extent is measured.
  move.worldAligned = true;
  move.AddToExtent(&view, nullptr, scaled, &extent);
  double box[6];
  RegionGetBoxDoubles(extent, box);
  EXPECT_NEAR(box[3], 10 + 72, 1e-3) << "the x cone tip, in pixels of the view";
  // Doubling the zoom must leave the handle's size on screen alone, so its extent in world units
  // shrinks: 72 / 2 = 36. The region is started afresh, otherwise the 82 reached by the earlier
  // box could still count.
  view.scale = 2;
  RegionInit(&extent, 0);
  move.AddToExtent(&view, nullptr, identity, &extent);
  RegionGetBoxDoubles(extent, box);
  EXPECT_NEAR(box[3], 36, 1e-3) << "twice the zoom: half the world length";
}

TEST_F(ManipulatorTest, TheScaleHandleStretchesOnlyTheActiveAxis) {
  TransScalar scale;
  scale.SetActiveAxis(3);
  // Twice the axis length of 6 puts the y ball at 12 units, which is 96 px at 8 px per unit and
  // still inside the view's half height of 100. The x ball and z line must stay at 6.
  scale.SetDragScale(2);
  EXPECT_EQ(scale.ballY.centre[1], 12.0f);
  EXPECT_EQ(scale.lineY.boundsMax[1], 12.0f);
  EXPECT_EQ(scale.ballX.centre[0], 6.0f);
  EXPECT_EQ(scale.lineZ.boundsMax[2], 6.0f);
  EXPECT_EQ(scale.HitTest(&view, &s.drawer, identity, Window(0, 96)), 3) << "picked where it is drawn";
  scale.ResetDragScale();
  EXPECT_EQ(scale.ballY.centre[1], 6.0f);
  EXPECT_EQ(scale.lineY.boundsMax[1], 6.0f);
  EXPECT_EQ(scale.activeAxis, 3) << "the axis stays";
  // Codes outside 2 to 4 select no axis, so the following factor of 3 must leave the z ball at 6
  // and not move it to 18.
  scale.SetActiveAxis(7);
  scale.SetDragScale(3);
  EXPECT_EQ(scale.ballZ.centre[2], 6.0f) << "no axis: nothing stretched";
}

TEST_F(ManipulatorTest, LineWidthIsSetOnlyWhenNotOneAndRestored) {
  // 2.5 matches neither width tried below, so a handle that left its own width behind would show
  // up in the comparison after Draw.
  s.engine.SetLineWidth(2.5f);
  SetEngineCameraFromView(view, &s.engine);
  s.engine.BeginSceneClear();
  for (float width : {1.0f, 3.0f}) {
    Translator move;
    move.SetSize(8, 3, 6, width);
    TransRotator rotate;
    rotate.SetSize(8, 3, 6, width);
    TransScalar scale;
    scale.SetSize(8, 3, 6, width);
    for (Manipulator* m : {static_cast<Manipulator*>(&move), static_cast<Manipulator*>(&rotate),
                           static_cast<Manipulator*>(&scale)}) {
      EXPECT_TRUE(m->Draw(&view, &s.drawer, identity));
      EXPECT_EQ(s.engine.GetLineWidth(), 2.5f) << width;
    }
  }
  s.engine.EndScene();
}

TEST_F(ManipulatorTest, RememberedSizesAndTheCommonSet) {
  Translator first;
  // Sizes set through one object become the class's remembered set, read back by the static
  // getters and by the next Translator built. The other handle classes keep separate sets.
  first.SetSize(10, 2, 5, 2);
  EXPECT_EQ(Translator::GetScreenSize(), 10);
  EXPECT_EQ(Translator::GetAxisLength(), 5);
  EXPECT_EQ(Translator::GetLineWidth(), 2);
  EXPECT_EQ(TransScalar::GetScreenSize(), 8) << "each handle keeps its own";
  Translator later;
  EXPECT_EQ(later.screenSize, 10) << "a new handle starts with the remembered sizes";
  EXPECT_EQ(VertexX(later.coneX.vertices.get(), 21), 7);

  TransRotator rotate;
  // A new handle starts in mode 0, so asking for 0 changes nothing; the answer is true just for
  // the step from 0 to 4, and false when 4 is repeated.
  EXPECT_FALSE(rotate.SetMode(0));
  EXPECT_TRUE(rotate.SetMode(4));
  EXPECT_FALSE(rotate.SetMode(4));

  // Writing through the returned reference changes the common set itself. The fixture does not
  // reset this one, so the test puts the defaults back on its own.
  ManipulatorSizes() = {1, 2, 3, 4};
  ResetManipulatorSizes();
  EXPECT_EQ(ManipulatorSizes().screenSize, 8);
  EXPECT_EQ(ManipulatorSizes().lineWidth, 1);
  EXPECT_EQ(Translator::Instance(), Translator::Instance());
}

}  // namespace

namespace {

// A handle drawn in a top view and in a camera view, against its picture.
::testing::AssertionResult DrawsHandle(Manipulator& handle, bool camera, const char* golden) {
  // A screen of its own for this picture, so nothing drawn for an earlier one shows through.
  Screen s;
  ViewRecord view = PixelView();
  Atlas::Matrix4 at;
  // The camera view leaves the handle at the identity and turns the camera around it; the top view
  // keeps the view straight and turns the handle by 0.4 radians, about 23 degrees.
  if (camera) {
    view.kind = 7;
    view.SetOriginAndScale(100, 100, 200);
    Atlas::Matrix4 placement;
    Atlas::MatrixRotateY(placement, 0.6);
    Atlas::MatrixRotateX(placement, M_PI + 0.5);
    Atlas::MatrixRotateZ(placement, M_PI);
    // The distance of 10 is added after the three rotations, so they do not swing it to another
    // side.
    Atlas::MatrixTranslate(placement, 0, 0, 10);
    view.SetCameraTransform(pixel_view::CameraMatrix(placement));
    RegionBox region;
    RegionSetUnitBox(&region, 1);
    view.SetEngineCameraForRegion(&s.engine, region);
  } else {
    Atlas::MatrixRotateZ(at, 0.4);
    SetEngineCameraFromView(view, &s.engine);
  }
  Engine3D::TriD_LightRecord light;
  s.engine.AddLight(&light);
  s.engine.SetLightEnabled(&light, true);
  s.engine.BeginSceneClear();
  Engine3D::SetSceneAmbient({0.5f, 0.5f, 0.5f, 1});
  handle.Draw(&view, &s.drawer, at);
  s.engine.EndScene();
  // The engine was given the address of a local light, which is destroyed before the screen, so
  // the light has to be taken out here. The ambient colour is set by a free function and not on
  // this screen's engine; it goes back to black so that later drawing does not inherit it.
  s.engine.RemoveAllLights();
  Engine3D::SetSceneAmbient({0, 0, 0, 1});
  return MatchesGolden(golden, s.image.GetPixels(), 200, 200, s.image.GetRowBytes(), 2);
}

TEST_F(ManipulatorTest, HandlesMatchTheirPictures) {
  Translator move;
  // A world-aligned handle would ignore the 0.4 radian turn of the top view, and the picture would
  // not show it.
  move.worldAligned = false;
  TransRotator rotate;
  TransScalar scale;
  EXPECT_TRUE(DrawsHandle(move, false, "handle_move_top"));
  EXPECT_TRUE(DrawsHandle(move, true, "handle_move_camera"));
  EXPECT_TRUE(DrawsHandle(rotate, false, "handle_rotate_top"));
  EXPECT_TRUE(DrawsHandle(rotate, true, "handle_rotate_camera"));
  // The mode stays on the handle, so the highlight is set after the two plain pictures are drawn.
  rotate.SetMode(2);
  EXPECT_TRUE(DrawsHandle(rotate, true, "handle_rotate_y_highlighted"));
  EXPECT_TRUE(DrawsHandle(scale, false, "handle_scale_top"));
  EXPECT_TRUE(DrawsHandle(scale, true, "handle_scale_camera"));
}

}  // namespace
