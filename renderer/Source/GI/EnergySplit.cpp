/*
 * Shares a fixed number of sample points over a float image by cutting it into ever smaller
 * regions, the points moving with the energy. The calls go SetImage, MakeRootRegion, SetPointCount
 * on the root with its points filled in, then SplitRegions. That loop takes the head of the active
 * list, trims its dark border and either finishes the region or cuts it in two along one axis. A
 * finished region writes its records to the output and goes to a second list, from which NewRegion
 * takes its blocks again, so results last in the output and not in the regions.
 */
#include "renderer/Source/GI/EnergySplit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "renderer/Source/UMemory.h"

namespace {

constexpr std::int32_t kBlock = 64;
constexpr float kEmpty = 0.001f;

// Shared by all splitters, hence atomic. The first region gets serial 1, and a reused region gets
// a new one.
std::atomic<std::int32_t> gRegionSerial{0};

// Makes room for `need` elements in a budget block; false without memory.
template <class T>
bool Reserve(T*& data, std::int32_t& capacity, std::int32_t need) {
  // Blocks never shrink, and a need of 0 on an empty block succeeds with data still null.
  if (need <= capacity) return true;
  void* grown = data ? ReallocateMemoryBlock(data, std::uint64_t(need) * sizeof(T))
                     : AllocateMemoryBlock(std::uint64_t(need) * sizeof(T));
  if (!grown) return false;
  // Pointer and capacity change only once the new block is there, so they still agree after a
  // failure.
  data = static_cast<T*>(grown);
  capacity = need;
  return true;
}

float Sum(const float* v, std::int32_t n) {
  float s = 0;
  for (std::int32_t i = 0; i < n; ++i) s += v[i];
  return s;
}

// Distance from e to the nearest multiple of unit, from 0 to unit / 2: for e = 7.3 and unit = 2
// the remainder is 1.3, so the answer is 0.7. The unit must be above zero.
float Distance(float e, float unit) {
  const float rem = e - unit * std::floor(e / unit);
  return std::min(rem, unit - rem);
}

}  // namespace

// New entries are not initialised; the caller fills them.
bool CEnergyRegion::SetPointCount(std::int32_t n) {
  if (!Reserve(points, pointCapacity, n)) return false;
  pointCount = n;
  return true;
}

// A region is on one of the two lists, so freeing both frees them all, and region pointers held
// outside end here.
CEnergySplit::~CEnergySplit() {
  FreeList(active_);
  FreeList(finished_);
  ReleaseMemoryBlock(rowTable_);
  ReleaseMemoryBlock(columnTable_);
  ReleaseMemoryBlock(output_);
}

void CEnergySplit::FreeList(CEnergyRegion* list) {
  while (list) {
    CEnergyRegion* next = list->next;
    ReleaseMemoryBlock(list->rowSums);
    ReleaseMemoryBlock(list->columnSums);
    ReleaseMemoryBlock(list->points);
    ReleaseMemoryBlock(list);
    list = next;
  }
}

bool CEnergySplit::SetImage(const float* image, const LRect& rect) {
  image_ = image;
  rect_ = rect;
  const std::int32_t w = rect.width, h = rect.height;
  if (w < 1 || h < 1) return false;
  // Counts only borders strictly inside the row: a width of 64 needs no table, 65 needs one entry,
  // 200 needs three (64, 128, 192).
  rowBlocks_ = (w - 1) / kBlock;
  columnBlocks_ = (h - 1) / kBlock;
  ReleaseMemoryBlock(rowTable_);
  ReleaseMemoryBlock(columnTable_);
  rowTable_ = columnTable_ = nullptr;
  if (rowBlocks_ > 0) {
    rowTable_ = static_cast<float*>(AllocateMemoryBlock(std::uint64_t(h) * rowBlocks_ * sizeof(float)));
    if (!rowTable_) return false;
    for (std::int32_t r = 0; r < h; ++r) {
      const float* p = image + std::int64_t(r) * w;
      float s = 0;
      for (std::int32_t c = 0; c < w; ++c) {
        // Stored before the pixel at the border is added, so entry 0 holds columns 0 to 63 and
        // entry 1 holds columns 0 to 127.
        if (c > 0 && c % kBlock == 0) rowTable_[std::int64_t(r) * rowBlocks_ + c / kBlock - 1] = s;
        s += p[c];
      }
    }
  }
  if (columnBlocks_ > 0) {
    columnTable_ = static_cast<float*>(AllocateMemoryBlock(std::uint64_t(w) * columnBlocks_ * sizeof(float)));
    if (!columnTable_) return false;
    for (std::int32_t c = 0; c < w; ++c) {
      float s = 0;
      for (std::int32_t r = 0; r < h; ++r) {
        if (r > 0 && r % kBlock == 0) columnTable_[std::int64_t(c) * columnBlocks_ + r / kBlock - 1] = s;
        s += image[std::int64_t(r) * w + c];
      }
    }
  }
  return true;
}

