/*
 * Prepares, releases and copies scene element records, with the storage class in the node header
 * deciding which fields a routine touches. The initialisers reset the node first, then the shared
 * fields, then those of their class. Records in the owned lists belong to other subsystems, so
 * they are copied and freed through those subsystems' own calls. A replaced deformation, map or
 * constraint list is built in full before the target's old one is released. The transform-mode
 * word is a packed summary of the channel ids, refreshed by its own call.
 */
#include "animator/scene/element.h"

#include "animator/channels/channel.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/shell_services.h"
#include "base/string_lists.h"

using namespace Atlas;

uint16_t ElementKind_StorageClass(int kind) {
  switch (kind) {
    case kKindSound:
      return kStorageSmall;
    case kKindModelFile:
    case kKindWorld:
    case kKindMaterial:
      return kStorageLight;
    case kKindCamera:
    case kKindLight:
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce:
      return kStorageFull;
    default:
      return 0;
  }
}

bool Element_IsFull(const Element* element) { return element && ObjectNodeClass(element) == kStorageFull; }

bool Element_HasChannelList(const Element* element) {
  if (!element) return false;
  const auto storage = ObjectNodeClass(element);
  return storage == kStorageLight || storage == kStorageFull;
}

namespace {

// New elements start animation-locked while the preference is off.
void ApplyNewElementAnimationLock(Element* element) {
  // Without a shell the preference counts as off, so the lock is set. ResetCommon has to run first
  // because it overwrites the whole word: from its value 1, setting bit 2 gives 5, visible and
  // animation-locked.
  ShellServices* shell = Shell::Get();
  const bool animated = shell && shell->NewElementsAnimated();
  if (!animated) element->flagWord |= 1u << kFlagAnimationLocked;
}

void ResetCommon(Element* element) {
  element->name[0] = 0;
  element->flagWord = 1;
  element->label = 0;
  element->prevOfKind = nullptr;
  element->nextOfKind = nullptr;
  element->flags = 0;  // the selection word
}

}  // namespace

// Pointers are set to null without releasing what they held, so this suits a fresh record. On a
// record in use, Element_FreeParts has to come first or its lists are lost.
void Element_InitFull(Element* element, int kind) {
  if (!element) return;
  ObjectNodeResetFull(element, static_cast<uint16_t>(kind));
  ResetCommon(element);
  HierarchyLinkInit(&element->link);
  JointConstraintInit(&element->joint, 0);
  ElementMotionRecordInit(&element->transform);
  element->skin = nullptr;
  element->deformations = nullptr;
  element->deformerData = nullptr;
  element->deformedGeometry = nullptr;
  element->renderGeometryA = nullptr;
  element->renderGeometryB = nullptr;
  element->transformModes = 0;
  element->channels = nullptr;
  element->textureMaps = nullptr;
  element->rotationOrder = 0;
  element->displayOptions = 0;
  element->modelFile = nullptr;
  element->linkValue2 = element->linkValue3 = element->linkValue4 = 0;
  element->constraints = nullptr;
  element->kindData = KindDisplayData();
  ApplyNewElementAnimationLock(element);
}

void Element_InitLight(Element* element, int kind) {
  if (!element) return;
  ObjectNodeInit(element, static_cast<uint16_t>(kind), kStorageLight);
  ResetCommon(element);
  element->channels = nullptr;
  element->textureMaps = nullptr;
  element->deformations = nullptr;
  ApplyNewElementAnimationLock(element);
}

void Element_InitSmall(Element* element, int kind) {
  if (!element) return;
  ObjectNodeInit(element, static_cast<uint16_t>(kind), kStorageSmall);
  ResetCommon(element);
}

