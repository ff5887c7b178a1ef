/*
 * Turns one mouse click in a view into a pick, a possible drag, and then a change of selection or
 * the options dialog. DeformerViewClick asks PickInContext what lies under the mouse; once the
 * mouse moves, a region hit goes to DeformerAmountDrag and a handle hit to DeformerHandleDrag,
 * which poll the DeformerViewInput until the button is up. The context hears 'TINI' first, 'TLOO'
 * on each pass, 'TSUS' and 'TRES' round each change, and 'TFIN' last. The last click is the only
 * state kept between calls.
 */
#include "animator/deformers/deformer_view_click.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "animator/deformers/deform_dialog_state.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/region_editing.h"
#include "animator/display/drawing/view_record.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

namespace {

namespace M = DeformMessage;
namespace R = DeformRequest;
namespace T = DeformTrack;

// 'UDCH' code asking for the deformation dialog.
constexpr Atlas::FourCC kOpenDialog = Atlas::MakeFourCC("DLOG");

// The last click in any view: its tick and what it hit (the region's
// folder id, 0 for nothing), kept as values only: the context may be gone
// by the next click.  None before the first.
struct Click {
  std::uint32_t tick = 0;
  const DeformerContext* context = nullptr;
  std::int32_t region = 0;
};
std::optional<Click>& LastClick() {
  static std::optional<Click> last;
  return last;
}

std::int32_t RegionId(const DeformRegion* r) { return r ? r->record.settings.id : 0; }

// The second click on the same region within the double-click time.
bool IsDoubleClick(const DeformerContext* context, const DeformRegion* region) {
  // The stored context pointer is compared but not followed. A miss was stored with region 0, so
  // it does not pair with a click on a region that has a folder id.
  const std::optional<Click>& last = LastClick();
  return last && region && last->context == context && last->region == RegionId(region) &&
         FWTickCount() - last->tick < FWDoubleClickTicks();
}

// A drag between 'TINI' and 'TFIN', the last also when the drag throws.
class TrackScope {
 public:
  explicit TrackScope(DeformerContext* context) : context_(context) { DeformerNotifyTrack(context_, T::kBegin); }
  ~TrackScope() { DeformerNotifyTrack(context_, T::kEnd); }
  // Not copyable, since a copy would send a second 'TFIN'.
  TrackScope(const TrackScope&) = delete;
  TrackScope& operator=(const TrackScope&) = delete;

 private:
  DeformerContext* context_;
};

// The handle drag's undo step, closed on every way out.
class UndoStepScope {
 public:
  explicit UndoStepScope(DeformerContext* context) : context_(context) {
    // The step has to be open before the deformer data is recorded into it.
    DeformerNotifyChannelUpdate(context_, R::kOpenUndo);
    DeformerNotifyChannelUpdate(context_, R::kRecordUndo);
  }
  ~UndoStepScope() { DeformerNotifyChannelUpdate(context_, R::kCloseUndo); }
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;

