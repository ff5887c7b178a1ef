/*
 * Runs a modeless dialog that lists the time markers and acts on the selected ones. The markers in
 * the layout module state hold the truth, and the list box is a view of them: a click in the list
 * is first stored in the markers, then the buttons and fields are refreshed from there. An edited
 * field goes the same way, into a marker's time and then back out through a refilled list. The
 * module operations below that work on the dialog do nothing while it does not exist.
 */
#include "animator/layout/time_marker_dialog.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/layout/layout_keys.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 1;
constexpr std::int32_t kPlaceholder = 13;
constexpr std::int32_t kList = 1013;
constexpr std::uint32_t kListOptions = 0x1011;
constexpr std::int32_t kGoTo = 3;
constexpr std::int32_t kSelectKeys = 4;
constexpr std::int32_t kMoveKeys = 14;
constexpr std::int32_t kFieldsGroup = 5;
constexpr std::int32_t kTime = 8;
constexpr std::int32_t kFirst = 10;
constexpr std::int32_t kLast = 11;
constexpr std::int32_t kFrames = 12;
constexpr std::int16_t kTitleList = 25500;
constexpr std::int16_t kTitleEntry = 15;
constexpr std::size_t kTitleCharacters = 30;
constexpr std::int32_t kMaximumHeight = 32767;
constexpr std::uint32_t kRowsMask = 0x4fffff0;

ModelessDialogHolder<DFWDialogTimeMarker>& TheDialog() {
  static ModelessDialogHolder<DFWDialogTimeMarker> dialog;
  return dialog;
}

// A reference into the shared module state, so a write through it changes the markers themselves.
std::vector<TimeMarker>& Markers() { return Layout_ModuleState().markers; }

// The selected markers: their count, the earliest and the latest time.
struct SelectedSpan {
  std::int32_t count = 0;
  double first = 0, last = 0;
  // Positions in the unsorted marker vector. At -1 the cast to size_t would index far out of
  // range, so callers check count before using them.
  std::int32_t firstIndex = -1, lastIndex = -1;
};

SelectedSpan Selected() {
  SelectedSpan s;
  s.count = TimeMarkers_SelectedRange(&s.first, &s.last, &s.firstIndex, &s.lastIndex);
  return s;
}

// The elements the key buttons act on: the selected ones, or every element
// with channels when nothing is selected.
std::vector<Element*> ConcernedElements() {
  // If this is true but no selected element has channels, the result is empty; it does not fall
  // back to every element.
  const bool selection = Selection_ContainsKind(0);
  std::vector<Element*> out;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    if (Element_GetChannels(e) && (!selection || Element_IsSelected(e))) out.push_back(e);
  return out;
}

// Toggles the keys at the one selected marker, or inside the span of
// several, on the channels that `take` accepts; true when any toggled.
template <class Take>
bool ToggleKeysAtMarkers(Element* e, const SelectedSpan& span, Take take) {
  bool any = false;
  // One marker gives a range of zero length: a marker at 2.0 toggles from 2.0 to 2.0. Markers at
  // 1.0 and 3.0 also take in the keys between them.
  const double to = span.count == 1 ? span.first : span.last;
  // The toggle stands left of `|| any` so that it runs for each accepted channel; the other way
  // round, the first success would skip the rest.
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && take(c)) any = Keys_ToggleInTimeRange(c, span.first, to) || any;
  return any;
}

}  // namespace

DFWDialogTimeMarker::DFWDialogTimeMarker() : TWDialog(kTimeMarkerDialogId, kWindowKind), resize_(this) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  const FWRect client = UpdateClientRect();
  // Holds sizes, not a position: the smallest width and height, then the largest. A 300 by 200
  // client gives 300, 200, 300, 32767, so the width is fixed and the height can only grow.
  const FWRect limits(client.Width(), client.Height(), client.Width(), kMaximumHeight);
  SetBounds(&limits);
  SetGrowBoxSize(16, 12);
  FWView* placeholder = ViewMngr().FindViewById(kPlaceholder);
  if (!placeholder || !placeholder->GetParent()) throw std::bad_alloc();
  // The list is created in code and takes the placeholder's frame, so it must join the same parent
  // to land in the same place. Both are registered with resize_ and stretch together.
  auto* list = new ListBox;
  list->Init(this, placeholder->GetFrame());
  list->SetFlags(kListOptions);
  list->SetItemId(kList);
  list->SetCommandTarget(this);
  placeholder->GetParent()->AddLastChild(list);
  list_ = list;
  resize_.AddView(list, kResizeStretch, kResizeVertical);
  resize_.AddControl(kPlaceholder, kResizeStretch, kResizeVertical);
  SaveBounds();
}

bool DFWDialogTimeMarker::Resized() {
  resize_.Apply(GetContentRect());
  return TWDialog::Resized();
}

