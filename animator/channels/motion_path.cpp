/*
 * Computes the box around an element's motion path and tests whether a pick point hits one of its
 * keys or tangent handles. For a box, the element's channels are resolved to curves, the curves
 * are sampled frame by frame, and the current key's handles are merged in where the path has them.
 * For a pick, points are built from key values, transformed, projected through the view and
 * compared in pixels. Points and handles are computed untransformed, and the matrix is applied
 * last. Nothing is kept between calls.
 */
#include "animator/channels/motion_path.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/channels/view_projection_services.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

// Compared after the distance is cut to a whole number, so a pick just under 4 pixels away still
// hits.
constexpr float kPickPixels = 3;

// The x, y and z curves of one transform part, borrowed from its channels. A null entry counts as
// 0 on that axis. In mode 2 the vector member stays null, which tells MotionPath_Bounds that the
// path has no tangent handles to include.
struct PathCurves {
  CurveBlock* c[3] = {};
  Channel* vector = nullptr;  // mode 1
};

// The curves of a transform part by its mode; a mode without channels gives none.
PathCurves PartCurves(Element* element, int part) {
  // Mode 1 keeps all three axes in one vector channel, as its curves 2, 3 and 4; mode 2 has one
  // channel per axis, each giving its main curve. Any other mode leaves c[0] null, which callers
  // take as no path.
  PathCurves out;
  const TransformPartChannels ids = TransformPart_Channels(part);
  Channel* head = Channel_Scene().ChannelList(element);
  const uint32_t mode = TransformPart_Mode(Channel_Scene().TransformModes(element), part);
  if (mode == 1) {
    out.vector = Channel_FindById(head, ids.vector);
    if (out.vector)
      for (int axis = 0; axis < 3; ++axis) out.c[axis] = Channel_GetCurve(out.vector, 2 + axis);
  } else if (mode == 2) {
    for (int axis = 0; axis < 3; ++axis) out.c[axis] = Channel_GetMainCurve(Channel_FindById(head, ids.components[axis]));
  }
  return out;
}

// Lowers start and raises end by a curve's key range, out to the project's
// ends on a side that does not hold.
void Widen(const CurveBlock* curve, double& start, double& end, bool first) {
  // A null curve returns before first is looked at, so the call with first set must be given a
  // real curve or the range keeps its initial zeros.
  if (!curve) return;
  double s = curve->startTime;
  double e = curve->endTime;
  if (Curve_GetExtrapolation(curve, 1) != ExtrapolateHold) s = std::min(s, gProjectTime.startTime);
  if (Curve_GetExtrapolation(curve, 2) != ExtrapolateHold) e = std::max(e, gProjectTime.endTime);
  start = first ? s : std::min(start, s);
  end = first ? e : std::max(end, e);
}

// Works in frames where Widen works in seconds, so it runs after the range has been converted. An
// empty table is passed over, as it has no first or last frame.
void WidenByTable(const CurveBlock* curve, int32_t& first, int32_t& last) {
  if (!curve || !Curve_HasFrameTable(curve) || Curve_FrameTableCount(curve) < 1) return;
  first = std::min(first, Curve_FrameTableFirst(curve));
  last = std::max(last, Curve_FrameTableLast(curve));
}

// A null matrix leaves the point as it is.
void Transform(const Matrix4* matrix, double p[3]) {
  if (matrix) TransformPointInPlace(p[0], p[1], p[2], *matrix);
}

// The second point at a time and frame, added to p.
void AddSecondPoint(CurveBlock* sx, CurveBlock* sy, CurveBlock* sz, int32_t frame, double time, double p[3]) {
  double s[3] = {0, 0, 0};
  Curve_Evaluate3(sx, sy, sz, frame, time, time, 0.0, &s[0], &s[1], &s[2]);
  for (int i = 0; i < 3; ++i) p[i] += s[i];
}

// The null-tolerant helpers from here to NextKey let a path lack y or z keys: a missing key gives
// value 0 and tangent 0, and walking on from it stays null.
double KeyValueOr0(const CurveKey* key) { return key ? key->value : 0.0; }


double TangentOr0(const CurveKey* key, int component) {
  return key ? Key_GetTangent(key, CurveHermite, component) : 0.0;
}

CurveKey* SkipForward(CurveKey* key) { return key ? Key_SkipFlatForward(key) : nullptr; }
CurveKey* SkipBackward(CurveKey* key) { return key ? Key_SkipFlatBackward(key) : nullptr; }
CurveKey* NextKey(CurveKey* key) { return key ? static_cast<CurveKey*>(key->next) : nullptr; }

// Without an installed projection service, or when the point cannot be projected, the answer is a
// miss. Both axes are tested separately, so the pick area is a square, not a circle.
bool Projected(ViewRecord* view, const double p[3], double px, double py) {
  ViewProjectionServices* projection = ViewProjection::Get();
  double h = 0, v = 0;
  if (!projection || !projection->View_ProjectPoint(view, p, &h, &v)) return false;
  return PickWithin(float(h), float(px), kPickPixels) && PickWithin(float(v), float(py), kPickPixels);
}