void Element_FreeParts(Element* element) {
  if (!Element_HasChannelList(element)) return;
  const bool full = Element_IsFull(element);
  // The service is requested inside the test for the pointer, here and below, so an element with
  // nothing to release does not need that subsystem.
  if (full && element->deformerData) {
    Deformers::Require("deformers").DeformerContextDelete(element->deformerData);
    element->deformerData = nullptr;
  }
  if (full && element->skin) {
    delete element->skin;
    element->skin = nullptr;
  }
  if (element->deformations) element->deformations = Deformers::Require("deformers").DeformationList_Free(element->deformations);
  if (element->textureMaps) element->textureMaps = Materials::Require("materials").MapRecordListFree(element->textureMaps);
  if (full && element->constraints)
    element->constraints = Rigging::Require("rigging").ConstraintListFree(element->constraints);
  if (element->channels) element->channels = ChannelList_Free(element->channels);
  // The heads are cleared whatever the free calls returned, so a second call finds nothing left to
  // release.
  element->deformations = nullptr;
  element->textureMaps = nullptr;
  element->constraints = nullptr;
  element->channels = nullptr;
  if (full)
    for (GeometryBuffer** buffer : {&element->deformedGeometry, &element->renderGeometryA, &element->renderGeometryB}) {
      if (!*buffer) continue;
      DeformersServices& deformers = Deformers::Require("deformers");
      deformers.GeometryBufferFree(*buffer);
      deformers.GeometryBufferDelete(*buffer);
      *buffer = nullptr;
    }
}

namespace {

// A copy of every record of a list, in order; the partial copy is freed when
// a record cannot be copied.
template <class CopyOne, class FreeList>
ObjectNode* CopyNodeList(ObjectNode* source, CopyOne copyOne, FreeList freeList) {
  ObjectNode* head = nullptr;
  ObjectNode* tail = nullptr;
  try {
    for (ObjectNode* node = source; node; node = ObjectNodeNext(node)) {
      ObjectNode* copy = copyOne(node);
      if (!copy) continue;
      // Cleared before insertion so that the copy cannot keep neighbour links that point into the
      // source list.
      ObjectNodeClearLinks(copy);
      if (tail)
        ObjectNodeInsertAfter(tail, copy);
      else
        head = copy;
      tail = copy;
    }
  } catch (...) {
    // The copies belong to no element yet, so nobody else could release them once the exception
    // leaves.
    if (head) freeList(head);
    throw;
  }
  return head;
}

// The lists of classes 3 and 4: deformations and texture maps become copies
// of the source's; the source's channels are merged into the target's.
void CopyOwnedLists(const Element* source, Element* target) {
  // Runs when either side has records, because an empty source must still empty the target. With
  // none on the source and two on the target, the copy is null, the two are freed and the head
  // becomes null.
  if (source->deformations || target->deformations) {
    DeformersServices& deformers = Deformers::Require("deformers");
    ObjectNode* copy = CopyNodeList(
        source->deformations, [&](ObjectNode* d) { return deformers.Deformation_Copy(d, target); },
        [&](ObjectNode* head) { deformers.DeformationList_Free(head); });
    // Freed after the copy is finished, so an exception while copying leaves the target with its
    // former deformations.
    if (target->deformations) deformers.DeformationList_Free(target->deformations);
    target->deformations = copy;
    MorphSetList_LinkOwners(copy, target);
  }
  if (source->textureMaps || target->textureMaps) {
    MaterialsServices& materials = Materials::Require("materials");
    ObjectNode* copy = CopyNodeList(
        source->textureMaps,
        [&](ObjectNode* map) {
          // Until it is returned, this record is not in the list that CopyNodeList frees on
          // failure, so the inner catch has to release it.
          ObjectNode* made = materials.MapRecordCreateDefault(target);
          try {
            materials.MapRecordCopy(map, made);
          } catch (...) {
            materials.MapRecordListFree(made);
            throw;
          }
          return made;
        },
        [&](ObjectNode* head) { materials.MapRecordListFree(head); });
    if (target->textureMaps) materials.MapRecordListFree(target->textureMaps);
    target->textureMaps = copy;
  }
  // Unlike the two lists above, an empty source leaves the target's channels as they are.
  if (source->channels) {
    target->channels = ChannelList_CopyInto(source->channels, target->channels, target);
    // A run-time channel name belongs to one channel: a copy made from a
    // source channel with such a name gets its own entry holding the same
    // text. Channels the target had before keep theirs.
    for (Channel* c = target->channels; c; c = Channel_Next(c)) {
      const int16_t nameIndex = c->nameIndex;
      if (nameIndex >= 0) continue;
      Channel* from = Channel_FindById(source->channels, c->id);
      if (!from || from->nameIndex != nameIndex) continue;
      FWStr<255> text;
      ChannelNameTable().Get(nameIndex, text);
      const int32_t entry = ChannelNameTable().AddEditable(text);
      // Entries are stored negated, which marks the name as a run-time one. If a copied channel
      // has index -3 and its text gets entry 7, it ends with -7 while the source channel stays at
      // -3.
      c->nameIndex = static_cast<int16_t>(-entry);
    }
  }
}

}  // namespace

