// The caustics of one light: buffers, photons and maps.
#include "renderer/Source/RayTracer/CausticsManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/Source/RayTracer/CausticsTrace.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/text/PString.h"

using namespace caustics;

// Turns one light into caustics maps by finding which cells of light reach a creator first and
// sending a photon from each cell that stays unhidden. Exec runs the steps in a fixed order: light
// frame and cell size, one buffer per illuminated creator, bounds, allocation, filling, hiding,
// photons, and lastly normalising and building the maps. Each step uses what the one before left
// in the manager, so none can be moved. A parallel light fills only the parallel list and any
// other light only the radial one, so the passes over the other list do nothing. A false result at
// any step ends the run, and the buffers are released on the way out.
ProgressCounter CausticsProgress{};

namespace {

constexpr double kPi = std::numbers::pi;

float Word(const GroupRec* g, int k) { return g->attributes.word[k]; }

// Kind 1 looks at the first attribute and 2 at the second, which the callers pass as refraction
// and reflection. Kind 3 accepts either and 4 needs both.
bool ByKind(const GroupRec* g, std::int32_t kind, int first, int second) {
  const bool a = Word(g, first) > 0, b = Word(g, second) > 0;
  switch (kind) {
    case 1: return a;
    case 2: return b;
    case 3: return a || b;
    case 4: return a && b;
    default: return false;
  }
}

void SetupProgress(std::uint64_t scale, std::uint64_t total) { CausticsProgress = {scale, 0, total, 0}; }

// Sets the progress to where a group's pass must end, however many steps it made.
class ProgressGuard {
 public:
  // The end is fixed up front, so a group advances the progress by its facet count even if its
  // pass steps once per cell or returns early. This keeps the sum in line with facetsToScan.
  explicit ProgressGuard(const GroupRec* g) : end_(CausticsProgress.current + g->facetCount) {}
  ~ProgressGuard() { CausticsProgress.current = end_; }
  ProgressGuard(const ProgressGuard&) = delete;
  ProgressGuard& operator=(const ProgressGuard&) = delete;

 private:
  std::uint64_t end_;
};

// Visits the group's polygon facets in order as light-space facets;
// false from the visitor ends the walk with false.
template <class F>
bool ForEachLightFacet(const LightFrame& frame, GroupRec* g, F&& visit) {
  if (!g->firstFacetChunk) return true;
  FacetWalk walk = WalkFacets(g);
  // Counts only the facets passed to the visitor, not those skipped. EvalBoxRad and ScanGroupRad
  // depend on this numbering to match a facet with its box.
  std::uint32_t r = 0;
  for (std::uint32_t i = 0; i < g->facetCount; ++i) {
    Facet* f = walk.At(i);
    if (!FacetTakesPart(f)) continue;
    LightFacet lf;
    MakeLightFacet(frame, f, &lf);
    if (!visit(lf, r++)) return false;
  }
  return true;
}

template <class T>
T* NewRecord() {
  void* p = AllocateMemoryBlock(sizeof(T));
  // The block is raw memory, so the record is constructed in place; FreeRecord must end its life,
  // as it runs the destructor before releasing the block.
  return p ? new (p) T() : nullptr;
}

template <class T>
void FreeRecord(T* t) {
  t->~T();
  ReleaseMemoryBlock(t);
}

// Strict, so ranges that merely touch do not overlap: 0 to 2 against 2 to 3 is false. A range of
// zero width does not overlap anything either.
bool Overlaps1D(double aMin, double aMax, double bMin, double bMax) { return std::max(aMin, bMin) < std::min(aMax, bMax); }

// The light's falloff over a distance: inverse square, range or none.
double DistanceFalloff(const LightRec* l, double r) {
  // With a rangeValue of 100, a distance of 5 gives 4, so the result may exceed 1.
  if (l->internalFlags & kLightInverseSquare) return l->rangeValue / (r * r);
  // Falls linearly: a rangeValue of 0.01 gives 0.75 at distance 25.
  if (l->flags & kLightRange) return r >= LightRange(l) ? 0 : 1 - r * l->rangeValue;
  return 1;
}

}  // namespace

bool IsGroupIlluminated(const GroupRec* g, const LightRec* l) { return !GroupExcluded(g, l); }

