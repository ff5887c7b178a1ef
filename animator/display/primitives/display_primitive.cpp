/*
 * Draws small owned meshes and answers picks on them through a geometry drawer that the caller
 * passes in. Drawing and picking both begin by pointing the drawer at this primitive's mesh and
 * loading the transform, rescaled if the primitive is screen sized, into the engine. Picks share
 * PreparePick, which also sets the camera, and run their query between BeginHitTest and
 * EndHitTest. Extents use the same rescaled transform, so the box agrees with what is drawn.
 */
#include "animator/display/primitives/display_primitive.h"

#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "base/math/matrix.h"

Engine3D::Fmat44 MatrixToEngine(const Atlas::Matrix4& m) {
  Engine3D::Fmat44 f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) f(r, c) = float(m.m[r][c]);
  return f;
}

namespace {

// Decides two things in Draw that must agree: the flag passed with the model matrix and the use of
// a material.
bool LitMode(std::uint32_t mode) { return (mode >= 4 && mode <= 9) || mode == 1001; }

}  // namespace

DisplayPrimitive::DisplayPrimitive(bool screenSized_) : DisplayPrimitive(0, screenSized_) {}

DisplayPrimitive::DisplayPrimitive(std::uint32_t drawMode_, bool screenSized_)
    : drawMode(drawMode_), screenSized(screenSized_) {}

// At scale 2, 20 pixels make 10 units. For view kind 7 the length also grows with the anchor's
// distance in camera space: at z = -5 it becomes 50. A z of exactly 0 counts as 1, so the
// primitive does not shrink to nothing. The view's scale must not be 0.
float ScreenSizeFactor(const ViewRecord& view, const Atlas::Matrix4& matrix, float pixels, float anchorX,
                       float anchorY, float anchorZ) {
  float f = pixels * float(1.0 / view.scale);
  if (view.kind == 7) {
    double x = anchorX, y = anchorY, z = anchorZ;
    Atlas::TransformPointInPlace(x, y, z, matrix);
    Atlas::TransformPointInPlace(x, y, z, view.cameraPlacement);
    f *= z == 0.0 ? 1.0f : float(std::fabs(z));
  }
  return f;
}

bool ScaleMatrixToScreenSize(const ViewRecord& view, Atlas::Matrix4* matrix, float pixels, float anchorX,
                             float anchorY, float anchorZ) {
  // The factor is worked out before the matrix changes, because the anchor is placed by the
  // unscaled matrix.
  const float f = ScreenSizeFactor(view, *matrix, pixels, anchorX, anchorY, anchorZ);
  if (f == 1.0f) return false;
  matrix->Scale(f, f, f);
  return true;
}

bool DisplayPrimitive::ApplyScreenSize(const ViewRecord& view, Atlas::Matrix4* matrix) const {
  if (!screenSized) return false;
  return ScaleMatrixToScreenSize(view, matrix, screenSize, screenAnchor[0], screenAnchor[1], screenAnchor[2]);
}

void DisplayPrimitive::SetAnchorOnAxis(float value, int axis) {
  // Any other axis leaves the earlier anchor in place and does not zero it.
  if (axis < 0 || axis > 2) return;
  screenAnchor[0] = screenAnchor[1] = screenAnchor[2] = 0.0f;
  screenAnchor[axis] = value;
}

bool DisplayPrimitive::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const std::uint8_t colour[4]) {
  Engine3D::TriD_Engine* engine = drawer->engine;
  Engine3D::Fcolor c;
  // The first byte is not used and the alpha is fixed at 1; a byte of 51 becomes 0.2.
  c.Set(colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f, 1.0f);
  drawer->ResetKeepProjections(keepTextureLayers);
  drawer->edges = edges.get();
  drawer->vertices = vertices.get();
  drawer->normals = vertexNormals.get();
  drawer->polygons = polygons.get();
  if (keepTextureLayers) drawer->SetTextureSources(nullptr, vertices.get());
  if (transform) {
    // Scaling a copy keeps the caller's matrix intact; otherwise repeated draws would compound the
    // factor. Without a transform no screen sizing takes place.
    Atlas::Matrix4 m = *transform;
    ApplyScreenSize(*view, &m);
    engine->SetModelMatrix(MatrixToEngine(m), LitMode(drawMode) ? 1 : 0);
  }
  CullModeGuard cull(engine);
  // Modes outside the groups below draw with this cull mode and with whatever material and colour
  // the engine already had.
  engine->SetCullMode(0);
  if (drawMode == 1 || drawMode == 2 || drawMode == 3 || drawMode == 1000) {
    engine->SetCullMode(1);
    engine->SetMaterialEnabled(false);
    engine->SetColor(c);
  } else if (LitMode(drawMode)) {
    engine->SetMaterialEnabled(true);
    engine->SetMaterial(Engine3D::TriD_MaterialRecord(c));
    engine->SetColor(c);
  } else if (drawMode >= 2000 && drawMode <= 2003) {
    engine->SetMaterialEnabled(false);
    engine->SetColor(c);
  }
  return drawer->Draw(std::int32_t(drawMode));
}