 private:
  DeformerContext* context_;
};

// Passes the live records to the kind after each handle step, before the regions are refreshed,
// and once more after the end phase.
void StoreChannels(DeformerContext* context, DeformRegion* region, DeformerNode* deformer) {
  DeformerChannelsBlock s;
  s.deformer = &deformer->record;
  s.region = &region->record;
  DeformerSend(deformer->record.settings.kind, context, M::kStoreChannels, s);
}

bool AmountMeaningful(DeformerContext* context, DeformerNode* deformer) {
  // Preset to 1, so a kind that accepts the query without writing an answer counts as having an
  // amount; a refused query counts as none.
  std::int32_t answer = 1;
  DeformerQueryBlock q;
  q.query = M::kHasAmount;
  q.deformer = &deformer->record;
  q.answer = &answer;
  return DeformerSend(deformer->record.settings.kind, context, M::kQuery, q) == 0 && answer == 1;
}

// The point moved from `last` to `now` in the view, the depth it shows at
// kept; false when the view has no window point for it.
bool MoveInViewPlane(const ViewRecord& view, double world[3], FWPoint last, FWPoint now) {
  double h = 0, v = 0;
  view.PointToWindow(&h, &v, world);
  if (!std::isfinite(h) || !std::isfinite(v)) return false;
  double moved[3] = {world[0], world[1], world[2]};
  // The mouse's motion is added to the point's own window position, so a handle grabbed off its
  // centre does not jump. A handle at (200,150) grabbed at (203,151) goes to (210,150) when the
  // mouse reaches (213,151).
  view.WindowToPoint(h + (now.h - last.h), v + (now.v - last.v), moved);
  if (!std::isfinite(moved[0]) || !std::isfinite(moved[1]) || !std::isfinite(moved[2])) return false;
  std::copy(moved, moved + 3, world);
  return true;
}

// With Shift the motion since the start along its larger direction only.
FWPoint Constrained(FWPoint point, FWPoint start, bool shift) {
  if (!shift) return point;
  // Measured from the start of the drag, not from the last step, and a tie goes to the horizontal.
  // From (100,100), a mouse at (130,110) gives (130,100); if it then goes to (130,140) the answer
  // is (100,140), which takes the handle back onto the vertical line.
  if (std::abs(point.h - start.h) >= std::abs(point.v - start.v)) point.v = start.v;
  else point.h = start.h;
  return point;
}

}  // namespace

void DeformerViewForgetClick() { LastClick().reset(); }

bool DeformerAmountDrag(DeformerContext* context, DeformerNode* deformer, FWPoint start,
                        DeformerViewInput& input) {
  if (!context || !deformer || !AmountMeaningful(context, deformer)) return false;
  const double startAmount = deformer->record.settings.amount;
  double amount = startAmount;
  std::int16_t lastH = start.h;
  while (input.ButtonDown()) {
    DeformerNotifyTrack(context, T::kLoop);
    const FWPoint p = input.Mouse();
    if (p.h == lastH) continue;
    lastH = p.h;
    // Counted from the start values each time, so steps do not add up errors: amount 20 grabbed at
    // h 100 is 55 at h 135.
    amount = startAmount + (p.h - start.h);
    DeformerNotifyTrack(context, T::kSuspend);
    DeformerNodeTrackAmount(context, deformer, amount);
    DeformRegionsRefreshAll(context);
    DeformerNotifyTrack(context, T::kResume);
    DeformerNotifyChannelUpdate(context, R::kTool);
    input.ShowValue(kDeformerShowAmount, amount);
  }
  // Back at the starting point the last step has already tracked the old amount, so there is
  // nothing to set.
  if (amount == startAmount) return true;
  // The starting amount goes back in first, so that DeformerNodeSetAmount makes the whole change,
  // 20 to 55, and not just the last step's.
  DeformerNodeTrackAmount(context, deformer, startAmount);
  DeformerNodeSetAmount(context, deformer, amount);
  return true;
}

