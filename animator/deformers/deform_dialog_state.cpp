/*
 * Carries out the deformation dialog's work on an element's regions and their deformers, apart
 * from the controls themselves. A context holds a linked list of regions, each with its own list
 * of deformers, and the selection points to one region and one deformer within it. Check marks,
 * new orders and deletions arrive as vectors taken from the dialog's lists and are applied to the
 * linked lists. Deleting and reordering are wrapped in a single undo step, opened before the first
 * change and closed after the last. After a deletion the selection is set again, so that it does
 * not point to a removed item.
 */
#include "animator/deformers/deform_dialog_state.h"

#include <algorithm>

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/region_editing.h"
#include "base/fw_string.h"

namespace {

constexpr int kRegionStrings = 8100;
constexpr int kNewRegionName = 10;

// Null for an empty list, and that null is then passed on to DeformRegionCreate.
DeformRegion* LastRegion(DeformerContext* context) {
  DeformRegion* last = context->firstRegion;
  while (last && last->next) last = last->next;
  return last;
}

// Each mark onto its item's off bit, in list order; re-evaluates once when
// a bit changed.
template <class Item, class Flags>
bool SyncChecks(DeformerContext* context, Item* first, const std::vector<bool>& checks, std::uint32_t off,
                Flags flagsOf) {
  bool changed = false;
  std::size_t i = 0;
  for (Item* item = first; item && i < checks.size(); item = item->next, ++i) {
    std::uint32_t& flags = flagsOf(item);
    // A ticked mark means on, so it clears the off bit, and the other bits stay. With `off` 1 and
    // flags 6, an unticked mark gives 7 and a ticked one leaves 6, which counts as no change.
    const std::uint32_t want = checks[i] ? flags & ~off : flags | off;
    changed |= want != flags;
    flags = want;
  }
  if (changed) DeformersChanged(context);
  return changed;
}

void Notify(DeformerContext* c, Atlas::FourCC code) { DeformerNotifyChannelUpdate(c, code); }

// The caller makes its changes after this and must send kCloseUndo itself.
void OpenDataStep(DeformerContext* c) {
  Notify(c, DeformRequest::kOpenUndo);
  Notify(c, DeformRequest::kRecordUndo);
}

// Whether `order` holds each of the list's items once.
template <class Item>
bool IsWholeOrder(Item* first, std::int32_t count, const std::vector<Item*>& order) {
  // With the counts equal, comparing the sorted pointers finds duplicates and strangers: A, A, C
  // does not match a list of A, B, C. Reorder relies on this, since a repeated item would be
  // linked to itself and a left-out one would drop from the list.
  if (order.empty() || std::int32_t(order.size()) != count) return false;
  std::vector<Item*> held;
  for (Item* item = first; item; item = item->next) held.push_back(item);
  std::vector<Item*> sorted = order;
  std::sort(held.begin(), held.end());
  std::sort(sorted.begin(), sorted.end());
  return held == sorted;
}

// Relinks a whole, new order in one undo step; in any case the channel
// folders are put in the lists' order and the structure is told.
template <class Item>
void Reorder(DeformerContext* c, Item*& first, std::int32_t count, const std::vector<Item*>& order) {
  std::vector<Item*> before;
  for (Item* item = first; item; item = item->next) before.push_back(item);
  if (before != order && IsWholeOrder(first, count, order)) {
    OpenDataStep(c);
    Item* previous = nullptr;
    for (Item* item : order) {
      item->previous = previous;
      // Cleared first and filled in by the following item, so the last one keeps null and ends the
      // list.
      item->next = nullptr;
      if (previous) previous->next = item;
      else first = item;
      previous = item;
    }
    Notify(c, DeformRequest::kCloseUndo);
    DeformersChanged(c);
  }
  Notify(c, DeformRequest::kReorder);
  Notify(c, DeformRequest::kStructure);
}

}  // namespace

DeformDialogSettings& DeformDialog_Settings() {
  static DeformDialogSettings settings;
  return settings;
}

DeformDialogBox DeformDialogCentredBox(const double box[6]) {
  DeformDialogBox out;
  for (int i = 0; i < 3; ++i) {
    out.centre[i] = (box[i] + box[i + 3]) * 0.5;
    // A flat or inverted axis is treated as 0.01 wide, so the box always has some thickness. The
    // small margin puts the original faces just inside: 0 to 10 gives centre 5 and limits of
    // -5.001 and 5.001, measured from that centre.
    const double extent = std::max(box[i + 3] - box[i], 0.01);
    const double half = extent * 0.5 + extent * 0.0001;
    out.minimum[i] = -half;
    out.maximum[i] = half;
  }
  return out;
}

std::string DeformDialogProposedRegionName(std::int32_t regionCount) {
  FWStr<256> text, number(std::to_string(regionCount + 1).c_str());
  text.SetFromStringList(kRegionStrings, kNewRegionName);
  text.SubstituteParam(number, 0);
  return std::string(text.Data(), text.Length());
}

