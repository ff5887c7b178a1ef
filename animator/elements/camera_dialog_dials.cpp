/*
 * Reads and writes colour channels for the dialogs' colour buttons, and carries a roll drag from
 * the press on a dial to its release. A press stores the element, its position and target, its
 * roll channel and, if wanted, a view redraw job. Moves are accepted only for that element and
 * change it without undo. The release clears this state first and then keys the final roll in one
 * undo step.
 */
#include "animator/elements/camera_dialog_dials.h"

#include <cstring>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/element_channels.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/scene/view_redraw_job_services.h"
#include "framework/controls/horizon_controls.h"

namespace {
constexpr std::int32_t kRollChannel = 1110;
constexpr std::int32_t kCameraViewKind = 4;

// A missing element and a missing channel both answer null, so callers need one test.
Channel* ChannelOf(Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

// Evaluated at the current time: the cached value of a colour channel may
// predate its curves.
void ReadChannelColour(Element* element, std::int32_t id, std::uint8_t argb[4]) {
  std::memset(argb, 255, 4);
  Channel* c = ChannelOf(element, id);
  if (!c) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  Channel_Evaluate(c, &now, ValueTypeColour, argb);
}

// Does nothing without a job or a redraw service, which lets a drag run the same way with no view
// following it.
void StepJob(ViewRedrawJob* job) {
  if (DragViewServices* redraws = DragViews::Get(); job && redraws) redraws->RedrawJob_Continue(job);
}
}  // namespace

void ElementShowChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t channel) {
  std::uint8_t argb[4];
  ReadChannelColour(element, channel, argb);
  Dialog_SetColorButtonValue(dialog, button, argb);
}

bool ElementTakeChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t channel) {
  Channel* c = ChannelOf(element, channel);
  if (!c) return false;
  std::uint8_t argb[4];
  // The buffer goes in holding the channel's colour at the current time, so the button is compared
  // with what the curve gives now.
  ReadChannelColour(element, channel, argb);
  if (!Dialog_GetColorButtonValue(dialog, button, argb)) return false;
  Channel_SetColorValue(c, argb, 1);
  return true;
}

void ElementInstallDial(FWWindow* dialog, std::int32_t placeholder, std::int32_t dial) {
  Dialog_InstallHorizon(dialog, placeholder, dial);
}

void ElementShowRoll(FWWindow* dialog, std::int32_t placeholder, std::int32_t dial, double roll) {
  FWSetArtificialHorizonValue(dialog, dial, roll);
  Dialog_InvalidateControl(dialog, placeholder);
}

ElementRollDrag::~ElementRollDrag() { Forget(); }

bool ElementRollDrag::Track(Element* element, std::int32_t phase, double roll, bool follow, Rebuild rebuild) {
  if (phase == 0) {
    Press(element, follow);
    return false;
  }
  if (phase == 1) {
    Move(element, roll, rebuild);
    return false;
  }
  // Any phase other than 0 and 1 counts as the release.
  return Release(element, roll);
}

void ElementRollDrag::Press(Element* element, bool follow) {
  // Ends the job of a drag that never saw its release, before job_ is overwritten below.
  Forget();
  if (!element) return;
  element_ = element;
  // Read once at the press: every move rebuilds the matrix from these same points, so rounding
  // does not build up over a long drag.
  Element_GetPosition(element, nullptr, position_);
  Element_GetRotation(element, nullptr, target_);
  roll_ = ChannelOf(element, kRollChannel);
  ViewRedrawJobServices* jobs = ViewRedrawJobs::Get();
  // Without a job the drag still counts as pressed; only the view redraw is left out.
  if (!follow || !jobs) return;
  const std::vector<DependencyRecord> list{{element, nullptr, 0}};
  job_ = jobs->ViewRedrawJob_Start(kCameraViewKind, list);
  StepJob(job_);
}

void ElementRollDrag::Move(Element* element, double roll, Rebuild rebuild) {
  if (!element_ || element != element_) return;
  StepJob(job_);
  // The order matters: roll value, then matrix, then the constraints, which depend on the moved
  // element.
  if (roll_) Channel_StoreCurrent(roll_, ValueTypeDouble, &roll);
  rebuild(element, position_, target_, roll);
  Element_EvaluateConstraintsFor(element);
}

bool ElementRollDrag::Release(Element* element, double roll) {
  // Tested before Forget, which clears element_. A release without its press, or for another
  // element, keys nothing.
  if (!element_ || element != element_) return false;
  Forget();
  CameraUndoStep step;
  CameraSetChannelWithUndo(element, kRollChannel, roll);
  return true;
}

void ElementRollDrag::FinishJob() {
  if (DragViewServices* redraws = DragViews::Get(); job_ && redraws) redraws->RedrawJob_Finish(job_);
  // Cleared even when the service is gone, so a job is not finished twice.
  job_ = nullptr;
}

// May be called at any time and repeatedly; with no drag running it changes nothing.
void ElementRollDrag::Forget() {
  FinishJob();
  element_ = nullptr;
  roll_ = nullptr;
}
