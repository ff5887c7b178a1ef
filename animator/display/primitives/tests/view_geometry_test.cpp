#include "animator/display/drawing/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "base/math/matrix.h"
#include "framework/draw/image_buffer.h"

namespace {

ViewRecord View(int kind, float scale, float x0 = -3.5f, float y0 = 2.25f) {
  ViewRecord v;
  v.Init();
  v.SetRects(FWRect(0, 0, 160, 120), FWRect(0, 0, 160, 120), 2);
  v.kind = kind;
  v.SetOriginAndScale(x0, y0, scale);
  return v;
}

using pixel_view::CameraMatrix;

// A camera view: the camera turned a little about y, looking down -z from
// 12 units out.
ViewRecord CameraView(float focal) {
  ViewRecord v = View(7, focal, 83, 57);
  Atlas::Matrix4 m;
  Atlas::MatrixRotateY(m, 0.2 + M_PI);
  Atlas::MatrixTranslate(m, 0.5, -0.25, 12);
  v.SetCameraTransform(CameraMatrix(m));
  v.SetPixelAspect(1.25f);
  v.SetCenterOffset(0.05f, -0.1f);
  return v;
}

TEST(ViewGeometryTest, WindowToPointAndBackStayWithinHalfAPixel) {
  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 9};
  const float scales[] = {1.0f, 0.37f, 250.0f};
  const double windows[][2] = {{0, 0}, {37, 91}, {159, 119}, {80.5, 60.25}};
  for (int kind : kinds)
    for (float scale : scales)
      for (const auto& w : windows) {
        ViewRecord v = kind == 7 ? CameraView(scale * 100) : View(kind, scale);
        if (kind == 7) v.SetZoomRatios(FWRect(0, 0, 80, 60));
        double point[3] = {1.5, -2, 4};
        v.WindowToPoint(w[0], w[1], point);
        double px, py;
        v.PointToWindow(&px, &py, point);
        EXPECT_NEAR(px, w[0], 0.5 + 1e-9) << "kind " << kind << " scale " << scale;
        EXPECT_NEAR(py, w[1], 0.5 + 1e-9) << "kind " << kind << " scale " << scale;
      }
}

TEST(ViewGeometryTest, MappingEdgeCases) {
  // Kind 3 at the window's corner: the top-left of the visible area, rounded
  // to the roundest decimal within half a pixel.
  ViewRecord v = View(3, 3.0f, 1.23456f, 2.0f);
  double a, b;
  v.WindowToPlane(0, 0, &a, &b);
  EXPECT_DOUBLE_EQ(a, 1.2);
  EXPECT_NEAR(b, 42.0, 0.5 / 3);
  EXPECT_EQ(b, 42.0);

  // Kind 4 mirrors: a growing x moves left on screen.
  ViewRecord mirrored = View(4, 2.0f);
  double left, right, py;
  const double p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0};
  mirrored.PointToWindow(&left, &py, p2);
  mirrored.PointToWindow(&right, &py, p1);
  EXPECT_LT(left, right);

  // Kind 9 ignores the visible height.
  ViewRecord oblique = View(9, 2.0f, 0, 5);
  double px;
  oblique.PlaneToWindow(1, 1, &px, &py);
  EXPECT_EQ(py, (5 - 1) * 2.0);
}

