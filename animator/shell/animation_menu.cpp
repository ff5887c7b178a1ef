/*
 * Decides which items of the Animation menu and its submenus can be used, and runs them.
 * AnimationMenu_Install registers the update and command functions; the command function repeats
 * the availability tests before it acts, and both hand some items to the AnimationWindowItem
 * functions first. The edits share one pattern: gather the elements or channels that would really
 * change, leave if there are none, change them inside one undo step, then send the change notices.
 * What a key command works on depends on the front window and on the time-editing mode in
 * gProjectTime.
 */
#include "animator/shell/animation_menu.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/layout_grid.h"
#include "animator/channels/transform_channels.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/animation_window_commands.h"
#include "animator/shell/layout_command_services.h"
#include "animator/channels/path_window_menu_services.h"
#include "animator/shell/layout_row_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/shell/view_change_services.h"
#include "base/env_exception.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

// Item numbers as they arrive in the low 16 bits of a menu command. Items 3, 6, 19, 25, 28 and 29
// are absent because AnimationWindowItem_Handles claims them before the switches here see them.
constexpr std::int16_t kItemFlagSelection = 1;
constexpr std::int16_t kItemImportMotion = 4;
constexpr std::int16_t kItemCurveModeMenu = 7;
constexpr std::int16_t kItemToForm2 = 13;
constexpr std::int16_t kItemToForm1 = 14;
constexpr std::int16_t kItemTransformForm = 15;
constexpr std::int16_t kItemClearKeyMarks = 20;
constexpr std::int16_t kItemFitSelectedKeys = 22;
constexpr std::int16_t kItemFitCurves = 23;
constexpr std::int16_t kItemTimeMarkers = 26;
constexpr std::int16_t kItemMotionExportMenu = 31;
constexpr std::int16_t kClearMarksTexts = 25205, kClearMarksAll = 3, kClearMarksSelected = 4;
// Undo record type of emptied key marks.
constexpr std::int16_t kRecordKeyMarks = 6;
constexpr std::int16_t kItemAddKeys = 9;
constexpr std::int16_t kItemDeleteKeys = 10;
constexpr std::int16_t kItemDeleteAllKeys = 11;
constexpr std::int16_t kItemPathWindow = 27;
// Undo record type of a removed current key.
constexpr std::int16_t kRecordKeyRemoved = 2;

std::int32_t FrontKind() { return Animation_FrontWindowKind(); }

// Window kinds 1 to 4 count as views; 0, the answer without a view service, does not.
bool ViewInFront() {
  const std::int32_t front = FrontKind();
  return front >= 1 && front <= 4;
}

// The answer 0 also stands for no project or no view service, so callers take it as unavailable. A
// nonzero answer proves that ViewChanges::Get() is not null, which the path window command relies
// on.
std::int32_t PathWindowState() {
  ViewChangeServices* views = ViewChanges::Get();
  return views && Project_State().open ? views->Windows_State(kPathWindowKind) : 0;
}

bool Held(std::uint16_t key) { return FWIsKeyDown(key) != 0; }

// The motion import while a project is open and the motion readers are in.
SceneCommandServices* MotionImport() {
  if (!Project_State().open) return nullptr;
  SceneCommandServices* commands = SceneCommands::Get();
  return commands && commands->CanRun(SceneCommand::kImportMotion) ? commands : nullptr;
}

bool SelectionWithProject() { return Project_State().open && Selection_Count() > 0; }

// Needs the path window in front, not merely open with keys selected in it.
bool PathKeysSelected() {
  PathWindowMenuServices* path = PathWindowMenus::Get();
  return Project_State().open && FrontKind() == kPathWindowKind && path && path->PathWindow_HasSelectedKeys();
}

// The keys selected in the layout window (time-editing mode 4) or in the
// path window go on their channels; otherwise every channel of the
// selection is keyed.
bool KeysOnSelectedChannels() {
  return (FrontKind() == kLayoutWindowKind && gProjectTime.timeMode == 4) || FrontKind() == kPathWindowKind;
}

