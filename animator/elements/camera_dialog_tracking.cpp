// The camera dialog's tracking page: the list of the camera's track points
// (its match-move targets), adding, importing, deleting and resetting them,
// the frame range the tracker and the solves use, the two solves over the
// frames asked for, and the Tracker button.
// The page edits the track data directly, without undo records, and posts
// the notices the camera views follow.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "animator/dialogs/frame_questions.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/media/vid_file_info.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_solves.h"
#include "animator/elements/camera_track_pick.h"
#include "animator/elements/camera_tracker_data.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/match_move_chunks.h"
#include "animator/palettes/tw_display_tracker.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tw_dialog.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/file_dialog_services.h"
#include "framework/platform_utilities.h"
#include "framework/draw_context.h"
#include "framework/view.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

// The fixed-point fields are the consecutive items 133, 134 and 135, and the code relies on it:
// item - kFixedX is the coordinate's index, 0 to 2.
constexpr std::int32_t kShowPoints = 105, kShowNames = 107, kMarkerSize = 110, kChooseImages = 113,
                       kForgetImages = 114, kAspectPopup = 115, kSizeText = 118, kDepthText = 119,
                       kFramesText = 120, kTemplateField = 140, kSearchField = 141, kSmoothOn = 144,
                       kSmoothKind = 145, kSmoothPasses = 146, kTwoPoints = 148, kMarkerColour = 109,
                       kFixedX = 133, kFixedZ = 135, kSelectLinked = 137, kLinkedName = 138,
                       kSourcePopup = 139, kPreview = 116;
constexpr std::int32_t kFirstField = 122, kLastField = 123, kListFrame = 125, kAdd = 126, kDelete = 127,
                       kTrackerButton = 128, kReset = 130, kSolveCamera = 149, kSolvePan = 150, kList = 1125;
constexpr std::int16_t kQuestions = 25103, kTrackedFramesQuestion = 28;
constexpr std::int16_t kFieldNames = 25105, kPrompts = 25126, kSequenceTexts = 25501;
constexpr std::int16_t kFirstFrameName = 47, kLastFrameName = 48, kImportPrompt = 26;
constexpr std::int32_t kListClickDouble = 6;

// True also promises that c and its matchMove are not null; callers use the record after this test
// alone.
bool HasFootage(const CameraElement* c) { return c && c->matchMove && !c->matchMove->file.Locator().IsEmpty(); }

// The camera's record, made with the track data's defaults when it has none.
MatchMoveRecord& RecordOf(CameraElement* c) {
  // The record is made by the first edit that needs one. Handlers that merely read or remove
  // something test matchMove instead, so they do not create it.
  if (!c->matchMove) {
    c->matchMove = std::make_unique<MatchMoveRecord>();
    MatchMoveRecord& r = *c->matchMove;
    // CameraDialogFillTracking shows these same values for a camera without a record. Change both
    // together, or the page's values will jump at the first edit.
    r.booleans[0] = r.booleans[1] = true;
    r.size = 3;
    r.colour = {255, 255, 0, 0};
    r.tl = 1;
    r.filterValues[0] = 3;
    r.filterValues[1] = 5;
  }
  return *c->matchMove;
}

// Null until CameraDialogFillTrackList has made the list.
ListBox* TrackList(FWWindow* dialog) { return dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(kList)); }

void SetDisabled(FWWindow* dialog, std::int32_t id, bool disabled) {
  if (FWView* view = dialog->ViewMngr().FindViewById(id)) view->SetDisabled(disabled);
}

void PostTrackChange(const CameraElement* c) {
  // Notice 3 carries the record's address, or null without a record. Notice 39 is the one
  // CameraPostSetW adds to set V.
  Element_PostChange(3, c ? c->matchMove.get() : nullptr, 0x7fffff00u);
  Element_PostChange(39, nullptr, 0x7fffffffu);
}

void RefreshTracker(Element* camera) { DisplayFindTrackerWindow(camera); }

// The camera window loads the footage again (its picture) as a dropped
// picture source makes it.
void PostFootageChange() { Element_PostChange(10, nullptr, 0x7fffff00u); }

