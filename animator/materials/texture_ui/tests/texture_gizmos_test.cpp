// The projection gizmos: which gizmo a map gets, the sizes it takes from
// the map, the order in which its parts are picked, the bounds it frames
// and its pictures drawn through a dialog preview.
#include "animator/materials/texture_ui/texture_gizmos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/materials/tests/camera_output_double.h"
#include "animator/materials/texture_ui/texture_gizmo_preview.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "base/math/matrix.h"
#include "framework/tests/golden_image.h"

namespace {

// The pixel screen, the view, the preview's frame and the scan in FindPoint share these sizes, and
// the golden pictures are compared at them, so a change here calls for new pictures.
constexpr int kWidth = 160, kHeight = 120;

// Sets the role, the projection, a crop of w by h with its corner at zero, and the first three
// parameters. The fourth parameter, the flags, the map type and the owner stay as they were, so a
// record used twice carries them over.
void SizedMap(MapRecord& map, std::int16_t role, std::int16_t projection, int w, int h, double s1 = 1,
              double s2 = 1, double s3 = 1) {
  map.role = role;
  map.projection = projection;
  map.cropRect = FWRect(0, 0, w, h);
  map.params.doubles[0] = s1, map.params.doubles[1] = s2, map.params.doubles[2] = s3;
}

// Each row gives a role, a projection and a map type with the exact class expected. The type
// matters in some rows only: role 2 with projection 1 gives the plain flat gizmo for type 5 and
// the roto one for type 21, while role 1 gives the plain one for both.
TEST(TextureGizmos, TheFactoryChoosesByRoleAndProjection) {
  struct Case {
    std::int16_t role, projection, mapType;
    const std::type_info* kind;  // null: no gizmo
  } cases[] = {
      {1, 1, 5, &typeid(TexturePrimitiveFlat)},        {1, 2, 5, &typeid(TexturePrimitiveCylinder)},
      {1, 3, 5, &typeid(TexturePrimitiveSphere)},      {1, 4, 5, &typeid(TexturePrimitiveCubic)},
      {1, 5, 5, &typeid(TexturePrimitiveFlat)},        {1, 6, 5, nullptr},
      {1, 1000, 5, &typeid(TexturePrimitiveShader)},   {1, 1, 21, &typeid(TexturePrimitiveFlat)},
      {2, 2, 5, &typeid(TexturePrimitiveCylinder)},    {2, 3, 5, &typeid(TexturePrimitiveSphere)},
      {2, 7, 5, &typeid(TexturePrimitiveSphere)},      {2, 8, 5, &typeid(TexturePrimitiveSphere)},
      {2, 4, 5, &typeid(TexturePrimitiveEnvironment)}, {2, 9, 5, &typeid(TexturePrimitiveEnvironment)},
      {2, 5, 5, &typeid(TexturePrimitivePlanar)},      {2, 6, 5, nullptr},
      {2, 1000, 11, &typeid(TexturePrimitiveSphere)},  {2, 1000, 20, &typeid(TexturePrimitiveSphere)},
      {2, 1000, 5, &typeid(TexturePrimitiveShader)},   {2, 1001, 5, &typeid(TexturePrimitiveCubic)},
      {2, 1, 21, &typeid(TexturePrimitiveFlatRoto)},   {2, 1, 5, &typeid(TexturePrimitiveFlat)},
      {4, 2, 5, &typeid(TexturePrimitiveCylinder)},    {4, 4, 5, &typeid(TexturePrimitiveCubic)},
      {4, 6, 5, nullptr},                              {4, 1000, 5, nullptr},
      {4, 1, 5, &typeid(TexturePrimitiveFlat)},        {3, 1, 5, nullptr},
  };
  for (const Case& c : cases) {
    MapRecord map;
    map.role = c.role, map.projection = c.projection, map.mapType = c.mapType;
    std::unique_ptr<TexturePrimitive> gizmo = TexturePrimitiveFactory(&map);
    if (!c.kind) {
      EXPECT_FALSE(gizmo) << c.role << "/" << c.projection;
      // There is no gizmo to look into on these rows, so the checks below are skipped.
      continue;
    }
    // This must stop the test on null, because typeid on a dereferenced null pointer throws.
    ASSERT_TRUE(gizmo) << c.role << "/" << c.projection;
    // typeid of the dereferenced pointer yields the dynamic type, so a class derived from the
    // expected one would fail here too.
    EXPECT_EQ(typeid(*gizmo), *c.kind) << c.role << "/" << c.projection << "/" << c.mapType;
    // The gizmo refers to the caller's record itself, so the record has to outlive it.
    EXPECT_EQ(gizmo->Map(), &map);
  }
  EXPECT_FALSE(TexturePrimitiveFactory(nullptr));
}

TEST(TextureGizmos, TheCubicBoxTakesItsSidesFromTheCropAndSizes) {
  pixel_view::Screen s(kWidth, kHeight);
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  MapRecord map;
  SizedMap(map, 1, 4, 300, 200);
  TexturePrimitiveCubic cubic(&map);
  RegionBox bounds;
  RegionInit(&bounds, 0);
  // Adding the gizmo to the bounds also sizes its box, lines and arrows from the map, which is why
  // the sizes are read after this call.
  cubic.AddToExtent(&view, &s.drawer, Atlas::Matrix4(), &bounds);
  EXPECT_EQ(cubic.box.size[0], 300);
  EXPECT_EQ(cubic.box.size[1], 200);
  // With all three sizes at 1 the third side repeats the crop's width, 300, and not its height.
  EXPECT_EQ(cubic.box.size[2], 300);
  // x runs to -a, y to b, and z half the crop's height, not its width.
  EXPECT_EQ(cubic.parts.lines[0].length, -150);
  EXPECT_EQ(cubic.parts.lines[1].length, 100);
  EXPECT_EQ(cubic.parts.lines[2].length, 100);
  EXPECT_EQ(cubic.parts.arrows[2].offset, 100);
  // The half sides follow the box: 300, 200 and 300 give 150, 100 and 150. The third therefore
  // differs from the z line's length of 100 checked above.
  EXPECT_EQ(cubic.half[0], 150);
  EXPECT_EQ(cubic.half[1], 100);
  EXPECT_EQ(cubic.half[2], 150);
  // The framing covers the box alone.
  double extent[3];
  RegionGetExtentVector(bounds, extent);
  EXPECT_NEAR(extent[0], 300, 1e-3);
  EXPECT_NEAR(extent[1], 200, 1e-3);
  EXPECT_NEAR(extent[2], 300, 1e-3);

  // A shader's box counts its frame 1 by 1.
  map.projection = 1000;
  TexturePrimitiveShader shader(&map);
  shader.AddToExtent(&view, &s.drawer, Atlas::Matrix4(), &bounds);
  EXPECT_EQ(shader.box.size[0], 1);
  EXPECT_EQ(shader.box.size[1], 1);
}

// The first window point, scanning the screen, for which `want` holds.
template <class Want>
bool FindPoint(Want want, FWPoint* out) {
  // Scans rows from the top and each row from the left, calling the test at most 160 * 120 = 19200
  // times. FWPoint takes the vertical coordinate first. If nothing matches, the output point is
  // left untouched.
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h)
      if (want(FWPoint(std::int16_t(v), std::int16_t(h)))) {
        *out = FWPoint(std::int16_t(v), std::int16_t(h));
        return true;
      }
  return false;
}

