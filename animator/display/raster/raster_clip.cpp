// Near-plane clipping: primitives of perspective views are cut at eye z =
// near before they are projected.
#include "animator/display/raster/raster_internal.h"

namespace zraster {

// Moves each attribute the fraction t of the way to the other vertex, for all texture units
// whether in use or not. Normals are not brought back to unit length.
void MoveAttributes(TriD_ZVertex& v, const TriD_ZVertex& to, float t) {
  auto move = [t](float& from, float target) { from += t * (target - from); };
  for (int i = 0; i < 3; ++i) move(v.normal[i], to.normal[i]);
  for (int i = 0; i < 4; ++i) move(v.rgba[i], to.rgba[i]);
  for (int u = 0; u < kZRasterMaxUnits; ++u) {
    for (int i = 0; i < 3; ++i) move(v.texture[u][i], to.texture[u][i]);
    move(v.mappedU[u], to.mappedU[u]);
    move(v.mappedV[u], to.mappedV[u]);
  }
}

}  // namespace zraster

void ZRasterClipVertex(const TriD_ZVertex& a, const TriD_ZVertex& b, TriD_ZVertex* destination, float nearPlane) {
  // Callers pass a at or beyond the plane and b before it, so the divisor is positive. With a at
  // 3, b at -1 and the plane at 1, t is 2 / 4 = 0.5.
  const float t = float((double(a.eye[2]) - nearPlane) / (double(a.eye[2]) - b.eye[2]));
  TriD_ZVertex v = a;
  v.eye[0] += t * (b.eye[0] - a.eye[0]);
  v.eye[1] += t * (b.eye[1] - a.eye[1]);
  // Set outright, not interpolated, so that rounding can't leave the new vertex just short of the
  // plane and hidden again.
  v.eye[2] = nearPlane;
  zraster::MoveAttributes(v, b, t);
  *destination = v;
}

bool ZRasterDrawPolygonClipped(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  if (!context || !polygon) return false;
  TriD_ZPolygon& p = *polygon;
  const int n = p.vertexCount;
  if (n < 1 || n > 5) return false;
  const float nearPlane = context->nearPlane;
  bool hidden[5];
  int hiddenCount = 0;
  // A vertex exactly on the plane counts as visible. Views without perspective have a plane at
  // minus infinity, so nothing is cut there.
  for (int i = 0; i < n; ++i) hiddenCount += hidden[i] = p.vertices[i].eye[2] < nearPlane;
  if (hiddenCount == 0) return ZRasterDrawPolygon(context, polygon);
  // Five vertices arise only from clipping.
  if (hiddenCount == n || n == 5) return false;
  // Finds a visible vertex followed by a hidden one; both kinds exist here, so the search ends.
  // Starting from it leaves few cases and keeps the winding, on which culling depends.
  int j = 0;
  while (!(!hidden[j] && hidden[(j + 1) % n])) ++j;
  // Copies, because the slots are overwritten below while the originals are still needed.
  const TriD_ZVertex v = p.vertices[j], h = p.vertices[(j + 1) % n], x1 = p.vertices[(j + 2) % n],
                     x2 = p.vertices[(j + 3) % n];
  TriD_ZVertex* slot = p.vertices;
  auto cut = [&](const TriD_ZVertex& a, const TriD_ZVertex& b, TriD_ZVertex* out) {
    ZRasterClipVertex(a, b, out, nearPlane);
  };
  if (n == 2) {
    // Lit before its end moves to the plane.
    ZRasterStartPrimitive(context, polygon);
    // If the last vertex is the visible one the ends swap places, another reason to light first.
    // ZRasterDrawPolygon would start the primitive again, so the started form is called.
    slot[0] = v, cut(v, h, &slot[1]);
    return ZRasterDrawStartedPolygon(context, polygon);
  } else if (n == 3 && hiddenCount == 1) {
    slot[0] = v, cut(v, h, &slot[1]), cut(x1, h, &slot[2]), slot[3] = x1, p.vertexCount = 4;
  } else if (n == 3) {
    slot[0] = v, cut(v, h, &slot[1]), cut(v, x1, &slot[2]);
  } else if (hiddenCount == 1) {
    slot[0] = v, cut(v, h, &slot[1]), cut(x1, h, &slot[2]), slot[3] = x1, slot[4] = x2, p.vertexCount = 5;
  } else if (hiddenCount == 3) {
    slot[0] = v, cut(v, h, &slot[1]), cut(v, x2, &slot[2]), p.vertexCount = 3;
  } else if (hidden[(j + 2) % n]) {
    slot[0] = v, cut(v, h, &slot[1]), cut(x2, x1, &slot[2]), slot[3] = x2;
  } else {
    // Opposite corners hidden (a bent quad): its two triangles are cut apart.
    TriD_ZPolygon second = p;
    // The split runs along the diagonal between the visible corners, leaving each triangle one
    // hidden vertex, which the recursive calls turn into quads.
    p.vertexCount = second.vertexCount = 3;
    slot[0] = v, slot[1] = h, slot[2] = x1;
    second.vertices[0] = v, second.vertices[1] = x1, second.vertices[2] = x2;
    const bool first = ZRasterDrawPolygonClipped(context, &p);
    // The second half is drawn whatever the first returned; the result is true if either drew.
    return ZRasterDrawPolygonClipped(context, &second) || first;
  }
  return ZRasterDrawPolygon(context, polygon);
}
