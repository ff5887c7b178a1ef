// An element's deformation as a whole.
#include "animator/deformers/element_deformation.h"

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/region_editing.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/hierarchy.h"
#include "base/math/matrix.h"

namespace {

// Brings the context to the time and its bones to the element being written.
void Prepare(DeformerContext* context, Element* element) {
  DeformersLoadChannels(context);
  DeformersGetBones(context, element);
}

Element* Parent(const Element* e) { return Element_GetParent(e); }

bool InheritsFromParent(const Element* e) { return Element_GetHierarchyFlags(e) & kElementInheritsDeformation; }

// The inheriting elements of the subtree, then the root.
void RefreshInheritingSubtree(Element* root) {
  ElementStack stack;
  for (Element* e = HierarchyWalkAll_Begin(root, stack); e; e = HierarchyWalkAll_Next(stack))
    if (InheritsDeformationFrom(root, e)) Element_RefreshGeometry(e);
  Element_RefreshGeometry(root);
}

}  // namespace

void DeformerContextRebind(Element* element) {
  DeformerContext* context = Element_GetDeformerData(element);
  if (!context) return;
  context->owner = element;
  context->callback = gElementDeformerContextCallback;
  DeformerContextRefreshNames(context);
  // An Undo gives back the lists but not the channel list: the folders a
  // reorder moved are put back in the lists' order.
  DeformerNotifyChannelUpdate(context, DeformRequest::kReorder);
  // A list read back was made region by region before its boxes: the
  // lattices are laid on the boxes now, and deformed.
  bool deforms = false;
  for (DeformRegion* r = context->firstRegion; r; r = r->next) {
    DeformRegionRebuildLattice(r);
    deforms = deforms || r->firstDeformer;
  }
  if (deforms) DeformRegionsRefreshAll(context);
}

bool ElementIsDeformed(const Element* element) {
  return Element_HasDeformerData(element) || Element_FindDeformingAncestor(element) != nullptr ||
         Element_HasSkin(element);
}

bool GeometryBufferBuildForElement(const Element* element, std::size_t capacity, std::vector<std::uint8_t>* out,
                                   SkinPose pose) {
  if (!element || !out || !ElementIsDeformed(element)) return false;
  Element* self = const_cast<Element*>(element);
  GeometryBuffer buffer(capacity ? capacity : GeometryBuffer::kDefaultCapacity);
  Atlas::Matrix4 cached;
  const bool counts = Element_GetCachedMatrix0(element, &cached);
  if (DeformerContext* own = Element_GetDeformerData(element)) {
    Prepare(own, self);
    DeformerObjectPass(buffer, *own, counts ? &cached : nullptr);
  }
  if (InheritsFromParent(element)) {
    // The element's points into world space once; each ancestor's section
    // takes them on into that ancestor's space.
    Atlas::Matrix4 toWorld;
    Element_GetCachedMatrix6(element, &toWorld);
    if (counts) Atlas::MatrixMultiply(cached, toWorld, toWorld);
    for (Element* a = Parent(element); a; a = Parent(a)) {
      if (DeformerContext* context = Element_GetDeformerData(a)) {
        Atlas::Matrix4 ancestorWorld, fromWorld, matrix;
        Element_GetCachedMatrix6(a, &ancestorWorld);
        if (!Atlas::MatrixInvert(ancestorWorld, fromWorld)) break;
        Atlas::MatrixMultiply(toWorld, fromWorld, matrix);
        Prepare(context, self);
        DeformerObjectPass(buffer, *context, &matrix);
      }
      if (!InheritsFromParent(a)) break;
    }
  }
  if (SkinData* skin = Element_GetSkin(element)) {
    // A group with an attachment record follows the envelopes, as its
    // display mesh does.
    const bool attached = Atlas::ObjectNodeKind(element) == kKindGroup && !element->attachments.empty();
    DeformerSkinPass(buffer, *skin, attached, pose);
  }
  *out = buffer.Take();
  return true;
}

bool DeformPlacement(Element* element, double position[3], Atlas::Matrix4* matrix) {
  DeformerContext* context = Element_GetDeformerData(element);
  if (!context || !context->firstRegion) return false;
  double p[3] = {position[0], position[1], position[2]};
  Atlas::Matrix4 frame;
  if (DeformPointDirect(context, -1, p, &frame, nullptr) != 0) return false;
  for (int k = 0; k < 3; ++k) position[k] = p[k];
  if (matrix) *matrix = frame;
  return true;
}

void ReevaluateElementHierarchy(Element* element) {
  if (Element* ancestor = DeformedAncestor(element)) RefreshInheritingSubtree(ancestor);
}

void UpdateDeformedElement(Element* element) {
  if (!element) return;
  if (Element_HasDeformerData(element)) RefreshInheritingSubtree(element);
  else if (Element_HasDeformerData(Parent(element))) Element_RefreshGeometry(element);
  ReevaluateElementHierarchy(element);
}

void DeformersRefreshBones(Element* element) {
  if (!element) return;
  if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    DeformersGetBones(Element_GetDeformerData(element), nullptr);
  } else if (Atlas::ObjectNodeKind(element) == kKindEffector) {
    for (Element* a = Parent(element); a; a = Parent(a))
      if (Atlas::ObjectNodeKind(a) == kKindGroup) DeformersGetBones(Element_GetDeformerData(a), nullptr);
  }
}