// The rows selected, in order.
std::vector<bool> SelectedRows(FWWindow* dialog, std::size_t count) {
  // Sized by the number of targets, so the result can be indexed like them: row i stands for
  // targets[i]. A row that cannot be found counts as not selected.
  std::vector<bool> selected(count, false);
  if (ListBox* list = TrackList(dialog))
    for (std::size_t i = 0; i < count; ++i)
      if (ListBoxItem* item = list->GetItem(std::int32_t(i))) selected[i] = item->IsSelected();
  return selected;
}

// Fills file and returns true only for a chosen path; on a cancel the caller's locator is
// untouched.
bool AskForPointTrackFile(Atlas::FS_Locator& file) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  FWDynamicString prompt;
  prompt.SetFromStringList(kPrompts, kImportPrompt);
  std::int32_t chosen = -1;
  std::string path;
  // The change queue is held while the dialog runs. The pop comes before the result is tested, so
  // a cancelled dialog releases the queue as well.
  ChangeQueue_SuspendPush();
  const bool ok = dialogs->RunOpenDialog(prompt.CString(), {{"", {Atlas::MakeFourCC("****")}}}, "", chosen, path);
  ChangeQueue_SuspendPop();
  if (!ok || path.empty()) return false;
  file = Atlas::FS_Locator(path.c_str());
  return true;
}

// The one selected row, -1 for none, -2 for several.
std::int32_t SelectedTrack(FWWindow* dialog, std::size_t count) {
  const std::vector<bool> rows = SelectedRows(dialog, count);
  std::int32_t found = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]) {
      // With rows 1 and 4 selected, found is 1 when row 4 is reached, and the result is -2.
      // Callers that need exactly one row test for a negative result.
      if (found >= 0) return -2;
      found = std::int32_t(i);
    }
  return found;
}

void ShowText(FWWindow* dialog, std::int32_t id, std::int16_t entry, const std::vector<std::int32_t>& values) {
  FWDynamicString text;
  text.SetFromStringList(kSequenceTexts, entry);
  // Values fill the text's parameters in order from 0: {640, 480} puts 640 in parameter 0 and 480
  // in parameter 1. An empty vector leaves the text as it is in the string list.
  for (std::size_t i = 0; i < values.size(); ++i)
    text.SubstituteParam(FWDynamicString(std::to_string(values[i]).c_str()), int(i));
  Dialog_SetControlText(dialog, id, text, nullptr);
}

// The record's footage through the track data's own rule (the range kept
// within the new frames, or reset).
void TakeImages(Element* camera, MatchMoveRecord& r, const VideoImage::Vid_FileLocator& source) {
  // The change is made in a TrackData filled from the record, and it reaches the record with the
  // last call.
  TrackData data(camera);
  TrackDataFromRecord(r, data);
  data.SetImages(source, true);
  TrackDataToRecord(data, r);
}

// After adding or deleting points: the list, the buttons and the notices.
void CommonEnding(FWWindow* dialog, Element* camera, CameraElement* c) {
  // The page is filled first, from the targets as they now stand, and the tracker and the views
  // are told afterwards.
  CameraDialogFillTracking(dialog, c);
  RefreshTracker(camera);
  PostTrackChange(c);
}

}  // namespace

void CameraDialogFillTrackList(FWWindow* dialog, const CameraElement* c) {
  ListBox* list = TrackList(dialog);
  // The first call builds the list box in the place of item 125, which is then hidden. Its id,
  // 1125, is what lets TrackList find it on later calls, so the list is made once.
  if (!list) {
    FWView* frame = dialog->ViewMngr().FindViewById(kListFrame);
    if (!frame) return;
    list = new ListBox;
    list->Init(dialog, frame->GetFrame());
    if (FWView* tree = dialog->ViewMngr().GetViewTree()) tree->AddLastChild(list);
    list->SetItemId(kList);
    frame->SetVisible(false);
  }
  list->RemoveAllItems();
  if (c && c->matchMove)
    for (std::size_t i = 0; i < c->matchMove->targets.size(); ++i) {
      const TrackingTarget& t = c->matchMove->targets[i];
      // A row is added for every target in order, which keeps row and target indices equal, and
      // the selection comes from the target, so it survives the rebuild.
      if (ListBoxItem* row = list->AddItem(t.name, std::int32_t(i), nullptr)) row->SetSelected(t.selected);
    }
  list->Relayout();
  list->Invalidate();
}

