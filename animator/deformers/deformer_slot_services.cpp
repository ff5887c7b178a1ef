// The deformers' answers to what the scene, the display meshes and the
// render hand-off ask of them.
#include "animator/deformers/deformer_slot_services.h"

#include "animator/deformers/deform_dialog_state.h"

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/scene/deformers_services.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_slot_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_registry.h"
#include "base/math/matrix4.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

using Atlas::ObjectNode;

// A list of sets, or a lone record or target, freed whole; the channels
// stay with their element.
ObjectNode* FreeNodes(ObjectNode* first) {
  // `next` is read before the switch because the node's storage may be gone after it. The result
  // is always null, so a caller can assign it straight to the list head it has just emptied.
  for (ObjectNode* n = first; n;) {
    ObjectNode* next = n->next;
    switch (Atlas::ObjectNodeKind(n)) {
      case kObjectMorphSet: FreeMorphSetStorage(static_cast<MorphSet*>(n)); break;
      case kObjectMorphRecord: FreeMorphRecord(static_cast<MorphRecord*>(n)); break;
      case kObjectMorphTarget: FreeMorphTarget(static_cast<MorphTarget*>(n)); break;
      default: break;  // not a morph record: not ours to free
    }
    n = next;
  }
  return nullptr;
}

// Mostly a thin layer over free functions of the same names. The leading `::` in those calls is
// essential: without it the name would find the member itself, and the call would recurse without
// end.
class SceneDeformers : public DeformersServices {
 public:
  ObjectNode* DeformationList_Free(ObjectNode* first) override { return FreeNodes(first); }
  ObjectNode* Deformation_Copy(ObjectNode* source, Element* newOwner) override {
    // Only a morph set can be copied; a null source or a node of another kind gives null.
    if (!source || Atlas::ObjectNodeKind(source) != kObjectMorphSet) return nullptr;
    MorphSet* copy = MorphSet_New();
    // Until the copy is returned nobody else owns it, so a throw halfway frees the new set before
    // passing the exception on.
    try {
      MorphSetCopy(static_cast<MorphSet*>(source), copy, newOwner);
    } catch (...) {
      FreeNodes(copy);
      throw;
    }
    return copy;
  }
  // Counts targets over the whole list from this node on, not for one set alone: two sets, one
  // with records of 2 and 3 targets and one with a single record of 1, give 6.
  std::int32_t Deformation_TargetCount(ObjectNode* deformation) override {
    std::int32_t count = 0;
    for (ObjectNode* d = deformation; d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectMorphSet) continue;
      for (ObjectNode* m = static_cast<MorphSet*>(d)->records; m; m = m->next)
        for (ObjectNode* t = static_cast<MorphRecord*>(m)->targets; t; t = t->next) ++count;
    }
    return count;
  }
  void DeformerContextDelete(DeformerContext* data) override { ::DeformerContextDelete(data); }
  DeformerContext* DeformerContextReplaceWithCopy(DeformerContext* source, Element* newOwner,
                                                  DeformerContext* previous) override {
    // With nothing to replace this is a plain copy. Note that the free function below takes
    // `previous` before the new owner, the reverse of this method's order.
    if (!previous) return DeformerContextCopy(source, newOwner);
    return ::DeformerContextReplaceWithCopy(source, previous, newOwner);
  }
  std::int32_t DeformerContextRegionCount(DeformerContext* data) override { return data ? data->regionCount : 0; }
  void DeformersLoadChannels(DeformerContext* data) override { ::DeformersLoadChannels(data); }
  void GeometryBufferFree(GeometryBuffer* buffer) override {
    // Taking the bytes and dropping them empties the buffer but keeps the object, so pointers to
    // it stay good; GeometryBufferDelete ends the object itself.
    if (buffer) (void)buffer->Take();
  }
  void GeometryBufferDelete(GeometryBuffer* buffer) override { delete buffer; }
  // The bones of the skin's records as last made: the scene evaluates them
  // before the group they skin.
  std::vector<Element*> Skin_CollectBones(SkinData* skin) override {
    // The list is returned by value, so the caller can walk it even if the skin's own list is
    // remade meanwhile. No skin gives an empty list.
    return skin ? skin->deformingBones : std::vector<Element*>{};
  }
  void UpdateDeformedElement(Element* element) override { ::UpdateDeformedElement(element); }
  bool DeformsWhileDragging() override { return DeformDialog_Settings().deformWhileDragging; }
  void Element_RefreshDeformedGeometry(Element* element) override {
    // The element lets go of the old buffer before it is deleted, so it never holds a dangling
    // pointer, and the refresh that follows starts with no deformed geometry.
    if (GeometryBuffer* old = Element_GetDeformedGeometry(element)) {
      Element_SetDeformedGeometry(element, nullptr);
      delete old;
    }
    Element_RefreshGeometry(element);
  }
  void Effector_UpdateDeformation(Element* effector) override {
    DeformersRefreshBones(effector);
    ::UpdateDeformedElement(effector);
  }
};

