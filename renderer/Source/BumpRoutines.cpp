/*
 * Builds the bump frames and undisplaced planes of a group, and tilts a sample's normal by the
 * height differences of a bump map. PrepareBumpDisplacement is the set-up step: it sums corner
 * frames into the coordinate records and leaves in uvScale the mean model length per texture unit.
 * ApplyBump then runs per sample, using that uvScale to turn texel steps into lengths, so set-up
 * must be done first. It takes its tangents from the map's state for the calling thread, where the
 * derived normal is also kept between samples.
 */
#include "renderer/Source/BumpRoutines.h"

#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Matrix.h"

// The plane comes from the first three corners, and the fourth corner's distance from it must be
// below 1e-5. Dividing by the normal's length makes d a true distance. If the first three corners
// are nearly collinear there is no plane to test, and the answer is false. All four vertex
// pointers must be set.
bool PlanarQuad(const Facet* facet) {
  const double* p0 = facet->vertex[0]->position;
  const double* p1 = facet->vertex[1]->position;
  const double* p2 = facet->vertex[2]->position;
  const double* p3 = facet->vertex[3]->position;
  double n[3];
  CrossNormal(p0, p1, p2, n);
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < 1e-6) return false;
  const double d = (p0[0] - p3[0]) * n[0] + (p0[1] - p3[1]) * n[1] + (p0[2] - p3[2]) * n[2];
  return std::fabs(d) / length < 1e-5;
}

namespace {

struct V3 {
  float x, y, z;
  V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator*(float k) const { return {x * k, y * k, z * k}; }
  float Dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
  V3 Cross(const V3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Length() const { return std::sqrt(Dot(*this)); }
};
constexpr float kTiny = 1e-5f;

// The vector made unit; false (unchanged) when shorter than 1e-5.
bool Unit(V3& v, float* length = nullptr) {
  const float l = v.Length();
  if (length) *length = l;
  if (l < kTiny) return false;
  v = v * (1 / l);
  return true;
}

// Copies through memcpy because the texture coordinates sit at a byte offset inside the coordinate
// record, not in a typed field.
V3 Load(const unsigned char* p) {
  float f[3];
  std::memcpy(f, p, sizeof f);
  return {f[0], f[1], f[2]};
}

// The number of bump frames the group's coordinates carry.
int BumpFrames(const GroupRec* g) {
  // The count is read from the record's layout: a first frame offset equal to blurOffset means no
  // frame, two equal frame offsets mean one, and two different offsets mean two.
  if (g->bumpOffset[0] == g->blurOffset) return 0;
  return g->bumpOffset[0] == g->bumpOffset[1] ? 1 : 2;
}

// A vertex's position in model space, in single precision.
V3 ModelPosition(const GroupRec* g, const Coord* c) {
  // Works on a copy, so the coordinate itself stays as it is. Perspective has to be undone before
  // the matrix is applied, and this is skipped for groups with kMapsDisplace set.
  double p[3] = {c->position[0], c->position[1], c->position[2]};
  if (!(g->mapFlags & kMapsDisplace)) PointUnperspective(&p[0], &p[1], &p[2]);
  TransformXPoint(&p[0], &p[1], &p[2], &g->cameraToModel);
  return {float(p[0]), float(p[1]), float(p[2])};
}

// The frame of one corner (rows: along u, along v, along w in model
// space) and its two scale terms; false for a degenerate corner.
bool CornerFrame(const V3 T[3], const V3 P[3], V3 F[3], float* scale) {
  // T and P hold the previous corner, this corner and the next one. Two unit edges and their cross
  // product give an orthonormal basis in texture space (A) and in model space (B). With texture
  // edges along u and then v, A is the identity and F is simply B.
  V3 a1 = T[1] - T[0], a2 = T[2] - T[1], e1 = P[1] - P[0], e2 = P[2] - P[1];
  float la1, la2, le1, le2;
  if (!Unit(a1, &la1) || !Unit(a2, &la2)) return false;
  V3 c = a1.Cross(a2);
  if (!Unit(c)) return false;
  if (!Unit(e1, &le1) || !Unit(e2, &le2)) return false;
  V3 q = e1.Cross(e2);
  if (!Unit(q)) return false;
  const V3 A[3] = {a1, c.Cross(a1), c}, B[3] = {e1, q.Cross(e1), q};
  // F = transpose(A) x B: row i is sum over k of A[k][i] B[k].
  for (int i = 0; i < 3; ++i) {
    const float a[3] = {i == 0 ? A[0].x : i == 1 ? A[0].y : A[0].z, i == 0 ? A[1].x : i == 1 ? A[1].y : A[1].z,
                        i == 0 ? A[2].x : i == 1 ? A[2].y : A[2].z};
    F[i] = B[0] * a[0] + B[1] * a[1] + B[2] * a[2];
    if (!Unit(F[i])) return false;
  }
  *scale = le1 / la1 + le2 / la2;
  return true;
}

}  // namespace

// The plane is stored as (n, -p0.n), so a point p on it gives n.p + d = 0. It uses the first three
// corners even for a quadrilateral. Facets with fewer than three vertices keep whatever their
// plane block held.
void CalcPlaneNormals(GroupRec* g) {
  FacetWalk facets = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount; ++i) {
    Facet* f = facets.At(i);
    if (FacetVertexCount(f) < 3) continue;
    V3 p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = {float(f->vertex[k]->position[0]), float(f->vertex[k]->position[1]), float(f->vertex[k]->position[2])};
    V3 n = (p[1] - p[0]).Cross(p[2] - p[1]);
    Unit(n);
    const float plane[4] = {n.x, n.y, n.z, -p[0].Dot(n)};
    std::memcpy(reinterpret_cast<unsigned char*>(f) + g->facetPlaneOffset, plane, sizeof plane);
  }
}

