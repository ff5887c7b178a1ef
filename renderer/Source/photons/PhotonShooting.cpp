// Tracing photons from the lights through the scene.
#include "renderer/Source/photons/PhotonShooting.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "base/fourcc.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/TraceSegment.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonJobs.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kPhotonJobKind = Atlas::MakeFourCC("PHOT");
constexpr std::uint32_t kQueueLimit = 8191;
constexpr float kDarkest = 1.0f / 255.0f;
constexpr int kMaxPassThrough = 1000;  // surfaces of opacity 0 crossed by one photon at most

float Largest(const float c[3]) { return std::max({c[0], c[1], c[2]}); }
float Mean(const float c[3]) { return (c[0] + c[1] + c[2]) / 3.0f; }
double Dot(const double* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(double d[3]) {
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (l > 0)
    for (int k = 0; k < 3; ++k) d[k] /= l;
}

// Advances the caller's seed in place, so a photon's random choices follow from the seed it was
// shot with.
double Draw(std::uint32_t* s) {
  *s = PhotonStep(*s);
  return PhotonUnsigned(*s);
}

// The falloff of a light's dropoff record at the distance: its table up to
// the record's distance, the inverse-square law beyond.
float Dropoff(const DropoffRec* d, double distance) {
  // A light without a usable dropoff record is not attenuated.
  if (!d || !(d->distance > 0)) return 1;
  if (distance <= d->distance) {
    const auto i = static_cast<std::int32_t>(distance / d->distance * (kDropoffTableSize - 1));
    return d->table[std::clamp(i, 0, kDropoffTableSize - 1)];
  }
  // Continues from the last table value: at twice the record's distance, a quarter of it remains.
  const double r = d->distance / distance;
  return static_cast<float>(d->table[kDropoffTableSize - 1] * r * r);
}

// What the photon meets at a hit.
struct Surface {
  float opacity;
  float transmission[3];
  float specular[3];
  float diffuse[3];
  float normal[3];  // towards the side the photon came from
  bool entering;    // the photon meets the facet's front
  float index;      // refraction index behind the surface when entering
};

void Evaluate(RayRecord* r, LightRec* light, Surface* s) {
  const Facet* f = r->hitFacet;
  GroupRec* g = f->group;
  // Shading works on the ray's own copy of the group's attributes, and the colours below are read
  // from that copy once shading is done.
  r->materialCopy = g->attributes;
  r->shade.attributes = &r->materialCopy;
  r->shade.parent = nullptr;
  DoShadeShadowRay(r, light);
  const float* w = r->materialCopy.word;
  s->opacity = std::clamp(r->shade.opacity, 0.0f, 1.0f);
  for (int k = 0; k < 3; ++k) {
    s->transmission[k] = std::clamp(r->shade.transmission[k], 0.0f, 1.0f);
    s->diffuse[k] = std::max(0.0f, w[k]);
    s->specular[k] = std::max(0.0f, w[12 + k]);
  }
  s->index = w[37];
  const double plane[3] = {f->plane[0], f->plane[1], f->plane[2]};
  // Travelling along the plane's normal means leaving through the facet's back, so the normal is
  // flipped to face the photon.
  const bool back = r->direction[0] * plane[0] + r->direction[1] * plane[1] + r->direction[2] * plane[2] > 0;
  s->entering = !back;
  for (int k = 0; k < 3; ++k) s->normal[k] = static_cast<float>(back ? -plane[k] : plane[k]);
  if (g->flags & kGroupStoresNormals) SmoothHitNormal(g, f, r->hitTriangle, r->hitU, r->hitV, s->normal);
}

// Continues the ray from its hit along the new direction.
void Restart(RayRecord* r, const double direction[3], double time) {
  // The hit point and facet are saved first because InitRay rebuilds the record they come from;
  // the facet marks are set after it for the same reason.
  double origin[3] = {r->hitPoint[0], r->hitPoint[1], r->hitPoint[2]};
  Facet* at = r->hitFacet;
  double d[3] = {direction[0], direction[1], direction[2]};
  Normalise(d);
  InitRay(r, origin, d, time);
  r->originFacet = r->skipFacet = at;
}

}  // namespace

