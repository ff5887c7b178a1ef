/*
 * Keeps an element's constraint list in engine priority order, undoes a constraint's marks on its
 * owner's channels, and makes and frees the spare element record. The channel functions reach the
 * owner through the node's engine, so they do nothing for a node without one. ConstraintItemApply
 * deletes channels and ConstraintTargetsOfElement writes lock bits; neither unlinks or frees the
 * node, which must stay alive until both have run.
 */
#include "animator/rigging/constraint_node_lists.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_services.h"
#include "base/bit_fields.h"
#include "base/fw_string.h"
#include "base/object_list.h"

namespace {

constexpr std::int32_t kSpareKind = 11;
constexpr int kElementNames = 30009, kSpareNameItem = 19;

std::int32_t OrderOf(const ConstraintNode* node) { return node->engine ? node->engine->GetPriority() : 0; }

ConstraintNode* Next(const ConstraintNode* node) { return static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(node)); }

}  // namespace

std::int32_t GetLinkedElement(const ConstraintNode* node) { return node ? node->channelId : 0; }

Element* ConstraintNodeElement(const ConstraintNode* node) {
  return node && node->engine ? node->engine->owner : nullptr;
}

ConstraintNode* ConstraintListLinkNode(ConstraintNode* head, std::int32_t n) {
  return static_cast<ConstraintNode*>(Atlas::ObjectNodeAt(head, n));
}

// Expects a node that is in no list, since its links are cleared first. With priorities 30, 20,
// 20, 10 a new 20 stops at the 10 and goes in before it, after the older equals; only a priority
// above the head's changes the head.
ConstraintNode* ConstraintListMerge(ConstraintNode* head, ConstraintNode* node) {
  Atlas::ObjectNodeClearLinks(node);
  if (!head) return node;
  const std::int32_t order = OrderOf(node);
  if (OrderOf(head) < order) return static_cast<ConstraintNode*>(Atlas::ObjectNodeMoveToFront(head, node));
  ConstraintNode* last = head;
  for (ConstraintNode* n = Next(head); n; last = n, n = Next(n)) {
    if (OrderOf(n) < order) {
      Atlas::ObjectNodeInsertAfter(n->previous, node);
      return head;
    }
  }
  Atlas::ObjectNodeInsertAfter(last, node);
  return head;
}

void ConstraintItemApply(ConstraintNode* node, bool recordUndo) {
  Element* element = ConstraintNodeElement(node);
  if (!element) return;
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  Channel* head = Element_GetChannels(element);
  if (node->channelId != 0) {
    if (Channel* own = Channel_FindById(head, node->channelId)) {
      // Recorded while the channel still exists. The deletion may change the list head, so head is
      // carried along and stored once at the end.
      if (undo) undo->Undo_RecordChannelTree(own, 1, 11);
      head = Channel_DeleteChildren(head, own, true);
      Channel_ResetRefCounts(head);
    }
  }
  // The folder's reference counter is the number of channels it still holds.
  Channel* folder = Channel_FindById(head, kConstraintFolderChannel);
  // The recount above has to come first, or the run just deleted would still be counted here.
  if (!folder || folder->childCount == 0) {
    if (undo) undo->Undo_RecordWholeChannel(element, kConstraintFolderChannel);
    if (folder) {
      head = static_cast<Channel*>(Atlas::ListUnlinkIfAny(head, folder));
      Channel_Delete(folder);
      Channel_ResetRefCounts(head);
    }
  }
  Element_SetChannels(element, head);
}

void ConstraintTargetsOfElement(ConstraintNode* node) {
  Element* element = ConstraintNodeElement(node);
  if (!element) return;
  Channel* head = Element_GetChannels(element);
  for (const ConstraintChannelTarget& target : node->channelTargets) {
    if (Channel* channel = Channel_FindById(head, target.channelId))
      Atlas::SetBitField32(&channel->flags, 1, target.flag == 0 ? 1 : 0, 1);
  }
}

Element* TranslatorHelpersInit(const FWString* name) {
  auto element = std::make_unique<Element>();
  Atlas::ObjectNodeInit(element.get(), kSpareKind, kStorageMinimal);  // unlinked, a fresh id, link word 0
  FWStr<255> text;
  if (name) {
    text = *name;
  } else {
    text.SetFromStringList(kElementNames, kSpareNameItem);
    FWStr<15> number;
    // With two elements of the kind counted, the name gets number 3.
    number.SetNumber(Element_CountOfKind(kSpareKind) + 1);
    text.SubstituteParam(number, 0);
  }
  Element_SetName(element.get(), text);
  element->flagWord = 1;
  element->label = 0;
  return element.release();
}

Element* TranslatorScratchElementFree(Element* element) {
  if (!element) return nullptr;
  // The parts go first, because they are reached through the record.
  Element_FreeParts(element);
  delete element;
  return nullptr;
}
