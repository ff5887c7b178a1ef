// Lens flares hidden by the geometry between the camera and the light.
#include <cmath>
#include <cstring>
#include <limits>

#include "renderer/Source/FacetParams.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

// Decides which lights lose their flare because a facet stands in front of them.
// BuildVisibilityList must run first for a group: it links the pending lights whose line of sight
// may meet the group's box. CheckFacetVisibility then tests one facet at a time against that list
// and unlinks the lights it hides. The eye is the origin, so a light's position is also the
// direction towards it. The list, the flare count and the lights' flags are shared scene state,
// and a hidden light stays hidden for later groups.
constexpr double kTiny = static_cast<double>(4.999999873689376e-6f);

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Excluded(const GroupRec* g, const LightRec* light) {
  if (!g->lightExclusion || light->index < 0) return false;
  const auto i = static_cast<std::uint32_t>(light->index);
  // One bit per light, highest bit first: light 10 is mask 0x20 of byte 1. A light beyond the end
  // of the block is not excluded.
  return i / 8 < GetBlockSize(g->lightExclusion) && (g->lightExclusion[i / 8] & (0x80u >> (i % 8))) != 0;
}

// Whether the line of sight from the eye to the light may cross the box.
bool MayCross(const double box[2][3], const double* l) {
  // For each axis, kind 0 means the box lies wholly on the positive side of the eye, 2 on the
  // negative side, and 1 that its range contains the eye. `t` is the fraction of the way to the
  // light at which the line reaches the nearer face.
  int kind[3];
  double t[3];
  for (int a = 0; a < 3; ++a) {
    if (box[0][a] > 0) {
      kind[a] = 0;
      t[a] = box[0][a] / l[a];
    } else if (box[1][a] < 0) {
      kind[a] = 2;
      t[a] = box[1][a] / l[a];
    } else {
      kind[a] = 1;
      t[a] = -1;
    }
    // A line parallel to the faces never reaches them; -1 replaces the infinity from the division
    // so that this axis does not win as the entry.
    if (l[a] == 0) t[a] = -1;
  }
  if (kind[0] == 1 && kind[1] == 1 && kind[2] == 1) return true;  // the eye is inside the box's ranges
  // The line can be inside the box only after passing the last of the near faces, so the largest
  // `t` marks the entry.
  const int entry = (t[0] > t[1] && t[0] > t[2]) ? 0 : (t[0] <= t[1] && t[1] > t[2]) ? 1 : 2;
  for (int b = 0; b < 3; ++b) {
    if (b == entry) continue;
    const double p = l[b] * t[entry];
    // With x from 2 to 4, y from 1 to 2, z from -1 to 1 and the light at (4, 8, 0), entry is at t
    // = 0.5 on x, where y is already 4, past 2: a miss. The test does not check that the box is
    // nearer than the light, so true only means that the facets must be tested.
    if ((kind[b] == 0 && p > box[1][b]) || (kind[b] == 2 && p < box[0][b])) return false;
  }
  return true;
}

// The facet's plane N . p = K in eye space, with its projection axes.
struct FacetPlane {
  double n[3];
  double k;
  std::int32_t axis;
  // Borrowed pointers to the facet's vertex positions, valid only as long as those vertices are.
  const double* v[4];
  int count;
  double p[4], q[4];  // the vertices on the projection axes
};

void PlaneOf(const Facet* f, FacetPlane* fp) {
  fp->count = static_cast<int>(FacetVertexCount(f));
  for (int i = 0; i < fp->count; ++i) fp->v[i] = f->vertex[i]->position;
  if (gRenderScene.RayTracingActive) {
    std::memcpy(fp->n, f->plane, sizeof fp->n);
    // The stored plane has the form N . p + d = 0, so its constant changes sign here.
    fp->k = -f->plane[3];
  } else {
    double n[3];
    CrossNormal(fp->v[0], fp->v[1], fp->v[2], n);
    double length = std::sqrt(Dot(n, n));
    if (length < 1e-10) {
      PolygonNormal(fp->v, fp->count, n);  // first three vertices collinear
      length = std::sqrt(Dot(n, n));
    }
    if (length < 1e-10) {
      // A facet without area gets a zero normal; its product with any light is then 0, and the
      // caller's kTiny test passes it over.
      n[0] = n[1] = n[2] = 0;
    } else {
      // The normal is turned towards the eye: in perspective by its product with a vertex,
      // otherwise by its z alone.
      const bool away = gRenderScene.camera.projection.perspective ? Dot(fp->v[1], n) > 0 : n[2] > 0;
      for (double& c : n) c = (away ? -c : c) / length;
    }
    std::memcpy(fp->n, n, sizeof n);
    fp->k = Dot(fp->v[0], n);
  }
  bool sign;
  FindFacetAxis(fp->n[0], fp->n[1], fp->n[2], &fp->axis, &sign);
  for (int i = 0; i < fp->count; ++i) ProjectOntoAxes(fp->axis, fp->v[i], &fp->p[i], &fp->q[i]);
}