// Both gizmos stand on one map and are asked about one point, so a different answer can come only
// from the order in which they try their parts.
TEST(TextureGizmos, ArrowsWinOverCornersOnTheCubeAndCornersWinOnTheRectangle) {
  pixel_view::Screen s(kWidth, kHeight);
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  // A thin frame: the corners sit 2 units off the x axis, where the x arrow
  // ends.
  MapRecord map;
  // An 80 by 4 crop puts the corners at 40 and 2 from the centre, close enough to the x axis for a
  // corner and the x arrow to overlap on screen.
  SizedMap(map, 1, 4, 80, 4);
  TexturePrimitiveCubic cubic(&map);
  TexturePrimitiveFlat flat(&map);
  const Atlas::Matrix4 identity;
  FWPoint p;
  // A point on the flat gizmo's x arrow that picks a corner there.
  ASSERT_TRUE(FindPoint(
      [&](FWPoint q) {
        // The flat gizmo's own hit test has to come first: it sizes the parts, and && runs it
        // before the arrow is asked. Both conditions together pick a point that lies on a corner
        // and on the arrow at once.
        return flat.HitTest(&view, &s.drawer, identity, q) == 11 &&
               flat.parts.arrows[0].HitTestPoint(&view, &s.drawer, &identity, q) > 0;
      },
      &p));
  // Code 14 is the x arrow, where the flat gizmo answered 11, a corner, for the same point.
  EXPECT_EQ(cubic.HitTest(&view, &s.drawer, identity, p), 14);
  // Away from the gizmo nothing is hit.
  EXPECT_EQ(cubic.HitTest(&view, &s.drawer, identity, FWPoint(5, 5)), 0);
  EXPECT_EQ(flat.HitTest(&view, &s.drawer, identity, FWPoint(5, 5)), 0);
}

