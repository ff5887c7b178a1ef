// The eye-space facet stage: group extents, clip-plane marks, facet planes,
// flare tests and flat pre-shading.
#include <omp.h>

#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FacetBlocks.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Noise.h"

namespace {

// Decides which facets of a group go on to later stages and gives the kept ones their flat colour
// where the shading mode asks for it. ClipFacets drives the pass: it may first discard the whole
// group by its bounding box, then judges facets on the render threads and settles them in order on
// its own thread. Judging writes only to the facet itself, while scene counters, flare tests and
// ShadeFacet belong to settling. Under ray tracing, judging also stores the facet plane, which the
// flat shading then reads instead of computing a normal.
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Perspective() { return gRenderScene.camera.projection.perspective; }

// A polygon's normal from its first three vertices, or from all of them
// when those three are collinear (wholePolygon); false when the polygon is
// degenerate.
bool EyeNormal(const Facet* f, double n[3], double* length, bool* wholePolygon = nullptr) {
  // Needs three or four vertices, since the first three are read unconditionally; both callers
  // deal with points and lines beforehand.
  const int count = static_cast<int>(FacetVertexCount(f));
  const double* v[4];
  for (int i = 0; i < count; ++i) v[i] = f->vertex[i]->position;
  CrossNormal(v[0], v[1], v[2], n);
  *length = std::sqrt(Dot(n, n));
  // Only a quadrilateral gets a second try: a triangle with collinear vertices has no further
  // vertex that could give it a normal.
  const bool whole = *length < 1e-10 && count > 3;
  if (whole) {
    PolygonNormal(v, count, n);
    *length = std::sqrt(Dot(n, n));
  }
  if (wholePolygon) *wholePolygon = whole;
  return *length >= 1e-10;
}

// Whether the unnormalised normal n of a facet through point p faces away from the eye.
bool Away(const double* n, const double* p) { return Perspective() ? -Dot(p, n) < 0 : n[2] > 0; }

// The eye-space plane of a triangle or quadrilateral, turned towards the
// eye, with its dominant axis; false (plane zeroed) when it has none.
bool SetFacetPlane(Facet* f) {
  double n[3], length;
  bool whole;
  if (!EyeNormal(f, n, &length, &whole)) {
    // The zeroed plane doubles as a mark: ShadingNormal reads it back as "no normal", and
    // ClipFacets drops the facet when tracing.
    std::memset(f->plane, 0, sizeof f->plane);
    return false;
  }
  // The plane passes through P1, or through the mean of the vertices when
  // the normal is the whole polygon's.
  double through[3] = {0, 0, 0};
  const int count = static_cast<int>(FacetVertexCount(f));
  // The loop runs over all vertices for a whole-polygon normal, otherwise over index 1 alone, with
  // a divisor of 1.
  for (int i = whole ? 0 : 1; i < (whole ? count : 2); ++i)
    for (int k = 0; k < 3; ++k) through[k] += f->vertex[i]->position[k] / (whole ? count : 1);
  const double d = -Dot(through, n);
  // In perspective the eye is the origin, so d is the plane's value there and a negative one means
  // the normal points away. For P1 = (0,0,5) and n = (0,0,2), d is -10, so s becomes -0.5 and the
  // plane (0,0,-1,5), positive at the eye.
  const bool flip = Perspective() ? d < 0 : n[2] > 0;
  const double s = (flip ? -1.0 : 1.0) / length;
  for (int k = 0; k < 3; ++k) f->plane[k] = n[k] * s;
  f->plane[3] = d * s;
  f->flags = flip ? f->flags | kFacetFlipped : f->flags & ~kFacetFlipped;
  const double ax = std::abs(n[0]), ay = std::abs(n[1]), az = std::abs(n[2]);
  // Stores 1, 2 or 3 for x, y or z. Ties go to the later axis: (1,1,0) gives 2 and (1,0,1) gives
  // 3.
  const std::uint32_t axis = (ax > ay && ax > az) ? 1 : (ay > az ? 2 : 3);
  f->flags = (f->flags & ~kFacetAxisMask) | (axis << kFacetAxisShift);
  return true;
}

bool NonZero(const double* n) { return n[0] != 0 || n[1] != 0 || n[2] != 0; }

// The normal flat shading uses for the facet; false when there is none.
bool ShadingNormal(const GroupRec* g, const Facet* f, double n[3]) {
  const std::uint32_t count = FacetVertexCount(f);
  const double* p0 = f->vertex[0]->position;
  if (count <= 2) {
    // Points and lines span no plane, so their normal can come only from the stored vertex
    // normals.
    if (!(g->flags & kGroupStoresNormals)) return false;
    CoordNormal(g, f->vertex[0], n);
    if (count == 2) {
      double b[3];
      CoordNormal(g, f->vertex[1], b);
      if (!NonZero(n) || !NonZero(b)) return false;
      for (int k = 0; k < 3; ++k) n[k] += b[k];
      const double length = std::sqrt(Dot(n, n));
      // Opposite end normals cancel to a zero sum, which has no direction to normalise.
      if (length == 0) return false;
      for (int k = 0; k < 3; ++k) n[k] /= length;
    }
    if (!NonZero(n)) return false;
    const bool away = Perspective() ? Dot(n, p0) > 0 : n[2] > 0;
    if (away)
      for (int k = 0; k < 3; ++k) n[k] = -n[k];
    return true;
  }
  // Relies on SetFacetPlane having run for this facet; its plane is already of unit length and
  // turned towards the eye.
  if (gRenderScene.RayTracingActive) {
    std::memcpy(n, f->plane, 3 * sizeof(double));
    return NonZero(n);
  }
  double length;
  if (!EyeNormal(f, n, &length)) return false;
  const double s = (Away(n, f->vertex[1]->position) ? -1.0 : 1.0) / length;
  for (int k = 0; k < 3; ++k) n[k] *= s;
  return true;
}

std::uint8_t ToByte(float value) {
  const float v = std::round(255.0f * value);  // halves away from zero
  if (!(v > 0)) return 0;                      // also NaN
  // The clamp has to precede the cast, because converting an out-of-range float to an integer type
  // is undefined. An input of 0.5 gives 127.5 and so 128, and 2.0 gives 255.
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

// Computed once and then answered from the flag, so code that moves the coordinates must clear
// kGroupExtentsValid. An empty group is flagged as well, its extents left as they were.
void CalcGroupExtents(GroupRec* g) {
  if (g->flags & kGroupExtentsValid) return;
  if (g->coordCount > 0) {
    StageStatus status("Calculating Extents", "Coordinate", g->coordCount, 256);
    CoordWalk walk = WalkCoords(g);
    float box[6];
    const double* p = walk.At(0)->position;
    // Minima go to 0..2 and maxima to 3..5. Starting both from the first point keeps min <= max,
    // so a value below the minimum need not be tested against the maximum.
    for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = static_cast<float>(p[k]);
    for (std::uint32_t i = 1; i < g->coordCount && !UEAborted(); ++i) {
      p = walk.At(i)->position;
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<float>(p[k]);
        if (v < box[k]) {
          box[k] = v;
        } else if (v > box[k + 3]) {
          box[k + 3] = v;
        }
      }
      status.Poll(i);
    }
    std::memcpy(g->extents, box, sizeof box);
  }
  g->flags |= kGroupExtentsValid;
}

// Answers true at the first box face that survives clipping and has screen extents. With a null
// matrix the extents are used as they stand.
bool CheckGroupExtents(GroupRec* g, const Matrix4* m) {
  double corner[8][3];
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the maximum for x, y and z: corner 5 (binary 101) is x max, y min, z max.
    const double x = g->extents[(i & 1) ? 3 : 0], y = g->extents[(i & 2) ? 4 : 1], z = g->extents[(i & 4) ? 5 : 2];
    double* c = corner[i];
    if (m) {
      for (int k = 0; k < 3; ++k) c[k] = x * m->m[0][k] + y * m->m[1][k] + z * m->m[2][k] + m->m[3][k];
    } else {
      c[0] = x;
      c[1] = y;
      c[2] = z;
    }
    PointPerspective(&c[0], &c[1], &c[2]);
  }
  // Corners are listed around the perimeter, neighbours differing in one bit; any other order
  // would give a self-crossing quadrilateral. The pairs of faces are x min/max, y min/max, z
  // min/max.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  const Facet none{};
  for (const auto& face : kFaces) {
    ScreenFacet s;
    s.count = 4;
    for (int k = 0; k < 4; ++k) s.point[k] = corner[face[k]];
    std::int32_t first, last;
    if (ClipFacet(&s) && CalcFacetExtents(&none, &s, &first, &last)) return true;
  }
  return false;
}