// Shows the settings that belong to the row selection. Call it once the rows are up to date, since
// it reads the selection from the list and not from the targets.
void CameraDialogShowSelectedTrack(FWWindow* dialog, const CameraElement* c) {
  const std::size_t count = c && c->matchMove ? c->matchMove->targets.size() : 0;
  const std::int32_t i = SelectedTrack(dialog, count);
  // Reset works on several points at once, so it shows for -2 as well. The two size fields edit a
  // single point and need i >= 0.
  Dialog_SetControlVisible(dialog, kReset, i != -1);
  Dialog_SetControlVisible(dialog, kTemplateField, i >= 0);
  Dialog_SetControlVisible(dialog, kSearchField, i >= 0);
  // Without a record count is 0 and i is -1, so a nonnegative i means the record exists.
  const TrackingTarget* t = i >= 0 ? &c->matchMove->targets[std::size_t(i)] : nullptr;
  // Called with null too, because that is what hides the controls of the point shown before.
  CameraDialogShowPositionSource(dialog, t);
  if (!t) return;
  FWSetPopupValue(dialog, kSourcePopup, t->kind == TrackingTarget::kAttached ? 1 : 0, nullptr);
  if (t->kind != TrackingTarget::kAttached) {
    float position[4] = {0, 0, 0, 1};
    TrackPointFromTarget(*t).GetPosition(position);
    // Item 134 shows position[1]. A linked point skips this, as its fixed fields are hidden.
    for (std::int32_t id = kFixedX; id <= kFixedZ; ++id)
      FWSetEditTextFloat(dialog, id, position[id - kFixedX], nullptr);
  }
  Dialog_SetEditText(dialog, kTemplateField, FWDynamicString(std::to_string(t->values[0]).c_str()), nullptr);
  Dialog_SetEditText(dialog, kSearchField, FWDynamicString(std::to_string(t->values[1]).c_str()), nullptr);
}

void CameraDialogFollowTrackSelection(FWWindow* dialog, const CameraElement* c) {
  ListBox* list = TrackList(dialog);
  if (!list || !c || !c->matchMove) return;
  // Selection goes from the targets to the rows here; the list's own notices carry it the other
  // way in CameraDialogTrackingControl. The settings are shown after the loop because they read
  // the rows.
  for (std::size_t i = 0; i < c->matchMove->targets.size(); ++i)
    if (ListBoxItem* row = list->GetItem(std::int32_t(i))) row->SetSelected(c->matchMove->targets[i].selected);
  list->Invalidate();
  CameraDialogShowSelectedTrack(dialog, c);
}

// There are three states: no point hides both groups, a fixed point shows items 133 to 135, and a
// linked one shows 137 and 138.
void CameraDialogShowPositionSource(FWWindow* dialog, const TrackingTarget* t) {
  const bool linked = t && t->kind == TrackingTarget::kAttached;
  for (std::int32_t id = kFixedX; id <= kFixedZ; ++id) Dialog_SetControlVisible(dialog, id, t && !linked);
  for (std::int32_t id : {kSelectLinked, kLinkedName}) Dialog_SetControlVisible(dialog, id, linked);
  // The name is drawn by CameraDialogDrawLinkedName, so it is redrawn even when the visibility
  // stays the same; the linked element may have changed.
  Dialog_InvalidateControl(dialog, kLinkedName);
}

void CameraDialogTrackingIdle(FWWindow* dialog, const CameraElement* c) {
  if (!c || !c->matchMove) return;
  const std::int32_t i = SelectedTrack(dialog, c->matchMove->targets.size());
  if (i < 0) return;
  // A pick in a view links the point while the dialog stays open.
  const TrackingTarget& t = c->matchMove->targets[std::size_t(i)];
  // The button's visibility serves as the state last shown. The controls are switched when it
  // disagrees with the point's kind, not at every idle call.
  if (Dialog_IsControlShown(dialog, kSelectLinked) != (t.kind == TrackingTarget::kAttached))
    CameraDialogShowPositionSource(dialog, &t);
}

