// The camera dialog's tracking page: the list of the camera's track points
// (its match-move targets), adding, importing, deleting and resetting them,
// the frame range the tracker and the solves use, and the Tracker button.
// The page edits the track data directly, without undo records, and posts
// the notices the camera views follow.
#include <algorithm>
#include <memory>
#include <string>

#include "animator/dialogs/single_value_dialogs.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_tracker_data.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/match_move_chunks.h"
#include "animator/palettes/tw_display_tracker.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/file_dialog_services.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

constexpr std::int32_t kFirstField = 122, kLastField = 123, kListFrame = 125, kAdd = 126, kDelete = 127,
                       kTrackerButton = 128, kReset = 130, kList = 1125;
constexpr std::int16_t kFieldNames = 25105, kPrompts = 25126;
constexpr std::int16_t kFirstFrameName = 47, kLastFrameName = 48, kImportPrompt = 26;
constexpr std::int32_t kListClickDouble = 6;

bool HasFootage(const CameraElement* c) { return c && c->matchMove && !c->matchMove->file.Locator().IsEmpty(); }

// The camera's record, made with the track data's defaults when it has none.
MatchMoveRecord& RecordOf(CameraElement* c) {
  if (!c->matchMove) {
    c->matchMove = std::make_unique<MatchMoveRecord>();
    MatchMoveRecord& r = *c->matchMove;
    r.booleans[0] = r.booleans[1] = true;
    r.size = 3;
    r.colour = {255, 255, 0, 0};
    r.tl = 1;
    r.filterValues[0] = 3;
    r.filterValues[1] = 5;
  }
  return *c->matchMove;
}

ListBox* TrackList(FWWindow* dialog) { return dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(kList)); }

void SetDisabled(FWWindow* dialog, std::int32_t id, bool disabled) {
  if (FWView* view = dialog->ViewMngr().FindViewById(id)) view->SetDisabled(disabled);
}

void PostTrackChange(const CameraElement* c) {
  Element_PostChange(3, c ? c->matchMove.get() : nullptr, 0x7fffff00u);
  Element_PostChange(39, nullptr, 0x7fffffffu);
}

void RefreshTracker(Element* camera) { DisplayFindTrackerWindow(camera); }

// The rows selected, in order.
std::vector<bool> SelectedRows(FWWindow* dialog, std::size_t count) {
  std::vector<bool> selected(count, false);
  if (ListBox* list = TrackList(dialog))
    for (std::size_t i = 0; i < count; ++i)
      if (ListBoxItem* item = list->GetItem(std::int32_t(i))) selected[i] = item->IsSelected();
  return selected;
}

bool AskForPointTrackFile(Atlas::FS_Locator& file) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  FWDynamicString prompt;
  prompt.SetFromStringList(kPrompts, kImportPrompt);
  std::int32_t chosen = -1;
  std::string path;
  ChangeQueue_SuspendPush();
  const bool ok = dialogs->RunOpenDialog(prompt.CString(), {{"", {Atlas::MakeFourCC("****")}}}, "", chosen, path);
  ChangeQueue_SuspendPop();
  if (!ok || path.empty()) return false;
  file = Atlas::FS_Locator(path.c_str());
  return true;
}

// After adding or deleting points: the list, the buttons and the notices.
void CommonEnding(FWWindow* dialog, Element* camera, CameraElement* c) {
  CameraDialogFillTracking(dialog, c);
  RefreshTracker(camera);
  PostTrackChange(c);
}

}  // namespace

void CameraDialogFillTrackList(FWWindow* dialog, const CameraElement* c) {
  ListBox* list = TrackList(dialog);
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
    for (std::size_t i = 0; i < c->matchMove->targets.size(); ++i)
      list->AddItem(c->matchMove->targets[i].name, std::int32_t(i), nullptr);
  list->Relayout();
  list->Invalidate();
}