// Time-editing modes 1 and 2 key the selection from the layout window, mode
// 4 the channels of the keys chosen in it; mode 3 adds none.
bool AddKeysAvailable() {
  // The front window is tested in order: a view needs a selection, the path window needs selected
  // keys, and what is left must be the layout window. A path window without selected keys falls
  // through to that last test and fails there.
  if (!Project_State().open) return false;
  if (ViewInFront()) return Selection_Count() > 0;
  if (PathKeysSelected()) return true;
  if (FrontKind() != kLayoutWindowKind) return false;
  const std::int16_t mode = gProjectTime.timeMode;
  if (mode == 1 || mode == 2) return Selection_Count() > 0;
  return mode == 4 && (LayoutKeysSelected() || LayoutSheetCellsSelected());
}

// Modes 1 and 4 delete the keys chosen in the layout window.
bool DeleteSelectedKeysMode() {
  const std::int16_t mode = gProjectTime.timeMode;
  return FrontKind() == kLayoutWindowKind && (mode == 1 || mode == 4);
}

bool DeleteKeysAvailable() {
  if (!Project_State().open) return false;
  if (DeleteSelectedKeysMode()) return LayoutKeysSelected() || LayoutSheetCellsSelected();
  // Here the keys at the current time are meant, so an element selection is needed. In the layout
  // window only mode 2 gets this far with success: modes 1 and 4 were answered above, and mode 3
  // deletes nothing.
  return Selection_Count() > 0 && (ViewInFront() || (FrontKind() == kLayoutWindowKind && gProjectTime.timeMode == 2));
}

bool DeleteAllKeysAvailable() { return SelectionWithProject() && (ViewInFront() || FrontKind() == kLayoutWindowKind); }

// An element whose animation is locked takes no keys.
bool Keyable(Element* e) {
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && Channel_IsEditable(c)) return true;
  return false;
}

// A channel of one key is constant: it has no animation to delete.
bool Animated(Element* e) {
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && Channel_HasSeveralKeys(c)) return true;
  return false;
}

// A key within the time tolerance of the current time becomes current.
bool HasKeyNow(Element* e) {
  // The loop does not stop at the first hit, because Channel_KeyAtCurrentTime also makes the found
  // key current, and that has to happen in each channel that has one.
  bool any = false;
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && Channel_HasSeveralKeys(c) && Channel_KeyAtCurrentTime(c)) any = true;
  return any;
}

// Runs the edit on each element inside one undo step, opened only when
// there is something to change (an empty step would count as an edit).
template <class Edit>
void InOneStep(const std::vector<Element*>& elements, Edit edit) {
  // With an empty list neither the step nor the edit is reached. If a step is already being
  // recorded the edits join it and it is left open for its owner; without an undo service they
  // still run. The element notice is sent here, so an edit passed in only has to notify its
  // channels.
  if (elements.empty()) return;
  UndoServices* undo = Undo::Get();
  const bool ownStep = undo && !undo->Undo_IsRecording();
  if (ownStep) undo->Undo_BeginStep();
  for (Element* e : elements) {
    edit(e);
    Element_NotifyTransformChanged(e);
  }
  if (ownStep) undo->Undo_EndStep();
}

// The position's form is the lowest four bits of the mode word: 0x32 gives form 2, whatever the
// higher bits hold.
std::uint32_t PositionForm(const Element* e) { return e->transformModes & 0xF; }

// One element of either form is enough to enable both directions; ConvertSelectionForm sorts out
// the elements that fit.
bool SelectionHasForm() {
  for (Element* e : SelectedElements())
    if (PositionForm(e) == 1 || PositionForm(e) == 2) return true;
  return false;
}

// Whether any key of the channel's curves carries its mark, cleared when
// `clear`.
bool KeyMarks(Channel* c, bool clear) {
  // Entries of the curve array may be null, hence the test in the loop. The result tells whether
  // marks were found, even if they have just been cleared, so ClearKeyMarks can use one call both
  // to clear a channel and to learn whether it must be retimed.
  CurveBlock* curves[5];
  bool any = false;
  const int n = Channel_AllCurves(c, curves);
  for (int i = 0; i < n; ++i)
    for (CurveKey* k = curves[i] ? curves[i]->firstKey : nullptr; k; k = NextKey(k))
      if (k->flags & KeyMarkedBit) {
        any = true;
        if (clear) k->flags &= ~KeyMarkedBit;
      }
  return any;
}

bool HasKeyMarks(Element* e) {
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && KeyMarks(c, false)) return true;
  return false;
}

// Answers the service only if the fit dialog is there too. AskFitRange uses the dialog without a
// null test, so it must be called only after this has succeeded.
ValueSheetFitServices* Fits() { return Project_State().open && CurveFitDialog::Get() ? ValueSheetFits::Get() : nullptr; }