void ClipFacets(GroupRec* g) {
  RenderScene& s = gRenderScene;
  const bool flat = !s.DepthOutput && (g->shadingMode == 0 || g->shadingMode == 1);
  bool flares = false;
  if (s.FlareCount != 0 && (g->flags & kGroupHiddenSurface) && !(g->attributes.Bits(54) & 4)) {
    CalcGroupExtents(g);
    flares = BuildVisibilityList(g);
    // The group is emptied only when all three hold: no ray tracing, no flare left to test against
    // it, and a box that is out of view.
    if (!s.RayTracingActive && !flares && !CheckGroupExtents(g, nullptr)) {
      // Nothing of the group can be seen and it hides no flare.
      g->facetCount = 0;
      if (!UEAborted()) TrimGroup(g);
      return;
    }
  }
  StageStatus status("Checking Facets", "Facet", g->facetCount, 256);
  // The judging threads report through these bits, so the shared counters are changed on one
  // thread only.
  enum : std::uint8_t { kKept = 1, kCulled = 2, kPartlyClipped = 4 };
  const bool tracing = s.RayTracingActive;
  CompactFacetsInBlocks(
      g, status,
      [tracing](Facet* f) {
        const std::uint32_t n = FacetVertexCount(f);
        std::uint8_t word = 0;
        if (!(f->flags & kFacetHidden)) {
          std::uint32_t cut = 0;
          for (std::uint32_t k = 0; k < n; ++k) cut += BeyondClipPlanes(f->vertex[k]->position);
          // With four vertices, four beyond the planes hide the facet, while one to three leave it
          // in place as partly clipped.
          if (cut == n) {
            word |= kCulled;
            // The stored 1 is not the number of vertices cut; kFacetHidden is what tells this case
            // from a facet with one vertex beyond the planes.
            SetFacetClippedCount(f, 1);
            f->flags |= kFacetHidden;
          } else {
            SetFacetClippedCount(f, cut);
            if (cut > 0) word |= kPartlyClipped;
          }
        }
        // Tracing keeps hidden facets too and drops only those of three or more vertices without a
        // plane; otherwise being hidden decides.
        const bool keep = tracing ? (n < 3 || SetFacetPlane(f)) : !(f->flags & kFacetHidden);
        return std::uint8_t(keep ? word | kKept : word);
      },
      // The flare tests and the flat shading stay in the facets' order.
      [&](Facet* f, std::uint8_t word) {
        if (word & kCulled) ++s.counters.facetsCulled;
        if (word & kPartlyClipped) ++s.counters.facetsPartlyClipped;
        if (!(word & kKept)) return false;
        // Once CheckFacetVisibility answers false, the remaining facets skip the test, which makes
        // the result depend on facet order.
        if (flares) flares = CheckFacetVisibility(f);
        if (flat) ShadeFacet(g, f);
        return true;
      });
}