TEST(TextureGizmos, TheFlatGizmosZArrowIsDrawnButNeverPicked) {
  pixel_view::Screen s(kWidth, kHeight);
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  MapRecord map;
  SizedMap(map, 1, 1, 40, 80);  // z arrow and line 40 long
  TexturePrimitiveFlat flat(&map);
  // The cube serves as the control: it shares the map and so has a z arrow in the same place, but
  // one that can be picked.
  TexturePrimitiveCubic cubic(&map);
  // Turned so that the gizmo's z axis lies in the picture.
  Atlas::Matrix4 turned;
  Atlas::MatrixRotateX(turned, -M_PI / 2);
  flat.HitTest(&view, &s.drawer, turned, FWPoint(0, 0));  // sizes the parts
  FWPoint p;
  ASSERT_TRUE(FindPoint(
      [&](FWPoint q) {
        // The point must lie on the z arrow and off both the z line and the x arrow, so that
        // neither of those can account for the answer.
        return flat.parts.arrows[2].HitTestPoint(&view, &s.drawer, &turned, q) > 0 &&
               flat.parts.lines[2].HitTestPoint(&view, &s.drawer, &turned, q) == 0 &&
               flat.parts.arrows[0].HitTestPoint(&view, &s.drawer, &turned, q) == 0;
      },
      &p));
  // The check is for "not 16", the z arrow's code, instead of zero, since another part of the
  // gizmo may still answer at this point.
  EXPECT_NE(flat.HitTest(&view, &s.drawer, turned, p), 16);
  EXPECT_EQ(cubic.HitTest(&view, &s.drawer, turned, p), 16);
}

TEST(TextureGizmos, CylinderAndSphereSizes) {
  MapRecord map;
  SizedMap(map, 1, 2, 400, 200, 2, 90, 3);
  map.params.doubles[3] = 5;
  CylinderGizmoValues c = CylinderGizmoParameters(map);
  EXPECT_EQ(c.radius, 2);
  EXPECT_EQ(c.sweep, 90);
  EXPECT_EQ(c.height, 600);  // the third size across the crop's height
  // Bit 31 of the flags swaps the crop's height for the fourth parameter as the factor of the
  // third: 3 * 200 = 600 becomes 3 * 5 = 15.
  map.mapFlags |= 1u << 31;
  c = CylinderGizmoParameters(map);
  EXPECT_EQ(c.height, 15);  // across the fourth parameter

  // A sphere of projection 3 takes its band from the parameters; a
  // reflection keeps the band unshifted.
  SizedMap(map, 1, 3, 400, 200, 4, 270, 90);
  // SizedMap leaves the fourth parameter at the 5 set for the cylinder, so the band's offset has
  // to be written here.
  map.params.doubles[3] = 30;
  SphereGizmoValues v = SphereGizmoParameters(map, nullptr);
  EXPECT_EQ(v.radius, 4);
  EXPECT_EQ(v.longitudeSweep, 270);
  EXPECT_EQ(v.latitudeExtent, 90);
  EXPECT_EQ(v.latitudeOffset, 30);
  // Only the role changes, so the offset falling from 30 to 0 is due to the reflection alone.
  map.role = 2;
  EXPECT_EQ(SphereGizmoParameters(map, nullptr).latitudeOffset, 0);

  // A light probe encloses the bounds framed before it with a tenth to
  // spare; before any framing, the unit box.
  SizedMap(map, 2, 7, 400, 200, 120);
  TexturePrimitiveSphere sphere(&map);
  pixel_view::Screen s(kWidth, kHeight);
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  sphere.HitTest(&view, &s.drawer, Atlas::Matrix4(), FWPoint(0, 0));
  // Half the diagonal of the unit box is sqrt(3) / 2, about 0.866, and a tenth more makes about
  // 0.953.
  EXPECT_NEAR(sphere.sphere.radius, 1.1 * std::sqrt(3.0) / 2, 1e-6);
  // For projection 7 the first parameter is the latitude extent and not the radius, which comes
  // from the bounds.
  EXPECT_EQ(sphere.sphere.latitudeExtent, 120);
  RegionBox bounds;
  // A cube reaching r along each axis has its corners at r * sqrt(3), so this r puts them exactly
  // 2 from the centre.
  const double r = 2 / std::sqrt(3.0);
  RegionSetBox(&bounds, -r, -r, -r, r, r, r);
  ASSERT_NEAR(RegionGetRadius(bounds), 2, 1e-6);
  // The radius is taken from the bounds as they stand on entry, 2 * 1.1 = 2.2, and the arrow
  // starts at the shell's surface.
  sphere.AddToExtent(&view, &s.drawer, Atlas::Matrix4(), &bounds);
  EXPECT_NEAR(sphere.sphere.radius, 2.2, 1e-5);
  EXPECT_NEAR(sphere.arrow.offset, 2.2, 1e-5);
}