// Takes whole blocks as the difference of two running sums and adds only the loose pixels at both
// ends. For columns 10 to 150 of a 200 wide image, m is 64 and l is 128: table(128) - table(64),
// plus pixels 10 to 63 and 128 to 149.
float CEnergySplit::RowSum(std::int32_t row, std::int32_t c0, std::int32_t c1) const {
  const std::int32_t w = rect_.width;
  const std::int64_t base = std::int64_t(row - rect_.top) * w;
  const std::int32_t a = c0 - rect_.left, b = c1 - rect_.left;
  const std::int32_t m = (a + kBlock - 1) / kBlock * kBlock;
  // The last border must have a table entry. With b = w = 128 only border 64 is stored, so l stops
  // at 64 and the rest is added pixel by pixel.
  const std::int32_t l = std::min(b, w - 1) / kBlock * kBlock;
  float s = 0;
  if (m < l) {
    auto table = [&](std::int32_t c) {
      return c == 0 ? 0.0f : rowTable_[std::int64_t(row - rect_.top) * rowBlocks_ + c / kBlock - 1];
    };
    s = table(l) - table(m);
    for (std::int32_t c = a; c < m; ++c) s += image_[base + c];
    for (std::int32_t c = l; c < b; ++c) s += image_[base + c];
  } else {
    for (std::int32_t c = a; c < b; ++c) s += image_[base + c];
  }
  return s;
}

// The same scheme as RowSum down a column; its table is laid out column by column, and single
// pixels are a whole row apart.
float CEnergySplit::ColumnSum(std::int32_t column, std::int32_t r0, std::int32_t r1) const {
  const std::int32_t w = rect_.width, h = rect_.height;
  const std::int32_t c = column - rect_.left;
  const std::int32_t a = r0 - rect_.top, b = r1 - rect_.top;
  const std::int32_t m = (a + kBlock - 1) / kBlock * kBlock;
  const std::int32_t l = std::min(b, h - 1) / kBlock * kBlock;
  auto pixel = [&](std::int32_t r) { return image_[std::int64_t(r) * w + c]; };
  float s = 0;
  if (m < l) {
    auto table = [&](std::int32_t r) {
      return r == 0 ? 0.0f : columnTable_[std::int64_t(c) * columnBlocks_ + r / kBlock - 1];
    };
    s = table(l) - table(m);
    for (std::int32_t r = a; r < m; ++r) s += pixel(r);
    for (std::int32_t r = l; r < b; ++r) s += pixel(r);
  } else {
    for (std::int32_t r = a; r < b; ++r) s += pixel(r);
  }
  return s;
}

// Entry 0 belongs to rect.top, so the rectangle must be final before this runs.
bool CEnergySplit::ComputeRowSums(CEnergyRegion* r) {
  if (!Reserve(r->rowSums, r->rowCapacity, r->rect.height)) return false;
  for (std::int32_t i = 0; i < r->rect.height; ++i) r->rowSums[i] = RowSum(r->rect.top + i, r->rect.left, r->rect.right);
  return true;
}

bool CEnergySplit::ComputeColumnSums(CEnergyRegion* r) {
  if (!Reserve(r->columnSums, r->columnCapacity, r->rect.width)) return false;
  for (std::int32_t i = 0; i < r->rect.width; ++i)
    r->columnSums[i] = ColumnSum(r->rect.left + i, r->rect.top, r->rect.bottom);
  return true;
}