DeformDialogSelection DeformDialogFirstSelection(const DeformerContext* context) {
  DeformDialogSelection s;
  s.region = context ? context->firstRegion : nullptr;
  s.instance = s.region ? s.region->firstDeformer : nullptr;
  return s;
}

DeformRegion* DeformDialogNewRegion(DeformerContext* context, DeformDialogSelection* selection,
                                    const std::string& name, const DeformDialogBox& box) {
  if (!context) return nullptr;
  // The new region takes the selected one's position and rotation, or zeros when none is selected;
  // only the minimum and maximum are read from `box`.
  DeformPoint position{}, rotation{};
  if (selection->region) {
    position = selection->region->record.settings.position;
    rotation = selection->region->record.settings.rotation;
  }
  DeformRegion* made = DeformRegionCreate(context, LastRegion(context), name.substr(0, kRegionNameMax), position,
                                          rotation, box.minimum, box.maximum, true);
  // A failed creation leaves the selection as it was.
  if (!made) return nullptr;
  selection->region = made;
  selection->instance = made->firstDeformer;
  return made;
}

bool DeformDialogSyncRegionChecks(DeformerContext* context, const std::vector<bool>& checks) {
  return context && SyncChecks(context, context->firstRegion, checks, kRegionOff,
                               [](DeformRegion* r) -> std::uint32_t& { return r->record.settings.flags; });
}

bool DeformDialogSyncInstanceChecks(DeformerContext* context, DeformRegion* region, const std::vector<bool>& checks) {
  return context && region &&
         SyncChecks(context, region->firstDeformer, checks, kDeformerOff,
                    [](DeformerNode* n) -> std::uint32_t& { return n->record.settings.flags; });
}

bool DeformDialogSelectRegion(DeformDialogSelection* selection, DeformRegion* region) {
  if (selection->region == region) return false;
  selection->region = region;
  selection->instance = region ? region->firstDeformer : nullptr;
  return true;
}

bool DeformDialogSelectInstance(DeformDialogSelection* selection, DeformerNode* instance) {
  if (selection->instance == instance) return false;
  selection->instance = instance;
  // Unlike DeformDialogSelectRegion, true here does not just mean the selection changed: the new
  // instance is stored either way, but the answer is false when no region is selected or the
  // region is off.
  return selection->region && !(selection->region->record.settings.flags & kRegionOff);
}

std::int32_t DeformDialogValueFields(std::int32_t code, std::int32_t fields[3]) {
  // Writes all three slots, with zeros in the unused ones, and passes the count through: 1005
  // gives 32, 33, 34 and returns 3, while 1000 gives 14, 0, 0 and returns 1. An unknown code
  // returns 0 and leaves `fields` untouched.
  auto put = [fields](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t n) {
    fields[0] = a;
    fields[1] = b;
    fields[2] = c;
    return n;
  };
  switch (code) {
    case 1000: return put(14, 0, 0, 1);
    case 1001: return put(24, 25, 26, 3);
    case 1002: return put(28, 0, 0, 1);
    case 1003: return put(29, 0, 0, 1);
    case 1004: return put(30, 0, 0, 1);
    case 1005: return put(32, 33, 34, 3);
    case 1006: return put(39, 40, 41, 3);
    default: return 0;
  }
}

void DeformDialogDeleteRegions(DeformerContext* context, DeformDialogSelection* selection,
                               const std::vector<DeformRegion*>& regions) {
  if (!context) return;
  // An empty list opens no undo step, yet the selection still goes back to the first region.
  if (!regions.empty()) {
    OpenDataStep(context);
    for (DeformRegion* r : regions) DeformRegionDelete(context, r);
    Notify(context, DeformRequest::kCloseUndo);
  }
  *selection = DeformDialogFirstSelection(context);
}

void DeformDialogDeleteInstances(DeformerContext* context, DeformDialogSelection* selection,
                                 const std::vector<DeformerNode*>& instances) {
  DeformRegion* region = selection->region;
  if (!context || !region) return;
  if (!instances.empty()) {
    constexpr std::int32_t kRecordRemoved = 11;
    OpenDataStep(context);
    for (DeformerNode* n : instances) {
      // Must come before the removal, because the id is read from the node itself.
      DeformerRecordRemoval(context, n->record.settings.id, kRecordRemoved);
      DeformerNodeRemove(context, region, n);
    }
    Notify(context, DeformRequest::kCloseUndo);
  }
  selection->instance = region->firstDeformer;
}

void DeformDialogReorderRegions(DeformerContext* context, const std::vector<DeformRegion*>& order) {
  if (context) Reorder(context, context->firstRegion, context->regionCount, order);
}

void DeformDialogReorderInstances(DeformerContext* context, DeformRegion* region,
                                  const std::vector<DeformerNode*>& order) {
  // The head and count belong to this region, so an order holding another region's deformers is
  // not applied.
  if (context && region) Reorder(context, region->firstDeformer, region->deformerCount, order);
}