// Meant for an extent that has had at least one point added; both callers add one first.
void Corners(const Extent& extent, double min[3], double max[3]) {
  extent.GetMinCorner(min[0], min[1], min[2]);
  extent.GetMaxCorner(max[0], max[1], max[2]);
}

}  // namespace

void MotionPath_KeyPoint(const CurveKey* kx, const CurveKey* ky, const CurveKey* kz, CurveBlock* sx, CurveBlock* sy,
                         CurveBlock* sz, double p[3]) {
  // kx must not be null. Its time alone decides where the second point is evaluated; the times of
  // ky and kz are not looked at.
  p[0] = kx->value;
  p[1] = KeyValueOr0(ky);
  p[2] = KeyValueOr0(kz);
  AddSecondPoint(sx, sy, sz, Time_TimeToFrame(kx->time), kx->time, p);
}

bool MotionPath_KeyHandle(CurveKey* kx, CurveKey* ky, CurveKey* kz, const double point[3], bool out,
                          double handle[3]) {
  // Each axis skips flat keys by itself, so the three tangents may come from keys at different
  // places in their curves. Only the x key decides whether there is a handle; a y or z key that
  // runs out leaves that coordinate at the point's own value.
  CurveKey* hx = out ? SkipForward(kx) : SkipBackward(kx);
  if (!hx || !(out ? hx->next : hx->previous)) return false;
  CurveKey* hy = out ? SkipForward(ky) : SkipBackward(ky);
  CurveKey* hz = out ? SkipForward(kz) : SkipBackward(kz);
  const int component = out ? TangentOut : TangentIn;
  const double sign = out ? 1.0 : -1.0;
  const CurveKey* keys[3] = {hx, hy, hz};
  // With a point at 10 and tangents of 6 on both sides, the out handle is at 12 and the in handle
  // at 8.
  for (int i = 0; i < 3; ++i) handle[i] = point[i] + sign * TangentOr0(keys[i], component) / 3;
  // Views draw, bound and pick in floats: a handle past their range (or no
  // number) has nowhere to be.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(handle[i]) <= FLT_MAX)) return false;
  return true;
}

bool PickWithin(float a, float b, float tolerance) {
  // Cutting happens before the comparison: with tolerance 3, a distance of 3.5 becomes 3 and is
  // within, while 4 is not.
  return std::fabs(std::trunc(double(b) - double(a))) <= tolerance;
}

bool MotionPath_FrameRange(const CurveBlock* x, const CurveBlock* y, const CurveBlock* z, const CurveBlock* sx,
                           const CurveBlock* sy, const CurveBlock* sz, int32_t* first, int32_t* last) {
  // The x curve is required because it starts the range; the others can only widen it.
  if (!x) return false;
  double start = 0, end = 0;
  Widen(x, start, end, true);
  for (const CurveBlock* c : {y, z, sx, sy, sz}) Widen(c, start, end, false);
  int32_t f = Time_TimeToFrame(start);
  int32_t l = Time_TimeToFrame(end);
  for (const CurveBlock* c : {x, y, z, sx, sy, sz}) WidenByTable(c, f, l);
  // Must be tested before clamping, which would turn a range wholly outside the project into a
  // valid-looking one. In a project of 100 frames, held keys at frames -5 to 20 clamp to first 1
  // and give last 21, while keys at 120 to 130 return false.
  if (l <= 0 || f > gProjectTime.frameCount) return false;
  f = std::max(f, 1);
  l = std::min(l, gProjectTime.frameCount);
  if (first) *first = f;
  if (last) *last = l + 1;
  return true;
}

bool MotionPath_SampledBounds(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                              CurveBlock* sz, const Matrix4* matrix, double min[3], double max[3]) {
  int32_t first = 0, last = 0;
  // On false, min and max are left unwritten, so callers must check the result before reading
  // them.
  if (!MotionPath_FrameRange(x, y, z, sx, sy, sz, &first, &last)) return false;
  Extent extent(3);
  for (int32_t n = first; n <= last; ++n) {
    const double time = Time_FrameToTime(n);
    double p[3] = {0, 0, 0};
    // The second point is added before the transform, so the matrix acts on the sum and not on
    // each part.
    Curve_Evaluate3(x, y, z, n, time, time, 0.0, &p[0], &p[1], &p[2]);
    AddSecondPoint(sx, sy, sz, n, time, p);
    Transform(matrix, p);
    extent.Add(p[0], p[1], p[2]);
  }
  Corners(extent, min, max);
  return true;
}

