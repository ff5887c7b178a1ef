#pragma once
// The deformation dialog's selection and the edits its controls make,
// apart from its window: the current region and instance of the element
// shown, the element box new regions take, and the control operations that
// translate the lists' check marks and buttons into the region and
// instance edits (each of which records undo and sends the notices).
#include <cstdint>
#include <string>
#include <vector>

#include "animator/deformers/deformer_records.h"

// The element box the dialog offers, centred on the origin: each extent
// raised to at least 0.01, then widened by a ten-thousandth of itself.
// `box` is minimum x, y, z, maximum x, y, z; the centre is its midpoint.
struct DeformDialogBox {
  DeformPoint centre{}, minimum{}, maximum{};
};
DeformDialogBox DeformDialogCentredBox(const double box[6]);

// The name the new-region button proposes: list 8100's string 10 with the
// region count + 1 for its parameter.
std::string DeformDialogProposedRegionName(std::int32_t regionCount);

// The dialog's settings, each on at start: every region drawn in the views
// (else only the current one), groups deformed in the views, deforming
// while dragging (read by what deforms during a view drag).
struct DeformDialogSettings {
  bool showAllRegions = true;
  bool deformInViews = true;
  bool deformWhileDragging = true;
};
DeformDialogSettings& DeformDialog_Settings();

struct DeformDialogSelection {
  DeformRegion* region = nullptr;
  DeformerNode* instance = nullptr;
};

// The context's first region and its first instance.
DeformDialogSelection DeformDialogFirstSelection(const DeformerContext* context);

// A new region at the end of the list with the current region's position
// and rotation (zeros without one) and the element box, with undo; it and
// its first instance become current.  Null (the selection kept) when it
// cannot be made.
DeformRegion* DeformDialogNewRegion(DeformerContext* context, DeformDialogSelection* selection,
                                    const std::string& name, const DeformDialogBox& box);

// The check marks in list order onto the regions' off bits (an unchecked
// region is switched off); the selection is not touched.  True when a bit
// changed, after which the deformation has been re-evaluated.  Marks beyond
// the list, or regions beyond the marks, are left alone.
bool DeformDialogSyncRegionChecks(DeformerContext* context, const std::vector<bool>& checks);
// The same for the region's instances and their off bit (flag-word bit 13).
bool DeformDialogSyncInstanceChecks(DeformerContext* context, DeformRegion* region, const std::vector<bool>& checks);

// The region becomes current with its first instance; true when the
// selection changed (the views are then told, changes 9 and 1).
bool DeformDialogSelectRegion(DeformDialogSelection* selection, DeformRegion* region);
// The instance of the current region becomes current.  True when the views
// must be told: the instance changed and its region is on.
bool DeformDialogSelectInstance(DeformDialogSelection* selection, DeformerNode* instance);

// The fields a live value code shows while a view drags (1000 amount, 1001
// position, 1002-1004 rotation x, y, z, 1005 minimum, 1006 maximum): their
// ids into `fields`, and their count; 0 for any other code.
std::int32_t DeformDialogValueFields(std::int32_t code, std::int32_t fields[3]);

// The regions deleted inside one undo step that records the deformer data
// first; nothing, and no step, for an empty list.  The selection becomes
// the first region and its first instance.
void DeformDialogDeleteRegions(DeformerContext* context, DeformDialogSelection* selection,
                               const std::vector<DeformRegion*>& regions);
// The region's instances likewise, each told to the element side as about to
// go ('IIUN' 11) before it is removed; the selection keeps the region with
// its first instance.
void DeformDialogDeleteInstances(DeformerContext* context, DeformDialogSelection* selection,
                                 const std::vector<DeformerNode*>& instances);

// The regions relinked in the given order (the list's, after a drag), in one
// undo step; then the structure notice, also for an empty order.  The order
// must hold every region of the context once; otherwise nothing is relinked.
void DeformDialogReorderRegions(DeformerContext* context, const std::vector<DeformRegion*>& order);
// The region's instances likewise.
void DeformDialogReorderInstances(DeformerContext* context, DeformRegion* region,
                                  const std::vector<DeformerNode*>& order);