// The layout window in front editing frames, with cells selected in its
// third pane.
bool FitSelectedKeysAvailable() {
  ValueSheetFitServices* fits = Fits();
  const std::int16_t mode = gProjectTime.timeMode;
  if (!fits || FrontKind() != kLayoutWindowKind || (mode != 3 && mode != 4)) return false;
  LayoutPane* pane = fits->Layout_ThirdPane();
  return pane && pane->selection.Active();
}

bool FitCurvesAvailable() { return Fits() && Selection_Count() > 0; }

// The layout window's frames and a tolerance of 1, as the user leaves them.
bool AskFitRange(ValueSheetFitServices* fits, std::int32_t& first, std::int32_t& last, double& tolerance) {
  // Without a layout window, the project's frames.
  first = 1;
  last = Time_FrameCount();
  tolerance = 1;
  // May replace the defaults set above, which is why they are set first. A false answer from the
  // dialog makes the callers return before they open an undo step.
  fits->Layout_GetFrameRange(&first, &last);
  return CurveFitDialog::Get()->AskForCurveFit(first, last, tolerance);
}

RigidBodySessionCommandServices* Sessions() {
  return Project_State().open ? RigidBodySessionCommands::Get() : nullptr;
}

}  // namespace

void FlagSelection() {
  std::vector<Element*> unflagged;
  // Elements that already carry the flag are left out, so that a selection flagged throughout
  // opens no undo step.
  for (Element* e : SelectedElements())
    if (!Element_FlagBit2(e)) unflagged.push_back(e);
  if (unflagged.empty()) return;
  {
    SceneUndoStep step;
    for (Element* e : unflagged) Element_SetFlagBit2WithUndo(e, false);
  }
  // Sent after the inner block, when the step object is gone and the step with it.
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(1), 0x7fffffff);
}

void ConvertSelectionForm(std::uint32_t from) {
  // From form 1, channel 1010 is given up and 1030, 1040 and 1050 are made; from form 2 it is the
  // reverse.
  const std::uint32_t to = from == 1 ? 2 : 1;
  const std::vector<std::int32_t> one{1010}, three{1030, 1040, 1050};
  const std::vector<std::int32_t>& given = from == 1 ? one : three;
  const std::vector<std::int32_t>& made = from == 1 ? three : one;
  std::vector<Element*> elements;
  for (Element* e : SelectedElements()) {
    // An element qualifies only if it has the form and every channel to be given up. One of form 2
    // without channel 1040, for example, is passed over, since its position could not be recorded
    // whole.
    bool whole = PositionForm(e) == from;
    for (std::int32_t id : given) whole = whole && Channel_FindById(Element_GetChannels(e), id);
    if (whole) elements.push_back(e);
  }
  if (elements.empty()) return;
  {
    SceneUndoStep step;
    UndoServices* undo = step.Service();
    for (Element* e : elements) {
      // The channels given up go back whole, the last first so that each
      // finds the one before it; the channels made are taken away first.
      if (undo)
        for (auto id = given.rbegin(); id != given.rend(); ++id) undo->Undo_RecordWholeChannel(e, *id);
      // The old channels were recorded above because the switch gives them up. If it fails, undo
      // is marked unavailable and the loop goes on with the next element, without a notice for
      // this one.
      if (!Element_SetTransformMode(e, TransformPosition, to)) {
        if (undo) undo->Undo_MarkUnavailable();
        continue;
      }
      // The new channels are looked up only now, since it is the switch that makes them. Those not
      // found are skipped.
      if (undo)
        for (std::int32_t id : made)
          if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) undo->Undo_RecordChannelTree(c, 1, 10);
      Element_NotifyTransformChanged(e);
    }
  }
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x7fffffff);
}

