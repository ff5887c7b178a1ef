#pragma once
// Editing regions and deformer instances: creation and removal, the
// setters that make one undo step each, the trackers a drag calls on every
// step (no undo), the options dialog run, and the display lattices the
// views draw for every region.  Every edit ends with the lattices
// re-deformed and a 'DATA' or 'TOOL' notice.
#include <cstdint>
#include <string>

#include "animator/deformers/deformer_records.h"

// Creation and removal.
// A region with these values, its lattice, channels and matrices, holding
// one Bend; with undo one step that removes both.  Null when it cannot be
// made (nothing linked).
DeformRegion* DeformRegionCreate(DeformerContext* context, DeformRegion* after, const std::string& name,
                                 const DeformPoint& position, const DeformPoint& rotation,
                                 const DeformPoint& minimum, const DeformPoint& maximum, bool withUndo);
// A new instance of the kind after `after` (the only one of an empty region,
// at the end when none), named and with its channels.  Null without a
// context or region, for a kind without a handler, or when it cannot be made.
DeformerNode* DeformerNodeAdd(DeformerContext* context, DeformRegion* region, DeformerNode* after,
                              std::int32_t kind, bool withUndo);
// Unlinks and frees the instance with its channels; the caller records undo.
void DeformerNodeRemove(DeformerContext* context, DeformRegion* region, DeformerNode* node);

// Changes with undo.
// The instance becomes a new one of the kind in the same place: amount 0,
// the kind's defaults, fresh channels.  3, the node unchanged, for a kind
// without a handler; 0 done.
std::int32_t DeformerNodeSetKind(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                                 std::int32_t kind);
void DeformerNodeSetAxis(DeformerContext* context, DeformRegion* region, DeformerNode* node, std::int32_t axis);
void DeformerNodeSetAxisFlagX(DeformerContext* context, DeformRegion* region, DeformerNode* node, bool on);
void DeformerNodeSetAxisFlagY(DeformerContext* context, DeformRegion* region, DeformerNode* node, bool on);
void DeformerNodeSetAxisFlagZ(DeformerContext* context, DeformRegion* region, DeformerNode* node, bool on);
void DeformerNodeSetFlags(DeformerContext* context, DeformRegion* region, DeformerNode* node, std::uint32_t flags);
void DeformerNodeSetAmount(DeformerContext* context, DeformerNode* node, double amount);
void DeformRegionSetPosition(DeformerContext* context, DeformRegion* region, const DeformPoint& position);
void DeformRegionSetRotation(DeformerContext* context, DeformRegion* region, const DeformPoint& angles);
void DeformRegionSetRotationX(DeformerContext* context, DeformRegion* region, double angle);
void DeformRegionSetRotationY(DeformerContext* context, DeformRegion* region, double angle);
void DeformRegionSetRotationZ(DeformerContext* context, DeformRegion* region, double angle);
// The box corners; the instance, when given, hears 'DRGN'.
void DeformRegionSetMinimum(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                            const DeformPoint& corner);
void DeformRegionSetMaximum(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                            const DeformPoint& corner);
void DeformRegionSetBox(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                        const DeformPoint& minimum, const DeformPoint& maximum);

// Changes without undo, for each step of a drag; the drag ends with the
// setter above.
void DeformerNodeTrackAmount(DeformerContext* context, DeformerNode* node, double amount);
void DeformRegionTrackPosition(DeformerContext* context, DeformRegion* region, const DeformPoint& position);
void DeformRegionTrackRotation(DeformerContext* context, DeformRegion* region, const DeformPoint& angles);
void DeformRegionTrackBox(DeformerContext* context, DeformRegion* region, DeformerNode* node,
                          const DeformPoint& minimum, const DeformPoint& maximum);

// The kind's options dialog inside one undo step (also when cancelled);
// true when the user accepted it.
bool DeformerRunOptionsDialog(DeformerContext* context, DeformRegion* region, DeformerNode* node);
// After edits made by other means: lattices, 'DATA', 'TOOL'.
void DeformersChanged(DeformerContext* context);

// Display lattices.
// Gives the region an empty lattice of the full size; false when memory
// runs out (the region keeps none).
bool DeformRegionAllocateLattice(DeformRegion* region);
// The twelve box edges, 16 points each, into the base lattice, copied into
// the deformed one; nothing unless the region has its whole lattice.
void DeformRegionRebuildLattice(DeformRegion* region);
// The given region's lattice rebuilt (when one is given), then every
// region's re-deformed.
void DeformRegionsRefresh(DeformerContext* context, DeformRegion* region);
// Every region's base lattice through the whole deformation of the context
// into its deformed lattice.
void DeformRegionsRefreshAll(DeformerContext* context);
// DeformRegionsRefreshAll unless nothing the lattices are deformed from
// (regions, deformers, their work blocks) changed since it last ran: an
// evaluation that brings no change costs no deform step.
void DeformRegionsRefreshIfChanged(DeformerContext* context);