// Three passes: clear every coordinate's frame, add the frame of each facet corner to the
// coordinate it uses, then normalise. Corner frames have unit rows, so each usable corner weighs
// the same whatever the size of its facet.
void CalcUVBumpMatrix(GroupRec* g, int t, int b) {
  const std::uint32_t frameAt = g->bumpOffset[b], texAt = g->textureOffset[t];
  CoordWalk coords = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount; ++i)
    std::memset(reinterpret_cast<unsigned char*>(coords.At(i)) + frameAt, 0, 9 * sizeof(float));
  double sum = 0;
  std::uint32_t count = 0;
  FacetWalk facets = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount && !UEAborted(); ++i) {
    const Facet* f = facets.At(i);
    // A facet counted as three vertices but with a fourth pointer set is treated as a
    // quadrilateral.
    const std::int32_t n = std::int32_t(FacetVertexCount(f) == 3 && f->vertex[3] ? 4 : FacetVertexCount(f));
    if (n < 3) continue;
    V3 P[4], T[4];
    for (std::int32_t j = 0; j < n; ++j) {
      P[j] = ModelPosition(g, f->vertex[j]);
      T[j] = Load(reinterpret_cast<const unsigned char*>(f->vertex[j]) + texAt);
    }
    for (std::int32_t k = 0; k < n; ++k) {
      // Neighbours wrap around the facet: for n = 4 and k = 0, h is 3 and m is 1.
      const std::int32_t h = (k + n - 1) % n, m = (k + 1) % n;
      const V3 tc[3] = {T[h], T[k], T[m]}, pc[3] = {P[h], P[k], P[m]};
      V3 F[3];
      float scale;
      if (!CornerFrame(tc, pc, F, &scale)) continue;
      auto* frame = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(f->vertex[k]) + frameAt);
      for (int r = 0; r < 3; ++r) frame[3 * r] += F[r].x, frame[3 * r + 1] += F[r].y, frame[3 * r + 2] += F[r].z;
      sum += scale;
      count += 2;
    }
  }
  for (std::uint32_t i = 0; i < g->coordCount; ++i) {
    auto* frame = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(coords.At(i)) + frameAt);
    bool ok = true;
    // Rows are normalised one by one, so an averaged frame need not stay exactly orthogonal. If a
    // row cancels out, or no usable corner reached the coordinate, the whole frame becomes the
    // identity (elements 0, 4 and 8 set to 1).
    for (int r = 0; r < 3 && ok; ++r) {
      V3 row{frame[3 * r], frame[3 * r + 1], frame[3 * r + 2]};
      ok = Unit(row);
      frame[3 * r] = row.x, frame[3 * r + 1] = row.y, frame[3 * r + 2] = row.z;
    }
    if (!ok)
      for (int k = 0; k < 9; ++k) frame[k] = k % 4 == 0 ? 1.0f : 0.0f;
  }
  // Without a usable corner the set keeps its previous uvScale, which also avoids a division by
  // zero.
  if (count > 0) g->uvScale[t] = float(sum / count);
}

