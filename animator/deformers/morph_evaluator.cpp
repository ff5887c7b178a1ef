/*
 * Blends morph targets into a group's points in two phases. Weights are first refreshed from their
 * amount channels; Build then turns each enabled record that has a list for the group into a
 * cursor over that list, and each apply call takes one point from every unfinished cursor. The
 * position is thus kept between calls, so points must come in order and a second pass needs a new
 * Build. Build also copies the weights, so a refresh after it has no effect on the blend.
 */
#include "animator/deformers/morph_evaluator.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/deformers/morph_sets.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element_access.h"

using Atlas::ObjectNode;

namespace {

bool Enabled(std::uint32_t flags) { return (flags & kMorphEnabled) != 0; }

// The fallback answers for a null owner or a missing channel. It also seeds v[0], so it stands if
// the evaluation writes nothing.
double ChannelValueAt(Element* owner, std::int32_t id, double time, double fallback) {
  Channel* channel = owner ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
  if (!channel) return fallback;
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  double v[3] = {fallback, 0, 0};
  Channel_Evaluate(channel, &request, ValueTypeDouble, v);
  return v[0];
}

// Each entry with points left gives its next point to `add`, then moves on.
template <class Add>
void ForEachNextPoint(std::vector<MorphEvaluator::Entry>& entries, Add add) {
  for (MorphEvaluator::Entry& e : entries) {
    if (e.remaining <= 0) continue;
    add(e);
    ++e.next;
    --e.remaining;
  }
}

}  // namespace

double MorphRecordWeightAt(const MorphRecord* record, double time) {
  if (!record) return 0;
  if (record->amountChannel == 0 || !record->set) return record->weight;
  return ChannelValueAt(record->set->owner, record->amountChannel, time, record->weight);
}

double MorphUpdateWeights(ObjectNode* firstSet, const double* time) {
  for (ObjectNode* s = firstSet; s; s = s->next) {
    auto* set = static_cast<MorphSet*>(s);
    if (!Enabled(set->flags)) continue;
    for (ObjectNode* r = set->records; r; r = r->next) {
      auto* record = static_cast<MorphRecord*>(r);
      // Dropped for disabled records and without a time as well, so the next lookup searches the
      // target list again instead of using a pointer from an earlier pass.
      record->lastTarget = nullptr;
      if (time && Enabled(record->flags) && record->amountChannel != 0)
        record->weight = MorphRecordWeightAt(record, *time);
    }
  }
  return 1.0;
}

void MorphAccumulator::Add(float weight, const float target[4]) {
  const float w = float(double(weight) * amount);
  for (int k = 0; k < 4; ++k) sums[k] += w * (target[k] - base[k]);
}

void MorphEvaluator::Build(const Element* group, ObjectNode* firstSet, const VertexList* base, std::int32_t selector,
                           double amount, std::int32_t start) {
  entries_.clear();
  amount_ = amount;
  invert_ = false;
  for (ObjectNode* s = firstSet; s; s = s->next) {
    auto* set = static_cast<MorphSet*>(s);
    if (!Enabled(set->flags)) continue;
    for (ObjectNode* r = set->records; r; r = r->next) {
      auto* record = static_cast<MorphRecord*>(r);
      if (!Enabled(record->flags)) continue;
      const VertexList* list = MorphRecordGetList(group, record, selector);
      if (!list) continue;
      // Never past either list: a target with more points than the base
      // stops at the base's last, one with fewer at its own.
      const std::int32_t count = base ? std::min(list->Count(), base->Count()) : 0;
      // With 5 target points, 8 base points and start 3, next is 2 and remaining is min(5, 8) - 2
      // = 3. A start beyond the lists leaves 0, and the entry never contributes.
      entries_.push_back({list, start - 1, std::max(count - std::max(start - 1, 0), 0), float(record->weight)});
    }
  }
  // The negated selector reads the same slot as the plain normals; the sign is turned while
  // blending, so the stored list stays as it is.
  invert_ = selector == kMorphSelectNormalsNegated;
}

// Differences are taken from the incoming p, which changes only after the loop, so records add up
// and do not compound: p 2 with targets 6 and 4, weights 0.5 and amount 1 gives 2 + 2 + 1 = 5.
void MorphEvaluator::ApplyPoint(double p[3]) {
  if (amount_ == 0 || entries_.empty()) return;
  const float a = float(amount_);
  double sums[3] = {0, 0, 0};
  ForEachNextPoint(entries_, [&](const Entry& e) {
    double v[4];
    e.source->Get(e.next, v);
    const float w = float(e.weight * a);
    for (int k = 0; k < 3; ++k) sums[k] += w * ((invert_ ? -v[k] : v[k]) - p[k]);
  });
  for (int k = 0; k < 3; ++k) p[k] += sums[k];
}

void MorphEvaluator::ApplyPoint4(float p[4]) {
  if (amount_ == 0 || entries_.empty()) return;
  MorphAccumulator acc;
  std::copy(p, p + 4, acc.base);
  acc.amount = amount_;
  ForEachNextPoint(entries_, [&](const Entry& e) {
    float v[4];
    e.source->GetFloat4(e.next, v);
    // Only the first three components flip; the fourth is blended with its own sign.
    if (invert_)
      for (int k = 0; k < 3; ++k) v[k] = -v[k];
    acc.Add(e.weight, v);
  });
  for (int k = 0; k < 4; ++k) p[k] = acc.base[k] + acc.sums[k];
}
