#pragma once
// Caustic photons from a creator's surface: refracted through it (kind 1)
// or mirrored once (kind 2), and stored where they cross a receiver, in the
// frame's current caustics map.
#include <cstdint>

struct Facet;
struct GroupRec;
struct LightRec;
struct RayRecord;
struct VolumeList;

class CPhotonCreator {
 public:
  // Traces one photon from the origin on the facet; false only when a
  // photon or node could not be stored.  A photon with no ray record left,
  // or whose origin is not on its facet, is dropped.
  bool Create1Photon(Facet* facet, std::int32_t kind, LightRec* light);

  double direction[3] = {0, 0, 0};
  double origin[3] = {0, 0, 0};
  double powerScale = 1;
};

// The photon at the ray's hit: stored when it reached a receiver after its
// first surface, then refracted or mirrored on.
bool PhotonRay(RayRecord* ray, const VolumeList* volumes, std::int32_t kind, LightRec* light, const float power[3],
               std::int32_t depth, double wavelength);
// Refracted and reflected directions of unit d at unit normal N (turned
// against d) from index1 into index2, and the Fresnel weights.
void GetRRLVectors(const double d[3], const double N[3], double index1, double index2, double refracted[3],
                   double reflected[3], double* T, double* R);
// The smaller weight below 0.15 goes, up to 0.5 it is eased in; the larger
// is what is left.
void SmoothWeight(double* T, double* R);
// The facet's normal at the hit (smooth when the group stores normals),
// turned against the ray.
void CalcSurfaceNormal(const RayRecord* ray, double N[3]);
// Appends the photon to the current map, giving the group a node for it.
bool StoreCausticPhoton(GroupRec* group, const double position[3], const float power[3]);