bool IsCausticsCreator(const GroupRec* g, std::int32_t kind) {
  return ByKind(g, kind, kRefractionIntensity, kReflectionIntensity);
}

bool IsCausticsReceiver(const GroupRec* g, std::int32_t kind) {
  return ByKind(g, kind, kRefractionReceive, kReflectionReceive);
}

bool IsCausticsLight(const LightRec* l) { return l->photonReals[0] > 0; }

// The result is a factor, not a length: Init1PhotonMap and BuildProbe multiply it by
// cellSizeOverPi.
double GetPhotonRadius(const GroupRec* g, std::int32_t kind) {
  if (kind == 1) return 20.0 * Word(g, kRefractionSize);
  if (kind == 2) return 20.0 * Word(g, kReflectionSize);
  return 20;
}

bool MakesCausticsMap(const GroupRec* g, std::int32_t kind) {
  // A creator with a size of zero gets no map, though it still gets a buffer.
  return IsCausticsCreator(g, kind) && GetPhotonRadius(g, kind) > 0;
}

// Callers treat false as a request to stop and return false themselves.
bool CausticsProgressStep() {
  ++CausticsProgress.current;
  return ProgressTick(&CausticsProgress);
}

CCausticsManager::~CCausticsManager() {
  // DestroyBuffers leaves both lists empty, so running it again after Exec does no harm.
  DestroyBuffers();
  facetBoxes.FreeAll();
}

void CCausticsManager::BuildActualLight() {
  double X[3], Y[3], Z[3];
  LightAxes(light, X, Y, Z);
  for (int k = 0; k < 3; ++k) {
    frame.origin[k] = light->position[k];
    frame.axis[0][k] = X[k];
    frame.axis[1][k] = Y[k];
    frame.axis[2][k] = Z[k];
  }
  // One cell covers 1 / photonReals[0] of area, so 400 gives an edge of 0.05. The lower bound
  // keeps the edge from growing past about 316.
  cellSize = std::sqrt(1 / std::max(double(light->photonReals[0]), 1e-5));
  cellSizeOverPi = cellSize / kPi;
  polarLimit = kPi;
  // The cone is stored as a cosine: 0.5 limits the light to pi / 3 from its axis. The clamp keeps
  // acos from returning NaN.
  if (light->flags & kLightSpot) polarLimit = std::acos(std::clamp(light->cone, -1.0f, 1.0f));
}

// Makes the buffers empty and without bounds; EvalBuffersBoxes and AllocateBuffers complete them.
// Appending through a tail pointer keeps them in the order of the scene's groups.
bool CCausticsManager::BuildBuffersList() {
  DestroyBuffers();
  facetsToScan = 0;
  const bool parallel = (light->flags & kLightParallel) != 0;
  ParallelBuffer** parTail = &parallelBuffers;
  RadialBuffer** radTail = &radialBuffers;
  std::uint64_t facets = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!IsGroupIlluminated(g, light)) continue;
    // Each illuminated group is walked once by the hiding pass, creator or not.
    facets += g->facetCount;
    if (!IsCausticsCreator(g, 3)) continue;
    // A creator is walked a second time when its own buffer is filled.
    facets += g->facetCount;
    if (parallel) {
      ParallelBuffer* b = NewRecord<ParallelBuffer>();
      if (!b) return false;
      b->group = g;
      *parTail = b;
      parTail = &b->next;
    } else {
      RadialBuffer* b = NewRecord<RadialBuffer>();
      if (!b) return false;
      b->group = g;
      *radTail = b;
      radTail = &b->next;
    }
  }
  facetsToScan = static_cast<std::uint32_t>(std::min<std::uint64_t>(facets, UINT32_MAX));
  return true;
}

bool CCausticsManager::EvalBoxPar(ParallelBuffer* b) {
  bool first = true;
  ForEachLightFacet(frame, b->group, [&](const LightFacet& f, std::uint32_t) {
    for (std::int32_t c = 0; c < f.count; ++c)
      for (int k = 0; k < 3; ++k) {
        const double v = f.corner[c][k];
        if (first || v < b->box[k]) b->box[k] = v;
        if (first || v > b->box[3 + k]) b->box[3 + k] = v;
        // Cleared only after z, so the first corner seeds all three axes. A group with no polygon
        // facet keeps the zero box.
        if (k == 2) first = false;
      }
    return true;
  });
  return true;
}

