/*
 * Answers questions about the morph records on an element's deformation list: how strongly the
 * element morphs, how one vertex list is morphed point by point, which targets act on a group, and
 * where target vertex lists lie in their files. The records hold the shared state. MorphWeightOf
 * refreshes their weights for a time, and ActiveMorphTargets and MorphStandingWeightOf then use
 * whatever weights stand there. Vertex lists read by the object file code come back through
 * MorphTarget_SetList into the target's slots. MorphSlots_Install has to run before that code can
 * reach the records.
 */
#include "animator/deformers/morph_slot_services.h"

#include "animator/channels/curves/project_time.h"
#include "animator/deformers/morph_evaluator.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"

using Atlas::ObjectNode;

namespace {

constexpr std::uint32_t kMorphReloadAll = 1u << 30;  // every list is to be read again

class PointEvaluator : public MorphPointEvaluator {
 public:
  // An element of 16 bytes holds four floats, so the list's element size alone picks the path in
  // Evaluate.
  PointEvaluator(const Element* group, ObjectNode* sets, std::int32_t mode, const VertexList* list, double weight)
      : four_(list->ElementSize() == 16) {
    evaluator_.Build(group, sets, list, mode, weight, 1);
  }
  // Applied once per point in point order, as the evaluator reads its
  // targets; the vertex number is the caller's count of that.
  void Evaluate(std::int32_t, double value[4]) override {
    // This path narrows to float and writes all four values back; the other hands the caller's
    // doubles over directly.
    if (four_) {
      float p[4] = {float(value[0]), float(value[1]), float(value[2]), float(value[3])};
      evaluator_.ApplyPoint4(p);
      for (int k = 0; k < 4; ++k) value[k] = p[k];
    } else {
      evaluator_.ApplyPoint(value);
    }
  }

 private:
  MorphEvaluator evaluator_;
  bool four_;
};

MorphRecord* RecordOf(ObjectNode* n) { return static_cast<MorphRecord*>(n); }
// Sub-records count from 0 but list nodes from 1, so sub 0 asks for node 1. Callers test the
// result for null.
MorphTarget* TargetAt(ObjectNode* record, std::int32_t sub) {
  return static_cast<MorphTarget*>(Atlas::ObjectNodeAt(RecordOf(record)->targets, sub + 1));
}

class TargetServices : public MorphTargetServices {
 public:
  std::vector<ObjectNode*> MorphTargets(Element* chain) override {
    std::vector<ObjectNode*> out;
    // Records without a file or without targets have nothing to load. Enabled flags are not looked
    // at, so switched-off sets are listed too.
    auto add = [&](Element* e) {
      for (ObjectNode* s = Element_GetDeformations(e); s; s = s->next)
        for (ObjectNode* r = static_cast<MorphSet*>(s)->records; r; r = r->next)
          if (!RecordOf(r)->file.IsEmpty() && RecordOf(r)->targets) out.push_back(r);
    };
    if (chain) {
      add(chain);
      return out;
    }
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Element_HasChannelList(e)) add(e);
    return out;
  }
  bool MorphTarget_ReloadAll(ObjectNode* target) override { return RecordOf(target)->flags & kMorphReloadAll; }
  Atlas::FS_Locator MorphTarget_File(ObjectNode* target) override { return RecordOf(target)->file; }
  std::int32_t MorphTarget_SubRecordCount(ObjectNode* target) override {
    return Atlas::ObjectNodeCount(RecordOf(target)->targets);
  }
  MorphListSource MorphTarget_ListSource(ObjectNode* target, std::int32_t sub, std::int32_t list) override {
    const MorphTarget* t = TargetAt(target, sub);
    // A bad index gives an all-zero source, and position 0 means there is nothing to read.
    if (!t || list < 0 || list > 2) return {};
    const MorphDataSlot& slot = t->slots[list];
    return {slot.chunkCode, std::uint32_t(slot.position), std::uint32_t(slot.size)};
  }
  // A missing target or bad index also answers true, so a loader passes over it. A slot at
  // position 512 with no list answers false.
  bool MorphTarget_HasList(ObjectNode* target, std::int32_t sub, std::int32_t list) override {
    const MorphTarget* t = TargetAt(target, sub);
    // A slot with nothing to read counts as held: it never will be.
    return !t || list < 0 || list > 2 || t->slots[list].position <= 0 || t->slots[list].list != nullptr;
  }
  void MorphTarget_SetList(ObjectNode* target, std::int32_t sub, std::int32_t list,
                           std::unique_ptr<VertexList> vertices) override {
    MorphTarget* t = TargetAt(target, sub);
    // The list is owned by the parameter, so an early return frees it.
    if (!t || list < 0 || list > 2) return;
    t->slots[list].list = std::move(vertices);
    // The flag belongs to the whole record, not to one list. Storing list 0 leaves it up, so the
    // request still stands when list 1 comes.
    if (list == 1 || list == 2) RecordOf(target)->flags &= ~kMorphReloadAll;
  }
};

}  // namespace

