/*
 * Changes a whole strength map at once by contrast, blur or mirroring. For contrast and blur,
 * Prepare copies the map's bytes, SetParameters stores the settings and Apply computes the map
 * anew from the copy, which Restore and RecordUndo later use; Prepare and SetParameters must
 * therefore run before Apply. Mirroring takes one step: it builds a mesh, carries weights across
 * the middle and writes them back.
 */
#include "animator/groups/strength_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "animator/groups/strength_paint.h"
#include "animator/scene/group_map_entry.h"

namespace {

float TwoDecimals(float v) { return float(int(v * 100.0f)) / 100.0f; }

// Leaves 0, 0.5 and 1 in place and pushes values between them away from 0.5: 0.25 becomes 0.15625.
float Smooth(float l) { return l * l * (3 - 2 * l); }

}  // namespace

std::int32_t CToolData::Prepare() {
  saved_ = map_ ? map_->data : std::vector<std::uint8_t>();
  return 0;
}

void CToolData::Restore() {
  // A map whose byte count changed since Prepare is left alone, because the copy no longer matches
  // its vertices.
  if (map_ && saved_.size() == map_->data.size()) map_->data = saved_;
}

void CToolData::RecordUndo() {
  if (map_ && saved_.size() == map_->data.size()) StrengthMapRecordUndo(map_, saved_.data());
}

bool CContrastData::SetParameters(float amount, float balance) {
  amount = TwoDecimals(amount);
  balance = TwoDecimals(balance);
  const bool changed = amount != amount_ || balance != balance_;
  amount_ = amount;
  balance_ = balance;
  return changed;
}

void CContrastData::Apply() {
  if (!map_ || saved_.size() != map_->data.size()) return;
  const float b = balance_ - 0.5f;
  // A balance of 0.75 makes the window 0 to 0.75, so strengths from 0.75 up become 255; 0.25 makes
  // it 0.25 to 1 and clears those at or below 0.25.
  const float upper = b >= 0 ? 1 - b : 1;
  const float lower = b >= 0 ? 0 : -b;
  const int rounds = int(amount_);
  const float f = amount_ - float(rounds);
  for (std::size_t i = 0; i < saved_.size(); ++i) {
    const float g = float(saved_[i]) / 255.0f;
    if (g <= lower) {
      map_->data[i] = 0;
    } else if (g >= upper) {
      map_->data[i] = 255;
    } else {
      float l = (g - lower) / (upper - lower);
      for (int k = 0; k < rounds; ++k) l = Smooth(l);
      // The fraction blends in part of one more round: amount 1.5 takes l = 0.25 to 0.15625 and
      // then halfway to 0.0656, about 0.111, which is byte 28.
      if (f > 0) l = l * (1 - f) + f * Smooth(l);
      // The small addend keeps a product that rounding left just under a whole number from being
      // cut to the number below.
      map_->data[i] = std::uint8_t(std::clamp(int(l * 255.0f + 0.0001f), 0, 255));
    }
  }
}

std::int32_t CBlurData::Prepare() {
  mesh_.BuildFromGroup(map_);
  vertexMap_ = mesh_.MergeCoincident(map_, useNormals_);
  const std::vector<StrengthEdge> edges = mesh_.BuildEdges(true);
  if (edges.empty()) return 1;
  // The positions never change while the dialog runs: the edges' lengths
  // (at least 0.00001) are taken once, as the reciprocals the passes use.
  passEdges_.resize(edges.size());
  const StrengthVertex* first = mesh_.vertices.data();
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const StrengthVertex& a = *edges[k].low;
    const StrengthVertex& b = *edges[k].high;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    passEdges_[k] = {std::uint32_t(&a - first), std::uint32_t(&b - first),
                     1.0f / std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 0.00001f)};
  }
  return CToolData::Prepare();
}

bool CBlurData::SetParameters(float mix, std::int32_t passes, float bias, bool useNormals) {
  mix = TwoDecimals(mix);
  bias = TwoDecimals(bias);
  bool changed = false;
  if (mix != mix_) mix_ = mix, changed = true;
  if (passes != passes_) passes_ = passes, changed = true;
  if (bias != bias_) bias_ = bias, changed = true;
  if (useNormals != useNormals_) {
    // The mesh is rebuilt from the bytes as they were before the dialog,
    // so toggling never blurs an already blurred map.
    useNormals_ = useNormals;
    passEdges_.clear();
    vertexMap_.clear();
    // Restore must precede Prepare, which takes the map's present bytes as the saved copy; in the
    // other order cancel and undo would bring back blurred bytes.
    Restore();
    Prepare();
    changed = true;
  }
  biasFactor_ = bias_ * 2 - 1;
  // For weights and bias within 0 to 1 a share, before the length factor, stays at about 0.1 or
  // more. With neighbours of weight 1 and 0 equally far away, bias 1 gives shares 1.1 and 0.1 and
  // a mean of 0.917; bias 0 swaps the shares and gives 0.083.
  biasOffset_ = biasFactor_ <= 0 ? 1.1f : 0.1f;
  return changed;
}