bool CCausticsManager::EvalBoxRad(RadialBuffer* b) {
  b->half[0].box.Clear();
  b->half[1].box.Clear();
  // All radial buffers share one array of facet boxes, and each remembers where its own begin.
  b->firstFacetBox = facetBoxes.Count();
  return ForEachLightFacet(frame, b->group, [&](const LightFacet& f, std::uint32_t) {
    // One pair is made for each visited facet, even one outside the light's cone, so that start
    // plus visiting number finds it later.
    SphereBoxPair* pair = facetBoxes.Alloc();
    if (!pair) return false;
    MakeSphereBox(&pair->half[0], &pair->half[1], f.corner, f.count);
    for (int h = 0; h < 2; ++h)
      if (!pair->half[h].Empty() && pair->half[h].thetaMin < polarLimit) b->half[h].box.Merge(pair->half[h]);
    return true;
  });
}

bool CCausticsManager::EvalBuffersBoxes() {
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next) EvalBoxPar(b);
  for (RadialBuffer* b = radialBuffers; b; b = b->next)
    if (!EvalBoxRad(b)) return false;
  return true;
}

bool CCausticsManager::AllocateBuffers() {
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next)
    if (!b->Init(cellSize)) return false;
  for (RadialBuffer* b = radialBuffers; b; b = b->next) {
    // The distance at which an angular cell should be cellSize wide. Without a usable value, the
    // distance from the light to the group's origin stands in.
    double d = light->photonReals[1];
    if (!(d >= 1e-4)) {
      const double* t = b->group->modelToCamera[3];
      double s = 0;
      for (int k = 0; k < 3; ++k) s += (t[k] - light->position[k]) * (t[k] - light->position[k]);
      d = std::sqrt(s);
    }
    // Init divides by this distance. For a cell of 0.05 at distance 10, a row is about 0.005
    // radians high.
    d = std::max(d, 1e-4);
    for (RadialZBuffer& h : b->half)
      if (!h.Init(cellSize, d, polarLimit)) return false;
  }
  return true;
}

bool CCausticsManager::ScanGroupPar(ParallelBuffer* b) {
  ProgressGuard guard(b->group);
  const double cell = cellSize;
  return ForEachLightFacet(frame, b->group, [&](const LightFacet& f, std::uint32_t) {
    const double* n = f.normal;
    // A facet seen edge-on covers no sample point, and z below divides by this component.
    if (std::abs(n[2]) <= 1e-10) return true;
    // Widened to 64 bits so that adding one to a saturated index cannot overflow.
    const std::int64_t i0 = CaustFloor(f.box[0] / cell), i1 = std::int64_t(CaustFloor(f.box[3] / cell)) + 1;
    const std::int64_t j0 = CaustFloor(f.box[1] / cell), j1 = std::int64_t(CaustFloor(f.box[4] / cell)) + 1;
    for (std::int64_t i = i0; i <= i1; ++i)
      for (std::int64_t j = j0; j <= j1; ++j) {
        if (!b->Contains(std::int32_t(i), std::int32_t(j))) continue;
        double p[2];
        CellSamplePoint(std::int32_t(i), std::int32_t(j), cell, p);
        if (!PointInFacetXY(f, p)) continue;
        // Solves the plane equation for z at the sample point: normal (0, 0.6, 0.8), k = 8 and p =
        // (0, 5) give (8 - 3) / 0.8 = 6.25.
        const double z = (f.k - n[0] * p[0] - n[1] * p[1]) / n[2];
        if (!b->StoreDepth(b->CellIndex(std::int32_t(i), std::int32_t(j)), z, f.facet)) return false;
        if (!CausticsProgressStep()) return false;
      }
    return true;
  });
}

bool CCausticsManager::ScanGroupRad(RadialBuffer* b) {
  ProgressGuard guard(b->group);
  return ForEachLightFacet(frame, b->group, [&](const LightFacet& f, std::uint32_t r) {
    // Valid only while the facets are visited in the same order as in EvalBoxRad.
    const SphereBoxPair& pair = facetBoxes[b->firstFacetBox + r];
    for (int h = 0; h < 2; ++h) {
      const SphereBox& box = pair.half[h];
      // Repeats the test used when the bounds were merged, so facets outside the light's cone are
      // not scanned.
      if (!box.Empty() && box.thetaMin < polarLimit && !b->half[h].ScanFacet(f, box)) return false;
    }
    return CausticsProgressStep();
  });
}

