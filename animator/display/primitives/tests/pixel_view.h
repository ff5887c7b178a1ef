#pragma once
// A top view of one pixel per unit with the world origin at the window's
// centre, and an off-screen z-buffer engine with its drawer to draw and pick
// in it.
#include <cmath>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/view_record.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "base/math/matrix4.h"
#include "framework/draw/image_buffer.h"

namespace pixel_view {

// World (x, y) is window (x + width / 2, height / 2 - y).
inline ViewRecord PixelView(int width, int height) {
  ViewRecord v;
  v.Init();
  v.SetRects(FWRect(0, 0, width, height), FWRect(0, 0, width, height), 2);
  v.SetOriginAndScale(-width / 2.0, -height / 2.0, 1);
  return v;
}

// A camera view's matrix as the program makes one from a camera: the
// inverse of its placement (world to placement, a rigid motion) with the y
// column negated, so that the camera's y runs down the picture.
inline Atlas::Matrix4 CameraMatrix(Atlas::Matrix4 worldToPlacement) {
  for (auto& row : worldToPlacement.m) row[1] = -row[1];
  return worldToPlacement;
}

inline FWPoint WindowPoint(int width, int height, double x, double y) {
  return FWPoint(std::int16_t(std::lround(height / 2.0 - y)), std::int16_t(std::lround(x + width / 2.0)));
}

struct Screen {
  Screen(int width, int height)
      : image(FWRect(0, 0, width, height), 32), port(&image), engine(&port),
        drawer(&engine, true) {
    engine.SetClearColor({0, 0, 0, 1});
    engine.SetShadingMode(0);
  }
  ImageBuffer image;
  Engine3D::TriD_OffscreenPort port;
  Engine3D::TriD_ZDepth engine;
  GeometryDrawer drawer;
};

}  // namespace pixel_view