namespace {

// Null time: the records' weights stay as they are.
double OverallAmount(Element* element, const double* time) {
  ObjectNode* sets = Element_GetDeformations(element);
  if (!sets) return 0;
  // With every set switched off the update is skipped, so the records keep their former weights.
  bool any = false;
  for (ObjectNode* s = sets; s && !any; s = s->next) any = static_cast<MorphSet*>(s)->flags & kMorphEnabled;
  if (!any) return 0;
  return MorphUpdateWeights(sets, time);
}

}  // namespace

double MorphWeightOf(Element* element, const double* time) {
  // Null must be resolved here, because OverallAmount takes a null time as an order to leave the
  // weights alone.
  const double now = time ? *time : gProjectTime.currentTime;
  return OverallAmount(element, &now);
}

double MorphStandingWeightOf(Element* element) { return OverallAmount(element, nullptr); }

std::unique_ptr<MorphPointEvaluator> NewMorphPointEvaluator(Element* group, Element* element, std::int32_t mode,
                                                            const VertexList* list, double weight) {
  ObjectNode* sets = Element_GetDeformations(element);
  // The list is needed at once: the constructor reads its element size.
  if (!sets || !list || mode < kMorphSelectThird || mode > kMorphSelectNormalsNegated) return nullptr;
  return std::make_unique<PointEvaluator>(group, sets, mode, list, weight);
}

std::vector<MorphTargetInfo> ActiveMorphTargets(const Element* group) {
  std::vector<MorphTargetInfo> out;
  const Element* source = MorphSourceOf(group);
  for (ObjectNode* s = Element_GetDeformations(source); s; s = s->next) {
    auto* set = static_cast<MorphSet*>(s);
    // Set and record must both be enabled, and the record needs a target for this group with
    // position data. The normals position is passed on even when it is 0.
    if (!(set->flags & kMorphEnabled)) continue;
    for (ObjectNode* r = set->records; r; r = r->next) {
      MorphRecord* record = RecordOf(r);
      if (!(record->flags & kMorphEnabled)) continue;
      const MorphTarget* t = MorphRecordFindTarget(record->targets, group);
      if (!t || t->slots[kMorphPositions].position <= 0) continue;
      out.push_back({source, record->amountChannel, set, record->file, t->slots[kMorphPositions].position,
                     t->slots[kMorphNormals].position, record->weight});
    }
  }
  return out;
}

double MorphScale(const ObjectNode* set, double) {
  // The time plays no part: the scale is a plain switch, and a null set gives 0.
  return set && (static_cast<const MorphSet*>(set)->flags & kMorphEnabled) ? 1.0 : 0.0;
}

void MorphSlots_Install() {
  // Static, so the installed pointer stays valid after this function returns.
  static TargetServices targets;
  MorphTargets::Install(&targets);
}
