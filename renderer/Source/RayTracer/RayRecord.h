#pragma once
// The parts of the ray record that a shading sample carries: the volume
// lists (which closed objects contain a point) and the two ray-differential
// records that carry a pixel's footprint along reflected and refracted rays.
#include <cstdint>

struct GroupRec;

// One medium: the group that encloses the point (null for the outside) and
// its refraction index.
struct VolumeEntry {
  GroupRec* group;
  float refractionIndex;
};

// Entry 0 is the outside medium; entries 1 to count the enclosing groups,
// innermost last.  At most 99 enclosing groups.
constexpr std::uint32_t kMaxVolumes = 99;
struct VolumeList {
  std::uint32_t count;
  VolumeEntry entry[kMaxVolumes + 1];
};

// One neighbour ray of a sample (x: one oversampling step to the left,
// y: one step up): its direction from the eye, that direction carried through
// the current reflection or refraction, where it meets the surface, the
// footprint corner, and how deep the carrying may recurse.
struct RayDifferential {
  double direction[3];
  double carried[3];
  double point[3];
  double footprint[3];
  std::int32_t depthLimit;
};
