/*
 * Keeps axis-aligned boxes whose kind is the number of axes with extent: -1 is empty, 0 a point, 1
 * a segment, 2 a rectangle and 3 a solid box. Corner 0 holds the minimum and FarSlot tells where
 * the maximum lies; FillCorners derives the other corners from those two. RegionSetBox builds a
 * region from two opposite corners, RegionAddPoint grows one, and the rounding functions and
 * RegionTransform work on bounds and finish through RegionSetBox. RegionTransformCopy moves
 * corners individually, so its result need not be axis-aligned.
 */
#include "animator/display/drawing/region.h"

#include <algorithm>
#include <cmath>

#include "base/math/scalar.h"

namespace {

int FarSlot(int kind) {
  static const int slots[4] = {0, 1, 2, 6};
  return kind >= 0 && kind <= 3 ? slots[kind] : -1;
}

void Put(float* corner, float x, float y, float z) { corner[0] = x, corner[1] = y, corner[2] = z; }

// Bit k is set when axis k has no extent, so a rectangle at constant z gets 4 and a segment along
// x gets 2 + 4 = 6. A point or a solid box gets 0.
void ComputeFlags(RegionBox* r) {
  r->flags = 0;
  if (r->kind != 1 && r->kind != 2) return;
  const float* o = r->corners[0];
  const float* f = r->corners[FarSlot(r->kind)];
  for (int k = 0; k < 3; ++k)
    if (o[k] == f[k]) r->flags |= 1u << k;
}

void FillCorners(RegionBox* r) {
  const float* o = r->corners[0];
  // The four corners run round the edge, each differing from the next on one axis, so the flat
  // axis decides which corner goes into slots 1 and 3.
  if (r->kind == 2) {
    const float* f = r->corners[2];
    const float x0 = o[0], y0 = o[1], z0 = o[2], x1 = f[0], y1 = f[1], z1 = f[2];
    if (x0 == x1) {
      Put(r->corners[1], x0, y0, z1), Put(r->corners[3], x0, y1, z0);
    } else if (y0 == y1) {
      Put(r->corners[1], x1, y0, z0), Put(r->corners[3], x0, y0, z1);
    } else {
      Put(r->corners[1], x1, y0, z0), Put(r->corners[3], x0, y1, z0);
    }
  } else if (r->kind == 3) {
    const float* f = r->corners[6];
    const float x0 = o[0], y0 = o[1], z0 = o[2], x1 = f[0], y1 = f[1], z1 = f[2];
    Put(r->corners[1], x1, y0, z0);
    Put(r->corners[2], x1, y1, z0);
    Put(r->corners[3], x0, y1, z0);
    Put(r->corners[4], x0, y0, z1);
    Put(r->corners[5], x1, y0, z1);
    Put(r->corners[7], x0, y1, z1);
  }
}

void ZeroOut(double out[3]) { out[0] = out[1] = out[2] = 0.0; }

}  // namespace

int RegionCornerCount(const RegionBox& region) {
  static const int counts[4] = {1, 2, 4, 8};
  return region.kind >= 0 && region.kind <= 3 ? counts[region.kind] : 0;
}

RegionBox* RegionClear(RegionBox* region) {
  region->flags = 0, region->kind = -1, region->value = 0;
  return region;
}

// The value is cut to 16 bits, so 70000 is stored as 4464. The corners are not touched; kind -1 is
// what marks them as meaningless.
RegionBox* RegionInit(RegionBox* region, std::int32_t value) {
  region->flags = 0, region->kind = -1, region->value = std::int16_t(value);
  return region;
}

