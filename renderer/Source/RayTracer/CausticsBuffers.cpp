// The coverage buffers of the caustics creators.
#include "renderer/Source/RayTracer/CausticsBuffers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/UMemory.h"

namespace {

// Samples a creator group's facets along rays from the light and keeps, per cell, the facet met
// first, then clears that facet when another group lies nearer. The box must be set before Init,
// which turns it into a grid of pointers or rows of pointers; entries themselves come from a chunk
// array as cells are hit. Storing must be finished before hiding begins, because a hidden parallel
// entry is not counted again. The covered count follows the entries that still hold a facet and
// later sizes the photon work.
constexpr double kPi = std::numbers::pi;
// Buffers larger than this fail as an allocation does.
constexpr std::uint64_t kMaxCells = 0x7FFFFFFF;

template <class T>
T* AllocateZeroed(std::uint64_t n) {
  // Zero and oversized requests return null, so callers handle them like a failed allocation.
  if (n == 0 || n > kMaxCells) return nullptr;
  auto* p = static_cast<T*>(AllocateMemoryBlock(n * sizeof(T)));
  // Null pointers mark untouched cells and rows, which Destroy relies on after an Init that
  // stopped half way.
  if (p) std::fill(p, p + n, T{});
  return p;
}

// The light-space direction of row i's cell at azimuth phi.
void CellDirection(double cz, double st, double phi, double u[3]) {
  u[0] = std::cos(phi) * st;
  u[1] = std::sin(phi) * st;
  u[2] = cz;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The first cell of the row at or after azimuth a (never before cell 0).
std::int32_t FirstCell(const RadialRow& row, double a) {
  // Truncation gives the cell at or just before a: with first azimuth 0.1, step 0.5 and a = 0.9,
  // 1.6 becomes cell 1 at 0.6.
  const double j = std::trunc((a - row.firstAzimuth) / row.azimuthStep);
  // Clamped as a double, since converting an out-of-range double to an integer is undefined. A
  // result equal to count makes the caller's loop end at once.
  return j > 0 ? static_cast<std::int32_t>(std::min(j, double(row.count))) : 0;
}

}  // namespace

bool ParallelBuffer::Init(double cell) {
  x0 = CaustFloor(box[0] / cell);
  y0 = CaustFloor(box[1] / cell);
  x1 = CaustFloor(box[3] / cell);
  y1 = CaustFloor(box[4] / cell);
  // One extra column and row beyond the box's far edge, unless the index is already saturated and
  // would overflow. A box from 0 to 2.5 with cell 1 gives columns 0 to 3.
  x1 = x1 == INT32_MAX ? x1 : x1 + 1;
  y1 = y1 == INT32_MAX ? y1 : y1 + 1;
  const std::uint64_t w = std::uint64_t(std::int64_t(x1) - x0 + 1), h = std::uint64_t(std::int64_t(y1) - y0 + 1);
  entries.FreeAll();
  covered = 0;
  // Each side is bounded before the product is formed, so w * h cannot overflow 64 bits.
  if (w > kMaxCells || h > kMaxCells || w * h > kMaxCells) return false;
  width = static_cast<std::uint32_t>(w);
  height = static_cast<std::uint32_t>(h);
  grid = AllocateZeroed<ParCellEntry*>(w * h);
  return grid != nullptr;
}

bool ParallelBuffer::StoreDepth(std::uint64_t cell, double z, Facet* facet) {
  ParCellEntry* first = grid[cell];
  ParCellEntry* e = first;
  // A cell holds at most two entries, one below zero depth and one not. If the first has the wrong
  // sign, the entry wanted is its other, which may not exist yet.
  if (e && (e->depth < 0) != (z < 0)) e = e->other;
  if (!e) {
    ParCellEntry* made = entries.Alloc();
    if (!made) return false;
    *made = {z, facet, nullptr};
    if (first) first->other = made;
    else grid[cell] = made;
    ++covered;
    return true;
  }
  // Nearer means closer to zero on either side: 3 replaces 5, and -3 replaces -5. On a tie the
  // earlier facet stays.
  if (z >= 0 ? z < e->depth : z > e->depth) {
    e->depth = z;
    e->facet = facet;
  }
  return true;
}

bool ParallelBuffer::Overlap(std::uint64_t cell, double z) {
  ParCellEntry* e = grid[cell];
  if (e && (e->depth < 0) != (z < 0)) e = e->other;
  // An entry already hidden is left alone, so covered drops once per entry. An equal depth does
  // not hide.
  if (!e || !e->facet) return false;
  const bool hides = e->depth >= 0 ? z < e->depth : z > e->depth;
  if (!hides) return false;
  e->facet = nullptr;
  --covered;
  return true;
}

std::int32_t ParallelBuffer::GetCellEntries(std::int32_t i, std::int32_t j, ParCellEntry* out[2]) const {
  if (!grid || !Contains(i, j)) return 0;
  ParCellEntry* e = grid[CellIndex(i, j)];
  std::int32_t n = 0;
  if (!e) return 0;
  if (e->facet) out[n++] = e;
  if (e->other && e->other->facet) out[n++] = e->other;
  return n;
}

void ParallelBuffer::Destroy() {
  entries.FreeAll();
  if (grid) ReleaseMemoryBlock(grid);
  grid = nullptr;
  width = height = covered = 0;
}

bool RadialZBuffer::Init(double s, double D, double L) {
  box.thetaMax = std::min(box.thetaMax, L);
  entries.FreeAll();
  cells = covered = 0;
  rows = nullptr;
  firstRow = 0;
  // A last row below the first makes each loop over the rows run zero times.
  lastRow = -1;
  if (box.Empty()) return true;
  // A cell wider than twice the distance spans the half circle.
  const double h = std::asin(std::min(1.0, s * 0.5 / D));
  // The angle that a chord of length s spans at distance D: s = 1 and D = 1 give 60 degrees.
  const double d = 2 * h;
  if (!(d > 0)) return false;
  step = d;
  // Row i is centred at (i + 0.5) * d. With d = 0.2, polar angles 0.35 to 0.95 give rows 1 to 4,
  // centred at 0.3 to 0.9.
  const double first = std::trunc((box.thetaMin - h) / d), last = std::trunc((box.thetaMax - h) / d);
  if (!(last - first + 1 <= double(kMaxCells)) || first < INT32_MIN || last > INT32_MAX) return false;
  if (last < first) return true;
  firstRow = static_cast<std::int32_t>(first);
  lastRow = static_cast<std::int32_t>(last);
  rows = AllocateZeroed<RadialRow>(std::uint64_t(std::int64_t(lastRow) - firstRow + 1));
  if (!rows) {
    lastRow = firstRow - 1;
    return false;
  }
  std::uint64_t total = 0;
  for (std::int32_t i = firstRow; i <= lastRow; ++i) {
    RadialRow& row = *Row(i);
    // The cells that fit round the ring at this polar angle, rounded down, at least one; t then
    // stretches them to close the circle. For d = 0.1, row 0 has a ring of 3 cells of about 2.094
    // each.
    const double m = std::trunc(2 * kPi / (d / std::max(std::sin((i + 0.5) * d), 1e-6)));
    const double t = 2 * kPi / std::max(m, 1.0);
    // Shifts each row by a fraction of a cell so that rows do not line up. It depends on i alone,
    // so a row is laid out the same way each time.
    const std::uint32_t seed = 12345u + std::uint32_t(i) * 3295356391u;
    const double o = double(float(seed) * (1.0f / 4294967296.0f)) * t;
    // Keeps the cells whose azimuth lies within the box: with o = 0.1 and t = 0.5, azimuths 0.9 to
    // 2.0 give cells 2 and 3.
    double j0 = std::trunc((box.phiMin - o) / t);
    if (box.phiMin > j0 * t + o) j0 += 1;
    double j1 = std::trunc((box.phiMax - o) / t);
    if (box.phiMax < j1 * t + o) j1 -= 1;
    // When no cell falls inside the range, j1 is one below j0; starting from the smaller keeps a
    // single cell, so a row is not left empty.
    const double lo = std::min(j0, j1);
    const double n = j1 - lo + 1;
    if (!(n >= 1 && n <= double(kMaxCells))) return false;
    total += static_cast<std::uint64_t>(n);
    if (total > kMaxCells) return false;
    row.azimuthStep = t;
    row.firstAzimuth = o + lo * t;
    row.cells = AllocateZeroed<RadCellEntry*>(static_cast<std::uint64_t>(n));
    if (!row.cells) return false;
    // Set after the cells exist, so a row whose allocation failed keeps a count of 0.
    row.count = static_cast<std::int32_t>(n);
  }
  cells = static_cast<std::uint32_t>(total);
  return true;
}

bool RadialZBuffer::ScanFacet(const LightFacet& F, const SphereBox& b) {
  if (box.Empty() || !rows) return true;
  // One spare row on either side absorbs rounding; the inside test decides the actual hits.
  const std::int64_t from = std::max<std::int64_t>(firstRow, std::int64_t(std::trunc(b.thetaMin / step - 0.5)) - 1);
  const std::int64_t to = std::min<std::int64_t>(lastRow, std::int64_t(std::trunc(b.thetaMax / step - 0.5)) + 1);
  for (std::int64_t i = from; i <= to; ++i) {
    RadialRow& row = *Row(static_cast<std::int32_t>(i));
    const double cz = std::cos((double(i) + 0.5) * step), st = std::sqrt(std::max(0.0, 1 - cz * cz));
    for (std::int32_t j = FirstCell(row, b.phiMin); j < row.count; ++j) {
      const double phi = row.firstAzimuth + j * row.azimuthStep;
      if (phi > b.phiMax) break;
      double u[3];
      CellDirection(cz, st, phi, u);
      const double nu = Dot(F.normal, u);
      if (std::abs(nu) < 1e-10) continue;
      // Distance along the unit ray u to the plane normal . x = k: k = 6 and nu = 0.5 give 12.
      // Rays almost parallel to the plane were dropped before this division.
      const double w = std::abs(F.k) / std::abs(nu);
      if (w > b.rMax) continue;
      RadCellEntry*& cell = row.cells[j];
      // A farther hit loses, but on a tie the later facet takes the cell, unlike in StoreDepth.
      if (cell && cell->distance < w) continue;
      const double p[2] = {u[0] * w, u[1] * w};
      if (!PointInFacetXY(F, p)) continue;
      if (!cell) {
        cell = entries.Alloc();
        if (!cell) return false;
        ++covered;
      } else if (!cell->facet) {
        ++covered;
      }
      cell->distance = w;
      cell->facet = F.facet;
    }
  }
  return true;
}

void RadialZBuffer::OverlapFacet(const LightFacet& F, const SphereBox& b) {
  // A facet that starts beyond the creator's farthest point cannot hide it.
  if (box.Empty() || !rows || b.rMin > box.rMax) return;
  const double a = std::max(b.phiMin, box.phiMin), c = std::min(b.phiMax, box.phiMax);
  if (c - a <= 0) return;
  const double e = std::max(b.thetaMin, box.thetaMin), f = std::min(b.thetaMax, box.thetaMax);
  if (!(f - e > 0)) return;
  const std::int64_t from = std::max<std::int64_t>(firstRow, std::int64_t(std::trunc(e / step - 0.5)) - 1);
  const std::int64_t to = std::min<std::int64_t>(lastRow, std::int64_t(std::trunc(f / step - 0.5)) + 1);
  for (std::int64_t i = from; i <= to; ++i) {
    RadialRow& row = *Row(static_cast<std::int32_t>(i));
    const double cz = std::cos((double(i) + 0.5) * step), st = std::sqrt(std::max(0.0, 1 - cz * cz));
    for (std::int32_t j = FirstCell(row, a); j < row.count; ++j) {
      const double phi = row.firstAzimuth + j * row.azimuthStep;
      if (phi > c) break;
      RadCellEntry* cell = row.cells[j];
      if (!cell || !cell->facet) continue;
      double u[3];
      CellDirection(cz, st, phi, u);
      const double nu = Dot(F.normal, u);
      if (std::abs(nu) < 1e-10) continue;
      const double w = std::abs(F.k) / std::abs(nu);
      // An equal distance hides here, unlike in ParallelBuffer::Overlap.
      if (w > b.rMax || w > cell->distance) continue;
      const double p[2] = {u[0] * w, u[1] * w};
      if (!PointInFacetXY(F, p)) continue;
      cell->distance = w;
      cell->facet = nullptr;
      --covered;
    }
  }
}

void RadialZBuffer::Destroy() {
  if (rows) {
    // Must run while lastRow and rows are still set, since Row works from them.
    for (std::int32_t i = firstRow; i <= lastRow; ++i)
      if (Row(i)->cells) ReleaseMemoryBlock(Row(i)->cells);
    ReleaseMemoryBlock(rows);
  }
  rows = nullptr;
  lastRow = firstRow - 1;
  entries.FreeAll();
  cells = covered = 0;
}