// Replaces the facet's colour with its shaded one, taking the old colour as the surface colour. A
// second call would therefore shade an already shaded result.
void ShadeFacet(GroupRec* g, Facet* f) {
  const std::uint32_t count = FacetVertexCount(f);
  if ((f->flags & kFacetHidden) || (count <= 2 && !(g->flags & kGroupLightsLines))) return;
  const RenderScene& scene = gRenderScene;
  double n[3];
  const bool lit = ShadingNormal(g, f, n);
  double centre[3] = {0, 0, 0};
  for (std::uint32_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) centre[k] += f->vertex[i]->position[k];
  static constexpr double kMean[4] = {1, 0.5, 0.3333333333333333, 0.25};
  // The table is indexed by count - 1, so the facet must have one to four vertices.
  for (double& c : centre) c *= kMean[count - 1];
  const bool fog = (g->attributeFlags & 0x100) != 0;
  // The glow pass is the render of a glow image (its layer), not the light
  // glow of the frame.
  const bool glowPass = scene.currentLayer != 0;
  // Without a normal only fog or glow can still change the colour, so otherwise the facet keeps
  // the one it has.
  if (!lit && !glowPass && !fog) return;

  // The shading functions change the block they shade on: every facet gets
  // a fresh copy of the group's.
  GroupAttributes attributes = g->attributes;
  ShaderVarsRec v{};
  v.group = g;
  v.groupPointers[0] = v.groupPointers[1] = g;
  v.facet = f;
  v.attributes = &attributes;
  v.groupFlags = g->attributeFlags;
  v.cameraToModel = &g->cameraToModel;
  v.samplingGridF = g->samplingGridF;
  v.highlightCutoff = g->highlightCutoff;
  v.alpha = 1;
  v.opacity = 1;
  v.coverage = 1;
  v.transmissionScale = 1;
  v.mapExposure = 1;
  v.lightsOn = 1;
  v.lastBlockX = v.lastBlockY = 0x7FFFFFFF;
  for (int k = 0; k < 3; ++k) {
    v.transmissionWeights[k] = 1;
    v.efxScale[k] = 1;
    v.ambient[k] = scene.ambientColour[k];
  }
  v.threadIndex = v.recursionThread = static_cast<std::uint32_t>(omp_get_thread_num());
  std::memcpy(v.position, centre, sizeof centre);
  std::memcpy(v.seedPosition, centre, sizeof centre);
  v.seed = XYZ2Seed(centre[0], centre[1], centre[2]);
  if (lit) {
    // One normal fills all three roles because nothing is interpolated across the facet. If unlit,
    // they stay zero from the initialisation.
    for (int k = 0; k < 3; ++k) v.normal[k] = v.baseNormal[k] = v.facetNormal[k] = static_cast<float>(n[k]);
  }
  v.distance = v.depth = static_cast<float>(std::sqrt(Dot(centre, centre)));
  // A unit vector from the centre to the eye: centre (0,3,4) has distance 5 and gives
  // (0,-0.6,-0.8). Without perspective the direction is the same everywhere.
  for (int k = 0; k < 3; ++k)
    v.view[k] = Perspective() ? static_cast<float>(-centre[k] / v.distance) : (k == 2 ? -1.0f : 0.0f);

  attributes.word[30] = ByteToUnitTable[f->color.alpha];
  attributes.word[0] = ByteToUnitTable[f->color.red];
  attributes.word[1] = ByteToUnitTable[f->color.green];
  attributes.word[2] = ByteToUnitTable[f->color.blue];
  // Must follow the facet's alpha, which it overrides.
  if (g->attributeFlags & 0x200000) attributes.word[30] = 1;

  // Fog and glow work on the same block after the lighting, so they see its result; the order
  // matters.
  if (lit) CalcShade(&v);
  if (fog) ShadeFog(&v);
  if (glowPass) ShadeGlow(&v);

  f->color.alpha = ToByte(v.alpha);
  f->color.red = ToByte(std::min(v.colour[0], 1.0f));
  f->color.green = ToByte(std::min(v.colour[1], 1.0f));
  f->color.blue = ToByte(std::min(v.colour[2], 1.0f));
}