TEST(ViewGeometryTest, ZoomFitScrollAndClamp) {
  ViewRecord v = View(3, 2.0f);
  const float box[4] = {0, 0, 10, 10};
  v.SetExtent(box);
  const ViewRecord before = v;
  v.ZoomAbout(0, 0, 1e-30);  // the scale would pass 1e25
  EXPECT_EQ(v.scale, before.scale);
  EXPECT_EQ(v.originHorizontal, before.originHorizontal);
  v.ZoomAbout(5, 5, 2);
  EXPECT_EQ(v.scale, 1.0f);
  float cx, cy;
  v.GetCenter(&cx, &cy);
  EXPECT_FLOAT_EQ(cx, 5);
  EXPECT_FLOAT_EQ(cy, 5);

  // Zero width: sx = 1; a height that fits at scale 1 keeps scale 1.
  ViewRecord fit = View(3, 7.0f);
  const float thin[4] = {2, 0, 2, 100};
  fit.FitExtent(thin);
  EXPECT_EQ(fit.scale, 1.0f);
  const float tall[4] = {2, 0, 2, 1000};
  fit.FitExtent(tall);
  EXPECT_FLOAT_EQ(fit.scale, 0.12f);

  // Scrolling: kind 5 moves the origin the other way from kind 2.
  ViewRecord side = View(2, 2.0f), back = View(5, 2.0f);
  side.SetExtent(box), back.SetExtent(box);
  side.ScrollByPixels(FWPoint(0, 10));
  back.ScrollByPixels(FWPoint(0, 10));
  EXPECT_FLOAT_EQ(side.originHorizontal, -3.5f + 5);
  EXPECT_FLOAT_EQ(back.originHorizontal, -3.5f - 5);

  // Overlapping the extent: nothing to clamp, the matrix stays.
  ViewRecord clamp = View(3, 2.0f, 1, 1);
  clamp.SetExtent(box);
  clamp.viewMatrix.m[0][1] = 42;  // a marker BuildViewMatrix would overwrite
  EXPECT_FALSE(clamp.ClampToExtent());
  EXPECT_EQ(clamp.viewMatrix.m[0][1], 42);
  clamp.SetOrigin(50, 1);
  EXPECT_TRUE(clamp.ClampToExtent());
  EXPECT_EQ(clamp.originHorizontal, 10.0f);
}

TEST(ViewGeometryTest, CentreScaleAboutAndZoomToARectangle) {
  ViewRecord v = View(3, 2.0f);
  v.SetRects(FWRect(0, 0, 160, 120), FWRect(10, 10, 150, 110), 2);
  const float box[4] = {0, 0, 10, 20};
  v.SetExtent(box);
  v.CenterExtent(nullptr);
  // The extent's centre sits at the frame's centre.
  double px, py;
  v.PlaneToWindow(5, 10, &px, &py);
  EXPECT_NEAR(px, 80, 1e-4);
  EXPECT_NEAR(py, 60, 1e-4);

  v.SetScaleAbout(1, 2, 4);
  EXPECT_EQ(v.scale, 4.0f);
  v.PlaneToWindow(1, 2, &px, &py);
  EXPECT_NEAR(px, 80, 1e-4);
  EXPECT_NEAR(py, 60, 1e-4);

  // A 40 x 20 rectangle around window (40, 30), wider than the port: the
  // width ratio decides, and the rectangle's centre becomes the view's.
  double ca, cb;
  v.WindowToPlane(40, 30, &ca, &cb);
  v.ZoomToRect(FWRect(20, 20, 60, 40));
  EXPECT_EQ(v.scale, 4.0f * 160 / 40);
  v.PlaneToWindow(ca, cb, &px, &py);
  EXPECT_NEAR(px, 80, 1e-3);
  EXPECT_NEAR(py, 60, 1e-3);

  float fit;
  const FWRect half(0, 0, 80, 30);
  v.GetFitScale(&half, &fit);
  EXPECT_FLOAT_EQ(fit, v.scale * 0.25f);
  v.SetZoomRatios(half);
  EXPECT_EQ(v.ratioHorizontal, 0.5f);
  EXPECT_EQ(v.ratioVertical, 0.25f);
}

TEST(ViewGeometryTest, PointRegionGivesAUnitExtent) {
  RegionBox point;
  RegionSetBox(&point, 3, 4, 5, 3, 4, 5);
  ViewRecord v = View(1, 1.0f);
  v.SetExtentFromRegion(point);
  EXPECT_EQ(v.boundsLeft, 2.5f);
  EXPECT_EQ(v.boundsTop, 4.5f);
  EXPECT_EQ(v.boundsWidth, 1.0f);
  EXPECT_EQ(v.boundsHeight, 1.0f);
}

