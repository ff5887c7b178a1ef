#pragma once
// The light volumes and glows that a ray segment passes: fog volumes blend
// towards their colour by their summed amount, glows add (or keep the
// brightest channel).  Shared by the shading of ray hits, escaping rays and
// the glow pass.
#include <cstdint>

struct LightRec;

struct SegmentVolumeSum {
  float amount = 0;            // A, at most 1
  float colour[3] = {0, 0, 0}; // C, the volumes' blended colour
  float glow[3] = {0, 0, 0};   // G
  bool volume = false, glowed = false;
  bool merged = false;         // a colour answer has been taken

  // Merges one volume answer (amount a, colour c).  With opacityOnly only
  // the amounts add up.  An answer of amount 0 or less changes nothing.
  void AddVolume(float a, const float c[3], bool opacityOnly);
  // Adds a glow of colour c at amount a: summed when `adds`, else the
  // per-channel maximum stays.
  void AddGlow(float a, const float c[3], bool adds);
  // colour + (C - colour) A, then + G.
  void ApplyTo(float colour[3]) const;
};

// Walks the lights of the list for the segment from start to end (mode: 0
// a camera ray open beyond its end, otherwise a closed segment); glows are
// skipped when `withGlows` is false.  True when any light contributed.
bool AddSegmentVolumes(LightRec* lights, const double start[3], const double end[3], std::int32_t mode,
                       bool opacityOnly, bool withGlows, std::uint32_t* seed, SegmentVolumeSum* sum);