// Takes the farther box face on each axis, which gives the distance to the farthest corner. In a
// box from 0 to 10, the origin (2, 5, 5) gives (8, 5, 5), about 10.7, so no hit inside the box
// lies beyond it.
double GetMaxRayDist(const double o[3]) {
  const RayTracerFrame& f = theRayFrame;
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = std::max(std::abs(o[k] - f.sceneBoxMin[k]), std::abs(o[k] - f.sceneBoxMax[k]));
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Also resets the path length and medium on each restart, which is why Shoot1Photon_Prim keeps its
// own running distance and refraction index.
void InitRay(RayRecord* r, const double origin[3], const double direction[3], double) {
  PrepareSegmentRay(r, origin, direction, GetMaxRayDist(origin), nullptr, omp_get_thread_num());
  r->kindMask = kRayGI;
  r->mediumIndex = 1;
  r->pathLength = 0;
}

// Picks a cosine-weighted direction around N, which should have unit length. The cross product of
// a random vector with N gives a tangent, and a uniform draw of the squared cosine sets the tilt:
// u = 0.25 gives a = 0.5, or 60 degrees off the normal.
void DiffuseDirection(std::uint32_t* seed, const float N[3], double out[3]) {
  const Matrix4& m = gRenderScene.camera.viewMatrix;
  double t[3] = {0, 0, 0}, length = 0;
  // A vector that is tiny or parallel to N gives no usable tangent and is drawn again. If all
  // attempts fail, b is 0 and the direction is along N.
  for (int attempt = 0; attempt < 64 && length < 1e-6; ++attempt) {
    double w[3];
    for (double& c : w) {
      *seed = PhotonStep(*seed);
      c = PhotonSigned(*seed);
    }
    double r[3];
    for (int k = 0; k < 3; ++k) r[k] = w[0] * m[0][k] + w[1] * m[1][k] + w[2] * m[2][k];
    t[0] = r[1] * N[2] - r[2] * N[1];
    t[1] = r[2] * N[0] - r[0] * N[2];
    t[2] = r[0] * N[1] - r[1] * N[0];
    length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  }
  const double u = Draw(seed);
  const double a = std::sqrt(u), b = length > 0 ? std::sqrt(1 - u) / length : 0;
  for (int k = 0; k < 3; ++k) out[k] = a * N[k] + b * t[k];
}

// Queues the photon as a job instead of tracing it. The arrays are copied into the job, so the
// caller may reuse them at once.
bool Shoot1Photon(std::uint32_t seed, LightRec* light, const float origin[3], const float direction[3],
                  const float power[3], double time) {
  if (UEAborted()) return false;
  // A full queue is worked off before more is added, which bounds the memory taken by waiting
  // jobs.
  if (NumThreadJobs() > kQueueLimit) {
    EndThreads();
    if (UEAborted()) return false;
  }
  auto* job = reinterpret_cast<PhotonJob*>(PutJob(kPhotonJobKind, sizeof(PhotonJob)));
  if (!job) {
    UEMemoryError(Atlas::MakeFourCC("PHGL"), -1, sizeof(PhotonJob), nullptr);
    return false;
  }
  job->light = light;
  job->seed = seed;
  for (int k = 0; k < 3; ++k) {
    job->origin[k] = origin[k];
    job->direction[k] = direction[k];
    job->power[k] = power[k];
  }
  job->time = time;
  return !UEAborted();
}

bool Shoot1Photon_MP(ThreadJob* j) {
  if (UEAborted()) return false;
  const auto* job = reinterpret_cast<const PhotonJob*>(j);
  return Shoot1Photon_Prim(job->seed, job->light, job->origin, job->direction, job->power, job->time);
}

bool Shoot1Photon_Prim(std::uint32_t seed, LightRec* light, const float origin[3], const float direction[3],
                       const float power[3], double time) {
  CPhotonManager& m = thePhotonManager;
  const std::int32_t index = light->photonMapIndex;
  if (index < 0 || std::uint32_t(index) >= m.Lights().Count()) return false;
  const PhotonLightEntry& e = m.Lights()[index];
  RayRecord* r = NewRay(-1);
  if (!r) return false;
  // Gives the ray back on every way out of the function, including the early return when Store
  // fails.
  struct Release {
    RayRecord* r;
    ~Release() { DisposeRay(r); }
  } release{r};

  double o[3] = {origin[0], origin[1], origin[2]}, d[3] = {direction[0], direction[1], direction[2]};
  Normalise(d);
  InitRay(r, o, d, time);
  // P is the power the photon carries onward. Adjustments meant only for the stored photon are
  // made on a copy below.
  float P[3] = {power[0], power[1], power[2]};
  const bool parallel = (light->flags & kLightParallel) != 0;
  const float saturation = m.Saturation();
  float medium = 1;
  double travelled = 0;
  bool first = true;
  std::int32_t bounces = 0, passed = 0;
  while (!UEAborted() && CastRay(r)) {
    travelled += r->hitDistance;
    Surface s;
    Evaluate(r, light, &s);
    double next[3] = {r->direction[0], r->direction[1], r->direction[2]};
    // Fully clear surfaces are crossed without using up a bounce or the first-hit state, so they
    // have a limit of their own.
    if (s.opacity == 0) {
      if (++passed > kMaxPassThrough) break;
      Restart(r, next, time);
      continue;
    }
    // With a mean transmission of 0.4 and opacity 0.5 the threshold is 0.3, and a larger draw
    // sends the photon through.
    if (Draw(&seed) > (1 - Mean(s.transmission)) * s.opacity) {
      // Transmitted: bent when the index behind the surface differs.
      const float behind = s.entering ? s.index : 1.0f;
      if (behind != medium && behind > 0) {
        double bent[3];
        // The bent direction is used either way, but the medium changes only when the call reports
        // success.
        if (RefractDirection(r->direction, s.normal, double(medium) / behind, bent)) medium = behind;
        for (int k = 0; k < 3; ++k) next[k] = bent[k];
      }
      for (int k = 0; k < 3; ++k) P[k] *= s.transmission[k];
      Restart(r, next, time);
    } else {
      const float ps = Mean(s.specular), pd = Mean(s.diffuse) + ps;
      // Ends photons on nearly black surfaces and keeps the division below from having a zero
      // divisor.
      if (pd < 0.001f) break;
      // Chooses mirror or diffuse by their share: specular 0.3 and diffuse 0.6 reflect a third of
      // the photons.
      if (ps / pd > Draw(&seed)) {
        const double c = Dot(r->direction, s.normal);
        for (int k = 0; k < 3; ++k) {
          next[k] = r->direction[k] - 2 * c * s.normal[k];
          P[k] *= s.specular[k];
        }
        Restart(r, next, time);
      } else {
        if (Largest(s.diffuse) < kDarkest) break;
        // Direct hits are stored only for lights that ask for them. The power stored is what
        // arrives, before the surface's diffuse colour is applied.
        if (!first || (e.flags & kPhotonStoreDirect)) {
          float stored[3] = {P[0], P[1], P[2]};
          if (light->dropoff) {
            const float f = Dropoff(light->dropoff, travelled);
            for (float& c : stored) c *= f;
          }
          bool keep = true;
          // Drawn even when the near test does not apply, so the later draws keep their place in
          // the sequence.
          const double u = Draw(&seed);
          if (!parallel && travelled < e.nearDistance) {
            // Thins out photons close to the light and strengthens the survivors to match. At
            // distance 2, cosine 0.5 and near distance 10, b is 0.4: a draw above it drops the
            // photon, and a kept one gets 2.5 times the power. The floor of 0.05 limits the gain
            // to 20.
            const double b = travelled / std::max(std::abs(Dot(r->direction, s.normal)), 0.0001) / e.nearDistance;
            if (b < 1) {
              if (u > b) {
                keep = false;
              } else {
                for (float& c : stored) c = static_cast<float>(c / std::max(b, 0.05));
              }
            }
          }
          // The spread of a parallel light over its rectangle; without the
          // rectangle's sizes there is nothing to spread over.
          if (keep && parallel && first && light->softSize != 0 && e.sizeU * e.sizeV > 0) {
            const double t = std::tan(light->softSize * 3.14159265358979323846 / 180 * 0.5) * travelled;
            // Scales by the area the rectangle has grown to. With sides of 10, an angle of 90
            // degrees and distance 5, t is 5 and f = 15 x 15 / 100 = 2.25.
            const double f = (e.sizeU + t) * (t + e.sizeV) / (double(e.sizeU) * e.sizeV);
            for (float& c : stored) c = static_cast<float>(c * f);
          }
          if (keep) {
            std::uint8_t bytes[4];
            EncodePower(stored, bytes);
            const double at[3] = {r->hitPoint[0], r->hitPoint[1], r->hitPoint[2]};
            if (!m.Store(bytes, at, r->direction, s.normal, std::uint32_t(index), first))
              return m.SetMemError(kChunkBytes);
          }
        }
        const float q = (e.flags & kPhotonRadiosityEnergy) ? r->hitFacet->group->radiosityReflectance : e.energyBias;
        // Decides whether the photon goes on after being stored, so one that ends here still
        // counts in the map.
        if (q < Draw(&seed)) break;
        DiffuseDirection(&seed, s.normal, next);
        float c[3] = {s.diffuse[0], s.diffuse[1], s.diffuse[2]};
        if (saturation < 1) {
          const float k = 1 - saturation;  // surfaces carry no desaturation of their own
          const float top = Largest(c);
          // Pulls the channels towards the largest: saturation 0.5 turns (0.8, 0.4, 0) into (0.8,
          // 0.6, 0.4).
          for (float& v : c) v += k * (top - v);
        }
        for (int k = 0; k < 3; ++k) P[k] *= c[k];
        Restart(r, next, time);
      }
    }
    // Transmission, mirror and diffuse steps all count, so a limit of 2 lets the photon meet up to
    // three surfaces that are not fully clear.
    if (++bounces > e.bounces || Largest(P) < kDarkest) break;
    // Glass and mirrors clear the flag too, so what is stored behind them is not a first hit.
    first = false;
  }
  return !UEAborted();
}