// The owner's size is the radius of a group's extent, and 1 for a camera or for a map without an
// owner.
TEST(TextureGizmos, PlanarAndEnvironmentGizmosTakeTheOwnersSize) {
  GroupElement group;
  Element_InitFull(&group, kKindGroup);
  // Half sides of 3, 4 and 0 give sqrt(9 + 16) = 5.
  RegionSetBox(&group.source.extent, -3, -4, 0, 3, 4, 0);  // radius 5
  Element camera;
  Element_InitFull(&camera, kKindCamera);
  MapRecord map;
  SizedMap(map, 2, 5, 400, 200);
  map.owner = &group;
  EXPECT_DOUBLE_EQ(OwnerGizmoSize(map), 5);
  map.owner = &camera;
  EXPECT_EQ(OwnerGizmoSize(map), 1);
  map.owner = nullptr;
  EXPECT_EQ(OwnerGizmoSize(map), 1);

  map.owner = &group;
  pixel_view::Screen s(kWidth, kHeight);
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  TexturePrimitiveEnvironment environment(&map);
  RegionBox bounds;
  RegionInit(&bounds, 0);
  environment.AddToExtent(&view, &s.drawer, Atlas::Matrix4(), &bounds);
  // The cube's side equals the owner's size, 5, and the lines run half of it, with the x line
  // pointing the negative way as on the cubic gizmo.
  EXPECT_NEAR(environment.cube.size[0], 5, 1e-5);
  EXPECT_NEAR(environment.lines[2].length, 2.5, 1e-5);
  EXPECT_NEAR(environment.lines[0].length, -2.5, 1e-5);
}

// A preview that draws into the pixel view's engine.
class PixelPreview : public DialogDrawView {
 public:
  // The screen is borrowed, not owned, so it has to be declared before the preview and outlive it.
  explicit PixelPreview(pixel_view::Screen* screen)
      : DialogDrawView(nullptr, FWRect(0, 0, kWidth, kHeight)), screen_(screen) {
    viewKind = 1;
    views[0] = pixel_view::PixelView(kWidth, kHeight);
  }
  Engine3D::TriD_Engine* GetEngine() override { return &screen_->engine; }
  // There is no image on this preview, so the gizmo is drawn by itself.
  DialogDrawTexel* GetTexel() override { return nullptr; }
  void SetTexel(DialogDrawTexel*) override {}
  void ReleaseTexel() override {}
  // Counts the overlay passes, which lets a test tell whether a draw call got as far as drawing.
  void BeginOverlayLit() override { ++overlays; }

  int overlays = 0;

 private:
  pixel_view::Screen* screen_;
};

// Records the matrix it is drawn with.
class MatrixProbe : public TexturePrimitive {
 public:
  using TexturePrimitive::TexturePrimitive;
  // Keeps a copy of the matrix, so it can be checked after the draw call has returned, and notes
  // whether a drawer was passed in.
  bool Draw(ViewRecord*, GeometryDrawer* drawer, const Atlas::Matrix4& m) override {
    drawnWith = m;
    drewWithScratch = drawer != nullptr;
    return true;
  }
  Atlas::Matrix4 drawnWith;
  bool drewWithScratch = false;
};

// At 1600 by 900 the x offset of 3 is stretched by 16/9 to about 5.33, and the y offset stays 2.
TEST(TextureGizmos, ACamerasFrameMapIsDrawnInTheFramesProportions) {
  CameraOutputDouble output(1600, 900);
  // The installed service is shared by the whole process and points at a local object, so it is
  // taken out again at the end of the test.
  CameraLights::Install(&output);
  Element camera;
  Element_InitFull(&camera, kKindCamera);
  MapRecord map;
  SizedMap(map, 2, 1, 400, 200);
  map.mapType = 21;
  map.owner = &camera;
  map.offset[0] = 3, map.offset[1] = 2;
  pixel_view::Screen s(kWidth, kHeight);
  PixelPreview preview(&s);
  MatrixProbe probe(&map);
  TexturePrimitiveDraw(&preview, &probe);
  EXPECT_TRUE(probe.drewWithScratch);
  EXPECT_EQ(preview.overlays, 1);
  EXPECT_NEAR(probe.drawnWith.m[3][0], 3 * 16.0 / 9, 1e-12);
  EXPECT_EQ(probe.drawnWith.m[3][1], 2);
  // Any other map keeps its placement.
  map.mapType = 5;
  TexturePrimitiveDraw(&preview, &probe);
  EXPECT_EQ(probe.drawnWith.m[3][0], 3);
  // No gizmo: nothing drawn.
  TexturePrimitiveDraw(&preview, nullptr);
  // The count stays at the 2 left by the two earlier draws, so a null gizmo does not even open an
  // overlay.
  EXPECT_EQ(preview.overlays, 2);
  CameraLights::Install(nullptr);
}

