/*
 * Creates, copies, orders, frees and describes a camera's rotoscope layers, which form a singly
 * linked list owned through its head. Insertion may change the head, so callers must keep the
 * pointer it returns. List copying builds on the single-layer create and copy, and the list free
 * also serves as its clean-up on failure.
 */
#include "animator/elements/records/rotoscope_layer_record.h"

#include "base/string_lists.h"

using VideoImage::Vid_FileLocator;

namespace {

constexpr std::int16_t kDescriptionList = 25516;

}  // namespace

void ImageFileSpecAssign(Vid_FileLocator& to, const Vid_FileLocator& from) {
  if (&to != &from) to = from;
}

RotoscopeLayer* RotoscopeLayerCreate(Element* camera, std::int32_t layerKind) {
  auto* l = new RotoscopeLayer;
  Atlas::ObjectNodeInit(l, kRotoscopeLayerNodeKind, 0);
  l->camera = camera;
  l->layerKind = layerKind;
  return l;
}

// The links are not copied, so the target keeps its place in its own list. Channel ids are taken
// only on request; otherwise the target's own stay.
void RotoscopeLayerCopy(const RotoscopeLayer* from, RotoscopeLayer* to, Element* camera, bool copyChannelIds) {
  if (!from || !to || from == to) return;
  to->layerKind = from->layerKind;
  to->viewShown = from->viewShown;
  to->flags = from->flags;
  ImageFileSpecAssign(to->source, from->source);
  to->viewOption = from->viewOption;
  to->mode = from->mode;
  to->wrap = from->wrap;
  to->sourceRect = from->sourceRect;
  to->imageRect = from->imageRect;
  to->blur = from->blur;
  to->opacity = from->opacity;
  to->sampling = from->sampling;
  to->sequence = from->sequence;
  to->offsetX = from->offsetX, to->offsetY = from->offsetY;
  to->scaleX = from->scaleX, to->scaleY = from->scaleY;
  if (copyChannelIds) to->channelIds = from->channelIds;
  to->camera = camera;
}

// The layer must not already be in the list, because its link is overwritten. Without `after` it
// follows the last layer of its kind.
RotoscopeLayer* RotoscopeLayerInsert(RotoscopeLayer* list, RotoscopeLayer* layer, RotoscopeLayer* after) {
  if (!layer) return list;
  if (!list) {
    layer->next = nullptr;
    return layer;
  }
  if (!after)
    for (RotoscopeLayer* l = list; l; l = l->Next())
      if (l->layerKind == layer->layerKind) after = l;  // the last of its kind
  if (!after) {
    // For a kind not yet present, a head of kind 1 puts the layer in front: 2 into 1, 1 gives 2,
    // 1, 1. With another head it goes to the end.
    if (list->layerKind == 1) {
      layer->next = list;
      return layer;
    }
    after = list;
    while (after->Next()) after = after->Next();
  }
  layer->next = after->next;
  after->next = layer;
  return list;
}

RotoscopeLayer* RotoscopeLayerCopyList(const RotoscopeLayer* head, Element* camera) {
  RotoscopeLayer* copies = nullptr;
  RotoscopeLayer* last = nullptr;
  try {
    for (const RotoscopeLayer* l = head; l; l = l->Next()) {
      RotoscopeLayer* copy = RotoscopeLayerCreate(camera, l->layerKind);
      if (last)
        last->next = copy;
      else
        copies = copy;
      last = copy;
      // Filled only after linking, so if the copy throws, the clean-up below still reaches this
      // layer.
      RotoscopeLayerCopy(l, copy, camera, true);
    }
  } catch (...) {
    RotoscopeLayerFreeList(copies);
    throw;
  }
  return copies;
}

void RotoscopeLayerFree(RotoscopeLayer* layer) { delete layer; }

void RotoscopeLayerFreeList(RotoscopeLayer* head) {
  while (head) {
    // The link must be read before its layer is deleted.
    RotoscopeLayer* next = head->Next();
    RotoscopeLayerFree(head);
    head = next;
  }
}

void RotoscopeLayerDescription(RotoscopeLayer* layer, FWString& text) {
  // Cleared first, so a null layer or an empty source yields empty text.
  text.SetLength(0);
  if (!layer || layer->source.GetMode() == Vid_FileLocator::kEmpty) return;
  // Kind 2 takes the second string, other kinds the first; the file's display name then fills
  // parameter 0.
  GetIndStringToFWString(text, kDescriptionList, layer->layerKind == 2 ? 2 : 1);
  FWDynamicString name;
  layer->source.GetDisplayName(name);
  text.SubstituteParam(name, 0);
}

