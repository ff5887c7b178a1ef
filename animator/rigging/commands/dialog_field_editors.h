#pragma once
// The force and IK handle dialogs' number fields as edits of their element:
// each reads the field with its sign rule and, only when it holds a valid
// number, makes the change as one undo step.  The component is 1 (x), 2 (y)
// or 3 (z); the axis mask sent is 1, 2 or 4 (0 for another component).
#include <cstdint>

class FWWindow;
struct Element;

// A field's accepted range, its preset and the name (an entry of 'STR#'
// 25105) the out-of-range alert gives the value.
struct DialogFieldRange {
  double minimum = 0, maximum = 0, preset = 0;
  std::int16_t nameIndex = 0;
};

bool ForceDialogEditRotationComponent(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t component,
                                      std::int32_t rule);
bool ForceDialogEditScaleComponent(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t component,
                                   std::int32_t rule);
// A range, when the dialog has one for the item, bounds the value.
bool ForceDialogEditFloatChannel(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t channelId,
                                 std::int32_t rule, const DialogFieldRange* range = nullptr);
bool ForceDialogEditIntChannel(FWWindow* dialog, Element* element, std::int32_t item, std::int32_t channelId,
                               std::int32_t rule, const DialogFieldRange* range = nullptr);

// The component stored with undo, inside the caller's step.
void StoreRotationComponent(Element* element, std::int32_t component, double value);
void StoreScaleComponent(Element* element, std::int32_t component, double value);