bool DFWDialogTimeMarker::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  // With no markers there is nothing to act on, yet the event still counts as handled.
  if (Markers().empty()) return true;
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (item == kList) {
    switch (list_->GetNotificationKind()) {
      case kOutlineSelectionChanged:
        // Must come first: the two updates read the selection from the markers, not from the list,
        // and would otherwise show the previous one.
        TimeMarkerDialog_StoreSelection();
        TimeMarkerDialog_UpdateButtons();
        TimeMarkerDialog_UpdateFields();
        break;
      case kOutlineActivated: GoToFirstSelected(); break;
      default: break;
    }
  } else if (item == kGoTo) {
    GoToFirstSelected();
  } else if (item == kSelectKeys) {
    SelectKeys();
  } else if (item == kMoveKeys) {
    MoveKeys();
  }
  return true;
}

void DFWDialogTimeMarker::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  // No filter on the id is needed here, since FieldChanged leaves everything alone for an item
  // that is not one of its fields.
  if (view && !Markers().empty()) FieldChanged(view->GetItemId());
}

void DFWDialogTimeMarker::GoToFirstSelected() {
  const SelectedSpan span = Selected();
  if (span.count == 0 || span.first == gProjectTime.currentTime) return;
  gProjectTime.currentTime = span.first;
  // Clamped before the frame is synced, so that the frame follows the time actually kept.
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  Element_PostChange(23, nullptr, 0x4fffff0);
  Element_PostChange(35, nullptr, 0xfffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
  Element_PostChange(39, nullptr, 0x7fffffff);
}

void DFWDialogTimeMarker::SelectKeys() {
  const SelectedSpan span = Selected();
  if (span.count == 0) return;
  const bool extend = FWIsKeyDown(FWKey::kShift) != 0;
  bool changed = false;
  for (Element* e : ConcernedElements()) {
    // Clearing first makes the toggle a plain selection. With Shift held the earlier selection
    // stays, and the toggle works on top of it.
    if (!extend) changed = Element_ClearKeySelection(e) || changed;
    changed = ToggleKeysAtMarkers(e, span, [](Channel*) { return true; }) || changed;
  }
  if (changed) Element_PostChange(26, ChangeNumber(3), kRowsMask);
}

// Shifts keys so that the first selected marker's time lands on the current time. With markers at
// 2.0 and 3.0 and the current time at 5.0, dt is 3.0 and a key at 2.5 goes to 5.5.
void DFWDialogTimeMarker::MoveKeys() {
  const SelectedSpan span = Selected();
  if (span.count == 0) return;
  std::vector<Element*> moving;
  std::vector<Channel*> moved;
  Undo_BeginStep();
  try {
    bool anySelected = false;
    for (Element* e : ConcernedElements()) {
      // Elements skipped here never enter `moving`, so the second pass leaves them alone too.
      if (Element_FlagBit2(e)) continue;
      for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) c->flags &= ~ChannelMarkedBit;
      ToggleKeysAtMarkers(e, span, [](Channel* c) { return Channel_IsEditable(c); });
      moving.push_back(e);
      anySelected = Element_HasSelectedCurve(e) || anySelected;
    }
    if (anySelected) {
      // Computed once, after the toggling is finished on all elements, so every curve moves by the
      // same amount.
      const double dt = gProjectTime.currentTime - span.first;
      for (Element* e : moving)
        for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
          if (c->valueKind == ChannelFolder || !Channel_IsCurveSelected(c)) continue;
          TimeBar_MoveSelectedKeys(c, dt);
          moved.push_back(c);
        }
    }
  } catch (...) {
    // The undo step opened above has to be closed on this path as well before the exception
    // travels on.
    Undo_EndStep();
    Channels_ClearVisitedAll();
    throw;
  }
  Undo_EndStep();
  if (!moved.empty()) TimeBar_FinishKeyMove(moved);
  Channels_ClearVisitedAll();
}

void DFWDialogTimeMarker::FieldChanged(std::int32_t item) {
  SelectedSpan span = Selected();
  std::vector<TimeMarker>& markers = Markers();
  bool changed = false;
  // The selection count decides which fields count, matching the branches UpdateFields shows: the
  // single time for one marker, first, last and frames for two or more.
  if (item == kTime && span.count == 1) {
    double t = span.first;
    if (Dialog_GetFloatField(this, kTime, 0, t, nullptr)) markers[std::size_t(span.firstIndex)].time = t, changed = true;
  } else if ((item == kFirst || item == kLast) && span.count >= 2) {
    const std::int32_t index = item == kFirst ? span.firstIndex : span.lastIndex;
    double t = item == kFirst ? span.first : span.last;
    if (Dialog_GetFloatField(this, item, 0, t, nullptr)) markers[std::size_t(index)].time = t, changed = true;
  } else if (item == kFrames && span.count >= 2) {
    // Both ends are counted: frames 10 to 14 make 5. Typing 8 keeps the first marker and puts the
    // last one on frame 10 + 8 - 1 = 17.
    std::int32_t frames = Time_TimeToFrame(span.last) - Time_TimeToFrame(span.first) + 1;
    if (Dialog_GetIntField(this, kFrames, 1, frames, nullptr)) {
      // A span the frame numbers cannot hold ends at the last frame they can.
      const std::int64_t last = std::int64_t(Time_TimeToFrame(span.first)) + frames - 1;
      const auto frame = std::int32_t(std::clamp<std::int64_t>(last, INT32_MIN, INT32_MAX));
      markers[std::size_t(span.lastIndex)].time = Time_FrameToTime(frame);
      changed = true;
    }
  }
  if (!changed) return;
  // A new time can change the sorted order of the rows and which marker is earliest or latest, so
  // both list and fields are rebuilt from the markers.
  TimeMarkerDialog_FillList();
  TimeMarkerDialog_UpdateFields();
  Element_PostChange(34, ChangeNumber(3), kRowsMask);
}

