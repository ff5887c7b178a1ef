/*
 * Maps the held keys and the chosen tool to one navigation, then runs it through thin adapters
 * over the gesture functions. DialogPreview_ChooseNavigation reads nothing but its arguments, so a
 * caller gets a choice first and hands it to DialogPreview_Navigate, whose false result leaves the
 * click to the dialog's handle. The tool drag alone asks for the modifier keys again when it runs,
 * so its zoom direction follows the keys at that moment.
 */
#include "animator/display/preview/dialog_preview_navigation.h"

#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/palettes/modifier_key_services.h"

namespace {

// Bits of GetModifierKeyState.
constexpr std::uint32_t kAlt = 1u << 0, kShift = 1u << 1, kControl = 1u << 2, kF1 = 1u << 3, kSpace = 1u << 4,
                        kOKey = 1u << 6, kFKey = 1u << 7;
constexpr std::int32_t kZoomTool = 110, kPanTool = 150;

}  // namespace

bool DialogPreview_AltDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action*, std::uint32_t) {
  return ZoomToRect(view, start);
}

bool DialogPreview_SpaceDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                             std::uint32_t mask) {
  return PanDrag(view, start, action, mask);
}

bool DialogPreview_SpaceModifiedDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                                     std::uint32_t mask) {
  return ZoomDrag(view, start, action, mask);
}

bool DialogPreview_ToolDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action*, std::uint32_t) {
  return ZoomAtPoint(view, start, ModifierKeysHeld());
}

bool DialogPreview_ShiftDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                             std::uint32_t mask, bool doubleClick) {
  // The double click becomes OrbitDrag's reset argument and moves ahead of action and mask.
  return OrbitDrag(view, start, doubleClick, action, mask);
}

void DialogPreview_ResetView(DialogDrawView* view) { FitView(view); }

PreviewNavigation DialogPreview_ChooseNavigation(std::int32_t viewKind, std::int32_t toolType, std::uint32_t keys) {
  using N = PreviewNavigation;
  // Columns: Alt, F1, Space, Space with Control or F1, F, the orbit's keys,
  // anything else.
  enum Column { kAltColumn, kF1Column, kSpaceColumn, kSpaceModified, kFColumn, kOrbit, kOther };
  Column column = kOther;
  // Whole values are compared, not single bits: Alt with Shift is 1 | 2 = 3, equals none of these
  // and stays kOther.
  if (keys == kAlt) column = kAltColumn;
  else if (keys == kF1) column = kF1Column;
  else if (keys == kSpace) column = kSpaceColumn;
  else if (keys == (kSpace | kControl) || keys == (kSpace | kF1)) column = kSpaceModified;
  else if (keys == kFKey) column = kFColumn;
  else if (viewKind == 7 && (keys == (kSpace | kShift | kControl) || keys == (kSpace | kShift | kF1) || keys == kOKey))
    column = kOrbit;
  // These three columns win over the tool, so Space with Control zooms even while the pan tool is
  // chosen.
  if (column == kSpaceModified) return N::kSpaceModifiedDrag;
  if (column == kFColumn) return N::kResetView;
  if (column == kOrbit) return N::kShiftDrag;
  switch (toolType) {
    case 0:
      return column == kAltColumn ? N::kAltDrag : column == kSpaceColumn ? N::kSpaceDrag : N::kHandle;
    case kZoomTool:
      return column == kAltColumn ? N::kAltDrag : column == kSpaceColumn ? N::kSpaceDrag : N::kToolDrag;
    // Every column still left pans here, Alt and F1 included.
    case kPanTool: return N::kSpaceDrag;
    // Other tools ignore Alt and Space; F1 starts the rectangle zoom that Alt starts above.
    default: return column == kF1Column ? N::kAltDrag : N::kHandle;
  }
}

bool DialogPreview_Navigate(PreviewNavigation choice, DialogDrawView* view, FWPoint start,
                            DialogDrawView::Action* action, std::uint32_t mask, bool doubleClick) {
  using N = PreviewNavigation;
  switch (choice) {
    case N::kAltDrag: return DialogPreview_AltDrag(view, start, action, mask);
    case N::kSpaceDrag: return DialogPreview_SpaceDrag(view, start, action, mask);
    case N::kSpaceModifiedDrag: return DialogPreview_SpaceModifiedDrag(view, start, action, mask);
    case N::kToolDrag: return DialogPreview_ToolDrag(view, start, action, mask);
    case N::kShiftDrag: return DialogPreview_ShiftDrag(view, start, action, mask, doubleClick);
    case N::kResetView:
      DialogPreview_ResetView(view);
      // FitView's answer is dropped, so a reset counts as handled whatever it returned.
      return true;
    case N::kHandle: break;
  }
  return false;
}