TEST(ViewGeometryTest, SnappingTouchesOnlyShownAxesAndRoundsHalvesUp) {
  const double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
  struct Case {
    int kind;
    double want[3];
  } cases[] = {{0, {0.5, 1.5, 2.5}}, {8, {0.5, 1.5, 2.5}}, {9, {0.5, 1.5, 2.5}}, {3, {1, 2, 2.5}},
               {2, {0.5, 2, 3}},     {1, {1, 1.5, 3}},     {7, {1, 2, 3}}};
  for (const Case& c : cases) {
    ViewRecord v = View(c.kind, 1);
    double p[3] = {0.5, 1.5, 2.5};
    SnapPointToGrid(v, origin, spacing, p);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], c.want[k]) << "kind " << c.kind << " axis " << k;
  }
}

// A grid with no spacing on an axis (zero, negative, infinite or NaN, say
// from a damaged preference) leaves that axis alone instead of making it NaN.
TEST(ViewGeometryTest, SnappingIgnoresAxesWithoutAUsableSpacing) {
  const double origin[3] = {0, 0, 0};
  const double bad[] = {0.0, -1.0, INFINITY, NAN};
  for (double b : bad) {
    ViewRecord v = View(7, 1);
    const double spacing[3] = {b, 1, b};
    double p[3] = {0.5, 1.5, 2.25};
    SnapPointToGrid(v, origin, spacing, p);
    EXPECT_EQ(p[0], 0.5) << b;
    EXPECT_EQ(p[1], 2.0) << b;
    EXPECT_EQ(p[2], 2.25) << b;
  }
}

// A window shrunk to nothing has no port to fit a rectangle to: the zoom
// changes nothing rather than collapsing the scale.
TEST(ViewGeometryTest, ZoomToARectangleInAnEmptyPortChangesNothing) {
  for (const FWRect& port : {FWRect(0, 0, 0, 0), FWRect(0, 0, 160, 0), FWRect(0, 0, 0, 120)}) {
    ViewRecord v = View(3, 2.0f);
    const float box[4] = {0, 0, 10, 20};
    v.SetExtent(box);
    v.SetRects(port, port, 0);
    const float scale = v.scale, x = v.originHorizontal, y = v.originVertical;
    v.ZoomToRect(FWRect(20, 20, 60, 40));
    EXPECT_EQ(v.scale, scale) << port.Width() << " x " << port.Height();
    EXPECT_EQ(v.originHorizontal, x);
    EXPECT_EQ(v.originVertical, y);
  }
}

TEST(ViewGeometryTest, AxesAndViewMatrixGiveRightUpAndDepth) {
  // In every kind a point one unit along the view direction lies at view z
  // 1, and the screen's right and up are view x and y.
  for (int kind = 0; kind <= 7; ++kind) {
    ViewRecord v = kind == 7 ? CameraView(100) : View(kind, 2.0f);
    float eye[3], direction[3], up[3];
    v.GetAxes(eye, direction, up);
    Atlas::Matrix4 m;
    v.BuildViewMatrix(&m);
    double x = eye[0] + direction[0], y = eye[1] + direction[1], z = eye[2] + direction[2];
    Atlas::TransformPointInPlace(x, y, z, m);
    EXPECT_NEAR(x, 0, 1e-6) << kind;
    EXPECT_NEAR(y, 0, 1e-6) << kind;
    EXPECT_NEAR(z, 1, 1e-6) << kind;
    x = eye[0] + up[0], y = eye[1] + up[1], z = eye[2] + up[2];
    Atlas::TransformPointInPlace(x, y, z, m);
    EXPECT_NEAR(y, 1, 1e-6) << kind;
    if (kind >= 1 && kind <= 6) {
      // A point right of the centre on screen has a positive view x.
      float cx, cy;
      v.GetCenter(&cx, &cy);
      double world[3] = {0, 0, 0};
      v.WindowToPoint(100, 60, world);
      double vx = world[0], vy = world[1], vz = world[2];
      Atlas::TransformPointInPlace(vx, vy, vz, m);
      EXPECT_GT(vx, 0) << kind;
    }
  }
}