TEST(TextureGizmos, FramingAddsTheGizmoToWhatWasFramedBeforeIt) {
  pixel_view::Screen s(kWidth, kHeight);
  PixelPreview preview(&s);
  MapRecord map;
  SizedMap(map, 2, 7, 400, 200, 180);
  TexturePrimitiveSphere sphere(&map);
  RegionBox bounds;
  const double r = 2 / std::sqrt(3.0);
  RegionSetBox(&bounds, -r, -r, -r, r, r, r);
  // The manipulator mode is global state. It is saved here and put back after the framing, so
  // other tests see the mode they expect.
  const ManipulatorMode mode = Manipulator_Mode();
  Manipulator_SetMode(kManipulateRotate);
  TexturePrimitiveAccumulateExtent(&preview, nullptr, &bounds);
  EXPECT_NEAR(RegionGetRadius(bounds), 2, 1e-5) << "no gizmo adds nothing";
  TexturePrimitiveAccumulateExtent(&preview, &sphere, &bounds);
  Manipulator_SetMode(mode);
  EXPECT_NEAR(sphere.sphere.radius, 2.2, 1e-5);
  double extent[3];
  RegionGetExtentVector(bounds, extent);
  // The shell, and the y arrow kept at its size on screen beside it.
  EXPECT_GE(extent[0], 4.4 - 1e-4);
  // The width is held to the shell's diameter, 2 * 2.2 = 4.4, while the height must exceed it
  // because of the arrow.
  EXPECT_GT(extent[1], 4.4);
}

// The gizmos' pictures, drawn through a preview turned so that all three
// axes show.
::testing::AssertionResult DrawsGizmo(MapRecord& map, const char* golden) {
  pixel_view::Screen s(kWidth, kHeight);
  PixelPreview preview(&s);
  std::unique_ptr<TexturePrimitive> gizmo = TexturePrimitiveFactory(&map);
  if (!gizmo) return ::testing::AssertionFailure() << "no gizmo";
  Atlas::Matrix4 turned;
  Atlas::MatrixRotateY(turned, 0.5);
  Atlas::MatrixRotateX(turned, 0.4);
  Engine3D::TriD_LightRecord light;
  s.engine.AddLight(&light);
  s.engine.SetLightEnabled(&light, true);
  SetEngineCameraFromView(preview.views[0], &s.engine);
  s.engine.BeginSceneClear();
  const ManipulatorMode mode = Manipulator_Mode();
  Manipulator_SetMode(kManipulateRotate);  // the gizmo alone, without the move handle
  TexturePrimitiveDrawWithMatrix(&preview, gizmo.get(), &turned);
  Manipulator_SetMode(mode);
  s.engine.EndScene();
  // The light is a local object that the engine was given by address, so it is removed before it
  // goes out of scope.
  s.engine.RemoveAllLights();
  return MatchesGolden(golden, s.image.GetPixels(), kWidth, kHeight, s.image.GetRowBytes(), 2);
}

TEST(TextureGizmos, GizmosMatchTheirPictures) {
  MapRecord cubic, flat, cylinder, sphere;
  SizedMap(cubic, 1, 4, 80, 60, 1, 1, 0.5);
  SizedMap(flat, 1, 1, 80, 60);
  // Radius 30, a sweep of 270 degrees that leaves a quarter open, and a height of 1 * 60.
  SizedMap(cylinder, 1, 2, 80, 60, 30, 270, 1);
  // Radius 35 with the full 360 by 180 degrees, so the picture shows a closed sphere.
  SizedMap(sphere, 1, 3, 80, 60, 35, 360, 180);
  EXPECT_TRUE(DrawsGizmo(cubic, "texture_gizmo_cubic"));
  EXPECT_TRUE(DrawsGizmo(flat, "texture_gizmo_flat"));
  EXPECT_TRUE(DrawsGizmo(cylinder, "texture_gizmo_cylinder"));
  EXPECT_TRUE(DrawsGizmo(sphere, "texture_gizmo_sphere"));
}

}  // namespace