bool CCausticsManager::FillBuffers() {
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next)
    if (!ScanGroupPar(b)) return false;
  for (RadialBuffer* b = radialBuffers; b; b = b->next)
    if (!ScanGroupRad(b)) return false;
  // Only filling needs the stored boxes; the hiding pass works out its own, as it also visits
  // groups that are not creators.
  facetBoxes.FreeAll();
  return true;
}

// Lets one group hide cells of the other creators' buffers. The buffers worth testing are chosen
// once per group, then narrowed again for each facet.
bool CCausticsManager::ScanOverlapPar(GroupRec* g) {
  if (!parallelBuffers) return true;
  ProgressGuard guard(g);
  ParallelBuffer* own = nullptr;
  if (IsCausticsCreator(g, 3))
    for (ParallelBuffer* b = parallelBuffers; b; b = b->next)
      if (b->group == g) own = b;
  ParallelBuffer* selected = nullptr;
  ParallelBuffer** tail = &selected;
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next) {
    b->selectedNext = nullptr;
    if (own) {
      // A group's own buffer is left out, as filling has already kept its nearest facets. A buffer
      // that ends before this group begins in z cannot be hidden by it.
      if (b == own || !(b->box[5] > own->box[2])) continue;
      // Buffers apart from this one in x or y share no cells with it.
      if (own->box[0] > b->box[3] || own->box[1] > b->box[4] || b->box[0] > own->box[3] || own->box[4] < b->box[1])
        continue;
    }
    *tail = b;
    // The chosen buffers are chained through a link inside the records, so no memory is needed;
    // the chain is rebuilt for each group.
    tail = &b->selectedNext;
  }
  if (!selected) return true;
  const double cell = cellSize;
  return ForEachLightFacet(frame, g, [&](const LightFacet& f, std::uint32_t) {
    if (!CausticsProgressStep()) return false;
    double u[6];
    bool any = false;
    for (ParallelBuffer* b = selected; b; b = b->selectedNext) {
      // Not on z: a facet wholly between the light and the creator hides
      // it too; each cell's depth decides.
      b->selected = Overlaps1D(f.box[0], f.box[3], b->box[0], b->box[3]) &&
                    Overlaps1D(f.box[1], f.box[4], b->box[1], b->box[4]);
      if (!b->selected) continue;
      for (int k = 0; k < 3; ++k) {
        // Grows the bounds around all buffers this facet overlaps. The first one overwrites u,
        // which is not initialised.
        u[k] = any ? std::min(u[k], b->box[k]) : b->box[k];
        u[3 + k] = any ? std::max(u[3 + k], b->box[3 + k]) : b->box[3 + k];
      }
      any = true;
    }
    if (!any) return true;
    double lo[3], hi[3];
    for (int k = 0; k < 2; ++k) {
      // Limits the loops to cells that can matter: a facet from 0 to 100 over buffers from 40 to
      // 45, with cell 1, visits columns 40 to 46.
      lo[k] = std::max(u[k], f.box[k]);
      hi[k] = std::min(u[3 + k], f.box[3 + k]);
      if (lo[k] > hi[k]) return true;
    }
    const double* n = f.normal;
    if (std::abs(n[2]) <= 1e-10) return true;
    const std::int64_t i0 = CaustFloor(lo[0] / cell), i1 = std::int64_t(CaustFloor(hi[0] / cell)) + 1;
    const std::int64_t j0 = CaustFloor(lo[1] / cell), j1 = std::int64_t(CaustFloor(hi[1] / cell)) + 1;
    for (std::int64_t i = i0; i <= i1; ++i)
      for (std::int64_t j = j0; j <= j1; ++j) {
        double p[2];
        // The same sample point as in ScanGroupPar, so the two depths are compared on the same
        // ray.
        CellSamplePoint(std::int32_t(i), std::int32_t(j), cell, p);
        if (!PointInFacetXY(f, p)) continue;
        const double z = (f.k - n[0] * p[0] - n[1] * p[1]) / n[2];
        for (ParallelBuffer* b = selected; b; b = b->selectedNext)
          if (b->selected && b->Contains(std::int32_t(i), std::int32_t(j)))
            b->Overlap(b->CellIndex(std::int32_t(i), std::int32_t(j)), z);
      }
    return true;
  });
}

