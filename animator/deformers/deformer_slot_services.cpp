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
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_registry.h"
#include "base/math/matrix4.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

using Atlas::ObjectNode;

ObjectNode* FreeNodes(ObjectNode* first);

void FreeNode(ObjectNode* node) {
  switch (Atlas::ObjectNodeKind(node)) {
    case kObjectDeformation: {
      auto* d = static_cast<Deformation*>(node);
      FreeNodes(d->morphs);
      delete d;
      return;
    }
    case kObjectMorphRecord: {
      auto* m = static_cast<MorphRecord*>(node);
      FreeNodes(m->targets);
      delete m;
      return;
    }
    case kObjectMorphTarget: delete static_cast<MorphTarget*>(node); return;
    default: return;  // not a deformation record: not ours to free
  }
}

ObjectNode* FreeNodes(ObjectNode* first) {
  for (ObjectNode* n = first; n;) {
    ObjectNode* next = n->next;
    FreeNode(n);
    n = next;
  }
  return nullptr;
}

// Copies a linked list of records, each by `copy`.
template <class Record, class Copy>
ObjectNode* CopyList(const ObjectNode* first, Copy copy) {
  ObjectNode* head = nullptr;
  ObjectNode* last = nullptr;
  try {
    for (const ObjectNode* n = first; n; n = n->next) {
      Record* c = copy(*static_cast<const Record*>(n));
      if (last) {
        last->next = c;
        c->previous = last;
      } else {
        head = c;
      }
      last = c;
    }
  } catch (...) {
    FreeNodes(head);
    throw;
  }
  return head;
}

MorphTarget* CopyTarget(const MorphTarget& s) {
  MorphTarget* t = MorphTarget_New();
  for (int k = 0; k < 3; ++k) {
    std::copy(s.sets[k].words, s.sets[k].words + 3, t->sets[k].words);
    if (s.sets[k].vertices) t->sets[k].vertices = s.sets[k].vertices->Clone();
  }
  t->elementId = s.elementId;
  t->element = s.element;
  return t;
}

MorphRecord* CopyMorph(const MorphRecord& s) {
  MorphRecord* m = MorphRecord_New();
  std::copy(s.words, s.words + 2, m->words);
  m->weight = s.weight;
  m->source = s.source;
  m->targets = CopyList<MorphTarget>(s.targets, CopyTarget);
  return m;
}

Deformation* CopyDeformation(const Deformation& s) {
  Deformation* d = Deformation_New();
  d->name = s.name;
  std::copy(s.words, s.words + 2, d->words);
  d->morphs = CopyList<MorphRecord>(s.morphs, CopyMorph);
  return d;
}

class SceneDeformers : public DeformersServices {
 public:
  ObjectNode* DeformationList_Free(ObjectNode* first) override { return FreeNodes(first); }
  ObjectNode* Deformation_Copy(ObjectNode* source, Element*) override {
    if (!source || Atlas::ObjectNodeKind(source) != kObjectDeformation) return nullptr;
    return CopyDeformation(*static_cast<Deformation*>(source));
  }
  std::int32_t Deformation_TargetCount(ObjectNode* deformation) override {
    std::int32_t count = 0;
    for (ObjectNode* d = deformation; d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectDeformation) continue;
      for (ObjectNode* m = static_cast<Deformation*>(d)->morphs; m; m = m->next)
        for (ObjectNode* t = static_cast<MorphRecord*>(m)->targets; t; t = t->next) ++count;
    }
    return count;
  }
  void DeformerContextDelete(DeformerContext* data) override { ::DeformerContextDelete(data); }
  DeformerContext* DeformerContextReplaceWithCopy(DeformerContext* source, Element* newOwner,
                                                  DeformerContext* previous) override {
    if (!previous) return DeformerContextCopy(source, newOwner);
    return ::DeformerContextReplaceWithCopy(source, previous, newOwner);
  }
  std::int32_t DeformerContextRegionCount(DeformerContext* data) override { return data ? data->regionCount : 0; }
  void DeformersLoadChannels(DeformerContext* data) override { ::DeformersLoadChannels(data); }
  void GeometryBufferFree(GeometryBuffer* buffer) override {
    if (buffer) (void)buffer->Take();
  }
  void GeometryBufferDelete(GeometryBuffer* buffer) override { delete buffer; }
  // The bones of the skin's records as last made: the scene evaluates them
  // before the group they skin.
  std::vector<Element*> Skin_CollectBones(SkinData* skin) override {
    return skin ? skin->deformingBones : std::vector<Element*>{};
  }
  void UpdateDeformedElement(Element* element) override { ::UpdateDeformedElement(element); }
  bool DeformsWhileDragging() override { return DeformDialog_Settings().deformWhileDragging; }
  void Element_RefreshDeformedGeometry(Element* element) override {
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
    for (int k = 0; k < 3; ++k) out[k] = data ? data->origin[k] : 0.0;
  }
  std::uint32_t DeformerContext_Flags(DeformerContext* data) override { return data ? data->flags : 0; }
  void DeformerContext_SetFlags(DeformerContext* data, std::uint32_t flags) override {
    if (data) data->flags = flags;
  }
  void Deformations_AddMorphTargetsFor(Element* modelFile, Element* source, Element* target) override {
    if (!modelFile || !source || !target) return;
    for (ObjectNode* d = Element_GetDeformations(modelFile); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectDeformation) continue;
      for (ObjectNode* m = static_cast<Deformation*>(d)->morphs; m; m = m->next) {
        auto* morph = static_cast<MorphRecord*>(m);
        const MorphTarget* named = nullptr;
        ObjectNode* last = nullptr;
        for (ObjectNode* t = morph->targets; t; t = t->next) {
          const auto* target0 = static_cast<const MorphTarget*>(t);
          if (target0->element == source || (target0->elementId && target0->elementId == source->id)) named = target0;
          last = t;
        }
        if (!named) continue;
        MorphTarget* added = CopyTarget(*named);
        added->element = target;
        added->elementId = target->id;
        if (last) {
          last->next = added;
          added->previous = last;
        } else {
          morph->targets = added;
        }
      }
    }
  }
};

