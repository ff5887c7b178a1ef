#pragma once
// Deformer contexts: their life, regions and deformer lists, and the walks
// over a whole context.  Deformers are reached only through the table; the
// element only through the context's callback.
#include <cstdint>
#include <string>

#include "animator/deformers/deformer_records.h"
#include "base/fw_string.h"

// The callback every new or re-bound context gets (the element side).
extern ElementContextCallback gElementDeformerContextCallback;

DeformerContext* NewDeformerContext(Element* owner);
// Frees every region and deformer; the context stays, empty.
void DeformerListFree(DeformerContext* context);
// Frees the context; null.
DeformerContext* DeformerContextDelete(DeformerContext* context);
// A copy for another owner, null when a region or deformer cannot be made.
DeformerContext* DeformerContextCopy(const DeformerContext* source, Element* owner);
// The copy in place of target (freed), or target when there is nothing to copy.
DeformerContext* DeformerContextReplaceWithCopy(const DeformerContext* source, DeformerContext* target, Element* owner);
void DeformerContextSetOrigin(DeformerContext* context, const DeformPoint& origin, bool force);

// Regions.
// An empty region with its display lattice, linked after `after` (first
// when none), counted; no channels, no deformers.
DeformRegion* DeformRegionInsert(DeformerContext* context, DeformRegion* after);
// A region with these values and its display lattice, linked after `after`
// (at the end when none).
DeformRegion* DeformRegionInsertWithBox(DeformerContext* context, DeformRegion* after, const std::string& name,
                                        const DeformPoint& position, const DeformPoint& rotation,
                                        const DeformPoint& minimum, const DeformPoint& maximum);
// A region with one deformer of the kind whose code matches (kinds 1 to
// 13), channels made; null, with nothing linked, for an unknown code.
DeformerNode* DeformRegionAddWithDeformer(DeformerContext* context, Atlas::FourCC typeCode, const std::string& name,
                                          const DeformPoint& minimum, const DeformPoint& maximum);
void DeformRegionDelete(DeformerContext* context, DeformRegion* region);
void DeformRegionRename(DeformerContext* context, DeformRegion* region, const std::string& name, bool withUndo);
// Rotation X, then Y, then Z, then the move by position plus origin; the
// inverse beside it.
void DeformRegionUpdateMatrices(DeformRegionRecord& region, const DeformPoint* origin);
bool DeformRegionIsOff(const DeformRegion* region);

// Deformers.
DeformerNode* DeformerNodeNew(DeformerContext* context, DeformRegion* region, DeformerNode* after, std::int32_t kind);
DeformerNode* DeformerNodeNewForLoad(DeformerContext* context, DeformRegion* region, DeformerNode* after);
// Work block ('DDSZ') and 'DIND'; 2 when the work block cannot be had.
std::int32_t DeformerInit(DeformerContext* context, DeformerNode* node, DeformRegion* region, bool isNew);
void DeformerFreeWork(DeformerNode* node);
std::int32_t DeformerSendChange(DeformerContext* context, DeformerNode* node, DeformRegion* region,
                                Atlas::FourCC change, std::uint8_t* changed);
std::int32_t DeformerDuplicate(DeformerContext* context, DeformRegion* region, DeformerNode* target,
                               DeformerNode* source);
bool DeformerHasDialog(DeformerContext* context, DeformerNode* node);
bool DeformerAmountRange(DeformerContext* context, DeformerNode* node, double* minimum, double* maximum);
// The kind's display name; item 4 of list 8100 when it gives none.
bool DeformerKindDisplayName(DeformerContext* context, std::int32_t kind, FWString& text);

// Whole context.
std::int32_t DeformersLoadChannels(DeformerContext* context);
void DeformersGetBones(DeformerContext* context, Element* element);
void DeformerContextExtent(DeformerContext* context, DeformPoint& minimum, DeformPoint& maximum);
void DeformerContextRefreshNames(DeformerContext* context);

// Channel enumeration for the project file.
std::int32_t DeformRegionChannelCount(const DeformRegion& region);
std::int32_t DeformRegionChannelAt(const DeformRegion& region, std::int32_t n);
std::int32_t DeformerChannelCount(const DeformerRecord& deformer);
std::int32_t DeformerChannelAt(const DeformerRecord& deformer, std::int32_t n);

// Channels of regions and deformers (through the context callback).
std::int32_t DeformRegionCreateChannels(DeformerContext* context, DeformRegion* region);
std::int32_t DeformRegionRemoveChannels(DeformerContext* context, DeformRegion* region);
std::int32_t DeformerCreateChannels(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                                    const char* name);
std::int32_t DeformerRemoveChannels(DeformerContext* context, DeformerNode* node);
// Stores one region value in its channel: 1 position, 2-4 rotation X-Z,
// 5 box minimum, 6 box maximum; while tracking a drag without a key.
std::int32_t DeformRegionStoreChannel(DeformerContext* context, DeformRegion* region, std::int32_t which,
                                      bool tracking);
void DeformRegionSetName(DeformerContext* context, DeformRegion* region, const std::string& name);
// Stores the amount (which 1) in the amount channel; other values send an
// empty request.
std::int32_t DeformerStoreAmount(DeformerContext* context, DeformerNode* node, std::int32_t which, bool tracking);
