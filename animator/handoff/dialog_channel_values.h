#pragma once
// What the GI dialogs share: channel values of an element at the current
// time moved to and from controls, the one undo step an edit makes, and the
// sliders they place in their layouts' placeholders.
#include <cstdint>

class FWWindow;
class Slider;
struct Element;

// Opens a step unless one is open and closes only the one it opened; a step
// that recorded nothing is dropped, so an edit that changes nothing makes
// no step.
class DialogUndoStep {
 public:
  DialogUndoStep();
  ~DialogUndoStep();
  DialogUndoStep(const DialogUndoStep&) = delete;
  DialogUndoStep& operator=(const DialogUndoStep&) = delete;

 private:
  bool opened_ = false;
};

// The channel's value at the project's current time; 0 without it.
double DialogChannelValue(const Element* element, std::int32_t id);
// Stores the value as the time mode says (recording undo inside the open
// step) when it differs from the value shown now; true when it was stored.
bool DialogStoreChannel(Element* element, std::int32_t id, double value);
// A colour channel shown in, and taken from, a colour button.
void DialogShowChannelColour(FWWindow* dialog, std::int32_t button, const Element* element, std::int32_t id);
bool DialogTakeChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t id);

// A slider with the id made inside the placeholder view's frame; null
// without the placeholder.
Slider* DialogPlaceSlider(FWWindow* dialog, std::int32_t placeholder, std::int32_t id);
// The slider's range and value, the value kept inside the range.
void DialogSetSlider(FWWindow* dialog, std::int32_t id, double minimum, double maximum, double value);
