#pragma once
// A click of the views on the deformation regions: it picks, selects,
// opens the deformer's options on a double click, and drags the current
// deformer's amount (on its region) or one of its handles.  Each drag runs
// between 'TRAK' 'TINI' and 'TRAK' 'TFIN' through the context's callback,
// and is one undo step.
#include <cstdint>

#include "animator/deformers/deformer_view_handles.h"

// The mouse and keys of the view the click happened in: the view code reads
// its window, tests a script.
class DeformerViewInput {
 public:
  virtual ~DeformerViewInput() = default;
  // Waits while the button is held: true when the mouse leaves `start`
  // before the release.
  virtual bool WaitMoved(FWPoint start) = 0;
  virtual bool ButtonDown() = 0;
  // In the view's window points, as the pick's.
  virtual FWPoint Mouse() = 0;
  virtual bool ShiftDown() = 0;
  // A drag's value after every step: code 1000 the amount.
  virtual void ShowValue(std::int32_t code, double value) = 0;
};

constexpr std::int32_t kDeformerShowAmount = 1000;

// False without a context.  `region` and `deformer` are the selection, in
// and out; `matrix` carries the element's space to the world.
bool DeformerViewClick(DeformerContext* context, DeformRegion** region, DeformerNode** deformer, ViewRecord* view,
                       GeometryDrawer* drawer, const Atlas::Matrix4* matrix, FWPoint mouse, DeformerViewInput& input);

// The amount follows the mouse's horizontal motion from `start`, a unit a
// point; false when the deformer's amount means nothing.
bool DeformerAmountDrag(DeformerContext* context, DeformerNode* deformer, FWPoint start, DeformerViewInput& input);
// Handle `handle` follows the mouse in the view's plane; with Shift only
// along the larger of the horizontal and vertical motion.  False when the
// deformer refused or the mouse never left `start`.
bool DeformerHandleDrag(DeformerContext* context, DeformRegion* region, DeformerNode* deformer, std::int32_t handle,
                        ViewRecord* view, const Atlas::Matrix4* matrix, FWPoint start, DeformerViewInput& input);

// Forgets the last click, so that the next is no double click.
void DeformerViewForgetClick();

// 'TRAK' codes a drag sends through the context's callback.
namespace DeformTrack {
constexpr Atlas::FourCC kBegin = Atlas::MakeFourCC("TINI"), kLoop = Atlas::MakeFourCC("TLOO"),
                        kEnd = Atlas::MakeFourCC("TFIN"), kSuspend = Atlas::MakeFourCC("TSUS"),
                        kResume = Atlas::MakeFourCC("TRES");
}  // namespace DeformTrack
