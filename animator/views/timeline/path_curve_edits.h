#pragma once
// The path window's range and whole-curve commands: the Edit menu's cut,
// copy, paste and clear on the edited curve's time selection through the
// key-point clipboard ('TWKP'), and the curve menu (557): the selection
// dialog, the fits, move to zero, reverse, flip, crop, and bake and reduce.
// Each change of a channel is recorded in one undo step.
#include <cstdint>

#include "animator/channels/fcurve_view.h"
#include "animator/channels/path_window_edit_services.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"

class PathChannelList;

constexpr Atlas::FourCC kKeyPointsClipType = Atlas::MakeFourCC("TWKP");

// The view's clip onto the clipboard through the scratch file.  False, after
// one alert and with the clipboard as it was, when any step fails.
bool FCurveView_CopyToClipboard(FCurveView& view);
// The clipboard's key points into the view's clip; false, after one alert
// and with the clip as it was, when they cannot be read.
bool FCurveView_PasteFromClipboard(FCurveView& view);

bool PathState_CanEditCommand(FCurveView& view, PathChannelList& rows, PathEditMode mode);
// True when the command did what it says.
bool PathState_EditCommand(FCurveView& view, PathChannelList& rows, PathEditMode mode);

// Curve menu item n on the edited channel, or with the list focused on the
// selected rows' channels; true when a channel or the selection changed.
bool PathCurves_RunItem(FCurveView& view, PathChannelList& rows, std::int32_t focus, std::int32_t item);
// Menu 557 at the global point.
bool PathWindow_CurvePopup(FCurveView& view, PathChannelList& rows, std::int32_t focus, FWPoint at);

// True when the edited channel may change; false without one, and after
// note 25102/47 when it is locked: no edit or drag changes a locked channel.
bool PathWindow_EditableOrSaysSo(const FCurveView& view);

// A key inserted at the time, or the hit key or segment's two keys deleted
// (the hit codes and rules of FCurve_InsertKeyAt and FCurve_DeleteKey), in
// one undo step; a locked channel says so.  Nothing on a speed curve.  The
// insert answers the new key's position, 0 when nothing was inserted.
std::int32_t FCurveView_InsertKeyAt(FCurveView& view, std::int32_t hit, std::int32_t key, double time);
bool FCurveView_DeleteKey(FCurveView& view, std::int32_t hit, std::int32_t key);

// The reference curve: a copy of the edited curve, or the edited curve
// given back its keys (one undo step); false without an edited channel or
// reference, or for a curve at constant speed.
bool FCurveView_SetReference(FCurveView& view);
bool FCurveView_RevertToReference(FCurveView& view);
// Menu 556 at the global point; true when an item was chosen.
bool PathWindow_ReferencePopup(FCurveView& view, FWPoint at);

// The Edit menu's way into the path window.
void PathWindowEdit_Install(bool on);
