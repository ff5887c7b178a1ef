// Translucent shadow rays: the path through shadow-casting objects, and the
// light lost inside translucent ones on the way.
#include <algorithm>
#include <cmath>
#include <omp.h>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/lights/LightFunctions.h"

namespace {

constexpr std::uint32_t kCastsShadows = 0x200;
constexpr std::uint32_t kTranslucentObject = 0x40000000;

float Max3(const float c[3]) { return std::max({c[0], c[1], c[2]}); }

// The group must not be null here, unlike in Translucent below, so callers test a sample's group
// first.
bool CastsShadowFor(const GroupRec* g, const LightRec* light) {
  return (g->attributeFlags & kCastsShadows) && !ShadowExcluded(g, light);
}

bool Translucent(const GroupRec* g) { return g && (g->attributeFlags & kTranslucentObject); }

double Distance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Writes the next entry of the path; false when the path is full.
DistanceList::Entry* Record(DistanceList* path, GroupRec* g, const double point[3]) {
  // Stays null when the path is full: the surface still filters the light, but its length and
  // weight are not kept. The first entry has length 0, and each later one the distance from the
  // point recorded before.
  DistanceList::Entry* written = nullptr;
  if (path->count == 0) {
    written = &path->entry[0];
    *written = {g, 0, 0};
  } else if (path->count < kDistanceSegments) {
    written = &path->entry[path->count];
    *written = {g, static_cast<float>(Distance(point, path->lastPoint)), 0};
  }
  for (int k = 0; k < 3; ++k) path->lastPoint[k] = point[k];
  if (path->count < kDistanceSegments) ++path->count;
  return written;
}

void RefractionIndexOfOrigin(RayRecord* r) {
  r->mediumIndex = r->shade.originVolumes.entry[r->shade.originVolumes.count].refractionIndex;
}

}  // namespace

DistanceList* GetDistanceList(std::int32_t thread) {
  const RayTracerFrame& f = theRayFrame;
  const std::uint32_t t = thread < 0 ? static_cast<std::uint32_t>(omp_get_thread_num()) : static_cast<std::uint32_t>(thread);
  if (!f.distanceLists || t >= f.threadCount) return nullptr;
  return f.distanceLists[t];
}

// Works in two steps: the loop goes from hit to hit towards the light, filters C at ordinary
// surfaces and notes the shadow casters in the thread's path; CalcTranslucency then takes off what
// the translucent stretches absorb.
bool ShadowTranslucentRay(ShaderVarsRec* v, LightRec* light, const double S[3], const double Ein[3], float C[3]) {
  const std::uint32_t thread = v->threadIndex;
  const bool gi = ThreadFlag(GIRayActive, thread);
  double D[3] = {Ein[0] - S[0], Ein[1] - S[1], Ein[2] - S[2]};
  // Below 0 means absorption without a fade. It becomes the shadow distance only when the light
  // lies farther away than that and the segment is cut.
  double limit = -1;
  if ((light->flags & kLightReciprocal) && light->shadowDistance > 0) {
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (len > light->shadowDistance) {
      for (double& d : D) d *= light->shadowDistance / len;
      limit = light->shadowDistance;
    }
  }
  double start[3] = {S[0], S[1], S[2]};
  bool moved = false;
  const bool ownTranslucent = (v->groupFlags & kTranslucentObject) && !gi;
  if (ownTranslucent && v->group && (v->group->flags & kGroupStoresNormals)) {
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    const double unit[3] = {D[0] / len, D[1] / len, D[2] / len};
    moved = CalcPushPosition(static_cast<std::int32_t>(thread), v, &start[0], &start[1], &start[2], unit);
    // The start has moved but the end must not, so D is measured again from the new start to the
    // old end.
    if (moved)
      for (int k = 0; k < 3; ++k) D[k] = S[k] + D[k] - start[k];
  }
  const double E[3] = {start[0] + D[0], start[1] + D[1], start[2] + D[2]};
  RayRecord* r = PrepareShadowRecord(v, start, D, Max3(C));
  DistanceList* path = GetDistanceList(static_cast<std::int32_t>(thread));
  // Without a record or a path list nothing can be traced, and the light counts as unblocked with
  // its colour unchanged.
  if (!r || !path) return true;
  // A pushed start no longer lies on the sample's facet, so that facet must be open to a hit
  // again.
  r->skipFacet = moved ? nullptr : v->facet;
  r->sharedVertexTest = !ownTranslucent;
  CopyVolume(&r->shade.originVolumes, &v->originVolumes);
  RefractionIndexOfOrigin(r);

  path->count = 0;
  if (v->group && CastsShadowFor(v->group, light)) Record(path, v->group, start);
  if (path->count) path->entry[0].weight = 0;

  while (CastRay(r)) {
    GroupRec* g = r->hitFacet->group;
    DistanceList::Entry* written = CastsShadowFor(g, light) ? Record(path, g, r->hitPoint) : nullptr;
    float a = 0;
    // A translucent object is not shaded here and a stays 0, so its surface does not filter C; its
    // share of the loss comes from the recorded lengths afterwards.
    if (!Translucent(g)) {
      if (light->secondFlags & kAreaObjectLight) {
        std::uint8_t handled = 0;
        if (CalcLightPortal(r, light, C, &handled, static_cast<std::int32_t>(thread))) return true;
      }
      if (!ShadeShadowRay(r, light)) {
        C[0] = C[1] = C[2] = 0;
        return false;
      }
      a = r->shade.opacity;
    }
    if (a > 0) {
      const float* T = r->shade.transmission;
      // The weight is the loss in the most dimmed channel: a smallest transmission of 0.5 with a =
      // 0.8 gives 0.4.
      if (written) written->weight = (1 - std::min({T[0], T[1], T[2]})) * a;
      FilterShadowColour(a, T, C);
      if (Max3(C) < kShadowThreshold) return false;
    }
    for (int k = 0; k < 3; ++k) {
      r->origin[k] = r->hitPoint[k];
      r->direction[k] = E[k] - r->hitPoint[k];
    }
    r->hitDistance = r->hitWindowLow = r->hitWindowHigh = 1;
    r->skipFacet = r->hitFacet;
    r->hitFacet = nullptr;
    r->sharedVertexTest = 0;
    CopyVolume(&r->shade.originVolumes, &r->shade.surfaceVolumes);
    RefractionIndexOfOrigin(r);
  }

  if (ThicknessRec* thick = v->thickness) {
    // Starts at 1 for the sample's own surface, then counts the hits on its group. Only an even
    // count, where the path comes out again, adds a thickness: for groups A, B, A the lengths of
    // entries 1 and 2 are summed up to the first return to A. Odd paths still count as rays.
    std::uint32_t crossings = 1;
    for (std::uint32_t i = 1; i < path->count; ++i) crossings += path->entry[i].group == v->group;
    ++thick->rays;
    if (crossings % 2 == 0 && path->count >= 2) {
      for (std::uint32_t i = 1; i < path->count; ++i) {
        thick->sum += path->entry[i].length;
        if (path->entry[i].group == v->group) break;
      }
    }
  }
  return CalcTranslucency(path, C, limit);
}