// The counterpart of ScanOverlapPar for the other lights, comparing distances along rays instead
// of depths.
bool CCausticsManager::ScanOverlapRad(GroupRec* g) {
  if (!radialBuffers) return true;
  ProgressGuard guard(g);
  RadialBuffer* own = nullptr;
  if (IsCausticsCreator(g, 3))
    for (RadialBuffer* b = radialBuffers; b; b = b->next)
      if (b->group == g) own = b;
  RadialBuffer* selected = nullptr;
  RadialBuffer** tail = &selected;
  for (RadialBuffer* b = radialBuffers; b; b = b->next) {
    b->selectedNext = nullptr;
    if (own) {
      if (b == own) continue;
      bool near = false;
      for (int h = 0; h < 2; ++h) {
        const SphereBox &S = own->half[h].box, &B = b->half[h].box;
        if (S.Empty() || B.Empty()) continue;
        // Matching halves are compared, so azimuth needs no wrapping. The other buffer must reach
        // beyond this group's nearest point and share some directions with it.
        near = near || (B.rMax > S.rMin && std::min(S.phiMax, B.phiMax) - std::max(S.phiMin, B.phiMin) >= 0 &&
                        std::min(S.thetaMax, B.thetaMax) - std::max(S.thetaMin, B.thetaMin) >= 0);
      }
      if (!near) continue;
    }
    *tail = b;
    tail = &b->selectedNext;
  }
  if (!selected) return true;
  return ForEachLightFacet(frame, g, [&](const LightFacet& f, std::uint32_t) {
    SphereBox box[2];
    MakeSphereBox(&box[0], &box[1], f.corner, f.count);
    if (!CausticsProgressStep()) return false;
    for (int h = 0; h < 2; ++h) {
      if (box[h].Empty() || !(box[h].thetaMin < polarLimit)) continue;
      for (RadialBuffer* b = selected; b; b = b->selectedNext) b->half[h].OverlapFacet(f, box[h]);
    }
    return true;
  });
}

bool CCausticsManager::ScanOverlapping() {
  // Every illuminated group can hide a creator, whether or not it makes caustics itself. Groups
  // the light excludes are passed over and cast no shadow here.
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!IsGroupIlluminated(g, light)) continue;
    if (!ScanOverlapPar(g) || !ScanOverlapRad(g)) return false;
  }
  return true;
}

// Must follow the hiding pass, as it reads the final covered counts.
void CCausticsManager::CalcCountsInfo() {
  std::uint64_t maps = 0, photons = 0;
  auto count = [&](const GroupRec* g, std::uint64_t covered) {
    // A group makes up to two maps, and each covered cell sends one photon for each of them: 500
    // cells with both kinds count as 2 maps and 1000 photons.
    const std::uint64_t m = std::uint64_t(MakesCausticsMap(g, 1)) + std::uint64_t(MakesCausticsMap(g, 2));
    if (covered > 0) maps += m;
    photons += m * covered;
  };
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next) count(b->group, b->covered);
  for (RadialBuffer* b = radialBuffers; b; b = b->next)
    count(b->group, std::uint64_t(b->half[0].covered) + b->half[1].covered);
  mapsToBuild = static_cast<std::uint32_t>(std::min<std::uint64_t>(maps, UINT32_MAX));
  photonsToCreate = static_cast<std::uint32_t>(std::min<std::uint64_t>(photons, UINT32_MAX));
}

// The manager keeps no pointer to the map; callers test it for null, and Exec later reaches the
// maps through gCausticMaps.
CPhotonMap* CCausticsManager::Init1PhotonMap(GroupRec* g, std::int32_t kind) {
  CPhotonMap* map = NewRecord<CPhotonMap>();
  if (map) map->Init(g, kind, light, GetPhotonRadius(g, kind) * cellSizeOverPi);
  return map;
}