void CameraDialogDrawLinkedName(FWWindow* dialog, const CameraElement* c, FWDrawContext* context) {
  if (!context) return;
  FWRect frame;
  Dialog_GetControlBounds(dialog, kLinkedName, frame);
  // The box is cleared and framed before the tests below, so an old name disappears when no single
  // linked point is selected.
  context->EraseRectWithColor(&frame, kFWWhite);
  context->FrameRect(frame);
  const std::size_t count = c && c->matchMove ? c->matchMove->targets.size() : 0;
  const std::int32_t i = SelectedTrack(dialog, count);
  if (i < 0) return;
  const TrackingTarget& t = c->matchMove->targets[std::size_t(i)];
  // A point can be of the attached kind without an element, and then the box stays empty.
  if (t.kind != TrackingTarget::kAttached || !t.attached) return;
  FWDynamicString name;
  Element_GetName(t.attached, name);
  frame.Inflate(-3);
  context->DrawStringInBox(frame, name.CString());
}

void CameraDialogShowSequence(FWWindow* dialog, const CameraElement* c) {
  FWRect bounds;
  std::int16_t depth = 0;
  std::int32_t frames = 0;
  // This is a copy: finding out the kind from the content below changes the copy and leaves the
  // record's locator alone.
  VideoImage::Vid_FileLocator source = HasFootage(c) ? c->matchMove->file : VideoImage::Vid_FileLocator();
  if (HasFootage(c) && source.Kind() == 0) VideoImage::Vid_SetLocatorKindFromContent(source);
  // If the file information cannot be read, known is false, the numbers show as 0 and the aspect
  // controls are hidden.
  const bool known = HasFootage(c) && VideoImage::Vid_GetFileInfo(source, &bounds, nullptr, &depth, nullptr, &frames, nullptr);
  ShowText(dialog, kSizeText, 1, {known ? bounds.Width() : 0, known ? bounds.Height() : 0});
  ShowText(dialog, kDepthText, 2, {known ? depth : 0});
  // A single frame has its own text without a number. Other counts go into entry 4, including the
  // 0 shown for unknown footage.
  if (known && frames == 1) ShowText(dialog, kFramesText, 3, {});
  else ShowText(dialog, kFramesText, 4, {known ? frames : 0});
  for (std::int32_t id : {117, 121, kAspectPopup}) Dialog_SetControlVisible(dialog, id, known);
  // TrackData turns the stored aspect into a popup entry. Without a record its own initial aspect
  // is used.
  TrackData data;
  if (c && c->matchMove) data.SetPixelAspect(c->matchMove->pixelAspect);
  FWSetPopupValue(dialog, kAspectPopup, data.PixelAspectPreset(), nullptr);
}

