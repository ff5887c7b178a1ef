/*
 * Turns a number typed in a dialog field into one undoable change of an element's rotation, scale
 * or channel. The transform path reads all three current values, replaces one and writes them back
 * with a mask for that axis; the channel path finds the channel, reads the field and sets the
 * value. Both read the field before they open an undo step, so a rejected entry leaves no empty
 * step behind. The two Store functions open no step of their own and count on the caller's.
 */
#include "animator/rigging/commands/dialog_field_editors.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int16_t kRangeNames = 25105;

// Component 3 gives 1u << 2 = 4. The 0 for other numbers also serves as the test that keeps
// callers from indexing outside their three values.
std::uint32_t Mask(std::int32_t component) { return component >= 1 && component <= 3 ? 1u << (component - 1) : 0; }

using Getter = void (*)(Element*, const ChannelTiming*, double[3]);
using Setter = void (*)(Element*, const double[3], std::uint32_t, std::int32_t);

// The setter takes a whole triple, so the current one is fetched first: for component 2 only v[1]
// is replaced and the mask is 2.
void Store(Getter get, Setter set, Element* element, std::int32_t component, double value) {
  double v[3];
  get(element, nullptr, v);
  if (Mask(component)) v[component - 1] = value;
  set(element, v, Mask(component), kSetWithUndo);
}

bool EditComponent(Getter get, Setter set, FWWindow* dialog, Element* element, std::int32_t item,
                   std::int32_t component, std::int32_t rule) {
  if (!element) return false;
  double v[3];
  get(element, nullptr, v);
  // The current component seeds the value handed to the field reader, which returns the typed
  // number through the same variable.
  double value = Mask(component) ? v[component - 1] : 0;
  if (!Dialog_GetFloatField(dialog, item, rule, value, nullptr)) return false;
  Undo_BeginStep();
  Store(get, set, element, component, value);
  Undo_EndStep();
  return true;
}

// The value must point to the type that valueType names, a double or an int32 here. The result is
// a constant true so that callers can chain it after a successful read.
bool SetInOneStep(Channel* channel, std::int16_t valueType, const void* value) {
  Undo_BeginStep();
  Channel_SetValue(channel, valueType, value, kSetWithUndo);
  Undo_EndStep();
  return true;
}

FWDynamicString RangeName(const DialogFieldRange& range) {
  FWDynamicString name;
  GetIndStringToFWString(name, kRangeNames, range.nameIndex);
  return name;
}

}  // namespace

void StoreRotationComponent(Element* element, std::int32_t component, double value) {
  Store(Element_GetRotation, Element_SetRotation, element, component, value);
}

void StoreScaleComponent(Element* element, std::int32_t component, double value) {
  Store(Element_GetScale, Element_SetScale, element, component, value);
}

bool ForceDialogEditRotationComponent(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t component,
                                      std::int32_t rule) {
  return EditComponent(Element_GetRotation, Element_SetRotation, dialog, element, item, component, rule);
}

bool ForceDialogEditScaleComponent(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t component,
                                   std::int32_t rule) {
  return EditComponent(Element_GetScale, Element_SetScale, dialog, element, item, component, rule);
}

bool ForceDialogEditFloatChannel(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t channelId,
                                 std::int32_t rule, const DialogFieldRange* range) {
  // Looked up before the field is read: an element without this channel returns false with the
  // field untouched.
  Channel* channel = Channel_FindById(Element_GetChannels(element), channelId);
  if (!channel) return false;
  double v = Element_CurrentChannelValue(element, channelId);
  const bool read = range ? Dialog_GetRangedFloatField(dialog, item, rule, v, range->minimum, range->maximum,
                                                       range->preset, RangeName(*range), nullptr)
                          : Dialog_GetFloatField(dialog, item, rule, v, nullptr);
  return read && SetInOneStep(channel, ValueTypeDouble, &v);
}

bool ForceDialogEditIntChannel(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t channelId,
                               std::int32_t rule, const DialogFieldRange* range) {
  Channel* channel = Channel_FindById(Element_GetChannels(element), channelId);
  if (!channel) return false;
  std::int32_t n = 0;
  Element_GetChannelValue(element, channelId, nullptr, ValueTypeInt32, &n);
  // The range is held in doubles, so integer fields cut its bounds toward zero: a maximum of 10.9
  // becomes 10.
  const bool read =
      range ? Dialog_GetRangedIntField(dialog, item, rule, n, std::int32_t(range->minimum),
                                       std::int32_t(range->maximum), std::int32_t(range->preset), RangeName(*range),
                                       nullptr)
            : Dialog_GetIntField(dialog, item, rule, n, nullptr);
  return read && SetInOneStep(channel, ValueTypeInt32, &n);
}
