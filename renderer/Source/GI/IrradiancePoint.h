#pragma once
// The points of the secondary irradiance cache: world-space samples on
// surfaces seen in mirrors and through glass, with their footprint octagon
// held inline, and the links that join neighbouring computed points.
#include <atomic>
#include <cstdint>

#include "renderer/Source/GI/OcTree.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/memory/ChunkArray.h"

struct CIPoint;

// One directed link of a point's fan; the angle is -1 until the fan is
// ordered, then in [0, 2 pi) ascending along the list.
struct CILink {
  CILink* mNext;
  float mAngle;
  CIPoint* mPoint;
};

// Cache point flags besides those of the grid points.
constexpr std::uint32_t kIPointNodeMark = 0x400;     // member of the group being gathered
constexpr std::uint32_t kIPointPlaced = 0x800;       // placed in a node / visited
constexpr std::uint32_t kIPointReflected = 0x2000;   // the hit ended a reflected ray
constexpr std::uint32_t kIPointRefracted = 0x4000;   // the hit ended a refracted ray
constexpr std::uint32_t kIPointKeptSource = 0x8000;  // traced from a source the next slab keeps
constexpr std::uint32_t kIPointGIAllowed = 0x10000;
constexpr std::uint32_t kIPointNoGlossy = 0x400000;  // glossy compatibility tests skipped

// The common fields come first (CAPoint: `link` is the temporary pointer of
// the node builder and the packing, never a cell list); the fan has its own
// head so that no pointer is read as another type.
struct CIPoint : CAPoint {
  CILink* mILink;
  std::uint32_t mIndex;  // place in the list the point belongs to now
  std::uint64_t reserved;
  COctagon octagon;
  float glossy[3];
  float view[3];

  CIPoint* Temp() const { return static_cast<CIPoint*>(link); }
  void SetTemp(CIPoint* p) { link = p; }
  void GetBox(COctBox* box) const;
  // The relative radius of a position in the inline octagon (1 on its
  // boundary, 100 far outside).
  double RelRadius(const double query[3], double limit = 1) const;
  // Narrows the octagon so that the position lies just inside it.
  bool Adjust2Pos(const double query[3]);
  std::uint8_t Low() const { return std::uint8_t(LoadFlags(this) & 0xFF); }
  void SetLow(std::uint8_t b);
  void OrFlags(std::uint32_t bits) {
    std::atomic_ref<std::uint32_t>(flags).fetch_or(bits, std::memory_order_relaxed);
  }
  void ClearFlags(std::uint32_t bits) {
    std::atomic_ref<std::uint32_t>(flags).fetch_and(~bits, std::memory_order_relaxed);
  }
};

// Point order: by the index of the facet's group, then x, y ascending, then
// z descending.
bool operator<(const CIPoint& a, const CIPoint& b);
// Heapsort of the whole array in point order.
void SortIrradPoints(CChunkArray<CIPoint>& points);

// The join weight of two cache points (JoinWeight of the grid points).
double JoinWeight(const CIPoint* a, const CIPoint* b);
// The colour-difference test of two cache points: true when their light
// differs too much to be averaged (irradiance, and glossy colour when on).
bool IsBigColorDiff(const CIPoint* a, const CIPoint* b);
// The glossy weight of two points by their view directions.
float GlossyCompatible(const CIPoint* a, const CIPoint* b);
// The process-wide colour limits of the test above (set per cache build).
extern float gIrradColorLimit;
extern float gIrradGlossyLimit;
// The largest glossy colour a shading weight b may leave out of a lookup.
float GlossyThreshold(float b);

// A list of point pointers, 8,188 a chunk.
using CIPointList = CChunkArray<CIPoint*>;