// Hands back the matrix it loaded, screen scaling included, because PickDepth must take its hit to
// world space by that same matrix. It changes the cull mode, so callers hold a guard that lasts
// through their query.
Atlas::Matrix4 DisplayPrimitive::PreparePick(ViewRecord* view, GeometryDrawer* drawer,
                                             const Atlas::Matrix4* transform, int cull) {
  Engine3D::TriD_Engine* engine = drawer->engine;
  drawer->vertices = vertices.get();
  drawer->polygons = polygons.get();
  SetEngineCameraFromView(*view, engine);
  Atlas::Matrix4 m;
  if (transform) {
    m = *transform;
    ApplyScreenSize(*view, &m);
    engine->SetModelMatrix(MatrixToEngine(m), 0);
  }
  engine->SetCullMode(cull);
  return m;
}

bool DisplayPrimitive::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                      const FWRect& rect) {
  CullModeGuard cull(drawer->engine);
  PreparePick(view, drawer, transform, cullWhenPicking ? 1 : 0);
  drawer->engine->BeginHitTest();
  const std::int32_t met = drawer->SelectPolygonsInRect(rect.left, rect.top, rect.right, rect.bottom, false);
  drawer->engine->EndHitTest();
  return met > 0;
}

std::int32_t DisplayPrimitive::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer,
                                            const Atlas::Matrix4* transform, const FWPoint& point) {
  CullModeGuard cull(drawer->engine);
  PreparePick(view, drawer, transform, cullWhenPicking ? 1 : 0);
  drawer->engine->BeginHitTest();
  const std::int32_t hit = drawer->PickPolygon(point.h, point.v, nullptr);
  drawer->engine->EndHitTest();
  return hit;
}

float DisplayPrimitive::PickDepth(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                                  const FWPoint& point) {
  CullModeGuard cull(drawer->engine);
  // Culling is 0 here whatever cullWhenPicking says, so a depth can be found where HitTestPoint
  // reports no polygon.
  const Atlas::Matrix4 m = PreparePick(view, drawer, &transform, 0);
  drawer->engine->BeginHitTest();
  double hit[3] = {0, 0, 0};
  const std::int32_t answer = drawer->PickPolygon(point.h, point.v, hit);
  drawer->engine->EndHitTest();
  if (answer <= 0) return 0.0f;
  // The hit is in primitive coordinates: the first step takes it to world space, the second to
  // view space, where z is the depth.
  Atlas::TransformPointInPlace(hit[0], hit[1], hit[2], m);
  Atlas::TransformPointInPlace(hit[0], hit[1], hit[2], view->viewMatrix);
  return float(hit[2]);
}

void DisplayPrimitive::AddToExtent(ViewRecord* view, void*, const Atlas::Matrix4* transform, RegionBox* extent) {
  // A primitive without vertices leaves the extent as it was.
  if (!vertices) return;
  Atlas::Matrix4 m;
  if (transform) {
    m = *transform;
    ApplyScreenSize(*view, &m);
  }
  // Every corner: under a rotation the two stored corners are not the
  // extremes of the turned box.
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the number picks one axis: corner 5 is binary 101, so it takes the largest x,
    // the smallest y and the largest z.
    float p[3] = {(corner & 1) ? boundsMax[0] : boundsMin[0], (corner & 2) ? boundsMax[1] : boundsMin[1],
                  (corner & 4) ? boundsMax[2] : boundsMin[2]};
    // For a square from -1 to 1 turned 45 degrees about z, the two stored corners fall on one axis
    // and span no width on the other; the remaining corners reach 1.414 there.
    if (transform) TransformFloatPointByMatrix(m, p);
    RegionAddPoint(extent, p[0], p[1], p[2]);
  }
}

bool DisplayPrimitive::CopyMesh(std::unique_ptr<VertexList>*, std::unique_ptr<PolygonSet>*) { return false; }
