#pragma once
// The program's tessellation of a file's NURBS surfaces and patches, for
// the kit's geometry converter: each surface is sampled on a uniform grid
// by the display's NURBS tessellation, a patch first becoming the B-spline
// patch of its kind (linear, Bezier, quadric Bezier, uniform B-spline; a
// cardinal patch as the Bezier patch through the same points).
#include <array>
#include <vector>

#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"

// The rational B-spline patch a surface stands for: orders, knots with the
// domain [0, 1], and control points (x, y, z, w), entry u + v x count u.
struct FbxSplinePatch {
  int orderU = 0, orderV = 0;
  int countU = 0, countV = 0;
  std::vector<double> knotsU, knotsV;
  std::vector<std::array<double, 4>> points;
  // Grid samples across, from the file's step per span.
  int samplesU = 2, samplesV = 2;
};

// False for a patch whose points cannot make its kind (a Bezier patch of
// other than 3k + 1 points across, fewer points than the order).
bool FBXSurfaceSplinePatch(const Atlas::FbxSurface& surface, FbxSplinePatch& out);
// Quads over the sample grid with each sample's (u, v); false when the
// surface makes none.
bool FBXTessellateSurface(const Atlas::FbxSurface& surface, Atlas::KFbxTessellation& out);
