/*
 * Draws a motion path straight from its curves, without building a mesh. SetPath stores the curve
 * pointers and switches; DrawCurve then reads the curves afresh on each call, sending the polyline
 * first, next a marker per x key, and last the handles of the current key. The x curve leads:
 * without two keys on it there are no markers or handles. AddToExtent follows the same switches.
 */
#include "animator/display/primitives/path_curve.h"

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/motion_path.h"
#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/region.h"
#include "base/math/matrix.h"

namespace {

// Passing null through lets the y and z walks run out before the x walk does.
CurveKey* NextKey(CurveKey* key) { return key ? static_cast<CurveKey*>(key->next) : nullptr; }

bool Keyed(const CurveBlock* curve) { return curve && curve->count >= 2; }

// The current keys of the three position curves and their point; false
// without a current x key.
struct CurrentKeys {
  CurveKey* k[3] = {};
  double point[3] = {0, 0, 0};
};

// When this answers false, out is untouched. A y or z curve with fewer than two keys leaves a null
// key, which is passed on as such.
bool Current(const PathCurveSet& path, CurrentKeys* out) {
  CurveBlock* const* c = path.curves;
  if (!Keyed(c[0]) || !c[0]->currentKey) return false;
  out->k[0] = c[0]->currentKey;
  for (int i = 1; i < 3; ++i) out->k[i] = Keyed(c[i]) ? Curve_CurrentKey(c[i]) : nullptr;
  MotionPath_KeyPoint(out->k[0], out->k[1], out->k[2], c[3], c[4], c[5], out->point);
  return true;
}

}  // namespace

DisplayPathCurve::DisplayPathCurve(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {}

// The two switches are adjacent bools with handles first, so swapped arguments would still
// compile.
void DisplayPathCurve::SetPath(const PathCurveSet& set, bool handles, bool keys) {
  showHandles = handles;
  showKeys = keys;
  path = set;
  path.word = 0;
}

bool DisplayPathCurve::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const std::uint8_t colour[4]) {
  // DrawCurve is virtual, so a class that overrides it changes this call as well.
  return DrawCurve(view, drawer, transform, colour, colour, colour);
}

bool DisplayPathCurve::DrawCurve(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                 const std::uint8_t pathColour[4], const std::uint8_t keyColour[4],
                                 const std::uint8_t handleColour[4]) {
  if (!transform) return true;
  Engine3D::TriD_Engine* engine = drawer->engine;
  CullModeGuard cull(engine);
  engine->SetModelMatrix(MatrixToEngine(*transform), 0);
  engine->SetCullMode(0);
  engine->SetMaterialEnabled(false);
  Engine3D::Fcolor c;
  // The colour's first byte is not read; bytes 1 to 3 are scaled to 0 to 1 and the fourth
  // component is fixed at 1.
  c.Set(pathColour[1] / 255.0f, pathColour[2] / 255.0f, pathColour[3] / 255.0f, 1.0f);
  engine->SetColor(c);
  drawer->Reset();
  CurveBlock* const* curves = path.curves;
  std::int32_t first = 0, end = 0;
  // An interrupted polyline is continued by the next redraw: not a failure.
  if (MotionPath_FrameRange(curves[0], curves[1], curves[2], curves[3], curves[4], curves[5], &first, &end))
    drawer->DrawCurvePath(path, first, end);

  // Returning here skips the handles too, so showHandles has no effect unless showKeys is set.
  if (!showKeys || !Keyed(curves[0])) return true;
  CurveKey* ky = Keyed(curves[1]) ? curves[1]->firstKey : nullptr;
  CurveKey* kz = Keyed(curves[2]) ? curves[2]->firstKey : nullptr;
  // Keys are paired by their place in the three lists, not by time, and the x list sets the number
  // of markers. One marker is moved from key to key, and its first failed draw ends the whole
  // call.
  for (CurveKey* kx = curves[0]->firstKey; kx; kx = NextKey(kx), ky = NextKey(ky), kz = NextKey(kz)) {
    double p[3];
    MotionPath_KeyPoint(kx, ky, kz, curves[3], curves[4], curves[5], p);
    keyMarker->SetCenter(p[0], p[1], p[2]);
    if (!keyMarker->Draw(view, drawer, transform, keyColour)) return false;
  }

  CurrentKeys current;
  if (!showHandles || !Current(path, &current)) return true;
  for (bool out : {true, false}) {
    double q[3];
    // A handle that yields no point is passed over and the other one is still tried.
    if (!MotionPath_KeyHandle(current.k[0], current.k[1], current.k[2], current.point, out, q)) continue;
    handleEnd->SetCenterAndDiameter(q[0], q[1], q[2], 1.0);
    if (!handleEnd->Draw(view, drawer, transform, handleColour)) return false;
    const double* p = current.point;
    handleLine->SetEnds(p[0], p[1], p[2], q[0], q[1], q[2]);
    if (!handleLine->Draw(view, drawer, transform, handleColour)) return false;
  }
  return true;
}

void DisplayPathCurve::AddToExtent(ViewRecord*, void*, const Atlas::Matrix4* transform, RegionBox* extent) {
  CurveBlock* const* c = path.curves;
  double min[3], max[3];
  // The transform goes into the sampling, so the two opposite corners that come back are added as
  // they are.
  if (MotionPath_SampledBounds(c[0], c[1], c[2], c[3], c[4], c[5], transform, min, max)) {
    RegionAddPointDoubles(extent, min[0], min[1], min[2]);
    RegionAddPointDoubles(extent, max[0], max[1], max[2]);
  }
  CurrentKeys current;
  if (!showKeys || !Current(path, &current)) return;
  // The other keys lie on the path, already inside.
  if (showHandles && MotionPath_HandleBounds(c[0], c[1], c[2], c[3], c[4], c[5], transform, min, max)) {
    RegionAddPointDoubles(extent, min[0], min[1], min[2]);
    RegionAddPointDoubles(extent, max[0], max[1], max[2]);
    return;
  }
  // Reached when handles are hidden or gave no bounds. The key point has not been through the
  // transform yet, so a copy is transformed here; a null transform leaves it unchanged.
  double p[3] = {current.point[0], current.point[1], current.point[2]};
  if (transform) Atlas::TransformPointInPlace(p[0], p[1], p[2], *transform);
  RegionAddPointDoubles(extent, p[0], p[1], p[2]);
}