class ContextServices : public DeformerContextServices {
 public:
  bool DeformPlacement(Element* element, double point[3], Atlas::Matrix4* localMatrix) override {
    return ::DeformPlacement(element, point, localMatrix);
  }
  DeformerContext* NewDeformerContext(Element* element) override { return ::NewDeformerContext(element); }
  void DeformersGetBones(DeformerContext* data, Element* target) override { ::DeformersGetBones(data, target); }
  void DeformerContext_GetCentre(DeformerContext* data, double out[3]) override {
    // Without a context the centre is reported as 0, 0, 0, so `out` is filled in either case.
    for (int k = 0; k < 3; ++k) out[k] = data ? data->origin[k] : 0.0;
  }
  std::uint32_t DeformerContext_Flags(DeformerContext* data) override { return data ? data->flags : 0; }
  void DeformerContext_SetFlags(DeformerContext* data, std::uint32_t flags) override {
    // Replaces the whole word, kContextOriginSet included; to change one bit, read the flags first
    // and pass the others back.
    if (data) data->flags = flags;
  }
  // In each morph record where `source` is a target, gives `target` a copy of that entry. Records
  // that do not name `source` are left alone.
  void Deformations_AddMorphTargetsFor(Element* modelFile, Element* source, Element* target) override {
    if (!modelFile || !source || !target) return;
    for (ObjectNode* d = Element_GetDeformations(modelFile); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectMorphSet) continue;
      for (ObjectNode* m = static_cast<MorphSet*>(d)->records; m; m = m->next) {
        auto* record = static_cast<MorphRecord*>(m);
        // The last match wins: if the second and fourth targets both name the source, the fourth
        // is copied. Matching by id as well finds a target whose element pointer has been cleared;
        // an id of 0 counts as none and never matches.
        const MorphTarget* named = nullptr;
        for (ObjectNode* t = record->targets; t; t = t->next) {
          const auto* target0 = static_cast<const MorphTarget*>(t);
          if (target0->group == source || (target0->groupId && target0->groupId == source->id)) named = target0;
        }
        // Copying waits until the walk over the targets has ended, so each record gets at most one
        // copy and its list is not changed under the loop.
        if (named) MorphRecordCopyTarget(record, named, target);
      }
    }
  }
};

class MeshServices : public MeshDeformServices {
 public:
  // A null time asks for the current weight; Morph_WeightAt passes the address of its time to the
  // same function instead.
  double Morph_CurrentWeight(Element* element) override { return MorphWeightOf(element, nullptr); }
  double Morph_WeightAt(Element* element, double time) override { return MorphWeightOf(element, &time); }
  double Morph_StandingWeight(Element* element) override { return MorphStandingWeightOf(element); }
  std::unique_ptr<MorphPointEvaluator> Morph_NewEvaluator(Element* group, Element* element, std::int32_t mode,
                                                          const VertexList* list, double weight) override {
    return NewMorphPointEvaluator(group, element, mode, list, weight);
  }
  bool Deformers_HasEntries(const DeformerContext* data) override { return data && data->regionCount > 0; }
  bool DeformPointDirect(DeformerContext* data, DeformerContext* context, Element*, std::int32_t mode,
                         std::int32_t vertex, double point[3], double normal[3]) override {
    // `context` takes precedence, and `data` is used only when it is null. True means the free
    // function answered 0.
    DeformerContext* through = context ? context : data;
    if (mode == 2) {
      // Mode 2 changes the normal alone: the point is deformed in a local copy, so the caller's
      // point stays as it was. In other modes the point is changed and the normal is not passed on
      // at all.
      double at[3] = {point[0], point[1], point[2]};
      return ::DeformPointDirect(through, vertex, at, nullptr, normal) == 0;
    }
    return ::DeformPointDirect(through, vertex, point, nullptr, nullptr) == 0;
  }
  void DeformElementIfEnabled(DeformerContext* data, double value[3], const double* context) override {
    // Without `context`, `value` is itself the point to deform. With it, `value` goes in as the
    // normal at that position, which is copied so the const input is not written. The index -1
    // stands in both calls where DeformPointDirect above passes a vertex.
    if (!context) {
      ::DeformPointDirect(data, -1, value, nullptr, nullptr);
      return;
    }
    double at[3] = {context[0], context[1], context[2]};
    ::DeformPointDirect(data, -1, at, nullptr, value);
  }
};