// Collects the elements with marks first, from the selection or from the whole animated list, so
// that neither the busy cursor nor an undo step appears when there is nothing to clear.
void ClearKeyMarks(bool selectedOnly) {
  std::vector<Element*> marked;
  if (selectedOnly) {
    for (Element* e : SelectedElements())
      if (HasKeyMarks(e)) marked.push_back(e);
  } else {
    for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
      if (HasKeyMarks(e)) marked.push_back(e);
  }
  if (marked.empty()) return;
  {
    BusyCursorScope cursor(60);
    SceneUndoStep step;
    // The cancel key ends the loop; what was cleared stays, in the step.
    try {
      for (Element* e : marked) {
        // Polled before the element is touched, so a cancel falls between two elements: the
        // earlier ones are recorded and cleared, this one is unchanged.
        PollUserCancel();
        cursor.Animate();
        // Must come before the marks are cleared, or the record would hold the cleared state.
        if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelsByType(e, 0, 0, 0, kRecordKeyMarks);
        for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
          if (c->valueKind != ChannelFolder && KeyMarks(c, true)) Channel_RetimeCurrent(c);
        Element_NotifyTransformChanged(e);
      }
    } catch (const User_KeyCancelX&) {
    }
  }
  // Sent after a cancel as well, because some elements may already have changed.
  Element_PostChange(kChangeCurrentTime, nullptr, 0x7fffffff);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(3), 0x7fffffff);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x7fffffff);
}

void SetSelectionCurveMode(std::int16_t item) {
  struct Change {
    Element* element;
    Channel* channel;
    std::int32_t kind;
  };
  // Filled completely before anything is changed. It lists only channels whose curve kind differs
  // from the wanted one: if 1030 already has it, an element of form 2 adds just 1040 and 1050, and
  // if nothing differs no step is opened.
  std::vector<Change> changes;
  for (Element* e : SelectedElements()) {
    // Form 1 animates the position through channel 1010, form 2 through its
    // three components; other forms are left.
    const std::uint32_t form = PositionForm(e);
    if (form != 1 && form != 2) continue;
    const std::vector<std::int32_t> ids =
        form == 1 ? std::vector<std::int32_t>{1010} : std::vector<std::int32_t>{1030, 1040, 1050};
    for (std::int32_t id : ids) {
      Channel* c = Channel_FindById(Element_GetChannels(e), id);
      if (!c || c->valueKind == ChannelFolder) continue;
      // The submenu's item number selects the entry in the table. The 1010 here is the number of a
      // table, not the channel id 1010 used above.
      const std::int32_t wanted = TableResourceValue(item, c->valueKind == ChannelThree ? 1011 : 1010);
      if (Channel_GetInterpolation(c) != wanted) changes.push_back({e, c, wanted});
    }
  }
  if (changes.empty()) return;
  {
    SceneUndoStep step;
    for (const Change& change : changes) {
      // The whole channel: a record of its values alone would not bring the
      // kind back.
      if (UndoServices* undo = Undo::Get()) undo->Undo_RecordWholeChannel(change.element, change.channel->id);
      Channel_SetInterpolation(change.channel, change.kind);
      Channel_NotifyChanged(change.channel);
    }
  }
  Element_PostChange(kChangeLayoutRows, nullptr, 0x7fffffff);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7fffffff);
}

void AddKeysToSelection() {
  // Start values for Time_ForMode, which may replace them. Only the time is used afterwards; the
  // frame is there because the call takes both.
  std::int32_t frame = gProjectTime.currentFrame;
  double time = gProjectTime.currentTime;
  // Mode 1 counts keys, not time: its keys go at the current time.
  if (gProjectTime.timeMode != 1) Time_ForMode(gProjectTime.timeMode, &frame, &time);
  std::vector<Element*> keyable;
  for (Element* e : SelectedElements())
    if (Keyable(e)) keyable.push_back(e);
  // Locked elements were left out above, so a selection of nothing else makes no undo step. Each
  // channel that is not a folder is notified, whether or not it took a key.
  InOneStep(keyable, [&](Element* e) {
    Element_KeyChannelsAt(e, time, 0);
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
      if (c->valueKind != ChannelFolder) Channel_NotifyChanged(c);
  });
}

void DeleteCurrentKeysOfSelection() {
  std::vector<Element*> keyed;
  for (Element* e : SelectedElements())
    if (HasKeyNow(e)) keyed.push_back(e);
  InOneStep(keyed, [](Element* e) {
    // One record per element, made before its first key goes, covers the channels changed in the
    // loop.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelsByType(e, 0, 0, 0, kRecordKeyRemoved);
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
      // The test is repeated for each channel because an element qualifies through any one of
      // them. Channels with a single key are skipped: that key holds the constant value. A channel
      // with two keys may lose one and so become constant.
      if (c->valueKind == ChannelFolder || !Channel_HasSeveralKeys(c) || !Channel_KeyAtCurrentTime(c)) continue;
      Channel_DeleteKeys(c, KeyCurrent, gProjectTime.currentTime);
      Channel_NotifyChanged(c);
    }
  });
}