TEST(ViewGeometryTest, SetRectsFromAnEmptyPortKeepsAFiniteScale) {
  ViewRecord v;
  v.Init();
  const float box[4] = {0, 0, 10, 10};
  v.SetExtent(box);
  v.SetRects(FWRect(0, 0, 200, 100), FWRect(0, 0, 200, 100), 1);
  EXPECT_TRUE(std::isfinite(v.scale));
  EXPECT_EQ(v.scale, 1.0f);
  // The smaller ratio decides.
  v.SetRects(FWRect(0, 0, 100, 100), FWRect(0, 0, 100, 100), 1);
  EXPECT_EQ(v.scale, 0.5f);
  // Shrunk to no height, then grown back: only the width had a size.
  v.SetRects(FWRect(0, 0, 100, 0), FWRect(0, 0, 100, 0), 1);
  EXPECT_EQ(v.scale, 0.5f);
  v.SetRects(FWRect(0, 0, 100, 50), FWRect(0, 0, 100, 50), 1);
  EXPECT_EQ(v.scale, 0.5f);
  double px, py;
  const double p[3] = {1, 1, 1};
  v.PointToWindow(&px, &py, p);
  EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
}

// A z-buffer engine on a 160 x 120 image.
struct Screen {
  Screen() : image(FWRect(0, 0, 160, 120), 32), port(&image), engine(&port) {
    engine.SetClearColor({0, 0, 0, 1});
    engine.SetShadingMode(0);
  }
  bool LitAt(double x, double y) const {
    const int col = int(std::floor(x)), row = int(std::floor(y));
    return col >= 0 && col < 160 && row >= 0 && row < 120 && (image.Row32(row)[col] & 0x00FFFFFFu) != 0;
  }
  // The lit pixel's position, or (-1, -1).
  void Lit(int* x, int* y) const {
    *x = *y = -1;
    for (int row = 0; row < 120; ++row)
      for (int col = 0; col < 160; ++col)
        if (image.Row32(row)[col] & 0x00FFFFFFu) *x = col, *y = row;
  }
  ImageBuffer image;
  Engine3D::TriD_OffscreenPort port;
  Engine3D::TriD_ZDepth engine;
};

TEST(ViewGeometryTest, DrawingLandsWherePointToWindowPutsIt) {
  const double points[][3] = {{0.5, 1.25, -0.75}, {-6, 3, 2}, {4, -5, 1}};
  for (int kind = 1; kind <= 7; ++kind) {
    ViewRecord v = kind == 7 ? CameraView(90) : View(kind, 6.0f, -13.0f, -10.0f);
    for (const auto& p : points) {
      Screen screen;
      RegionBox region;
      RegionSetBox(&region, -8, -8, -8, 8, 8, 8);
      v.SetEngineCameraForRegion(&screen.engine, region);
      screen.engine.BeginSceneClear();
      screen.engine.SetColor({1, 1, 1, 1});
      screen.engine.BeginPrimitive(1);
      screen.engine.Vertex3(float(p[0]), float(p[1]), float(p[2]));
      screen.engine.EndPrimitive();
      screen.engine.EndScene();
      double px, py;
      v.PointToWindow(&px, &py, p);
      int x, y;
      screen.Lit(&x, &y);
      ASSERT_GE(x, 0) << "kind " << kind << " drew nothing for " << p[0] << ", " << p[1] << ", " << p[2]
                      << "; expected near " << px << ", " << py;
      EXPECT_NEAR(x + 0.5, px, 1.0) << "kind " << kind;
      EXPECT_NEAR(y + 0.5, py, 1.0) << "kind " << kind;
    }
  }
}