// Puts the region at the head of the active list, where SplitRegions takes it next. A reused
// region keeps its blocks and capacities, but its rectangle, sums and points are stale until the
// caller sets them.
CEnergyRegion* CEnergySplit::NewRegion() {
  CEnergyRegion* r = finished_;
  if (r) {
    finished_ = r->next;
    if (finished_) finished_->previous = nullptr;
    r->pointCount = 0;
  } else {
    r = static_cast<CEnergyRegion*>(AllocateMemoryBlock(sizeof(CEnergyRegion)));
    if (!r) return nullptr;
    // Reserve relies on null pointers and zero capacities to allocate the first time.
    std::memset(static_cast<void*>(r), 0, sizeof(CEnergyRegion));
    r->owner = this;
  }
  r->previous = nullptr;
  r->next = active_;
  if (active_) active_->previous = r;
  active_ = r;
  r->serial = ++gRegionSerial;
  return r;
}

// Only for regions on the active list: one without a predecessor is taken for that list's head.
void CEnergySplit::Unlink(CEnergyRegion* r) {
  if (r->previous) {
    r->previous->next = r->next;
  } else {
    active_ = r->next;
  }
  if (r->next) r->next->previous = r->previous;
  r->next = r->previous = nullptr;
}

// Needs row sums that match the rectangle. The region changes lists before the output can fail to
// grow, so the destructor still finds it.
bool CEnergySplit::FinishRegion(CEnergyRegion* r) {
  Unlink(r);
  r->next = finished_;
  if (finished_) finished_->previous = r;
  finished_ = r;
  const LRect& q = r->rect;
  const float energy = Sum(r->rowSums, q.height);
  // Columns 10 to 20 give centre 15 and half width 5. The share is measured in the whole image's
  // unit, not the region's own.
  const EnergySample record{(q.left + q.right) / 2.0f, (q.top + q.bottom) / 2.0f, q.width / 2.0f, q.height / 2.0f,
                            energy, unit_ > 0 ? energy / unit_ : 0.0f};
  if (outputCount_ + r->pointCount > outputCapacity_) {
    const std::int32_t grown = std::max({outputCapacity_ + outputCapacity_ / 2, outputCapacity_ + 16,
                                         outputCount_ + r->pointCount});
    if (!Reserve(output_, outputCapacity_, grown)) return false;
  }
  // A region that ends with three points writes three equal records, one with no points writes
  // none.
  for (std::int32_t i = 0; i < r->pointCount; ++i) {
    r->points[i] = record;
    output_[outputCount_++] = record;
  }
  return true;
}

// The root starts without points; the caller must add them before SplitRegions, which reads their
// number from it.
CEnergyRegion* CEnergySplit::MakeRootRegion() {
  CEnergyRegion* r = NewRegion();
  if (!r) return nullptr;
  r->rect = rect_;
  if (!ComputeRowSums(r) || !ComputeColumnSums(r)) return nullptr;
  outputCount_ = 0;
  return r;
}

// Shrinks the rectangle and shifts the sums so that entry 0 still belongs to the left or top edge.
// With left = 10 and column sums 0, 0, 3, 2, 0 it ends at left 12, width 2, right 14. One row and
// one column stay even when all are dark. Points are not moved here; the next cut clamps them.
void CEnergySplit::GetActiveImageRect(CEnergyRegion* r) {
  LRect& q = r->rect;
  std::int32_t lead = 0;
  while (lead < q.width - 1 && r->columnSums[lead] <= kEmpty) ++lead;
  if (lead) {
    // Source and target overlap, so memcpy would not do.
    std::memmove(r->columnSums, r->columnSums + lead, sizeof(float) * (q.width - lead));
    q.left += lead;
    q.width -= lead;
  }
  lead = 0;
  while (lead < q.height - 1 && r->rowSums[lead] <= kEmpty) ++lead;
  if (lead) {
    std::memmove(r->rowSums, r->rowSums + lead, sizeof(float) * (q.height - lead));
    q.top += lead;
    q.height -= lead;
  }
  while (q.width > 1 && r->columnSums[q.width - 1] < kEmpty) --q.width;
  while (q.height > 1 && r->rowSums[q.height - 1] < kEmpty) --q.height;
  q.right = q.left + q.width;
  q.bottom = q.top + q.height;
}