// Brings the whole page into step with the camera; null clears and disables it. The list is filled
// first, because CameraDialogShowSelectedTrack below reads its rows.
void CameraDialogFillTracking(FWWindow* dialog, const CameraElement* c) {
  CameraDialogFillTrackList(dialog, c);
  const MatchMoveRecord* r = c && c->matchMove ? c->matchMove.get() : nullptr;
  // These stay enabled for a camera without a record, since changing one can create the record
  // through RecordOf.
  for (std::int32_t id : {kShowPoints, kShowNames, kMarkerColour, kMarkerSize, kChooseImages, kForgetImages, kAspectPopup,
                          kTemplateField, kSearchField, kSmoothOn, kSmoothKind, kSmoothPasses, kTwoPoints, kFixedX,
                          kFixedX + 1, kFixedZ, kSelectLinked, kSourcePopup})
    SetDisabled(dialog, id, !c);
  FWSetCheckBoxValue(dialog, kShowPoints, r ? r->booleans[0] : true, nullptr);
  FWSetCheckBoxValue(dialog, kShowNames, r ? r->booleans[1] : true, nullptr);
  Dialog_SetEditText(dialog, kMarkerSize, FWDynamicString(std::to_string(r ? r->size : 3).c_str()), nullptr);
  const std::array<std::uint8_t, 4> colour = r ? r->colour : std::array<std::uint8_t, 4>{255, 255, 0, 0};
  Dialog_SetColorButtonValue(dialog, kMarkerColour, colour.data());
  FWSetCheckBoxValue(dialog, kSmoothOn, r && r->filterOn, nullptr);
  FWSetCheckBoxValue(dialog, kTwoPoints, r && r->twoPointMode, nullptr);
  // The stored kind is kept within the popup's entries 0 to 3, the same range used when a choice
  // is stored.
  FWSetPopupValue(dialog, kSmoothKind, r ? std::clamp(r->filterValues[0], 0, 3) : 3, nullptr);
  Dialog_SetEditText(dialog, kSmoothPasses, FWDynamicString(std::to_string(r ? r->filterValues[1] : 5).c_str()),
                     nullptr);
  CameraDialogShowSelectedTrack(dialog, c);
  CameraDialogShowSequence(dialog, c);
  // Deleting, resetting and solving need at least one point, whereas adding needs just a camera.
  const bool points = c && c->matchMove && !c->matchMove->targets.empty();
  for (std::int32_t id : {kAdd, kList, kFirstField, kLastField}) SetDisabled(dialog, id, !c);
  SetDisabled(dialog, kDelete, !points);
  SetDisabled(dialog, kReset, !points);
  SetDisabled(dialog, kSolveCamera, !points);
  SetDisabled(dialog, kSolvePan, !points);
  SetDisabled(dialog, kTrackerButton, !HasFootage(c));
  SetDisabled(dialog, kCameraPreviewItem, !HasFootage(c));
  const std::int32_t first = c && c->matchMove ? c->matchMove->frames[0] : 0,
                     range = c && c->matchMove ? c->matchMove->frames[1] : 0;
  auto show = [&](std::int32_t id, std::int32_t value) {
    Dialog_SetEditText(dialog, id, FWDynamicString(std::to_string(value).c_str()), nullptr);
  };
  show(kFirstField, HasFootage(c) ? first : 0);
  // The record stores a start and a length, while the page shows a first and a last frame. Start
  // 10 and length 20 show as 10 and 29.
  show(kLastField, HasFootage(c) ? first + range - 1 : 0);
}