// Walks the path backwards, from the light's end to the point, with a volume list that tells which
// object each stretch lies in. An empty path leaves the colour as it is.
bool CalcTranslucency(const DistanceList* path, float C[3], double x) {
  const std::uint32_t n = path->count;
  if (n == 0) return true;
  VolumeList inside{};
  AddVolume(&inside, path->entry[n - 1].group);
  double L = 0;
  // L starts as the whole path length and loses each stretch in turn, so it is the distance from
  // the point to the near end of the current one. With lengths 2 and 3 it goes from 5 to 2, then
  // to 0.
  if (n >= 2 && x > 0)
    for (std::uint32_t i = 1; i < n; ++i) L += path->entry[i].length;
  for (std::uint32_t j = n - 1; j-- > 0;) {
    GroupRec* cur = inside.count ? inside.entry[inside.count].group : nullptr;
    bool in = Translucent(cur);
    const double a = path->entry[j + 1].length;
    GroupRec* G = path->entry[j].group;
    // The innermost object is read before this call changes the list. A result of 1 for a
    // translucent group charges the stretch to that group instead.
    if (AddVolume(&inside, G) == 1 && Translucent(G)) {
      cur = G;
      in = true;
    }
    if (x > 0) L -= a;
    // Stretches outside translucent objects, of no length, or beginning at or beyond the limit
    // absorb nothing.
    if (!in || !(a > 0) || !(x < 0 || L < x)) continue;
    const float* w = cur->attributes.word;
    const float s = w[kWordTranslucencyScale];
    const double a2 = a / s;
    float e[3];
    // The exponent has no minus sign, so absorption values below zero are what dims: a value of
    // -0.5, a scale of 2 and a length of 4 give exp(-1), about 0.37.
    for (int k = 0; k < 3; ++k) e[k] = static_cast<float>(std::exp(w[kWordAbsorption + k] * a2));
    if (x <= 0) {
      for (int k = 0; k < 3; ++k) C[k] *= e[k];
    } else {
      // Gives back part of the loss in proportion to the distance: at L = 2 of a limit of 4, a
      // factor of 0.4 in each channel gets 0.5 * 0.6 = 0.3 added and becomes 0.7. Next to the
      // point L is 0 and the absorption is full.
      const float m = static_cast<float>(L / x) * (1 - std::min({e[0], e[1], e[2]}));
      for (int k = 0; k < 3; ++k) C[k] *= e[k] + m;
    }
    if (Max3(C) < kShadowThreshold) return false;
  }
  // Applied once for the object the path starts in, whatever the lengths, and so also to a path of
  // a single entry.
  if (GroupRec* first = path->entry[0].group; Translucent(first)) {
    const float f = first->attributes.word[kWordTranslucency];
    for (int k = 0; k < 3; ++k) C[k] *= f;
  }
  return true;
}
