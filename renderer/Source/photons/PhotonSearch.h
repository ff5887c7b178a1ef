#pragma once
// The bounded lists of nearest photons that the photon searches fill, one
// pair per light and render thread, and the estimates made from them.
#include <cstdint>

#include "renderer/Source/photons/PhotonRec.h"
#include "renderer/services/memory/TVector.h"

struct CPoint;

// One found photon, with room for the values an estimate decodes from it.
struct PhotonDistEntry {
  float dist2;
  const PhotonRec* photon;
  float weight;  // negative for a photon from the back side
  float power[3];
  float direction[3];
  float normal[3];
};

// Entry 0 holds no photon; the list keeps the size - 1 nearest accepted
// photons, in arrival order until it first fills up, sorted from then on.
class CPhotonDistVec {
 public:
  CPhotonDistVec() = default;
  ~CPhotonDistVec();
  CPhotonDistVec(const CPhotonDistVec&) = delete;
  CPhotonDistVec& operator=(const CPhotonDistVec&) = delete;
  CPhotonDistVec(CPhotonDistVec&& other) noexcept;
  CPhotonDistVec& operator=(CPhotonDistVec&& other) noexcept;
  // The copy of a vector of lists: a buffer of its own with the entries copied.
  bool CopyFrom(const CPhotonDistVec& other);

  // Grows or shrinks the entry buffer to n entries, keeping min(old, n).
  bool ResizeEntries(std::int32_t n);
  // Starts a search with `size` entry positions (at most the capacity).
  void Start(std::int32_t size);
  void Insert(float dist2, const PhotonRec* photon, float weight);

  // The irradiance of the found photons (with the marker's colour for
  // photons from the back and the second-normal correction); the baker's
  // front/back form; and the baker's form over a group of points.
  void IrradGet(const float normal[3], const float* secondNormal, float out[3]) const;
  void IrradDbl(float frontBack[6]) const;
  // The baker's block estimate at each point of a list linked through
  // `next`, from one gather at the first: added to each point's data and
  // copied into its output.  The entries keep the last point's values.
  void IrradDbl(CPoint* first);

  PhotonDistEntry* entries = nullptr;
  std::int32_t size = 0;
  std::int32_t capacity = 0;
  std::int32_t found = 0;
  std::uint8_t sorted = 0;
  float expected = 0;
  float radius = 0;
  float radius2 = 0;
  std::int32_t secondSize = 0;
  // Non-null: photons from the back are taken; at shading time it points at
  // the surface's transmission colour, which filters them.
  const float* twoSided = nullptr;
  // Whether photons from the back are filtered by the marker's colour (the
  // baker's marker is not a colour).
  bool markerIsColour = false;

 private:
  // Every field but the entry buffer.
  void TakeSettings(const CPhotonDistVec& other);
  // The radius squared and ratio of the estimate: the farthest kept distance
  // once the list filled up, else the list's own radius.
  void EstimateRadius(float* r2, float* ratio) const;
};

// A render thread's search state for one light: list 0 (lookup radius 1)
// and list 1 (lookup radius 2) with the query normals.
struct CPhotonDistBlock {
  // A copy with lists of its own.
  bool CopyFrom(const CPhotonDistBlock& other);
  // Stores the normals at unit length and the marker into both lists.
  void Setup(const float normal[3], const float* secondNormal, const float* twoSided, bool markerIsColour);
  // The list a photon goes to: list 0 for first-hit photons and whenever
  // its radius is not the smaller one.
  CPhotonDistVec& ListFor(const PhotonRec& p) {
    return (PhotonFirstHit(p) || lists[0].radius >= lists[1].radius) ? lists[0] : lists[1];
  }

  TVector<CPhotonDistVec> lists;
  bool hasSecondNormal = false;
  float normal[3] = {0, 0, 0};
  float secondNormal[3] = {0, 0, 0};
};

// The weight of a photon at a query surface of normal n, or false when the
// photon is not taken (from behind a one-sided surface, or a first-hit
// photon whose line of travel meets the tangent plane outside the radius).
// Updates d2 for first-hit photons (the projected distance).
bool PhotonWeight(const PhotonRec& p, const float q[3], const float n[3], bool twoSided, float radius2, float* d2,
                  float* weight);