// Elements whose channels are all constant are left out, so a selection without animation opens no
// step.
void DeleteAllKeysOfSelection() {
  std::vector<Element*> keyed;
  for (Element* e : SelectedElements())
    if (Animated(e)) keyed.push_back(e);
  InOneStep(keyed, [](Element* e) { Element_DeleteChannelKeys(e, KeyAll); });
}

void FitSelectedKeys() {
  ValueSheetFitServices* fits = Fits();
  std::int32_t first, last;
  double tolerance;
  // The test of `fits` comes first, as AskFitRange needs both it and the dialog. The three values
  // are unset until that call fills them, and a cancelled dialog leaves the function before a step
  // exists.
  if (!fits || !AskFitRange(fits, first, last, tolerance)) return;
  LayoutPane* pane = fits->Layout_ThirdPane();
  if (!pane) return;
  bool changed = false;
  {
    SceneUndoStep step;
    changed = fits->ValueSheet_CurveFit(pane, first, last, tolerance);
  }
  // Only the direct redraw depends on whether the fit changed something; the notices below go out
  // either way.
  if (changed)
    if (LayoutRowServices* layout = LayoutRows::Get()) layout->Layout_RedrawAll();
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
}

void FitSelectionCurves() {
  ValueSheetFitServices* fits = Fits();
  std::int32_t first, last;
  double tolerance;
  if (!fits || !AskFitRange(fits, first, last, tolerance)) return;
  {
    SceneUndoStep step;
    // The range and tolerance are asked once and used for every selected element, all in the same
    // step.
    for (Element* e : SelectedElements()) fits->Element_CurveFitChannels(e, first, last, tolerance);
  }
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
}

void AnimationMenu_Update(FWUserOp* item) {
  if (!item) return;
  // The high 16 bits of a command name the menu, the low 16 the item: menu 132 with item 9 is 132
  // * 65536 + 9 = 8650761. Commands of another menu are left untouched, including those of menu
  // 150, for which this function is registered too.
  if ((item->command >> 16) != kMenuAnimation) return;
  if (const std::int16_t n = std::int16_t(item->command & 0xFFFF); AnimationWindowItem_Handles(n))
    return App_EnableMenuItem(item, AnimationWindowItem_Enabled(n));
  switch (std::int16_t(item->command & 0xFFFF)) {
    case kItemFlagSelection:
    case kItemCurveModeMenu: App_EnableMenuItem(item, SelectionWithProject()); break;
    case kItemToForm2:
    case kItemToForm1:
    case kItemTransformForm: App_EnableMenuItem(item, SelectionWithProject() && SelectionHasForm()); break;
    case kItemClearKeyMarks: {
      // Shift switches the item between all elements and the selected ones, so caption and state
      // follow the key. Without it an open project is enough; with it something must be selected.
      // An empty text leaves the caption alone.
      const bool shift = Held(FWKey::kShift);
      FWDynamicString text;
      text.SetFromStringList(kClearMarksTexts, shift ? kClearMarksSelected : kClearMarksAll);
      if (text.Length()) {
        item->SetText(text);
        item->flags |= kOpTextChanged;
      }
      App_EnableMenuItem(item, Project_State().open && (!shift || Selection_Count() > 0));
      break;
    }
    case kItemMotionExportMenu: App_EnableMenuItem(item, Project_State().open); break;
    case kItemTimeMarkers: App_EnableMenuItem(item, LayoutCommands::Get() != nullptr); break;
    case kItemImportMotion: App_EnableMenuItem(item, MotionImport() != nullptr); break;
    case kItemAddKeys: App_EnableMenuItem(item, AddKeysAvailable()); break;
    case kItemDeleteKeys: App_EnableMenuItem(item, DeleteKeysAvailable()); break;
    case kItemDeleteAllKeys: App_EnableMenuItem(item, DeleteAllKeysAvailable()); break;
    case kItemFitSelectedKeys: App_EnableMenuItem(item, FitSelectedKeysAvailable()); break;
    case kItemFitCurves: App_EnableMenuItem(item, FitCurvesAvailable()); break;
    case kItemPathWindow: {
      // Without a project the check mark stays as it was.
      item->flags |= kOpToggle;
      const std::int32_t state = PathWindowState();
      App_EnableMenuItem(item, state != 0);
      // State 2 sets the check mark, any other nonzero state removes it.
      if (state) item->flags = state == 2 ? item->flags | kOpChecked : item->flags & ~kOpChecked;
      break;
    }
    default: break;
  }
}

