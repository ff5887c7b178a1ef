#pragma once
// Photon tracing: queuing photons as 'PHOT' jobs of the ray tracer's job
// table, and tracing each through the scene, storing it at diffuse hits.
#include <cstdint>

struct LightRec;
struct RayRecord;

// The 'PHOT' job: a queued photon.
struct PhotonJob {
  std::uint32_t kind;
  std::uint32_t size;
  LightRec* light;
  std::uint32_t seed;
  float origin[3];
  float direction[3];
  float power[3];
  double time;
};
static_assert(sizeof(PhotonJob) == 64);

// A photon's random generator: the next state, as [0, 1) and as [-1, 1).
inline std::uint32_t PhotonStep(std::uint32_t s) { return s * 1103515245u + 12345u; }
inline double PhotonUnsigned(std::uint32_t s) { return double(s) * (1.0 / 4294967296.0); }
inline double PhotonSigned(std::uint32_t s) { return double(static_cast<std::int32_t>(s)) * (1.0 / 2147483648.0); }

// Queues one photon; a queue of more than 8191 jobs is traced first.
// False on abort or when the job could not be had ('PHGL' -1).
bool Shoot1Photon(std::uint32_t seed, LightRec* light, const float origin[3], const float direction[3],
                  const float power[3], double time);
// Traces one photon and stores it at its diffuse hits; false on abort, with
// no ray record, or when storing failed.
bool Shoot1Photon_Prim(std::uint32_t seed, LightRec* light, const float origin[3], const float direction[3],
                       const float power[3], double time);
// A cosine-weighted direction about the unit normal, drawn in world space.
void DiffuseDirection(std::uint32_t* seed, const float normal[3], double out[3]);
// The distance from the point to the farthest corner of the scene's box.
double GetMaxRayDist(const double origin[3]);
// Prepares the record for a photon ray from the origin along the unit direction.
void InitRay(RayRecord* ray, const double origin[3], const double direction[3], double time);
