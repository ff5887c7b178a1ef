// Pasted regions and deformers: registration, channel id fields, and the
// removal of a failed paste.
#include "animator/deformers/deformer_copies.h"

#include "animator/channels/channel.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/scene/element_access.h"
#include "base/fw_string.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

namespace R = DeformRequest;

// Gives pasted regions and deformers new folders on the element side, gathers the addresses of
// their channel id fields so these can be rewritten in place, and takes a paste apart again.
// Registration runs from the outside in, since a deformer's request carries its region's folder id
// and its predecessor's. Removal works on ranges of the linked lists. Folders go before records,
// because the folder walks read their ids from records still linked.
void FreeNode(DeformerNode* n) {
  DeformerFreeWork(n);
  delete n;
}

void DeleteFolder(Element* element, std::int32_t id) {
  if (id != 0 && Channel_FindById(Element_GetChannels(element), id)) Channel_DeleteGroup(element, id);
}

}  // namespace

// The region and the predecessor must already hold their new ids, as both go into the request. On
// refusal the record keeps its old id and nameId.
std::int32_t DeformerReregister(DeformerContext* c, DeformRegion* r, DeformerNode* n, DeformerNode* predecessor) {
  if (!c || !r || !n) return 0;
  FWStr<255> name;
  DeformerKindName(n->record.settings.kind, name);
  DeformerRequest q;
  q.name.assign(name.Data(), name.Length());
  q.id = r->record.settings.id;
  q.previous = predecessor ? predecessor->record.settings.id : 0;
  if (DeformerSendRequest(c, R::kAddDeformerFolder, q) != 0 || q.result == 0) return 0;
  n->record.settings.id = q.result;
  n->record.settings.nameId = q.nameIndex;
  return q.result;
}

std::int32_t DeformRegionReregister(DeformerContext* c, DeformRegion* r, DeformRegion* predecessor) {
  if (!c || !r) return 0;
  DeformerRequest q;
  q.name = r->record.name;
  q.previous = predecessor ? predecessor->record.settings.id : 0;
  if (DeformerSendRequest(c, R::kAddRegionFolder, q) != 0 || q.result == 0) return 0;
  r->record.settings.id = q.result;
  return q.result;
}

// The slots point into the record and its work block, so they hold only while the node lives and
// its work block stays where it is.
void CollectInstanceChannelSlots(DeformerNode* n, std::vector<std::int32_t*>& slots) {
  if (!n) return;
  for (std::int32_t& id : n->record.channels)
    if (id != 0) slots.push_back(&id);
  // A Bezier II keeps its point channels in its work block.
  if (n->record.settings.kind == 10 && n->record.work && n->record.workSize >= sizeof(Bezier2Work))
    for (std::int32_t& id : reinterpret_cast<Bezier2Work*>(n->record.work.get())->channels)
      if (id != 0) slots.push_back(&id);
}

// The region's own folder id is not among the slots; DeformRegionReregister sets that one.
void CollectRegionChannelSlots(DeformRegion* r, std::vector<std::int32_t*>& slots) {
  if (!r) return;
  for (std::int32_t& id : r->channels)
    if (id != 0) slots.push_back(&id);
  for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
    slots.push_back(&n->record.settings.id);
    CollectInstanceChannelSlots(n, slots);
  }
}

void DeformRegionFree(DeformerContext* c, DeformRegion* r) {
  if (!c || !r) return;
  // The nodes are not unlinked one by one, since the region that holds their list goes too.
  for (DeformerNode* n = r->firstDeformer; n;) {
    DeformerNode* next = n->next;
    FreeNode(n);
    n = next;
  }
  if (r->previous) r->previous->next = r->next;
  if (r->next) r->next->previous = r->previous;
  if (c->firstRegion == r) c->firstRegion = r->next;
  --c->regionCount;
  delete r;
}

// With regions A, B, C, a first of B and no stop, B and C are freed and regionCount drops from 3
// to 1.
void DeformRegionsFreeRange(DeformerContext* c, DeformRegion* first, DeformRegion* stop) {
  if (!c) return;
  for (DeformRegion* r = first ? first : c->firstRegion; r && r != stop;) {
    DeformRegion* next = r->next;
    DeformRegionFree(c, r);
    r = next;
  }
}

void DeformerNodesFreeRange(DeformerContext* c, DeformRegion* r, DeformerNode* first, DeformerNode* stop) {
  if (!c || !r) return;
  for (DeformerNode* n = first ? first : r->firstDeformer; n && n != stop;) {
    // Read before FreeNode, which destroys the link.
    DeformerNode* next = n->next;
    // The region outlives its nodes here, so neighbours, list head and count are put right for
    // each one.
    if (n->previous) n->previous->next = n->next;
    if (n->next) n->next->previous = n->previous;
    if (r->firstDeformer == n) r->firstDeformer = n->next;
    --r->deformerCount;
    FreeNode(n);
    n = next;
  }
}

// Unlike in DeformRegionsFreeRange, a null first selects nothing here.
void DeleteRegionFolders(Element* element, DeformRegion* first, DeformRegion* stop) {
  if (!element) return;
  for (DeformRegion* r = first; r && r != stop; r = r->next) DeleteFolder(element, r->record.settings.id);
  Channel_ResetRefCounts(Element_GetChannels(element));
}

void DeleteInstanceFolders(Element* element, DeformerNode* first, DeformerNode* stop) {
  if (!element) return;
  for (DeformerNode* n = first; n && n != stop; n = n->next) DeleteFolder(element, n->record.settings.id);
  Channel_ResetRefCounts(Element_GetChannels(element));
}