void CBlurData::Apply() {
  if (!map_ || passEdges_.empty() || saved_.size() != map_->data.size()) return;
  const std::int32_t length = std::int32_t(std::min(saved_.size(), vertexMap_.size()));
  mesh_.ReadBytes(saved_.data(), length, vertexMap_.data(), kStrengthReplace);
  for (std::int32_t pass = 0; pass < passes_; ++pass) Pass();
  // Vertices merged into one record share its weight, so their bytes come out equal and no seam
  // opens between them.
  mesh_.WriteBytes(map_->data.data(), length, vertexMap_.data(), kStrengthReplace);
}

void CBlurData::Pass() {
  // The neighbour means are weighted sums over the summed shares, in
  // doubles: a map of one strength then stays that strength exactly, pass
  // after pass, where a running float mean drifts by a byte.
  std::vector<StrengthVertex>& vertices = mesh_.vertices;
  sums_.assign(vertices.size(), NeighbourSum{});
  const double factor = biasFactor_, offset = biasOffset_;
  // All sums are gathered before a weight changes, so every vertex mixes with its neighbours'
  // weights from before this pass.
  for (const PassEdge& e : passEdges_) {
    const double c = e.inverseLength;
    const double wa = vertices[e.a].weight, wb = vertices[e.b].weight;
    const double shareB = (wb * factor + offset) * c;
    const double shareA = (wa * factor + offset) * c;
    NeighbourSum& sa = sums_[e.a];
    NeighbourSum& sb = sums_[e.b];
    sa.weighted += wb * shareB;
    sa.shares += shareB;
    sb.weighted += wa * shareA;
    sb.shares += shareA;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // A vertex on no edge has no neighbours to mix with: it keeps its weight.
    if (sums_[i].shares == 0) continue;
    const double mean = sums_[i].weighted / sums_[i].shares;
    vertices[i].weight = float((1.0 - mix_) * vertices[i].weight + mix_ * mean);
  }
}

bool StrengthMesh::Mirror(int axis, int direction) {
  if (axis < 0 || axis > 2) return false;
  SortedVertices sorted = SortedAlong(axis);
  return MirrorAcross(sorted, direction);
}

bool StrengthMesh::MirrorAcross(SortedVertices& sorted, int direction) {
  constexpr float kMiddle = 0.00001f;
  float box[6];
  if (!Bounds(box)) return false;
  const int axis = sorted.axis;
  const float c = (box[axis] + box[axis + 3]) / 2;
  std::vector<StrengthVertex*>& items = sorted.items;
  const std::int32_t n = std::int32_t(items.size());
  std::int32_t lowerEnd = 0;
  while (lowerEnd < n && items[std::size_t(lowerEnd)]->Coordinate(axis) < c - kMiddle) ++lowerEnd;
  std::int32_t upperBegin = n;
  while (upperBegin > lowerEnd && items[std::size_t(upperBegin - 1)]->Coordinate(axis) > c + kMiddle) --upperBegin;
  // Records within 0.00001 of the middle belong to neither side and keep their weights:
  // coordinates -2, -1, 0, 1, 2 give lowerEnd 2 and upperBegin 3.
  if (lowerEnd == 0 || upperBegin == n) return false;
  StrengthVertex* const* source = items.data();
  std::int32_t sourceCount = lowerEnd;
  StrengthVertex* const* destination = items.data() + upperBegin;
  std::int32_t destinationCount = n - upperBegin;
  // Any direction but 1 copies from the lower side. Both ranges are pieces of the sorted list, so
  // NearestOne can search them along the axis.
  if (direction == 1) {
    std::swap(source, destination);
    std::swap(sourceCount, destinationCount);
  }
  std::vector<float> best(vertices.size(), -1.0f);
  auto take = [&](StrengthVertex* to, const StrengthVertex* from, float d) {
    float& b = best[std::size_t(to - vertices.data())];
    // -1 marks a record not yet given a weight, which no squared distance can equal; on a tie the
    // earlier weight stays.
    if (b == -1 || b > d) {
      b = d;
      to->weight = from->weight;
    }
  };
  auto mirrored = [&](const StrengthVertex* v, float p[3]) {
    p[0] = v->x, p[1] = v->y, p[2] = v->z;
    p[axis] = 2 * c - p[axis];
  };
  // Push: every source record gives its weight to the destination record
  // nearest its mirror image; pull: every destination record takes the
  // weight of the source record nearest its own image.
  auto sweep = [&](StrengthVertex* const* probes, std::int32_t probeCount, StrengthVertex* const* found,
                   std::int32_t foundCount, bool push) {
    for (std::int32_t i = 0; i < probeCount; ++i) {
      float p[3];
      std::int32_t k;
      mirrored(probes[i], p);
      const float d = NearestOne(p, found, foundCount, axis, &k);
      if (k < 0) continue;
      if (push)
        take(found[k], probes[i], d);
      else
        take(probes[i], found[k], d);
    }
  };
  sweep(source, sourceCount, destination, destinationCount, true);
  sweep(destination, destinationCount, source, sourceCount, false);
  return true;
}

bool StrengthMapMirror(GroupMapEntry* map, int axis, int direction) {
  if (!map) return false;
  StrengthMesh mesh;
  mesh.BuildFromGroup(map);
  if (!mesh.Mirror(axis, direction)) return false;
  // The undo step must take the bytes before WriteBytes replaces them; a failed Mirror has
  // returned by now with only the mesh touched.
  StrengthMapRecordUndo(map);
  mesh.WriteBytes(map->data.data(), std::int32_t(map->data.size()), nullptr, kStrengthReplace);
  return true;
}