// Whether a point of the facet's plane lies inside the facet (a fan of
// triangles from the first vertex).
bool Inside(const FacetPlane& fp, const double* point) {
  double x, y;
  ProjectOntoAxes(fp.axis, point, &x, &y);
  // Solves point = s * a + t * b from the first vertex. In the square (0,0), (4,0), (4,4), (0,4),
  // the point (1,3) gives t = 0.75, s = -0.5 in the first triangle, outside, and t = 0.5, s = 0.25
  // in the second, inside.
  const double d1 = x - fp.p[0], d2 = y - fp.q[0];
  for (int i = 2; i < fp.count; ++i) {
    const double a1 = fp.p[i - 1] - fp.p[0], a2 = fp.q[i - 1] - fp.q[0];
    const double b1 = fp.p[i] - fp.p[0], b2 = fp.q[i] - fp.q[0];
    double s, t;
    // The general solution divides by a1, so a1 = 0 needs its own form. A triangle without area
    // leads to an infinity or NaN, which fails the range test below.
    if (a1 != 0) {
      t = (d2 * a1 - d1 * a2) / (a1 * b2 - a2 * b1);
      s = (d1 - b1 * t) / a1;
    } else {
      t = d1 / b1;
      s = (d2 - b2 * t) / a2;
    }
    if (t >= 0 && t <= 1 && s >= 0 && s + t <= 1) return true;
  }
  return false;
}

// The facet's bounds on the screen, worked out on demand; `box` holds nothing usable until Make
// has set `made`.
struct ScreenBox {
  bool made = false;
  double box[4];  // minimum x, minimum y, maximum x, maximum y
  void Make(const FacetPlane& fp) {
    made = true;
    for (int i = 0; i < fp.count; ++i) {
      double x = fp.v[i][0], y = fp.v[i][1], z = fp.v[i][2];
      PointPerspective(&x, &y, &z);
      if (i == 0 || x < box[0]) box[0] = x;
      if (i == 0 || y < box[1]) box[1] = y;
      if (i == 0 || x > box[2]) box[2] = x;
      if (i == 0 || y > box[3]) box[3] = y;
    }
  }
  bool Overlaps(const float* light) const {
    return box[0] <= light[2] && box[2] >= light[0] && box[1] <= light[3] && box[3] >= light[1];
  }
};

// Hides the sample points of a light with a size that the facet covers;
// true when none is left.
bool HideSamples(const FacetPlane& fp, FlareRec* flare) {
  // Without a sample array the count alone decides.
  if (!flare->samples) return flare->visibleSamples <= 0;
  for (std::uint32_t i = 0; i < flare->sampleCount && flare->visibleSamples > 0; ++i) {
    float* s = flare->samples[i];
    const double sd[3] = {s[0], s[1], s[2]};
    const double ns = Dot(fp.n, sd);
    if (!(std::abs(ns) > kTiny)) continue;  // also a hidden point (NaN)
    const double f = fp.k / ns;
    const double on[3] = {sd[0] * f, sd[1] * f, sd[2] * f};
    if (!Inside(fp, on)) continue;
    // NaN marks the sample as used up: its product with any later normal is NaN, so it is not
    // counted down twice.
    s[2] = std::numeric_limits<float>::quiet_NaN();
    --flare->visibleSamples;
  }
  return flare->visibleSamples <= 0;
}

}  // namespace

bool BuildVisibilityList(GroupRec* g) {
  RenderScene& s = gRenderScene;
  s.flareVisibilityList = nullptr;
  // Appending through a tail pointer keeps the lights in scene order.
  LightRec** tail = &s.flareVisibilityList;
  for (LightRec* light = s.lights; light; light = light->next) {
    light->visibilityNext = nullptr;
    if (!(light->flags & kLightFlarePending) || Excluded(g, light)) continue;
    // Growing the box by the light's radius lets a test of its centre stand for the whole light.
    const double grow = light->radius > 0 ? light->radius : 0;
    const double box[2][3] = {{g->extents[0] - grow, g->extents[1] - grow, g->extents[2] - grow},
                              {g->extents[3] + grow, g->extents[4] + grow, g->extents[5] + grow}};
    if (!MayCross(box, light->position)) continue;
    *tail = light;
    tail = &light->visibilityNext;
  }
  return s.flareVisibilityList != nullptr;
}

bool CheckFacetVisibility(const Facet* f) {
  // Such a facet can hide nothing, so the list stays as it is and the answer is to go on.
  if ((f->flags & kFacetHidden) || FacetVertexCount(f) < 3) return true;
  RenderScene& s = gRenderScene;
  FacetPlane fp;
  PlaneOf(f, &fp);
  ScreenBox screen;
  bool result = false;
  LightRec** link = &s.flareVisibilityList;
  while (LightRec* light = *link) {
    const double q = Dot(fp.n, light->position);
    bool occluded = false;
    // The ratio is how far along the way from the eye to the light the plane is met. With normal
    // (0, 0, -1), k = -5 and the light at z = 20 it is 0.25, in between; with the light at z = 4
    // it is 1.25, behind the light.
    if (std::abs(q) > kTiny && fp.k / q > 0 && fp.k / q < 1) {
      if (light->radius > 0 && light->flare) {
        // The bounds are made at most once per facet, and only for a light with a size; point
        // lights use them as a quick rejection if they happen to exist.
        if (!screen.made) screen.Make(fp);
        occluded = screen.Overlaps(light->flare->screenBounds) && HideSamples(fp, light->flare);
      } else if (!(screen.made && light->flare && !screen.Overlaps(light->flare->screenBounds))) {
        const double t = fp.k / q;
        const double at[3] = {light->position[0] * t, light->position[1] * t, light->position[2] * t};
        occluded = Inside(fp, at);
      }
    }
    if (occluded) {
      // Without the pending flag BuildVisibilityList leaves this light out for the groups that
      // follow, and the occluded state makes DrawFlares skip it.
      light->flags &= ~kLightFlarePending;
      light->state |= kLightOccluded;
      *link = light->visibilityNext;
      light->visibilityNext = nullptr;
      --s.FlareCount;
    } else {
      result = true;
      // The link moves on only past a light that stays; after an unlink it already leads to the
      // next one.
      link = &light->visibilityNext;
    }
  }
  return result;
}