// ---------------------------------------------------------------------------
// Module operations

bool TimeMarkerDialog_Create() { return TheDialog().Create(); }
void TimeMarkerDialog_Destroy() { TheDialog().Destroy(); }

DFWDialogTimeMarker* TimeMarkerDialog() { return TheDialog(); }

void TimeMarkerDialog_Hide() {
  if (TheDialog()) TheDialog()->Hide();
}

void TimeMarkerDialog_Open() {
  DFWDialogTimeMarker* d = TheDialog();
  if (!d) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, kTitleEntry);
  d->SetTitle(FWDynamicString(FWFirstCharacters(title.CString(), kTitleCharacters).c_str()), true);
  // Each opening reloads everything, as the markers may have changed while the dialog was hidden.
  TimeMarkerDialog_FillList();
  TimeMarkerDialog_UpdateButtons();
  TimeMarkerDialog_UpdateFields();
  d->InvalidateRect(nullptr);
  d->Show();
}

void TimeMarkerDialog_FillList() {
  DFWDialogTimeMarker* d = TheDialog();
  if (!d || !d->List()) return;
  const std::vector<TimeMarker>& markers = Markers();
  // Sorts pairs of time and index, leaving the marker vector in its own order. Times 3.0, 1.0, 3.0
  // list as markers 1, 0, 2; the stable sort keeps equal times in vector order.
  std::vector<std::pair<float, std::int32_t>> order;
  for (std::size_t i = 0; i < markers.size(); ++i) order.emplace_back(float(markers[i].time), std::int32_t(i));
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ListBox* list = d->List();
  list->RemoveAllItems();
  for (const auto& [time, index] : order) {
    // The item id is the marker's index in the vector, not its row, which is how StoreSelection
    // finds the marker again.
    ListBoxItem* item = list->AddItem(FWDynamicString(markers[std::size_t(index)].name.c_str()), index, nullptr);
    if (item) item->SetSelected(TimeMarker_IsSelected(index));
  }
  list->SetFrame(list->GetFrame());
}

// The reverse of FillList. The ids must still match the vector, so the list has to be refilled
// after markers are added, removed or reordered.
void TimeMarkerDialog_StoreSelection() {
  DFWDialogTimeMarker* d = TheDialog();
  if (!d || !d->List()) return;
  for (ListNode<ListBoxItem>* n = d->List()->Items().Head(); n; n = n->next)
    TimeMarker_SetSelected(n->item->GetId(), n->item->IsSelected());
}

void TimeMarkerDialog_UpdateButtons() {
  DFWDialogTimeMarker* d = TheDialog();
  if (!d) return;
  const bool any = Selected().count > 0;
  for (std::int32_t id : {kGoTo, kSelectKeys, kMoveKeys}) Dialog_SetControlActive(d, id, any);
}

void TimeMarkerDialog_UpdateFields() {
  DFWDialogTimeMarker* d = TheDialog();
  if (!d) return;
  const SelectedSpan span = Selected();
  auto* group = FWFindControl<FWBranchingControl>(d, kFieldsGroup);
  // Branch 0 stands for no selection, 1 for one marker and 2 for several, so a count of 5 also
  // gives 2.
  if (group) group->SelectBranch(std::min(span.count, 2));
  if (span.count == 1) {
    Dialog_SetFloatText(d, kTime, float(span.first), 3, nullptr);
  } else if (span.count >= 2) {
    Dialog_SetFloatText(d, kFirst, float(span.first), 3, nullptr);
    Dialog_SetFloatText(d, kLast, float(span.last), 3, nullptr);
    // The same inclusive count that FieldChanged starts from, so the number shown and the number
    // edited agree.
    const std::int32_t frames = Time_TimeToFrame(span.last) - Time_TimeToFrame(span.first) + 1;
    Dialog_SetFloatText(d, kFrames, float(frames), 0, nullptr);
  }
}