class MeshServices : public MeshDeformServices {
 public:
  // Morph evaluation comes with the morph deformations: no weight yet.
  double Morph_CurrentWeight(Element*) override { return 0; }
  double Morph_WeightAt(Element*, double) override { return 0; }
  std::unique_ptr<MorphPointEvaluator> Morph_NewEvaluator(Element*, Element*, std::int32_t, const VertexList*,
                                                          double) override {
    return nullptr;
  }
  bool Deformers_HasEntries(const DeformerContext* data) override { return data && data->regionCount > 0; }
  bool DeformPointDirect(DeformerContext* data, DeformerContext* context, Element*, std::int32_t mode,
                         std::int32_t vertex, double point[3], double normal[3]) override {
    DeformerContext* through = context ? context : data;
    if (mode == 2) {
      double at[3] = {point[0], point[1], point[2]};
      return ::DeformPointDirect(through, vertex, at, nullptr, normal) == 0;
    }
    return ::DeformPointDirect(through, vertex, point, nullptr, nullptr) == 0;
  }
  void DeformElementIfEnabled(DeformerContext* data, double value[3], const double* context) override {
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
  // Morph targets come with the morph deformations.
  std::vector<MorphTargetInfo> ActiveMorphTargets(const Element*) override { return {}; }
  double MorphScale(const ObjectNode*, double) override { return 0; }

 private:
  // The stream at the time; an empty buffer when nothing deforms the group.
  static void Store(Element* group, GeometryBuffer*& slot, double time, SkinPose pose) {
    std::vector<std::uint8_t> bytes;
    {
      DeformerChannelTime at(time);
      ::GeometryBufferBuildForElement(group, 0, &bytes, pose);
    }
    if (!slot) slot = new GeometryBuffer(0);
    (void)slot->Take();  // leaves the buffer empty
    slot->WriteBytes(bytes.data(), bytes.size());
  }
};

}  // namespace

void DeformerSlots_Install() {
  static SceneDeformers deformers;
  static ContextServices contexts;
  static MeshServices meshes;
  static RenderServices render;
  Deformers::Install(&deformers);
  DeformerContexts::Install(&contexts);
  MeshDeforms::Install(&meshes);
  DeformRender::Install(&render);
}

void MorphTargetsElementDeleted(const Element* element) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (e == element || !Element_HasChannelList(e)) continue;
    for (ObjectNode* d = Element_GetDeformations(e); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectDeformation) continue;
      for (ObjectNode* m = static_cast<Deformation*>(d)->morphs; m; m = m->next)
        for (ObjectNode* t = static_cast<MorphRecord*>(m)->targets; t; t = t->next)
          if (auto* target = static_cast<MorphTarget*>(t); target->element == element) target->element = nullptr;
    }
  }
}