bool CCausticsManager::CreatePhotonsPar(ParallelBuffer* b, std::int32_t kind) {
  if (b->covered == 0) return true;
  CPhotonCreator creator;
  // A 64-bit counter lets the loop end even when x1 is the largest 32-bit value.
  for (std::int64_t i = b->x0; i <= b->x1; ++i)
    for (std::int64_t j = b->y0; j <= b->y1; ++j) {
      ParCellEntry* e[2];
      const std::int32_t n = b->GetCellEntries(std::int32_t(i), std::int32_t(j), e);
      for (std::int32_t k = 0; k < n; ++k) {
        double p[3];
        CellSamplePoint(std::int32_t(i), std::int32_t(j), cellSize, p);
        // CellSamplePoint fills x and y only; the stored depth completes the light-space hit
        // point.
        p[2] = e[k]->depth;
        frame.ToWorld(p, creator.origin);
        // Light travels away from the plane through the light on both sides, so a hit at negative
        // depth is approached against the axis.
        const double sign = e[k]->depth < 0 ? -1 : 1;
        for (int c = 0; c < 3; ++c) creator.direction[c] = sign * frame.axis[2][c];
        creator.powerScale = DistanceFalloff(light, e[k]->depth);
        // A photon without power is not made, but the step below still counts it because
        // photonsToCreate does.
        if (creator.powerScale != 0 && !creator.Create1Photon(e[k]->facet, kind, light)) return false;
        if (!CausticsProgressStep()) return false;
      }
    }
  return true;
}

bool CCausticsManager::CreatePhotonsRad(RadialZBuffer* h, std::int32_t kind) {
  if (h->box.Empty() || h->covered == 0) return true;
  CPhotonCreator creator;
  const bool spot = (light->flags & kLightSpot) != 0;
  for (std::int32_t i = h->firstRow; i <= h->lastRow; ++i) {
    const RadialRow& row = *h->Row(i);
    // Must give the same directions as ScanFacet, or the stored distance would belong to another
    // ray.
    const double cz = std::cos((i + 0.5) * h->step), st = std::sqrt(std::max(0.0, 1 - cz * cz));
    for (std::int32_t k = 0; k < row.count; ++k) {
      const RadCellEntry* e = row.cells[k];
      if (!e || !e->facet) continue;
      const double phi = k * row.azimuthStep + row.firstAzimuth;
      const double u[3] = {std::cos(phi) * st, std::sin(phi) * st, cz};
      double o = 1;
      if (spot) {
        const double outer = light->cone, inner = light->edge;
        // The order of the tests also covers equal cone and edge cosines: the middle branch is
        // then unreachable and nothing is divided by zero.
        if (cz <= outer) o = 0;
        else if (cz < inner) {
          // Fades linearly in the cosine: a cone of 0.5, an edge of 0.9 and cz = 0.7 give 0.5.
          o = (cz - outer) / (inner - outer);
          if (light->internalFlags & kLightSpotExponent) {
            const double x = light->spotExponent;
            // For o = 0.5 and an exponent of 2, the first form gives 0.25 and the second 0.75;
            // both keep 0 and 1 fixed.
            o = (light->internalFlags & kLightExponentAbove1) ? std::pow(o, x) : 1 - std::pow(1 - o, x);
          }
        }
      }
      creator.powerScale = o * DistanceFalloff(light, e->distance);
      if (creator.powerScale != 0) {
        frame.DirectionToWorld(u, creator.direction);
        // Scaling the unit direction by the stored distance gives the hit point in light space.
        const double p[3] = {u[0] * e->distance, u[1] * e->distance, u[2] * e->distance};
        frame.ToWorld(p, creator.origin);
        if (!creator.Create1Photon(e->facet, kind, light)) return false;
      }
      if (!CausticsProgressStep()) return false;
    }
  }
  return true;
}

bool CCausticsManager::CreatePhotons() {
  CalcCountsInfo();
  // With nothing covered, no status is shown and no map is made.
  if (photonsToCreate == 0) return true;
  StatusSetup(PS("Creating caustics"), PS("Photon"), 0, static_cast<std::int32_t>(photonsToCreate), 0,
              photonsToCreate, 0);
  SetupProgress(photonsToCreate, photonsToCreate);
  for (ParallelBuffer* b = parallelBuffers; b; b = b->next)
    for (std::int32_t kind = 1; kind <= 2; ++kind) {
      if (!MakesCausticsMap(b->group, kind)) continue;
      if (!Init1PhotonMap(b->group, kind) || !CreatePhotonsPar(b, kind)) return false;
    }
  for (RadialBuffer* b = radialBuffers; b; b = b->next)
    for (std::int32_t kind = 1; kind <= 2; ++kind) {
      if (!MakesCausticsMap(b->group, kind)) continue;
      // One map serves both halves of the buffer; a second kind gets a map of its own.
      if (!Init1PhotonMap(b->group, kind) || !CreatePhotonsRad(&b->half[0], kind) ||
          !CreatePhotonsRad(&b->half[1], kind))
        return false;
    }
  StatusComplete();
  return true;
}