// The records must be distinct and of one storage class, else nothing changes. The target keeps
// its own kind links, skin, geometry buffers and kind data.
void Element_CopyCommon(const Element* source, Element* target) {
  if (!source || !target || source == target) return;
  const auto storage = ObjectNodeClass(source);
  if (storage != ObjectNodeClass(target)) return;

  if (storage == kStorageFull) {
    ObjectNodeSetParent(target, ObjectNodeParent(source));
    ObjectNodeSetOptionWord(target, ObjectNodeOptionWord(source));
  }
  std::copy(std::begin(source->name), std::end(source->name), std::begin(target->name));
  // Taken over whole, so the active bit can change here without the notification that
  // Element_SetFlagBit29 sends.
  target->flagWord = source->flagWord;
  target->label = source->label;
  if (storage != kStorageLight && storage != kStorageFull) return;

  if (storage == kStorageFull) {
    target->transformModes = source->transformModes;
    target->link = source->link;
    target->joint = source->joint;
    ElementRecordCopy(&target->transform, &source->transform);
    // A context on the source replaces the target's with a copy. With one on the target alone, the
    // comma expression deletes it and yields null. With none on either side the service is not
    // needed.
    if (source->deformerData || target->deformerData) {
      DeformersServices& deformers = Deformers::Require("deformers");
      target->deformerData = source->deformerData
                                 ? deformers.DeformerContextReplaceWithCopy(source->deformerData, target, target->deformerData)
                                 : (deformers.DeformerContextDelete(target->deformerData), nullptr);
    }
  }
  CopyOwnedLists(source, target);
  if (storage == kStorageFull) {
    if (source->constraints || target->constraints) {
      RiggingServices& rigging = Rigging::Require("rigging");
      ObjectNode* rebuilt = source->constraints ? rigging.ConstraintListFromTargets(source->constraints, target) : nullptr;
      if (target->constraints) rigging.ConstraintListFree(target->constraints);
      target->constraints = rebuilt;
    }
    target->rotationOrder = source->rotationOrder;
    target->displayOptions = source->displayOptions;
    target->modelFile = source->modelFile;
    target->linkValue3 = source->linkValue3;
    target->linkValue4 = source->linkValue4;
  }
}

// Channels of one group overwrite each other's mode, so the one latest in the list decides. Ids
// outside the cases have no effect on the word.
void Element_DeriveTransformModes(Element* element) {
  if (!Element_IsFull(element)) return;
  uint32_t position = 0, rotation = 0, second = 0, scale = 0;
  if (element->channels) {
    for (Channel* c = element->channels; c; c = Channel_Next(c)) {
      switch (c->id) {
        case 1010: position = 1; break;
        case 1030: case 1040: case 1050: position = 2; break;
        case 1100: rotation = 1; break;
        case 1240: case 1250: case 1260: rotation = 2; break;
        case 1120: case 1130: case 1140: rotation = 3; break;
        case 1150: rotation = 5; break;
        case 1020: second = 1; break;
        case 1060: case 1070: case 1080: second = 2; break;
        case 1230: scale = 1; break;
        case 1200: case 1210: case 1220: scale = 2; break;
        default: break;
      }
    }
  }
  // Channels 1030, 1120 and 1200 give position 2, rotation 3 and scale 2 with no second point, so
  // the word is 0x2032. Without channels it becomes 0.
  element->transformModes = position | rotation << 4 | second << 8 | scale << 12;
}