bool DeformerHandleDrag(DeformerContext* context, DeformRegion* region, DeformerNode* deformer, std::int32_t handle,
                        ViewRecord* view, const Atlas::Matrix4* matrix, FWPoint start, DeformerViewInput& input) {
  if (!context || !region || !deformer || !view) return false;
  const std::int32_t kind = deformer->record.settings.kind;
  double position[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
  DeformerTrackBlock b;
  b.deformer = &deformer->record;
  b.region = &region->record;
  b.phase = M::kTrackStart;
  b.position = position;
  b.offset = offset;
  b.mouse = start;
  b.handle = handle;
  // The kind writes the handle's starting position through the block's pointer into `position`,
  // which the loop below builds on.
  const std::int32_t answer = DeformerSend(kind, context, M::kTrackHandle, b);
  if (answer == kDeformerTrackedItself) return true;
  if (answer != 0 || !input.WaitMoved(start)) return false;
  const Atlas::Matrix4 toWorld = DeformRegionToWorld(*region, matrix);
  Atlas::Matrix4 toRegion;
  if (!Atlas::MatrixInvert(toWorld, toRegion)) return false;
  // Opened only after every early return, so a refused or motionless drag leaves no undo step; it
  // closes after the final StoreChannels.
  const UndoStepScope step(context);
  FWPoint last = start;
  while (input.ButtonDown()) {
    DeformerNotifyTrack(context, T::kLoop);
    const FWPoint p = Constrained(input.Mouse(), start, input.ShiftDown());
    if (p.h == last.h && p.v == last.v) continue;
    double moved[3] = {position[0], position[1], position[2]};
    Atlas::TransformPointInPlace(moved[0], moved[1], moved[2], toWorld);
    // `last` stays as it was when the point cannot be moved, so the skipped motion is included in
    // the next step that works.
    if (!MoveInViewPlane(*view, moved, last, p)) continue;
    Atlas::TransformPointInPlace(moved[0], moved[1], moved[2], toRegion);
    last = p;
    // The offset is taken before the position is overwritten. Both are in region space, and the
    // block points at these arrays, so the kind sees the new values without the pointers being set
    // again.
    for (int i = 0; i < 3; ++i) offset[i] = moved[i] - position[i], position[i] = moved[i];
    DeformerNotifyTrack(context, T::kSuspend);
    b.phase = M::kTrackStep;
    DeformerSend(kind, context, M::kTrackHandle, b);
    StoreChannels(context, region, deformer);
    DeformRegionsRefreshAll(context);
    DeformerNotifyChannelUpdate(context, R::kData);
    DeformerNotifyTrack(context, T::kResume);
  }
  b.phase = M::kTrackEnd;
  // The end phase carries no motion of its own; the last step's offset would otherwise be sent
  // twice.
  for (double& d : offset) d = 0;
  DeformerSend(kind, context, M::kTrackHandle, b);
  StoreChannels(context, region, deformer);
  return true;
}

bool DeformerViewClick(DeformerContext* context, DeformRegion** region, DeformerNode** deformer, ViewRecord* view,
                       GeometryDrawer* drawer, const Atlas::Matrix4* matrix, FWPoint mouse, DeformerViewInput& input) {
  if (!context || !region || !deformer) return false;
  const bool showAll = DeformDialog_Settings().showAllRegions;
  DeformerPick hit;
  // With a region selected only that region is tried here, so a drag stays with the selection even
  // where another region lies under the mouse.
  const std::int32_t code = PickInContext(&hit, context, *region, *deformer, view, drawer, matrix, mouse);
  if (code != kDeformerPickNone && input.WaitMoved(mouse)) {
    const TrackScope track(context);
    if (code == kDeformerPickRegion)
      DeformerAmountDrag(context, hit.deformer, mouse, input);
    else
      DeformerHandleDrag(context, hit.region, hit.deformer, code - kDeformerPickHandle, view, matrix, mouse, input);
  }
  if (code != kDeformerPickNone) {
    // With all regions shown, a click on another region only selects it; a second click then finds
    // it selected and can count as the double click.
    if (showAll && hit.region != *region) {
      *region = hit.region;
      *deformer = hit.deformer;
    } else if (IsDoubleClick(context, hit.region)) {
      DeformerRunOptionsDialog(context, hit.region, hit.deformer);
      DeformRegionsRefreshAll(context);
      DeformerNotifyChannelUpdate(context, kOpenDialog);
    }
  } else {
    // The selection was missed, so all regions are tried without it. Nothing hit clears the
    // selection; another region hit becomes the selection with all regions shown, and otherwise
    // the selection stays.
    DeformerPick again;
    if (PickInContext(&again, context, nullptr, nullptr, view, drawer, matrix, mouse) == kDeformerPickNone) {
      *region = nullptr;
      *deformer = nullptr;
    } else if (showAll) {
      *region = again.region;
      *deformer = again.deformer;
    }
  }
  // The tick is read after any drag or dialog, so the double-click time runs from the end of this
  // click's handling.
  LastClick() = Click{FWTickCount(), context, code != kDeformerPickNone ? RegionId(hit.region) : 0};
  return true;
}
