#include "animator/handoff/dialog_channel_values.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/project_time.h"
#include "animator/handoff/frame_values.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/slider.h"
#include "framework/controls/control_access.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// Follows the project's time mode: a key, a frame entry or the constant.
constexpr std::int32_t kSetByTimeMode = 0;
// The grey ramp of the colour slider.
constexpr std::int32_t kGreySlider = 0;
constexpr double kLargestSlider = 1e30;

Channel* ChannelOf(const Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

}  // namespace

DialogUndoStep::DialogUndoStep() {
  if (!Undo_IsRecording()) {
    Undo_BeginStep();
    opened_ = Undo_IsRecording();
  }
}

DialogUndoStep::~DialogUndoStep() {
  if (!opened_) return;
  try {
    Undo_EndStep();
  } catch (...) {
    // The ring has dropped the step and said so; the edit stands.
  }
}

double DialogChannelValue(const Element* element, std::int32_t id) {
  return ChannelDouble(element, id, gProjectTime.currentTime);
}

bool DialogStoreChannel(Element* element, std::int32_t id, double value) {
  Channel* channel = ChannelOf(element, id);
  if (!channel || DialogChannelValue(element, id) == value) return false;
  Channel_SetValue(channel, ValueTypeDouble, &value, kSetByTimeMode);
  return true;
}

void DialogShowChannelColour(FWWindow* dialog, std::int32_t button, const Element* element, std::int32_t id) {
  const Atlas::ColorARGB c = ChannelColor(element, id, gProjectTime.currentTime);
  const std::uint8_t argb[4] = {c.alpha, c.red, c.green, c.blue};
  Dialog_SetColorButtonValue(dialog, button, argb);
}

bool DialogTakeChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t id) {
  Channel* channel = ChannelOf(element, id);
  if (!channel) return false;
  const Atlas::ColorARGB c = ChannelColor(element, id, gProjectTime.currentTime);
  std::uint8_t argb[4] = {c.alpha, c.red, c.green, c.blue};
  if (!Dialog_GetColorButtonValue(dialog, button, argb)) return false;
  Channel_SetValue(channel, ValueTypeColour, argb, kSetByTimeMode);
  return true;
}

Slider* DialogPlaceSlider(FWWindow* dialog, std::int32_t placeholder, std::int32_t id) {
  FWView* place = dialog ? dialog->ViewMngr().FindViewById(placeholder) : nullptr;
  if (!place) return nullptr;
  auto* slider = new ColorSlider;
  slider->Create(dialog, place->GetFrame(), kGreySlider);
  slider->SetItemId(id);
  place->AddLastChild(slider);
  return slider;
}

void DialogSetSlider(FWWindow* dialog, std::int32_t id, double minimum, double maximum, double value) {
  auto* slider = FWFindControl<Slider>(dialog, id);
  if (!slider) return;
  // Values from a project file may be anything: the slider keeps to what a
  // float holds, a value that is not a number at the minimum.
  const double lo = std::isfinite(minimum) ? std::clamp(minimum, -kLargestSlider, kLargestSlider) : 0;
  const double hi = std::isfinite(maximum) ? std::clamp(maximum, lo, kLargestSlider) : lo;
  const double at = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  // Without steps: the slider only rounds to hundredths.
  slider->SetRange(float(lo), float(hi), float(at), 0);
  slider->Invalidate();
}