void PrepareBumpDisplacement(GroupRec* g) {
  // Reads the current vertex positions, so it has to run before displacement moves them.
  if (g->mapFlags & kMapsDisplace) CalcPlaneNormals(g);
  const int frames = BumpFrames(g);
  // Frame i is built from texture set i, or from set i + 1 when secondBumpOnly is set.
  for (int i = 0; i < frames; ++i) CalcUVBumpMatrix(g, int(g->secondBumpOnly) + i, i);
}

namespace {

// The state's bump frame for its tangent and bitangent, worked out again
// only when they changed.  Compared bit for bit: a frame from a zero of the
// other sign may differ in the signs of its zeros.  A zeroed state holds
// the frame of zero tangents, which has no normal.
const MapThreadState::BumpFrame& FrameOf(MapThreadState& s) {
  MapThreadState::BumpFrame& f = s.bumpFrame;
  if (std::memcmp(f.tangent, s.tangent, sizeof f.tangent) == 0 &&
      std::memcmp(f.bitangent, s.bitangent, sizeof f.bitangent) == 0)
    return f;
  // The key is stored before the result is known, so a degenerate pair is remembered as invalid
  // too and is not worked out again for the next sample.
  std::memcpy(f.tangent, s.tangent, sizeof f.tangent);
  std::memcpy(f.bitangent, s.bitangent, sizeof f.bitangent);
  const double tu[3] = {s.tangent[0], s.tangent[1], s.tangent[2]}, tv[3] = {s.bitangent[0], s.bitangent[1], s.bitangent[2]};
  double* nt = f.normal;
  nt[0] = tu[1] * tv[2] - tu[2] * tv[1], nt[1] = tu[2] * tv[0] - tu[0] * tv[2], nt[2] = tu[0] * tv[1] - tu[1] * tv[0];
  const double l = std::sqrt(nt[0] * nt[0] + nt[1] * nt[1] + nt[2] * nt[2]);
  f.valid = l >= 1e-6;
  if (f.valid)
    for (int k = 0; k < 3; ++k) nt[k] /= l;
  return f;
}

}  // namespace