// True means the item belongs to this page, even if nothing was done, as after a cancelled
// question. False is for other items and for an element without a camera record.
bool CameraDialogTrackingControl(FWWindow* dialog, Element* camera, std::int32_t item, bool doubleClick) {
  CameraElement* c = Camera_Record(camera);
  if (!c) return false;
  switch (item) {
    case kTrackerButton: CameraOpenTracker(camera); return true;
    case kCameraPreviewItem:
      // A double click on the footage's picture does what the Tracker button does.
      if (doubleClick && HasFootage(c)) CameraOpenTracker(camera);
      return true;
    case kShowPoints: case kShowNames: {
      MatchMoveRecord& r = RecordOf(c);
      bool& field = r.booleans[item == kShowPoints ? 0 : 1];
      const bool on = FWGetCheckBoxValue(dialog, item);
      // The notices go out only if the value really changed.
      if (on != field) {
        field = on;
        PostTrackChange(c);
      }
      return true;
    }
    case kMarkerColour: {
      MatchMoveRecord& r = RecordOf(c);
      // The button's colour is read into a copy, so it can be compared with the record's before
      // anything is stored or posted.
      std::array<std::uint8_t, 4> colour = r.colour;
      if (!Dialog_GetColorButtonValue(dialog, item, colour.data()) || colour == r.colour) return true;
      r.colour = colour;
      RefreshTracker(camera);
      PostTrackChange(c);
      return true;
    }
    case kSelectLinked: {
      // No record, no selected row and several selected rows all end here without effect.
      const std::int32_t i = c->matchMove ? SelectedTrack(dialog, c->matchMove->targets.size()) : -1;
      if (i < 0) return true;
      const TrackingTarget& t = c->matchMove->targets[std::size_t(i)];
      if (t.kind == TrackingTarget::kAttached && t.attached)
        Selection_Toggle(t.attached, FWIsKeyDown(FWKey::kShift) != 0);
      return true;
    }
    case kSourcePopup: {
      const std::int32_t i = c->matchMove ? SelectedTrack(dialog, c->matchMove->targets.size()) : -1;
      if (i < 0) return true;
      // Entry 1 starts a pick and leaves the point as it is. Once a pick has linked the point,
      // CameraDialogTrackingIdle switches the controls.
      if (FWGetPopupValue(dialog, item) == 1) {
        if (App_ToolState().current == kToolCameraPick) {
          App_CancelToolMode(true);
        } else if (App_LeaveCurrentTool(kToolCameraPick)) {
          App_SetToolMode(kToolCameraPick);
        }
        TrackPick_Begin(camera, i);
      } else {
        // Back to a fixed point: the link is removed on a TrackPoint made from the target, and the
        // target then takes the result. The controls are shown afterwards because they follow the
        // target's new kind.
        TrackingTarget& t = c->matchMove->targets[std::size_t(i)];
        TrackPoint point = TrackPointFromTarget(t);
        point.UnlinkFrom(point.LinkedElement());
        TargetTakeTrackPoint(t, point);
        CameraDialogShowSelectedTrack(dialog, c);
        PostTrackChange(c);
      }
      return true;
    }
    case kSmoothOn: RecordOf(c).filterOn = FWGetCheckBoxValue(dialog, item); return true;
    case kSmoothKind: RecordOf(c).filterValues[0] = std::clamp(FWGetPopupValue(dialog, item), 0, 3); return true;
    case kTwoPoints:
      RecordOf(c).twoPointMode = FWGetCheckBoxValue(dialog, item);
      Element_PostChange(39, nullptr, 0x7fffffffu);
      return true;
    case kChooseImages: {
      VideoImage::Vid_FileLocator source;
      // The question comes before RecordOf, so cancelling it does not give the camera a record.
      if (!AskForImageFile(source)) return true;
      // The footage is the camera's picture without being a chosen source
      // node, so there is no source to drop here.
      TakeImages(camera, RecordOf(c), source);
      CameraDialogFillTracking(dialog, c);
      PostTrackChange(c);
      PostFootageChange();
      return true;
    }
    case kForgetImages: {
      // Without a record there is no footage to forget, and none is made for it.
      if (!c->matchMove) return true;
      TrackData data(camera);
      TrackDataFromRecord(*c->matchMove, data);
      data.ClearImages();
      TrackDataToRecord(data, *c->matchMove);
      CameraDialogFillTracking(dialog, c);
      PostTrackChange(c);
      PostFootageChange();
      return true;
    }
    case kAspectPopup: {
      MatchMoveRecord& r = RecordOf(c);
      const std::int32_t entry = FWGetPopupValue(dialog, item);
      TrackData data;
      data.SetPixelAspect(r.pixelAspect);
      // Entries from 1 up are presets. Entry 0 asks for a number from 0.1 to 10, and if that is
      // cancelled, data still holds the aspect loaded from the record.
      if (entry >= 1) {
        data.SetPixelAspectPreset(entry);
      } else {
        double aspect = r.pixelAspect;
        if (AskForFloat(FWDynamicString("Enter the source image pixel aspect:"), 0.1, 10, aspect))
          data.SetPixelAspect(float(aspect));
        // Chosen, then cancelled or kept, "custom" would stand beside a
        // preset's aspect: the popup shows the aspect the footage has.
        FWSetPopupValue(dialog, kAspectPopup, data.PixelAspectPreset(), nullptr);
      }
      r.pixelAspect = data.PixelAspect();
      return true;
    }
    case kAdd: {
      MatchMoveRecord& r = RecordOf(c);
      // With Control held, Add imports points from a file instead of making one. Cancelling the
      // file question returns before any target or notice changes.
      if (FWIsKeyDown(FWKey::kControl)) {
        Atlas::FS_Locator file;
        if (!AskForPointTrackFile(file)) return true;
        TrackData data(camera);
        TrackDataFromRecord(r, data);
        TrackData_ImportPointTracksFile(&data, file);
        TrackDataToRecord(data, r);
      } else {
        // Named by the present count: after a deletion a number comes again.
        const std::string name = "Target #" + std::to_string(r.targets.size());
        // The new point is given at least one frame even if tl is 0. Its 100, 100 is the same pair
        // that Reset writes into a point.
        TrackPoint point(FWStr<255>(name.c_str()), std::max(1, r.tl), 100, 100);
        r.targets.push_back(TargetFromTrackPoint(point));
      }
      CommonEnding(dialog, camera, c);
      return true;
    }
    case kDelete: {
      if (!c->matchMove) return true;
      auto& targets = c->matchMove->targets;
      // The rows are read while they still match the targets; after the vector changes, their
      // indices would name other points.
      const std::vector<bool> selected = SelectedRows(dialog, targets.size());
      // Points that are kept move over in their old order, so deleting row 1 of 0 to 3 leaves the
      // former 0, 2 and 3 as rows 0, 1 and 2.
      std::vector<TrackingTarget> kept;
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (!selected[i]) kept.push_back(std::move(targets[i]));
      targets = std::move(kept);
      CommonEnding(dialog, camera, c);
      CameraDialogShowSelectedTrack(dialog, c);
      return true;
    }
    case kSolveCamera: case kSolvePan: {
      // The user counts the tracked frames from 1; the solves from 0.
      if (!c->matchMove || c->matchMove->targets.empty()) return true;
      // The question is limited to the length of the chosen range, and with no frames at all it is
      // not asked.
      const std::int32_t count = c->matchMove->frames[1];
      std::int32_t first = 1, last = count;
      FWDynamicString text;
      GetIndStringToFWString(text, kQuestions, kTrackedFramesQuestion);
      if (count < 1 || !AskForFrameSpan(first, last, count, text)) return true;
      // The solves take a start and a length. Frames 5 to 20 become start 4 and length 16.
      const bool solved = item == kSolveCamera ? TrackData_SolveCamera(camera, first - 1, last - first + 1)
                                               : TrackData_SolvePan(camera, first - 1, last - first + 1);
      // A solve that failed posts nothing.
      if (solved) CameraPostSetW();
      return true;
    }
    case kReset: {
      if (!c->matchMove) return true;
      auto& targets = c->matchMove->targets;
      const std::vector<bool> selected = SelectedRows(dialog, targets.size());
      // Every frame's entry of each selected point is overwritten, not just the current one. Names
      // and order stay, so the list needs no refill.
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (selected[i])
          for (TrackingPoint& p : targets[i].points) p.values[0] = 100, p.values[1] = 100, p.values[2] = 0, p.values[3] = 1;
      RefreshTracker(camera);
      PostTrackChange(c);
      return true;
    }
    case kList: {
      ListBox* list = TrackList(dialog);
      // The camera window lights the points whose rows are selected.
      if (c->matchMove) {
        // Selection is copied from the rows to the targets, which is what a later rebuild of the
        // list restores it from.
        const std::vector<bool> rows = SelectedRows(dialog, c->matchMove->targets.size());
        bool changed = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          // The comparison has to come before the assignment on the next line, otherwise changed
          // would stay false and the views would not be told.
          changed |= c->matchMove->targets[i].selected != rows[i];
          c->matchMove->targets[i].selected = rows[i];
        }
        if (changed) PostTrackChange(c);
      }
      CameraDialogShowSelectedTrack(dialog, c);
      // What follows is renaming, which needs a double click with exactly one row selected.
      if (!list || !c->matchMove || list->GetNotificationKind() != kListClickDouble) return true;
      const std::int32_t row = list->GetFirstSelectedIndex();
      if (row < 0 || row >= std::int32_t(c->matchMove->targets.size()) || !list->HasSingleSelection()) return true;
      TrackingTarget& t = c->matchMove->targets[std::size_t(row)];
      // The name is edited in a copy, so cancelling leaves the point's name alone.
      FWDynamicString name(t.name.CString());
      if (!AskForName(name, 255)) return true;
      t.name = name;
      if (ListBoxItem* rowItem = list->GetItem(row)) rowItem->SetText(t.name);
      list->Relayout();
  list->Invalidate();
      // The views need the notice only when they show the names, which booleans[1] says.
      if (c->matchMove->booleans[1]) PostTrackChange(c);
      RefreshTracker(camera);
      return true;
    }
    default: return false;
  }
}