// Measures the normalisation for a radius by filling a flat square with unit photons at the
// light's own cell spacing and evaluating a map of them. The trial map is local and goes away on
// return.
bool CCausticsManager::BuildProbe(double size, double* out) {
  const double R = size * cellSizeOverPi, s = cellSize;
  // The square spans about 4R. R / s is size / pi, so the count depends on size alone: size 20
  // gives 26 cells a side, or 676 photons, whatever the cell size.
  const double side = std::trunc(4 * R / s + 1);
  // The probe's photons, like the grid's cells, are bounded.
  if (!(R > 0) || !(side >= 1) || side * side > double(0x7FFFFFFF)) return false;
  const auto c = static_cast<std::int32_t>(side);
  CPhotonMap probe;
  probe.Init(nullptr, 0, nullptr, R);
  // Moves the square by -2R, so that it lies around the origin rather than beginning there.
  const double g = double(static_cast<float>(-R)) * 2;
  const float one[3] = {1, 1, 1};
  for (std::int32_t i = 0; i < c; ++i)
    for (std::int32_t j = 0; j < c; ++j) {
      double p[3];
      CellSamplePoint(i, j, s, p);
      p[0] += g, p[1] += g, p[2] = 0;
      if (!probe.Store(p, one)) return false;
    }
  if (!probe.Build()) return false;
  probe.EvalProbe(2000);
  *out = probe.normalisation;
  return true;
}

void CCausticsManager::DestroyBuffers() {
  while (parallelBuffers) {
    ParallelBuffer* b = parallelBuffers;
    // The list moves on before the record is freed, as its next pointer is gone afterwards.
    parallelBuffers = b->next;
    // Releases the grid and entries that the record refers to before the record itself goes.
    b->Destroy();
    FreeRecord(b);
  }
  while (radialBuffers) {
    RadialBuffer* b = radialBuffers;
    radialBuffers = b->next;
    for (RadialZBuffer& h : b->half) h.Destroy();
    FreeRecord(b);
  }
}

bool CCausticsManager::Exec() {
  // No light, or one without caustics, counts as success, not failure.
  if (!light || !IsCausticsLight(light)) return true;
  BuildActualLight();
  // Frees the buffers and facet boxes on every return below, including the early failures.
  struct Release {
    CCausticsManager* m;
    ~Release() {
      m->DestroyBuffers();
      m->facetBoxes.FreeAll();
    }
  } release{this};
  if (!BuildBuffersList()) return false;
  if (!parallelBuffers && !radialBuffers) return true;
  StatusSetup(PS("Preparing caustics"), PS(""), 0, 100, 0, 100, 0);
  SetupProgress(100, facetsToScan);
  struct Complete {
    ~Complete() { StatusComplete(); }
  };
  {
    // Closes this status at the end of the block, before CreatePhotons opens its own.
    Complete complete;
    if (!EvalBuffersBoxes() || !AllocateBuffers() || !FillBuffers() || !ScanOverlapping()) return false;
  }
  // Remembers the head of the list, so the loop below handles only maps put in front of it and
  // leaves those already there alone.
  CPhotonMap* const before = gCausticMaps;
  if (!CreatePhotons()) return false;
  if (mapsToBuild == 0) return true;
  Complete complete;
  StatusSetup(PS("Building caustics maps"), PS(""), 0, static_cast<std::int32_t>(mapsToBuild), 0, mapsToBuild, 0);
  SetupProgress(mapsToBuild, mapsToBuild);
  for (CPhotonMap* m = gCausticMaps; m && m != before; m = m->next) {
    HostRecordSet32(kHRProgressTick, HostRecordGet32(kHRProgressTick) + 1);
    // The normalisation is set before the map is built, and it is measured with the same radius
    // factor the map was made with.
    if (!BuildProbe(GetPhotonRadius(m->group, m->kind), &m->normalisation)) return false;
    if (!CausticsProgressStep()) return false;
    if (!m->Build()) return false;
  }
  return true;
}
