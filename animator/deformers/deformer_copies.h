#pragma once
// Regions and deformers pasted into a context: registered with the element
// side again under new folders, the id fields their channels' renumbering
// rewrites, and the removal of what a failed paste added (records, and the
// folders they got) with no undo recorded.
#include <cstdint>
#include <vector>

#include "animator/deformers/deformer_records.h"

// The new folder's id ('ADFM' with the kind's name after the predecessor,
// or 'ADRG' with the region's name), which the record takes; 0 when the
// element side refuses.  No channels are made: they come with the paste.
std::int32_t DeformerReregister(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                                DeformerNode* predecessor);
std::int32_t DeformRegionReregister(DeformerContext* context, DeformRegion* region, DeformRegion* predecessor);

// The fields holding channel ids, those not 0: a deformer's eight (and a
// Bezier II's point channels, which live in its work block); a region's six,
// then for each deformer its id and its fields.
void CollectInstanceChannelSlots(DeformerNode* node, std::vector<std::int32_t*>& slots);
void CollectRegionChannelSlots(DeformRegion* region, std::vector<std::int32_t*>& slots);

// Unlinked and freed with their deformers; no channel is touched.
void DeformRegionFree(DeformerContext* context, DeformRegion* region);
// From `first` (the list's first when null) up to, not including, `stop`
// (or the end).
void DeformRegionsFreeRange(DeformerContext* context, DeformRegion* first, DeformRegion* stop);
void DeformerNodesFreeRange(DeformerContext* context, DeformRegion* region, DeformerNode* first, DeformerNode* stop);
// The folders (with their runs) of the regions or deformers in that range.
void DeleteRegionFolders(Element* element, DeformRegion* first, DeformRegion* stop);
void DeleteInstanceFolders(Element* element, DeformerNode* first, DeformerNode* stop);