bool MotionPath_HandleBounds(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                             CurveBlock* sz, const Matrix4* matrix, double min[3], double max[3]) {
  // A curve with a single key has no neighbour to point a handle at.
  if (!x || x->count <= 1 || !x->currentKey) return false;
  CurveKey* kx = x->currentKey;
  CurveKey* ky = y ? Curve_CurrentKey(y) : nullptr;
  CurveKey* kz = z ? Curve_CurrentKey(z) : nullptr;
  double point[3];
  MotionPath_KeyPoint(kx, ky, kz, sx, sy, sz, point);
  Extent extent(3);
  double p[3] = {point[0], point[1], point[2]};
  Transform(matrix, p);
  // The key's own point goes in first, so the box is valid even when neither handle exists.
  extent.Add(p[0], p[1], p[2]);
  for (bool out : {true, false}) {
    double handle[3];
    if (!MotionPath_KeyHandle(kx, ky, kz, point, out, handle)) continue;
    Transform(matrix, handle);
    extent.Add(handle[0], handle[1], handle[2]);
  }
  Corners(extent, min, max);
  return true;
}

bool MotionPath_Bounds(Element* element, int path, const Matrix4* matrix, double min[3], double max[3]) {
  if (!element || (path != 1 && path != 2)) return false;
  const int part = path == 1 ? TransformPosition : TransformRotation;
  const PathCurves curves = PartCurves(element, part);
  // Only x is checked: missing y or z curves count as 0, and a missing second point adds nothing.
  if (!curves.c[0]) return false;
  const PathCurves second = PartCurves(element, TransformSecondPoint);
  if (!MotionPath_SampledBounds(curves.c[0], curves.c[1], curves.c[2], second.c[0], second.c[1], second.c[2], matrix,
                                min, max))
    return false;
  // Handles are included only for a vector channel with Hermite interpolation. They can lie
  // outside the sampled curve, so the box grows to hold them; when there are none, the sampled box
  // stands.
  if (curves.vector && Channel_GetInterpolation(curves.vector) == CurveHermite) {
    double hmin[3], hmax[3];
    if (MotionPath_HandleBounds(curves.c[0], curves.c[1], curves.c[2], second.c[0], second.c[1], second.c[2],
                                matrix, hmin, hmax))
      for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], hmin[i]);
        max[i] = std::max(max[i], hmax[i]);
      }
  }
  return true;
}

int32_t MotionPath_HitKey(CurveKey* kx, CurveKey* ky, CurveKey* kz, CurveBlock* sx, CurveBlock* sy, CurveBlock* sz,
                          const Matrix4* matrix, ViewRecord* view, double px, double py) {
  if (!kx) return 0;
  double p[3];
  MotionPath_KeyPoint(kx, ky, kz, sx, sy, sz, p);
  Transform(matrix, p);
  return Projected(view, p, px, py) ? 1 : 0;
}

int32_t MotionPath_HitKeys(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                           CurveBlock* sz, ViewRecord* view, double px, double py, const Matrix4* matrix,
                           int32_t* index) {
  if (!x || x->count < 2) return 0;
  // The y and z keys are paired with the x keys by position in the list, not by time: the third x
  // key is tested with the third y and z keys. A y or z curve with fewer than two keys, or one
  // that runs out early, counts as 0.
  CurveKey* ky = y && y->count > 1 ? y->firstKey : nullptr;
  CurveKey* kz = z && z->count > 1 ? z->firstKey : nullptr;
  for (CurveKey* kx = x->firstKey; kx; kx = NextKey(kx), ky = NextKey(ky), kz = NextKey(kz)) {
    if (!MotionPath_HitKey(kx, ky, kz, sx, sy, sz, matrix, view, px, py)) continue;
    // The first key in list order wins when several lie within reach; index is written only on a
    // hit.
    if (index) *index = ObjectNodePosition(kx);
    return 1;
  }
  return 0;
}

int32_t MotionPath_HitKeyHandles(CurveKey* kx, CurveKey* ky, CurveKey* kz, CurveBlock* sx, CurveBlock* sy,
                                 CurveBlock* sz, const Matrix4* matrix, ViewRecord* view, double px, double py) {
  if (!kx) return 0;
  double point[3];
  MotionPath_KeyPoint(kx, ky, kz, sx, sy, sz, point);
  // The out handle is tried first, so it wins where both handles are within reach.
  for (bool out : {true, false}) {
    double handle[3];
    // The given key itself needs a neighbour on that side, besides the one MotionPath_KeyHandle
    // asks of the key it reaches after skipping flat ones.
    if (!(out ? kx->next : kx->previous) || !MotionPath_KeyHandle(kx, ky, kz, point, out, handle)) continue;
    Transform(matrix, handle);
    if (Projected(view, handle, px, py)) return out ? 2 : 3;
  }
  return 0;
}

int32_t MotionPath_HitCurrentKeyHandles(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx,
                                        CurveBlock* sy, CurveBlock* sz, ViewRecord* view, double px, double py,
                                        const Matrix4* matrix, int32_t* index) {
  // The x curve's current key names the hit, while y and z supply their own current keys.
  if (!x || !x->currentKey) return 0;
  CurveKey* kx = x->currentKey;
  const int32_t hit = MotionPath_HitKeyHandles(kx, y ? Curve_CurrentKey(y) : nullptr,
                                               z ? Curve_CurrentKey(z) : nullptr, sx, sy, sz, matrix, view, px, py);
  if (hit && index) *index = ObjectNodePosition(kx);
  return hit;
}