void CameraDialogFillTracking(FWWindow* dialog, const CameraElement* c) {
  CameraDialogFillTrackList(dialog, c);
  const bool points = c && c->matchMove && !c->matchMove->targets.empty();
  for (std::int32_t id : {kAdd, kList, kFirstField, kLastField}) SetDisabled(dialog, id, !c);
  SetDisabled(dialog, kDelete, !points);
  SetDisabled(dialog, kReset, !points);
  SetDisabled(dialog, kTrackerButton, !HasFootage(c));
  const std::int32_t first = c && c->matchMove ? c->matchMove->frames[0] : 0,
                     range = c && c->matchMove ? c->matchMove->frames[1] : 0;
  auto show = [&](std::int32_t id, std::int32_t value) {
    Dialog_SetEditText(dialog, id, FWDynamicString(std::to_string(value).c_str()), nullptr);
  };
  show(kFirstField, HasFootage(c) ? first : 0);
  show(kLastField, HasFootage(c) ? first + range - 1 : 0);
}

bool CameraDialogTrackingControl(FWWindow* dialog, Element* camera, std::int32_t item) {
  CameraElement* c = Camera_Record(camera);
  if (!c) return false;
  switch (item) {
    case kTrackerButton: CameraOpenTracker(camera); return true;
    case kAdd: {
      MatchMoveRecord& r = RecordOf(c);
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
        TrackPoint point(FWStr<255>(name.c_str()), std::max(1, r.tl), 100, 100);
        r.targets.push_back(TargetFromTrackPoint(point));
      }
      CommonEnding(dialog, camera, c);
      return true;
    }
    case kDelete: {
      if (!c->matchMove) return true;
      auto& targets = c->matchMove->targets;
      const std::vector<bool> selected = SelectedRows(dialog, targets.size());
      std::vector<TrackingTarget> kept;
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (!selected[i]) kept.push_back(std::move(targets[i]));
      targets = std::move(kept);
      CommonEnding(dialog, camera, c);
      return true;
    }
    case kReset: {
      if (!c->matchMove) return true;
      auto& targets = c->matchMove->targets;
      const std::vector<bool> selected = SelectedRows(dialog, targets.size());
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (selected[i])
          for (TrackingPoint& p : targets[i].points) p.values[0] = 100, p.values[1] = 100, p.values[2] = 0, p.values[3] = 1;
      RefreshTracker(camera);
      PostTrackChange(c);
      return true;
    }
    case kList: {
      ListBox* list = TrackList(dialog);
      if (!list || !c->matchMove || list->GetNotificationKind() != kListClickDouble) return true;
      const std::int32_t row = list->GetFirstSelectedIndex();
      if (row < 0 || row >= std::int32_t(c->matchMove->targets.size()) || !list->HasSingleSelection()) return true;
      TrackingTarget& t = c->matchMove->targets[std::size_t(row)];
      FWDynamicString name(t.name.CString());
      if (!AskForName(name, 255)) return true;
      t.name = name;
      if (ListBoxItem* rowItem = list->GetItem(row)) rowItem->SetText(t.name);
      list->Relayout();
  list->Invalidate();
      if (c->matchMove->booleans[1]) PostTrackChange(c);
      RefreshTracker(camera);
      return true;
    }
    default: return false;
  }
}

bool CameraDialogTrackingField(FWWindow* dialog, Element* camera, std::int32_t item) {
  if (item != kFirstField && item != kLastField) return false;
  CameraElement* c = Camera_Record(camera);
  if (!HasFootage(c)) return true;
  MatchMoveRecord& r = *c->matchMove;
  const std::int32_t count = std::max(1, r.tl), last = r.frames[0] + r.frames[1] - 1;
  FWDynamicString name;
  name.SetFromStringList(kFieldNames, item == kFirstField ? kFirstFrameName : kLastFrameName);
  std::int32_t value = item == kFirstField ? r.frames[0] : last;
  const std::int32_t minimum = item == kFirstField ? 0 : r.frames[0];
  if (!Dialog_GetRangedIntField(dialog, item, 1, value, minimum, count - 1, value, name, nullptr)) return true;
  if (item == kFirstField) {
    // The last frame stays where it was.
    r.frames[1] = std::max(1, last - value + 1);
    r.frames[0] = value;
  } else {
    r.frames[1] = value - r.frames[0] + 1;
  }
  Element_PostChange(10, nullptr, 0x7fffff00u);
  return true;
}
