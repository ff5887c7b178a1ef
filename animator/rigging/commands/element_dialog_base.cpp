/*
 * Carries the shared work of the rigging dialogs: title, showing and closing, and moving position,
 * rotation and scale between the element and its fields. Data flows out through ShowTransform and
 * ShowTransformDrag, and back through EditTransformField, which wraps one edit in one undo step.
 * The first item numbers given to the constructor place the fields, so these methods work by
 * offset from them. Apart from the title and showing code, the methods use element_ without
 * testing it, so a caller must have an element set.
 */
#include "animator/rigging/commands/element_dialog_base.h"

#include "animator/rigging/commands/dialog_field_editors.h"

#include <stdexcept>

#include "animator/channels/transform_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"
#include "framework/controls/popup.h"

namespace {
constexpr std::int16_t kTitles = 25500;
constexpr std::int32_t kSetWithUndo = 4;
}  // namespace

RiggingElementDialog::RiggingElementDialog(std::int32_t id, std::int32_t layout, std::int16_t titleEntry,
                                           ElementDialogTransformFields fields)
    : TWDialog(id, layout),
      titleEntry_(titleEntry),
      positionX_(fields.positionX),
      scaleX_(fields.scaleX),
      rotationX_(fields.rotationX) {
  if (!CreateFromLayout()) throw std::runtime_error("a rigging dialog's layout is missing");
  SaveBounds();
}

void RiggingElementDialog::UpdateTitle() {
  if (!element_) return;
  FWDynamicString title, name;
  GetIndStringToFWString(title, kTitles, titleEntry_);
  Element_GetName(element_, name);
  title.SubstituteParam(name, 0);
  SetTitle(title, true);
}

// The change of element_ is passed as a callback instead of being made here, so that a pending
// edit can still reach the old element. Title and fields follow in the second callback, which
// relies on the new one.
void RiggingElementDialog::ShowElement(Element* element) {
  if (!element) return;
  ElementDialog_ShowFor(
      this, element, [&] { element_ = element; },
      [this] {
        UpdateTitle();
        Fill();
      });
}

void RiggingElementDialog::CloseElement() {
  Hide();
  // Flushed while element_ is still set, because the handlers that store a pending edit write to
  // it.
  FlushPendingControl();
  element_ = nullptr;
}

bool RiggingElementDialog::IsTransformField(std::int32_t item) const {
  return (item >= positionX_ && item < positionX_ + 3) || (item >= scaleX_ && item < scaleX_ + 3) ||
         (item >= rotationX_ && item < rotationX_ + 3);
}

void RiggingElementDialog::ShowNumber(std::int32_t item, double value) {
  Dialog_SetFloatText(this, item, float(value), 3, nullptr);
}

// Single codes carry their component in the last digit and read only values[0]: 21 goes to
// rotationX_ + 1, item 17 by default. Codes 1, 3 and 4 read values[0] to values[2].
bool RiggingElementDialog::ShowTransformDrag(std::int32_t code, const double* values) {
  auto three = [&](std::int32_t first) {
    for (int i = 0; i < 3; ++i) ShowNumber(first + i, values[i]);
  };
  switch (code) {
    case 1: three(positionX_); return true;
    case 3: three(rotationX_); return true;
    case 4: three(scaleX_); return true;
    case 10: case 11: case 12: ShowNumber(positionX_ + code - 10, values[0]); return true;
    case 20: case 21: case 22: ShowNumber(rotationX_ + code - 20, values[0]); return true;
    case 30: case 31: case 32: ShowNumber(scaleX_ + code - 30, values[0]); return true;
    default: return false;
  }
}

void RiggingElementDialog::UpdateTransformFields() {
  for (int i = 0; i < 3; ++i) {
    const std::int32_t axis = 1 << i;
    // The tests say whether something other than keys drives the channel.
    Dialog_SetControlActive(this, positionX_ + i, !Element_TestPositionChannel(element_, axis));
    Dialog_SetControlActive(this, rotationX_ + i, !Element_TestRotationChannel(element_, axis));
    Dialog_SetControlActive(this, scaleX_ + i, !Element_TestScaleChannel(element_, axis));
  }
}

void RiggingElementDialog::ShowTransform(std::int32_t positionModeItem) {
  // Modes count from 1 and popup values from 0, hence the minus one; code that stores the popup's
  // choice has to add it back.
  FWSetPopupValue(this, positionModeItem,
                  std::int32_t(TransformPart_Mode(Element_GetOptionBits(element_), TransformPosition)) - 1, nullptr);
  double v[3];
  Element_GetPosition(element_, nullptr, v);
  for (int i = 0; i < 3; ++i) ShowNumber(positionX_ + i, v[i]);
  Element_GetRotation(element_, nullptr, v);
  for (int i = 0; i < 3; ++i) ShowNumber(rotationX_ + i, v[i]);
  Element_GetScale(element_, nullptr, v);
  for (int i = 0; i < 3; ++i) ShowNumber(scaleX_ + i, v[i]);
  UpdateTransformFields();
}

// The item must have passed IsTransformField: whatever is neither position nor rotation is taken
// as scale, and a foreign item would open a step that stores nothing.
void RiggingElementDialog::EditTransformField(std::int32_t item, double value, const double shownPosition[3],
                                              bool uniform) {
  double v[3];
  Undo_BeginStep();
  if (item >= positionX_ && item < positionX_ + 3) {
    for (int i = 0; i < 3; ++i) v[i] = shownPosition[i];
    v[item - positionX_] = value;
    Element_SetPosition(element_, v, 1u << (item - positionX_), kSetWithUndo);
  } else if (item >= rotationX_ && item < rotationX_ + 3) {
    StoreRotationComponent(element_, item - rotationX_ + 1, value);
  } else {
    // With scale at 11 and uniform set, item 11 stores x, y and z and refreshes fields 12 and 13,
    // while item 12 still stores y alone.
    const bool all = item == scaleX_ && uniform;
    for (int i = 0; i < 3; ++i) {
      if (!all && i != item - scaleX_) continue;
      StoreScaleComponent(element_, i + 1, value);
      if (all && i > 0) ShowNumber(scaleX_ + i, value);
    }
  }
  Undo_EndStep();
}
