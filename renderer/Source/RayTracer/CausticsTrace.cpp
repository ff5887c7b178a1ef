// Tracing caustic photons from their creators to the receivers.
#include "renderer/Source/RayTracer/CausticsTrace.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/CausticsManager.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayRecord.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/services/math/Noise.h"

namespace {

// Starts a photon on a creator's surface and follows it until it ends, storing it on the receivers
// it hits. Create1Photon sets up a first hit and passes it to PhotonRay, which shades the hit,
// works out the outgoing directions and calls itself through Continue for each leg. Photons go
// into the map at the head of the list, so that map must be initialised before tracing starts. A
// false result means a failed store and stops the whole trace; a photon that runs out of ray
// records or hits nothing just ends with true.
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(double v[3]) {
  const double l = std::sqrt(Dot(v, v));
  if (l > 0)
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

// A ray record of the thread for a photon leg from the point along d, never
// hitting `from`; null when the thread has none left.
RayRecord* NewLeg(const double at[3], const double d[3], Facet* from) {
  RayRecord* r = NewRay2(-1);
  if (!r) return nullptr;
  double u[3] = {d[0], d[1], d[2]};
  Normalise(u);
  InitRay(r, at, u, 0);
  r->originFacet = r->skipFacet = from;
  return r;
}

// The surface values of the hit for the light: filter strength and colour,
// reflection and surface colours.
struct HitSurface {
  float filter;
  float filterColour[3];
  float reflection[3];
  float surface[3];
};

bool ShadeHit(RayRecord* r, LightRec* light, HitSurface* s) {
  GroupRec* g = r->hitFacet->group;
  // Shading works on the ray's own copy of the attributes, and the colours below are read back
  // from that copy, so the group's values stay as they are.
  r->materialCopy = g->attributes;
  r->shade.attributes = &r->materialCopy;
  r->shade.parent = nullptr;
  const bool shaded = DoShadeShadowRay(r, light);
  const float* w = r->materialCopy.word;
  s->filter = std::clamp(r->shade.opacity, 0.0f, 1.0f);
  for (int k = 0; k < 3; ++k) {
    s->filterColour[k] = std::clamp(r->shade.transmission[k], 0.0f, 1.0f);
    s->reflection[k] = std::max(0.0f, w[12 + k]);
    s->surface[k] = std::max(0.0f, w[k]);
  }
  return shaded;
}

// The index of the top medium of the list, with its dispersion at w.
double TopIndex(const VolumeList& list, double w) {
  // Entry 0 is the surrounding medium and count is the index of the top one, so an empty list
  // yields the surroundings. Without a group the entry gets no dispersion.
  const VolumeEntry& e = list.entry[std::min(list.count, kMaxVolumes)];
  double n = e.refractionIndex;
  if (w != 0 && e.group) n += e.group->attributes.word[caustics::kDispersion] * w;
  return n;
}

bool Continue(RayRecord* r, const VolumeList* volumes, std::int32_t kind, LightRec* light, const float P[3],
              double weight, std::int32_t depth, double w) {
  const float Q[3] = {static_cast<float>(P[0] * weight), static_cast<float>(P[1] * weight),
                      static_cast<float>(P[2] * weight)};
  return !CastRay(r) || PhotonRay(r, volumes, kind, light, Q, depth, w);
}

}  // namespace

// N must have unit length and point against d, as CalcSurfaceNormal delivers it; the sign of the
// refracted direction depends on that.
void GetRRLVectors(const double d[3], const double N[3], double i1, double i2, double refracted[3],
                   double reflected[3], double* T, double* R) {
  const double m = Dot(d, N);
  for (int k = 0; k < 3; ++k) reflected[k] = d[k] - 2 * m * N[k];
  Normalise(reflected);
  if (i1 == i2) {
    for (int k = 0; k < 3; ++k) refracted[k] = d[k];
    *R = 0;
    *T = 1;
    return;
  }
  const double e = i1 / i2;
  const double kk = e * e * (m * m - 1) + 1;
  // Total reflection: going from index 1.5 to 1 at 60 degrees, kk = 2.25 * (0.25 - 1) + 1 =
  // -0.6875, so no refracted direction exists and R takes everything.
  if (kk < 0) {
    for (int k = 0; k < 3; ++k) refracted[k] = reflected[k];
    *R = 1;
    *T = 0;
    return;
  }
  const double am = std::abs(m);
  for (int k = 0; k < 3; ++k) refracted[k] = e * d[k] + (e * am - std::sqrt(kk)) * N[k];
  Normalise(refracted);
  // Rounding can push a cosine slightly above 1, where acos would return NaN.
  const double a = std::acos(std::min(1.0, am)), b = std::acos(std::min(1.0, std::abs(Dot(refracted, N))));
  const double sp = std::sin(std::abs(a + b));
  // Head on, both angles are 0 and the general formula would divide 0 by 0. Indices 1 and 1.5 give
  // (-0.5 / 2.5) squared, so R = 0.04.
  if (sp == 0) {
    const double r = (i1 - i2) / (i1 + i2);
    *R = r * r;
  } else {
    const double s = std::sin(std::abs(a - b)) / sp;
    const double t = std::tan(std::abs(a - b)) / std::tan(std::abs(a + b));
    *R = (s * s + t * t) / 2;
  }
  *T = 1 - *R;
}

// Weakens the smaller of the two weights and gives the rest to the larger, so they still sum to 1.
// R = 0.04 becomes 0, which saves tracing that leg; R = 0.3 becomes about 0.118 and T about 0.882.
// At 0.5 the weights stay as they are, so the curve has no jump there.
void SmoothWeight(double* T, double* R) {
  double* S = *R <= *T ? R : T;
  double* L = S == R ? T : R;
  if (*S <= 0.15) {
    *S = 0;
  } else if (*S < 0.5) {
    const double x = (*S - 0.15) / 0.35;
    *S = *S * x * x * (3 - 2 * x);
  }
  *L = 1 - *S;
}

void CalcSurfaceNormal(const RayRecord* r, double N[3]) {
  const Facet* f = r->hitFacet;
  float n[3] = {static_cast<float>(f->plane[0]), static_cast<float>(f->plane[1]), static_cast<float>(f->plane[2])};
  if (f->group->flags & kGroupStoresNormals) SmoothHitNormal(f->group, f, r->hitTriangle, r->hitU, r->hitV, n);
  for (int k = 0; k < 3; ++k) N[k] = n[k];
  Normalise(N);
  // The normal is turned to face the incoming ray, whichever side of the facet was hit.
  if (Dot(N, r->direction) > 0)
    for (int k = 0; k < 3; ++k) N[k] = -N[k];
}

bool StoreCausticPhoton(GroupRec* g, const double position[3], const float power[3]) {
  CPhotonMap* map = gCausticMaps;
  if (!map) return true;
  // Comparing with the first node is enough because photons go to one map at a time. A second node
  // for the same map would make AddCausticsTest add its light twice.
  if (!g->photonMaps || g->photonMaps->map != map) {
    auto* node = static_cast<PhotonMapNode*>(AllocateMemoryBlock(sizeof(PhotonMapNode)));
    if (!node) return false;
    *node = {map, g->photonMaps};
    g->photonMaps = node;
  }
  return map->Store(position, power);
}

bool PhotonRay(RayRecord* r, const VolumeList* volumes, std::int32_t kind, LightRec* light, const float P[3],
               std::int32_t depth, double w) {
  Facet* F = r->hitFacet;
  GroupRec* G = F->group;
  // At depth 0 the photon is still on its creator, so nothing is stored there. The power stored is
  // the arriving one, before this surface filters it.
  if (depth >= 1 && IsCausticsReceiver(G, kind) && !StoreCausticPhoton(G, r->hitPoint, P)) return false;
  HitSurface s;
  const bool shaded = ShadeHit(r, light, &s);
  double N[3];
  CalcSurfaceNormal(r, N);
  const double at[3] = {r->hitPoint[0], r->hitPoint[1], r->hitPoint[2]};
  const std::uint32_t flags = G->attributes.Bits(caustics::kFlagWord);

  if (kind == 1 && shaded) {
    float Q[3] = {P[0], P[1], P[2]};
    const float f = s.filter;
    if (f > 0) {
      const float M = std::max({s.filterColour[0], s.filterColour[1], s.filterColour[2]});
      if (M > 0) {
        // With f = 1 and a filter colour of 0.25 in every channel, f2 = 0.5 / 0.25 = 2 and the
        // photon keeps 0.5. Two such crossings, into and out of a body, together keep 0.25.
        const float f2 = M < 1 ? f * std::sqrt(M) / M : f;
        for (int k = 0; k < 3; ++k) Q[k] = P[k] * (s.filterColour[k] * f2 + 1 - f);
      } else {
        for (int k = 0; k < 3; ++k) Q[k] = P[k] * (1 - f);
      }
      if (std::max({Q[0], Q[1], Q[2]}) <= 0.003f) return true;
    }
    // The media on each side: toggling G tells whether the photon leaves it.
    VolumeList inside;
    CopyVolume(&inside, volumes);
    const double nG = G->attributes.word[caustics::kRefractionIndex] + G->attributes.word[caustics::kDispersion] * w;
    // Read before AddVolume changes the list. Entering a body of index 1.5 from surroundings of 1
    // gives index1 = 1 and index2 = 1.5; leaving it swaps them.
    const double before = TopIndex(inside, w);
    const bool leaving = AddVolume(&inside, G) == 1;
    const double index1 = leaving ? nG : before;
    const double index2 = leaving ? TopIndex(inside, w) : nG;
    double refracted[3], reflected[3], T, R;
    GetRRLVectors(r->direction, N, index1, index2, refracted, reflected, &T, &R);
    SmoothWeight(&T, &R);
    // The reflected share is dropped, not handed to T: after weights of 0.882 and 0.118 the photon
    // goes on with 0.882 of its power. Under total reflection T is 0 as well, so the photon ends
    // here.
    if (!(flags & caustics::kFresnelRefraction)) R = 0;
    if (T != 0) {
      RayRecord* leg = NewLeg(at, refracted, F);
      if (!leg) return true;
      const bool ok = Continue(leg, &inside, kind, light, Q, T, depth + 1, w);
      DisposeRay(leg);
      if (!ok) return false;
    }
    if (R != 0) {
      // A mirrored photon stays on its side of the surface.
      RayRecord* leg = NewLeg(at, reflected, F);
      if (!leg) return true;
      const bool ok = Continue(leg, volumes, kind, light, Q, R, depth + 1, w);
      DisposeRay(leg);
      if (!ok) return false;
    }
    return true;
  }
  // A reflection photon bounces once, at its creator. At its next hit it can be stored, and then
  // it falls through to the final return.
  if (kind == 2 && depth == 0) {
    const double m = Dot(r->direction, N);
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = r->direction[k] - 2 * m * N[k];
    float Q[3];
    for (int k = 0; k < 3; ++k) {
      Q[k] = P[k] * s.reflection[k];
      if (flags & caustics::kSurfaceColourReflection) Q[k] *= s.surface[k];
    }
    RayRecord* leg = NewLeg(at, d, F);
    if (!leg) return true;
    VolumeList none;
    none.count = 0;
    none.entry[0] = volumes->entry[0];
    const bool ok = Continue(leg, &none, 2, light, Q, 1, 1, w);
    DisposeRay(leg);
    return ok;
  }
  return true;
}

bool CPhotonCreator::Create1Photon(Facet* facet, std::int32_t kind, LightRec* light) {
  RayRecord* r = NewRay2(-1);
  if (!r) return true;
  // Gives the ray record back on every return path below.
  struct Release {
    RayRecord* r;
    ~Release() { DisposeRay(r); }
  } release{r};
  double d[3] = {direction[0], direction[1], direction[2]};
  Normalise(d);
  InitRay(r, origin, d, 0);
  r->originFacet = r->skipFacet = facet;
  std::int32_t s = 0;
  double u = 0, v = 0;
  // The first hit is filled in by hand instead of cast, so the origin must lie on the facet; a
  // point outside it yields no photon, which is not a failure.
  if (!FacetContainsPoint(facet, origin, &s, &u, &v)) return true;
  r->hitFacet = facet;
  for (int k = 0; k < 3; ++k) r->hitPoint[k] = origin[k];
  r->hitTriangle = s;
  r->hitU = u;
  r->hitV = v;
  r->hitDistance = 0;

  float colour[3] = {light->colour[0], light->colour[1], light->colour[2]};
  double w = 0;
  if (light->photonKind != 0 && kind == 1 && light->photonColours) {
    const std::uint32_t H = light->photonKind == 1 ? 3 : 6;
    // The origin picks one of H colours, and w spreads them evenly from 0 to 1: with H = 3, c = 1
    // gives w = 0.5. PhotonRay adds w times the dispersion to the index, so each colour bends
    // differently.
    const std::uint32_t c = XYZ2Seed(origin[0], origin[1], origin[2]) % H;
    for (int k = 0; k < 3; ++k) colour[k] = light->photonColours[c * 3 + k];
    w = double(c) / double(H - 1);
  }
  if (powerScale != 1)
    for (float& c : colour) c = static_cast<float>(c * powerScale);
  VolumeList volumes;
  volumes.count = 0;
  volumes.entry[0] = VolumeEntry{nullptr, gRenderScene.background.scale};
  return PhotonRay(r, &volumes, kind, light, colour, 0, w);
}
