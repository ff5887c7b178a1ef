#pragma once
// The kind numbers of the controls of plug-in dialogs, by the run-time class
// of the view (a class derived from a listed one that is not listed itself
// answers 0), and the redraw after a visible change.
#include <cstdint>

class FWView;

namespace HostApi {

enum ControlKind : std::int32_t {
  kNoControl = 0,
  kPushButtonKind = 1,
  kCheckBoxKind = 2,
  kRadioSetKind = 3,
  kDividerKind = 4,
  kGroupKind = 5,
  kTabControlKind = 6,
  kColorSliderKind = 7,
  kScrollerKind = 8,
  kStaticTextKind = 9,
  kEditTextKind = 10,
  kColorButtonKind = 11,
  kListBoxKind = 12,
  kPopupKind = 13,
  kPictureBoxKind = 14,
  kUserControlKind = 15,
  kGLViewKind = 16,
};

std::int32_t ControlKindOf(const FWView* view);

// When its own visible flag is set and it is shown: drawn at once with the
// draw-immediately flag, else its frame erased and invalidated.
void Refresh(FWView* view);
// The frame erased with the background and invalidated (when shown), so no
// trace of an old look stays.
void EraseAndInvalidate(FWView* view);

}  // namespace HostApi