// Asked again: a key equivalent comes without the menu's update.
void AnimationMenu_Command(std::int16_t menu, std::int16_t item) {
  // The submenu's item number is passed on unchanged, because SetSelectionCurveMode uses it to
  // look up the curve kind.
  if (menu == kMenuCurveMode) {
    if (SelectionWithProject()) SetSelectionCurveMode(item);
    return;
  }
  if (menu == kMenu262) {
    RigidBodySessionCommandServices* sessions = Sessions();
    if (!sessions) return;
    // Item 1 runs the current session if there is one and otherwise makes a new one, just as item
    // 2 does; item 3 opens the manager.
    if (item == 1 && sessions->RigidBodySession_HasCurrent()) sessions->RigidBodySession_RunCurrent();
    else if (item == 1 || item == 2) sessions->RigidBodySession_New();
    else if (item == 3) sessions->RigidBodySessionManager_Open();
    return;
  }
  if (menu != kMenuAnimation) return;
  if (AnimationWindowItem_Handles(item)) return AnimationWindowItem_Run(item);
  switch (item) {
    case kItemFlagSelection:
      if (SelectionWithProject()) FlagSelection();
      break;
    case kItemToForm2:
    case kItemToForm1:
      // The argument is the form to convert from, not the target: the item that leads to form 2
      // passes 1.
      if (SelectionWithProject()) ConvertSelectionForm(item == kItemToForm2 ? 1 : 2);
      break;
    case kItemTimeMarkers:
      // Needs only the layout service, not an open project, in step with the test in
      // AnimationMenu_Update.
      if (LayoutCommandServices* layout = LayoutCommands::Get()) layout->TimeMarkerDialog_Open();
      break;
    case kItemClearKeyMarks: {
      // Read again at the moment of the command; this reading decides between all elements and the
      // selection, whatever the caption showed.
      const bool shift = Held(FWKey::kShift);
      if (Project_State().open && (!shift || Selection_Count() > 0)) ClearKeyMarks(shift);
      break;
    }
    case kItemImportMotion:
      if (SceneCommandServices* commands = MotionImport()) commands->ImportMotionCommand();
      break;
    case kItemAddKeys:
      // With the path window in front LayoutSheetCellsSelected is false, since it wants the layout
      // window there, so the selected channels are keyed. Views and layout modes 1 and 2 take the
      // last branch and key the selection.
      if (!AddKeysAvailable()) break;
      // Mode 4 keys what the layout chose: the channels behind the value
      // sheet's selected cells, else those of the time bar's keys.
      if (KeysOnSelectedChannels() && LayoutSheetCellsSelected())
        AddKeysToSelectedCellChannels();
      else if (KeysOnSelectedChannels())
        AddKeysToSelectedChannels();
      else
        AddKeysToSelection();
      break;
    case kItemDeleteKeys:
      if (!DeleteKeysAvailable()) break;
      // Selected cells take precedence over selected keys. The last branch serves the views and
      // layout mode 2, where the keys at the current time go.
      if (DeleteSelectedKeysMode() && LayoutSheetCellsSelected())
        DeleteSelectedCellKeys();
      else if (DeleteSelectedKeysMode())
        DeleteSelectedKeys();
      else
        DeleteCurrentKeysOfSelection();
      break;
    case kItemDeleteAllKeys:
      if (DeleteAllKeysAvailable()) DeleteAllKeysOfSelection();
      break;
    case kItemFitSelectedKeys:
      if (FitSelectedKeysAvailable()) FitSelectedKeys();
      break;
    case kItemFitCurves:
      if (FitCurvesAvailable()) FitSelectionCurves();
      break;
    case kItemPathWindow:
      if (PathWindowState()) ViewChanges::Get()->Windows_RunCommand(kPathWindowKind, Held(FWKey::kAlt), Held(FWKey::kShift));
      break;
    default: break;
  }
}

void AnimationMenu_Install() {
  App_SetMenuRules(kMenuAnimation, AnimationMenu_Update, AnimationMenu_Command);
  App_SetMenuRules(kMenuCurveMode, AnimationMenu_Update, AnimationMenu_Command);
  // No update function is given for this menu, so its tests are all made in AnimationMenu_Command.
  App_SetMenuRules(kMenu262, nullptr, AnimationMenu_Command);
}