class RenderServices : public DeformRenderServices {
 public:
  bool GroupIsDeformed(const Element* group) override { return ElementIsDeformed(group); }
  bool GeometryBufferBuildForElement(const Element* group, bool blurTime, std::size_t capacity,
                                     std::vector<std::uint8_t>* out) override {
    // The frame's streams as the last rebuild made them; built now without.
    if (GeometryBuffer* built = blurTime ? group->renderGeometryB : group->renderGeometryA) {
      // A buffer that exists but is empty records that the last rebuild produced nothing, so the
      // answer is false without building again, and `out` is untouched. `capacity` matters only
      // when no buffer exists yet.
      if (built->bytes().empty()) return false;
      *out = built->bytes();
      return true;
    }
    return ::GeometryBufferBuildForElement(group, capacity, out);
  }
  void RebuildGroupGeometry(Element* group, double time, double blurTime) override {
    Store(group, group->renderGeometryA, time, SkinPose::kNow);
    // The frame's evaluation kept every element's matrices at the blur
    // sample: the skin's bones stand there for the second stream.
    Store(group, group->renderGeometryB, blurTime, SkinPose::kBlurSample);
  }
  std::vector<MorphTargetInfo> ActiveMorphTargets(const Element* group) override {
    return ::ActiveMorphTargets(group);
  }
  double MorphScale(const ObjectNode* set, double time) override { return ::MorphScale(set, time); }

 private:
  // The stream at the time; an empty buffer when nothing deforms the group.
  static void Store(Element* group, GeometryBuffer*& slot, double time, SkinPose pose) {
    // The bytes are declared outside the inner block so they outlive `at`, whose lifetime covers
    // the build and ends before the group's buffer is touched.
    std::vector<std::uint8_t> bytes;
    {
      DeformerChannelTime at(time);
      ::GeometryBufferBuildForElement(group, 0, &bytes, pose);
    }
    // `slot` is a reference to the group's own pointer, so the new buffer stays with the group and
    // later rebuilds reuse it. It is made even when there are no bytes, which lets
    // GeometryBufferBuildForElement tell an empty result from one never built.
    if (!slot) slot = new GeometryBuffer(0);
    (void)slot->Take();  // leaves the buffer empty
    slot->WriteBytes(bytes.data(), bytes.size());
  }
};

}  // namespace

// The four objects are function statics because their addresses are handed out: they must outlive
// this call. Calling again passes on the same objects.
void DeformerSlots_Install() {
  static SceneDeformers deformers;
  static ContextServices contexts;
  static MeshServices meshes;
  static RenderServices render;
  Deformers::Install(&deformers);
  DeformerContexts::Install(&contexts);
  MeshDeforms::Install(&meshes);
  DeformRender::Install(&render);
  MorphSlots_Install();
}

// Walks the whole element list, since a morph record on any element may name the one being freed.
// The dying element's own sets are passed over.
void MorphTargetsElementDeleted(const Element* element) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (e == element || !Element_HasChannelList(e)) continue;
    for (ObjectNode* d = Element_GetDeformations(e); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectMorphSet) continue;
      for (ObjectNode* m = static_cast<MorphSet*>(d)->records; m; m = m->next) {
        auto* record = static_cast<MorphRecord*>(m);
        // Cleared in every record without comparing, so it cannot be left pointing to a target of
        // the freed element; the targets themselves stay in the list.
        record->lastTarget = nullptr;
        for (ObjectNode* t = record->targets; t; t = t->next)
          if (auto* target = static_cast<MorphTarget*>(t); target->group == element) target->group = nullptr;
      }
    }
  }
}