// Takes a number field's new value into the record. True means the field is one of the page's,
// even when the entry was refused or no single point is selected; false passes the item on.
bool CameraDialogTrackingField(FWWindow* dialog, Element* camera, std::int32_t item) {
  CameraElement* c = Camera_Record(camera);
  if (c && (item == kMarkerSize || item == kSmoothPasses || item == kTemplateField || item == kSearchField)) {
    MatchMoveRecord& r = RecordOf(c);
    std::int32_t* field = nullptr;
    if (item == kMarkerSize) field = &r.size;
    else if (item == kSmoothPasses) field = &r.filterValues[1];
    else {
      // The template and search sizes belong to one point, so with no row or several rows selected
      // the entry is dropped. Marker size and smoothing passes belong to the whole record.
      const std::int32_t i = SelectedTrack(dialog, r.targets.size());
      if (i < 0) return true;
      field = &r.targets[std::size_t(i)].values[item == kTemplateField ? 0 : 1];
    }
    // The field is read into a local, so a refused entry leaves the stored value as it was.
    std::int32_t value = *field;
    if (!Dialog_GetIntField(dialog, item, item == kMarkerSize ? 3 : 1, value, nullptr)) return true;
    *field = value;
    if (item == kMarkerSize) PostTrackChange(c);
    if (item == kTemplateField || item == kSearchField) RefreshTracker(camera);
    return true;
  }
  if (c && item >= kFixedX && item <= kFixedZ) {
    const std::int32_t i = c->matchMove ? SelectedTrack(dialog, c->matchMove->targets.size()) : -1;
    if (i < 0) return true;
    TrackingTarget& t = c->matchMove->targets[std::size_t(i)];
    TrackPoint point = TrackPointFromTarget(t);
    float position[4] = {0, 0, 0, 1};
    // All three coordinates are loaded first, because SetFixedPoint takes the whole position and
    // one field supplies a single coordinate.
    point.GetPosition(position);
    float value = position[item - kFixedX];
    if (!Dialog_GetFloat32Field(dialog, item, 4, value, nullptr)) return true;
    position[item - kFixedX] = value;
    // The point is changed through a TrackPoint made from the target, and TargetTakeTrackPoint
    // brings the result back to the record.
    point.SetFixedPoint(position);
    TargetTakeTrackPoint(t, point);
    PostTrackChange(c);
    return true;
  }
  if (item != kFirstField && item != kLastField) return false;
  if (!HasFootage(c)) return true;
  MatchMoveRecord& r = *c->matchMove;
  // last is worked out before anything changes, as the code below needs the old value. Start 10
  // and length 20 give 29.
  const std::int32_t count = std::max(1, r.tl), last = r.frames[0] + r.frames[1] - 1;
  FWDynamicString name;
  name.SetFromStringList(kFieldNames, item == kFirstField ? kFirstFrameName : kLastFrameName);
  std::int32_t value = item == kFirstField ? r.frames[0] : last;
  // The first frame may run from 0, the last one from the first, both up to count - 1. The last
  // can therefore not fall before the first, and the length stays at least 1.
  const std::int32_t minimum = item == kFirstField ? 0 : r.frames[0];
  if (!Dialog_GetRangedIntField(dialog, item, 1, value, minimum, count - 1, value, name, nullptr)) return true;
  // With a last frame of 29, a new first frame of 15 gives length 15. A first frame of 35 lies
  // past it, so the length is held at 1 and the last frame becomes 35 too.
  if (item == kFirstField) {
    // The last frame stays where it was.
    r.frames[1] = std::max(1, last - value + 1);
    r.frames[0] = value;
  } else {
    // With a first frame of 10, a new last frame of 40 gives length 31.
    r.frames[1] = value - r.frames[0] + 1;
  }
  // The range change posts the same notice as new footage, without the track notices, since no
  // point was altered.
  Element_PostChange(10, nullptr, 0x7fffff00u);
  return true;
}