// The normal is written in the last step alone, so every earlier return leaves it untouched. A
// true result therefore does not prove that the normal was tilted.
bool ApplyBump(ShaderVarsRec* v, float du, float dv, float dhu, float dhv, float* nx, float* ny, float* nz) {
  const TextureMapRec* map = v->currentMap;
  MapThreadState& s = map->threadStates[v->threadIndex];
  if (!(map->flags & kMapNoDepthRange) && s.w < -5e-6f * (std::fabs(s.u) + std::fabs(s.v))) return true;
  double N0[3] = {v->facetNormal[0], v->facetNormal[1], v->facetNormal[2]};
  // Turns the facet normal towards the view side; the last step uses it to choose the side of the
  // result.
  if (N0[0] * v->view[0] + N0[1] * v->view[1] + N0[2] * v->view[2] < 0)
    for (double& c : N0) c = -c;
  const GroupRec* g = v->group;
  if (g) {
    const std::int32_t set = GetMapIndexUV(g, map);
    if (set >= 0) du *= g->uvScale[set], dv *= g->uvScale[set];
  }
  // For projection 4 the kind comes from the thread's state, so it can differ between samples of
  // one map.
  const std::int32_t kind = map->projection == 4 ? std::int32_t(s.scratch0) : std::int32_t(map->projection);
  float o = map->value;
  if (kind == 2 || kind == 10) {
    dv /= map->scaleV;
    du *= s.w / (map->scaleU * map->scaleW);
  } else if (kind == 3 || kind == 11) {
    du *= s.w / (map->scaleU * map->scaleW);
    dv *= s.w / (map->scaleW * map->scaleV);
  } else {
    du /= map->scaleU;
    dv /= map->scaleV;
    // A negative scaleW reverses the height here. The two branches above carry its sign through
    // their divisions instead.
    if (map->scaleW < 0) {
      o = -map->value;
      if (map->projection != 4) du = -du;
    }
  }
  auto cross = [](const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1], out[1] = a[2] * b[0] - a[0] * b[2], out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto unit = [&](double a[3]) {
    const double l = std::sqrt(dot(a, a));
    // Written as a negated >= so that a NaN length is refused as well.
    if (!(l >= 1e-6)) return false;
    for (int k = 0; k < 3; ++k) a[k] /= l;
    return true;
  };
  const MapThreadState::BumpFrame& frame = FrameOf(s);
  if (!frame.valid) return false;
  const double* nt = frame.normal;
  const double tu[3] = {s.tangent[0], s.tangent[1], s.tangent[2]}, tv[3] = {s.bitangent[0], s.bitangent[1], s.bitangent[2]};
  const double N[3] = {*nx, *ny, *nz};
  const double J = dot(nt, N);
  if (std::fabs(J) < 5e-6) return true;
  double Tu[3], Tv[3];
  // Slides each tangent along nt until it is perpendicular to N. With nt = (0,0,1), N =
  // (0.6,0,0.8) and tu = (1,0,0), ku is 0.75 and the result (1,0,-0.75) has a zero dot product
  // with N. The test on J above keeps this division from blowing up.
  const double ku = dot(N, tu) / J, kv = dot(N, tv) / J;
  for (int k = 0; k < 3; ++k) Tu[k] = du * (tu[k] - nt[k] * ku), Tv[k] = dv * (tv[k] - nt[k] * kv);
  // With one negative step, Tu x Tv would point away from nt. Reversing the other vector puts the
  // product back on nt's side, and doing so before the heights are added leaves their signs alone.
  if (du * dv < 0) {
    double* flip = du < 0 ? Tv : Tu;
    for (int k = 0; k < 3; ++k) flip[k] = -flip[k];
  }
  // Raising the tangents along nt is what tilts the normal: with unit steps on a flat surface, hu
  // = 1 and hv = 0 give (-0.707, 0, 0.707), leaning away from the rise.
  const float hu = dhu * o, hv = dhv * o;
  if (hu != 0)
    for (int k = 0; k < 3; ++k) Tu[k] += nt[k] * hu;
  if (hv != 0)
    for (int k = 0; k < 3; ++k) Tv[k] += nt[k] * hv;
  if (!unit(Tu) || !unit(Tv)) return false;
  double n[3];
  cross(Tu, Tv, n);
  if (!unit(n)) return false;
  // Up to here n lies on nt's side, so this moves it to the side of the view-facing facet normal.
  if (dot(N0, nt) < 0)
    for (double& c : n) c = -c;
  *nx = float(n[0]), *ny = float(n[1]), *nz = float(n[2]);
  return true;
}