void RegionSetUnitBox(RegionBox* region, std::int32_t value) {
  RegionInit(region, value);
  RegionSetBox(region, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
}

void RegionSetCenteredBox(RegionBox* region, std::int32_t value, double sx, double sy, double sz) {
  RegionInit(region, value);
  RegionSetBox(region, -sx / 2, -sy / 2, -sz / 2, sx / 2, sy / 2, sz / 2);
}

void VertexListGetBounds(const VertexList* list, const Atlas::Matrix4* transform, double min[3], double max[3]) {
  // On a null list min and max are left unwritten, so the caller has to test the list first.
  if (!list) return;
  double box[6] = {};
  list->Bounds(box, transform);
  for (int k = 0; k < 3; ++k) min[k] = box[k], max[k] = box[k + 3];
}

void RegionFromVertexList(RegionBox* region, std::int32_t value, const VertexList* list,
                          const Atlas::Matrix4* transform) {
  if (!list) {
    RegionInit(region, value);
    return;
  }
  // With a list the value argument is not stored, so a caller that wants it in the region calls
  // RegionInit beforehand.
  double lo[3], hi[3];
  VertexListGetBounds(list, transform, lo, hi);
  RegionSetBox(region, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

void RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1, double z1) {
  const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
  float lo[3], hi[3];
  int kind = 0;
  for (int k = 0; k < 3; ++k) {
    // Corners are floats: a larger box (a damaged file's) is held at the
    // float range rather than overflowing to an infinite, centreless box.
    lo[k] = Atlas::ClampToFloat(std::min(a[k], b[k]));
    hi[k] = Atlas::ClampToFloat(std::max(a[k], b[k]));
    // Extent is judged after the narrowing to float, so 1.0 and 1.0 + 1e-9 count as one position.
    // Spans of 0 to 2, 0 to 0 and 5 to 9 give kind 2, the far corner in slot 2 and flags 2.
    if (hi[k] - lo[k] != 0.0f) ++kind;
  }
  region->kind = kind;
  Put(region->corners[0], lo[0], lo[1], lo[2]);
  Put(region->corners[FarSlot(kind)], hi[0], hi[1], hi[2]);
  ComputeFlags(region);
  FillCorners(region);
}

void RegionAddPoint(RegionBox* region, float x, float y, float z) {
  const float p[3] = {x, y, z};
  float* o = region->corners[0];
  if (region->kind < 0) {
    region->kind = 0;
    Put(o, x, y, z);
    return;
  }
  if (region->kind == 0) {
    int differing = 0;
    for (int k = 0; k < 3; ++k) differing += p[k] != o[k];
    if (differing == 0) return;
    region->kind = differing;
    float* f = region->corners[FarSlot(differing)];
    Put(f, x, y, z);
    // Swapping axis by axis restores corner 0 as the minimum: point (0, 0, 0) joined by (3, -1, 0)
    // becomes (0, -1, 0) to (3, 0, 0).
    for (int k = 0; k < 3; ++k)
      if (f[k] < o[k]) std::swap(f[k], o[k]);
    if (differing == 1 || differing == 2) ComputeFlags(region);
    FillCorners(region);
    return;
  }
  const int oldKind = region->kind;
  // The maximum is worked on in a copy because its slot moves when the kind grows, from 1 to 2 to
  // 6.
  float far[3];
  std::copy(region->corners[FarSlot(oldKind)], region->corners[FarSlot(oldKind)] + 3, far);
  bool changed = false;
  int kind = 0;
  for (int k = 0; k < 3; ++k) {
    if (p[k] < o[k]) o[k] = p[k], changed = true;
    if (p[k] > far[k]) far[k] = p[k], changed = true;
    if (far[k] - o[k] != 0.0f) ++kind;
  }
  region->kind = kind;
  std::copy(far, far + 3, region->corners[FarSlot(kind)]);
  if (kind != oldKind && (kind == 1 || kind == 2)) ComputeFlags(region);
  if (changed) FillCorners(region);
}

void RegionAddPointDoubles(RegionBox* region, double x, double y, double z) {
  // A point past a float's range widens the box to its edge, not to infinity.
  RegionAddPoint(region, Atlas::ClampToFloat(x), Atlas::ClampToFloat(y), Atlas::ClampToFloat(z));
}

void RegionAddRegion(const RegionBox& source, RegionBox* destination) {
  const RegionBox copy = source;  // the destination may be the source
  for (int c = 0; c < RegionCornerCount(copy); ++c)
    RegionAddPoint(destination, copy.corners[c][0], copy.corners[c][1], copy.corners[c][2]);
}

void RegionGetOrigin(const RegionBox& region, double out[3]) {
  if (region.kind < 0) return ZeroOut(out);
  for (int k = 0; k < 3; ++k) out[k] = region.corners[0][k];
}

void RegionGetFarCorner(const RegionBox& region, double out[3]) {
  const int slot = FarSlot(region.kind);
  if (slot < 0) return ZeroOut(out);
  for (int k = 0; k < 3; ++k) out[k] = region.corners[slot][k];
}

void RegionGetCenter(const RegionBox& region, double out[3]) {
  if (region.kind < 0 || region.kind > 3) return ZeroOut(out);
  double o[3], f[3];
  RegionGetOrigin(region, o);
  RegionGetFarCorner(region, f);
  for (int k = 0; k < 3; ++k) out[k] = o[k] + (f[k] - o[k]) * 0.5;
}

void RegionGetExtentVector(const RegionBox& region, double out[3]) {
  if (region.kind < 1 || region.kind > 3) return ZeroOut(out);
  double o[3], f[3];
  RegionGetOrigin(region, o);
  RegionGetFarCorner(region, f);
  for (int k = 0; k < 3; ++k) out[k] = f[k] - o[k];
}

double RegionGetRadius(const RegionBox& region) {
  double e[3];
  RegionGetExtentVector(region, e);
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / 2;
}

double RegionMaxDistance(const RegionBox& region, double x, double y, double z) {
  double best = 0.0;
  for (int c = 0; c < RegionCornerCount(region); ++c) {
    const double dx = region.corners[c][0] - x, dy = region.corners[c][1] - y, dz = region.corners[c][2] - z;
    best = std::max(best, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return best;
}

// Scans every corner instead of reading corner 0 and the far slot, so it also bounds the tilted
// corners RegionTransformCopy can leave.
void RegionGetBoxFloats(const RegionBox& region, float box[6]) {
  std::fill(box, box + 6, 0.0f);
  for (int c = 0; c < RegionCornerCount(region); ++c)
    for (int k = 0; k < 3; ++k) {
      const float v = region.corners[c][k];
      if (c == 0 || v < box[k]) box[k] = v;
      if (c == 0 || v > box[k + 3]) box[k + 3] = v;
    }
}

void RegionGetBoxDoubles(const RegionBox& region, double box[6]) {
  float f[6];
  RegionGetBoxFloats(region, f);
  for (int k = 0; k < 6; ++k) box[k] = f[k];
}

// Compares kind, minimum and maximum exactly; value and flags are ignored, and two empty regions
// are equal.
bool RegionEquals(const RegionBox& a, const RegionBox& b) {
  if (a.kind != b.kind) return false;
  if (a.kind < 0) return true;
  for (int k = 0; k < 3; ++k)
    if (a.corners[0][k] != b.corners[0][k]) return false;
  if (a.kind >= 1 && a.kind <= 3) {
    const int slot = FarSlot(a.kind);
    for (int k = 0; k < 3; ++k)
      if (a.corners[slot][k] != b.corners[slot][k]) return false;
  }
  return true;
}

void RegionTransformCopy(const RegionBox& source, RegionBox* destination, const Atlas::Matrix4& m) {
  *destination = source;
  for (int c = 0; c < RegionCornerCount(*destination); ++c) {
    float* p = destination->corners[c];
    const double x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k) p[k] = Atlas::ClampToFloat(x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k] + m.m[3][k]);
  }
}

void RegionTransform(RegionBox* region, const Atlas::Matrix4& m) {
  RegionTransformCopy(*region, region, m);
  if (region->kind < 0) return;
  // The moved corners may be tilted, so their bounds are boxed anew: a unit square turned 45
  // degrees about z ends up about 1.414 on a side.
  double box[6];
  RegionGetBoxDoubles(*region, box);
  RegionSetBox(region, box[0], box[1], box[2], box[3], box[4], box[5]);
}

double FloorWithTolerance(double a, double t) {
  // trunc goes towards zero, so a negative that is not near its whole number needs one more step
  // down: -1.5 gives -2, while with tolerance 0.01 the inputs 2.005 and -2.005 give 2 and -2.
  const double n = std::trunc(a);
  if (std::fabs(n - a) <= t) return n;
  return a < 0 ? n - 1 : n;
}

double CeilWithTolerance(double a, double t) {
  const double n = std::trunc(a);
  if (std::fabs(n - a) <= t) return n;
  return a >= 0 ? n + 1 : n;
}

void RegionRoundOut(RegionBox* region) {
  if (region->kind < 0) return;
  double box[6];
  RegionGetBoxDoubles(*region, box);
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = FloorWithTolerance(box[k], 0.01);
    hi[k] = CeilWithTolerance(box[k + 3], 0.01);
    if (hi[k] <= lo[k]) hi[k] = lo[k] + 1;
  }
  RegionSetBox(region, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

void RegionSnapToGridCube(RegionBox* region) {
  if (region->kind != 2 && region->kind != 3) return;
  double box[6];
  RegionGetBoxDoubles(*region, box);
  double lo[3], hi[3], e[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = FloorWithTolerance(box[k], 0.01);
    hi[k] = CeilWithTolerance(box[k + 3], 0.01);
    if (hi[k] <= lo[k]) hi[k] = lo[k] + 1;
    e[k] = hi[k] - lo[k];
  }
  const int big = (e[0] >= e[1] && e[0] >= e[2]) ? 0 : (e[1] >= e[2] ? 1 : 2);
  const double side = e[big];
  for (int k = 0; k < 3; ++k) {
    if (k == big) continue;
    // Shorter axes are widened about their own middle to the longest side: with side 4, 0 to 2
    // becomes -1 to 3.
    const double mid = (lo[k] + hi[k]) / 2;
    lo[k] = mid - side / 2, hi[k] = mid + side / 2;
  }
  // A small cube may fit better half a unit off the grid: bounds 0.6 to 1.4 on each axis round to
  // 0 to 2, then shrink to 0.5 to 1.5. One axis that does not fit stops the shrink for all three.
  if (side <= 2) {
    bool encloses = true;
    for (int k = 0; k < 3; ++k)
      if (!(lo[k] + 0.5 < box[k] + 0.0001 && hi[k] - 0.5 > box[k + 3] - 0.0001)) encloses = false;
    if (encloses)
      for (int k = 0; k < 3; ++k) lo[k] += 0.5, hi[k] -= 0.5;
  }
  // Has to come last: axes that were flat get their original position back, undoing the thickness
  // added above, so a rectangle stays a rectangle.
  for (int k = 0; k < 3; ++k)
    if (box[k + 3] - box[k] < 0.0001) lo[k] = box[k], hi[k] = box[k + 3];
  RegionSetBox(region, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}