// A camera looking down +z with y up sees what the front view (kind 3) sees:
// x to the right, and the faces that view keeps (clockwise on screen) kept
// by the back-face cull, so a closed object shows its outside. Each is
// checked where PointToWindow puts it, so picking and the overlays agree.
TEST(ViewGeometryTest, ACameraLookingAsTheFrontViewDrawsItsPictureWithItsFacesKept) {
  ViewRecord front = View(3, 20.0f, -4.0f, -3.0f);
  ViewRecord camera = View(7, 100.0f, 80, 60);
  Atlas::Matrix4 m;
  Atlas::MatrixTranslate(m, 0, 0, 10);  // placed at z = -10
  camera.SetCameraTransform(CameraMatrix(m));
  // Clockwise seen down +z with y up, right of centre; anticlockwise, left
  // and higher, so that a mirrored picture cannot put it on the other one.
  const double kept[3][3] = {{1, -1, 0}, {2, 1, 0}, {3, -1, 0}};
  const double culled[3][3] = {{-3, 1, 0}, {-1, 1, 0}, {-2, 3, 0}};
  auto centroid = [](const double t[3][3], double c[3]) {
    for (int k = 0; k < 3; ++k) c[k] = (t[0][k] + t[1][k] + t[2][k]) / 3;
  };
  for (ViewRecord* v : {&front, &camera}) {
    Screen screen;
    RegionBox region;
    RegionSetBox(&region, -8, -8, -8, 8, 8, 8);
    v->SetEngineCameraForRegion(&screen.engine, region);
    screen.engine.SetCullMode(1);
    screen.engine.BeginSceneClear();
    screen.engine.SetColor({1, 1, 1, 1});
    screen.engine.BeginPrimitive(3);
    for (const auto* t : {kept, culled})
      for (int k = 0; k < 3; ++k) screen.engine.Vertex3(float(t[k][0]), float(t[k][1]), float(t[k][2]));
    screen.engine.EndPrimitive();
    screen.engine.EndScene();
    double c[3], px, py;
    centroid(kept, c);
    v->PointToWindow(&px, &py, c);
    EXPECT_GT(px, 80) << "kind " << v->kind << ": x is not to the right";
    EXPECT_TRUE(screen.LitAt(px, py)) << "kind " << v->kind << ": the front face is not drawn at " << px << ", " << py;
    centroid(culled, c);
    v->PointToWindow(&px, &py, c);
    EXPECT_LT(px, 80) << "kind " << v->kind;
    EXPECT_FALSE(screen.LitAt(px, py)) << "kind " << v->kind << ": the back face is drawn";
  }
}

TEST(ViewGeometryTest, RegionCameraEnclosesTheBoxInBothProjections) {
  RegionBox region;
  RegionSetBox(&region, -1, -2, -3, 4, 5, 6);
  for (int kind : {3, 1, 5, 7}) {
    ViewRecord v = kind == 7 ? CameraView(90) : View(kind, 2.0f);
    Screen screen;
    v.SetEngineCameraForRegion(&screen.engine, region);
    const Engine3D::TriD_CameraRecord camera = screen.engine.GetCamera();
    Atlas::Matrix4 frame;
    Atlas::MatrixLookAt(frame, camera.position.x, camera.position.y, camera.position.z, camera.direction.x,
                        camera.direction.y, camera.direction.z, camera.up.x, camera.up.y, camera.up.z);
    for (int c = 0; c < 8; ++c) {
      double x = region.corners[c][0], y = region.corners[c][1], z = region.corners[c][2];
      const double d = (x - camera.position.x) * camera.direction.x + (y - camera.position.y) * camera.direction.y +
                       (z - camera.position.z) * camera.direction.z;
      EXPECT_GE(d, camera.nearPlane - 1e-4) << "kind " << kind;
      EXPECT_LE(d, camera.farPlane + 1e-4) << "kind " << kind;
    }
    if (kind == 7) {
      EXPECT_FLOAT_EQ(camera.nearPlane, float(GetViewMinimumValue()));
    }
  }
  EXPECT_EQ(GetViewMinimumValue(), 0.1);
  SetViewMinimumValue(0.5);
  ViewMinimumRenderServices render;
  EXPECT_EQ(render.GetViewMinimumValue(), 0.5);
  SetViewMinimumValue(0.1);
}

TEST(ViewGeometryTest, ProjectionServiceAnswersFalseBehindTheCamera) {
  ViewRecord v = CameraView(90);
  ViewRecordProjection projection;
  double h, vv;
  const double ahead[3] = {0, 0, 0}, behind[3] = {0, 0, 20};
  EXPECT_TRUE(projection.View_ProjectPoint(&v, ahead, &h, &vv));
  EXPECT_FALSE(projection.View_ProjectPoint(&v, behind, &h, &vv));
}

}  // namespace