// Picks a cut with at least one entry on both sides, given two or more entries and a unit above
// zero. The error lets SplitRegions compare the two axes; smaller is better.
EnergyCut CEnergySplit::SplitEnergy(std::int32_t start, std::int32_t end, const float* sums, float u) {
  EnergyCut cut{start + 1, 0, 0, 0};
  if (end - start == 2) {
    cut.below = sums[start];
    cut.above = sums[start + 1];
    cut.error = Distance(cut.below, u);
    return cut;
  }
  std::int32_t split = start;
  float below = 0;
  while (split < end) {
    below += sums[split++];
    if (below > u) break;
  }
  float above = 0;
  for (std::int32_t i = split; i < end; ++i) above += sums[i];
  const float total = below + above;
  auto result = [&](std::int32_t position, float b, float a, float error) {
    return EnergyCut{position, b, a, error};
  };
  // One side cannot fill a unit. The error u is more than Distance can return, at most u / 2, so
  // an axis with a normal cut wins.
  if (std::min(below, above) < u) {
    // The scan used up all entries, so the last one goes back to the upper side.
    if (split > end - 1) {
      --split;
      below -= sums[split];
      above += sums[split];
    }
    return result(split, below, above, u);
  }
  // A dark entry between the parts where each side first exceeds one unit.
  std::int32_t e = -1;
  float top = 0;
  for (std::int32_t i = end - 1; i > split; --i) {
    top += sums[i];
    if (top > u) {
      e = i;
      break;
    }
  }
  if (e > split) {
    std::int32_t darkest = split;
    for (std::int32_t i = split + 1; i < e; ++i)
      if (sums[i] < sums[darkest]) darkest = i;
    // Below 1 when the darkest entry is under a tenth of the mean: with a mean of 2, an entry of
    // 0.1 gives 0.5 and is cut at, 0.3 gives 1.5 and is not.
    const float ratio = 10 * sums[darkest] / (total / float(end - start));
    if (ratio < 1) {
      for (std::int32_t i = split; i < darkest; ++i) {
        below += sums[i];
        above -= sums[i];
      }
      return result(darkest, below, above, ratio);
    }
  }
  // Keeps the search away from the ends by about a sixth of the units: 20 units give k = 3, fewer
  // than 12 give 1.
  std::int32_t k = static_cast<std::int32_t>(total / u + 0.5f) / 6;
  k = std::max(k, 1);
  if (k > 1) {
    while (split < end - 1 && below < k * u) {
      below += sums[split];
      above -= sums[split];
      ++split;
    }
  }
  // Tries later cuts while k units remain above. Sums of six ones with u = 2 start at position 3
  // with error 1; position 4 has 4 below, error 0, and wins; position 5 leaves only 1 above and
  // stops the loop. On a tie the later cut is taken.
  EnergyCut best = result(split, below, above, Distance(below, u));
  for (std::int32_t p = split + 1; p <= end - 1; ++p) {
    below += sums[p - 1];
    above -= sums[p - 1];
    if (above < k * u) break;
    const float d = Distance(below, u);
    if (d <= best.error) best = result(p, below, above, d);
  }
  return best;
}

// The region keeps the left part and q gets the right. Whole columns change hands, so their sums
// are just copied; every row got shorter, so row sums are computed again. Points are left to the
// caller.
bool CEnergySplit::SplitColumns(CEnergyRegion* r, std::int32_t column, CEnergyRegion* q) {
  const std::int32_t keep = column - r->rect.left;
  const std::int32_t moved = r->rect.width - keep;
  q->rect = r->rect;
  // q must read the old right edge before the next line shrinks r.
  SetLRect(&q->rect, column, r->rect.top, r->rect.right, r->rect.bottom);
  SetLRect(&r->rect, r->rect.left, r->rect.top, column, r->rect.bottom);
  if (!Reserve(q->columnSums, q->columnCapacity, moved)) return false;
  std::memcpy(q->columnSums, r->columnSums + keep, sizeof(float) * moved);
  return ComputeRowSums(r) && ComputeRowSums(q);
}

// SplitColumns with the axes exchanged: row sums are copied, column sums computed again.
bool CEnergySplit::SplitRows(CEnergyRegion* r, std::int32_t row, CEnergyRegion* q) {
  const std::int32_t keep = row - r->rect.top;
  const std::int32_t moved = r->rect.height - keep;
  SetLRect(&q->rect, r->rect.left, row, r->rect.right, r->rect.bottom);
  SetLRect(&r->rect, r->rect.left, r->rect.top, r->rect.right, row);
  if (!Reserve(q->rowSums, q->rowCapacity, moved)) return false;
  std::memcpy(q->rowSums, r->rowSums + keep, sizeof(float) * moved);
  return ComputeColumnSums(r) && ComputeColumnSums(q);
}

