#pragma once
// The navigation a click in a dialog preview starts, by the keys held and
// the tools palette's tool: zoom into a dragged rectangle, pan, zoom by the
// mouse's movement, zoom in or out at the point, orbit, or a reset view.
// Each operation answers whether it handled the click; when it did not, the
// dialog's own handle (its gizmo) takes it.
#include <cstdint>

#include "animator/display/preview/dialog_preview.h"
#include "base/fw_rect.h"

// Zoom into a dragged rectangle; false when no rectangle was dragged.
bool DialogPreview_AltDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask);
// Pan; false when the mouse did not move.
bool DialogPreview_SpaceDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                             std::uint32_t mask);
// Zoom by the mouse's movement; always true.
bool DialogPreview_SpaceModifiedDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                                     std::uint32_t mask);
// Zoom in at the point, out with F1 held; always true.
bool DialogPreview_ToolDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask);
// Orbit, in the perspective view (kind 7) only; a double click resets the
// orbit and answers false, as does any other view kind.
bool DialogPreview_ShiftDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action,
                             std::uint32_t mask, bool doubleClick);
// Frames the bounds again.
void DialogPreview_ResetView(DialogDrawView* view);

// What a click chose: the dialog's own handle, one of the operations above,
// or a reset view.
enum class PreviewNavigation : std::int32_t {
  kHandle,
  kAltDrag,
  kSpaceDrag,
  kSpaceModifiedDrag,
  kToolDrag,
  kShiftDrag,
  kResetView,
};

// The choice of the element dialogs' previews (view kind 1-7, the tool
// type, the held keys as GetModifierKeyState counts them): the keys must be
// exactly those of one column; the orbit's keys count only in view kind 7.
PreviewNavigation DialogPreview_ChooseNavigation(std::int32_t viewKind, std::int32_t toolType, std::uint32_t keys);

// Runs the choice; false when it did not handle the click (the handle's
// turn).  A reset view also redraws.
bool DialogPreview_Navigate(PreviewNavigation choice, DialogDrawView* view, FWPoint start,
                            DialogDrawView::Action* action, std::uint32_t mask, bool doubleClick);