bool CEnergySplit::SplitRegions() {
  CEnergyRegion* root = active_;
  if (!root) return true;
  const std::int32_t n = root->pointCount;
  // Cuts only divide the points, so the root's number is the room that all records need.
  if (!Reserve(output_, outputCapacity_, std::max(n, 1))) return false;
  // Both sums cover the same pixels but round differently, hence the mean. Energy 12 with 4 points
  // gives a unit of 3.
  unit_ = n > 0 ? (Sum(root->rowSums, root->rect.height) + Sum(root->columnSums, root->rect.width)) * 0.5f / n : 0;
  // A black image has no energy to share out: no region, no record.
  if (!(unit_ > 0)) return false;
  // Ends because a cut leaves both parts with fewer points than the region had, and a region with
  // one point is finished.
  while (CEnergyRegion* r = active_) {
    GetActiveImageRect(r);
    const LRect& q = r->rect;
    const float energy = Sum(r->rowSums, q.height);
    // A region without energy stays whole: no cut can share out nothing.
    if (r->pointCount < 2 || (q.height <= 2 && q.width <= 2) || !(energy > 0)) {
      if (!FinishRegion(r)) return false;
      continue;
    }
    const float u = energy / r->pointCount;
    // An axis of two entries or fewer is not cut, and a region over twice as long as wide is cut
    // only across its length. The two ratio tests cannot both hold, so one axis remains.
    bool rows = q.height > 2, columns = q.width > 2;
    if (rows && columns) {
      if (q.width > 2 * q.height) rows = false;
      if (q.height > 2 * q.width) columns = false;
    }
    EnergyCut rowCut{}, columnCut{};
    if (rows) rowCut = SplitEnergy(0, q.height, r->rowSums, u);
    if (columns) columnCut = SplitEnergy(0, q.width, r->columnSums, u);
    const bool alongRows = rows && (!columns || rowCut.error < columnCut.error);
    const EnergyCut& cut = alongRows ? rowCut : columnCut;
    // Points follow energy: 7 points with 2 below and 3 above give 2.8, rounded to 3, and 4 move
    // on. The clamp leaves both parts at least one.
    const std::int32_t count = std::clamp(
        static_cast<std::int32_t>(r->pointCount * cut.below / (cut.below + cut.above) + 0.5f), 1, r->pointCount - 1);
    auto coordinate = [alongRows](EnergySample& p) -> float& { return alongRows ? p.y : p.x; };
    std::sort(r->points, r->points + r->pointCount,
              [alongRows](const EnergySample& a, const EnergySample& b) {
                return alongRows ? a.y < b.y : a.x < b.x;
              });
    const float lo = float(alongRows ? q.top : q.left), hi = float(alongRows ? q.bottom : q.right);
    const float s = lo + float(cut.position);
    // The first upper point's coordinate, rounded down, is the old border that is mapped onto the
    // cut. With lo 0, hi 100, s 40 and k 50, a lower point at 25 moves to 20 and an upper one at
    // 75 to 70.
    const float k = std::floor(coordinate(r->points[count]));
    for (std::int32_t i = 0; i < r->pointCount; ++i) {
      float& p = coordinate(r->points[i]);
      if (i < count) {
        // With k on the edge the stretch would divide by zero, so the points are only clamped.
        if (k != lo) p = lo + (p - lo) * (s - lo) / (k - lo);
        p = std::clamp(p, lo, s - 1);
      } else {
        if (k != hi) p = hi - (hi - p) * (hi - s) / (hi - k);
        // The cut lies at least one entry inside the region, so neither clamp gets a lower bound
        // above its upper one.
        p = std::clamp(p, s, hi - 1);
      }
    }
    CEnergyRegion* fresh = NewRegion();
    if (!fresh) return false;
    const std::int32_t at = static_cast<std::int32_t>(s);
    if (!(alongRows ? SplitRows(r, at, fresh) : SplitColumns(r, at, fresh))) return false;
    if (!fresh->SetPointCount(r->pointCount - count)) return false;
    // The sort put the upper part's points last. They are copied before the count drops, and r
    // stays on the active list with the rest.
    std::memcpy(fresh->points, r->points + count, sizeof(EnergySample) * (r->pointCount - count));
    r->pointCount = count;
  }
  return true;
}
