/*
 * Carries out the Animation menu items that rest on the path window, the layout window, the offset
 * dialog or the tools palette, and edits the keys chosen in the layout. For the items, Handles
 * tells which numbers belong here, Enabled checks that the needed services and selections exist,
 * and Run asks Enabled again and then uses the services unchecked. The key edits gather their
 * elements and channels first, then change them inside one EditBracket. Cells of the value sheet
 * are turned into temporary marks on channels or keys, so that commands on marked items can act on
 * them.
 */
#include "animator/shell/animation_window_commands.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_undo.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/offset_key_dialog_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/layout_key_command_services.h"
#include "animator/shell/layout_row_services.h"
#include "animator/shell/palette_action_services.h"
#include "animator/channels/path_window_menu_services.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/shell/view_change_services.h"

namespace {

constexpr std::int16_t kItemRedrawCurve = 3;
constexpr std::int16_t kItemCurveOperation = 6;
constexpr std::int16_t kItemKeyCommand = 19;
constexpr std::int16_t kItemOffsetKeys = 25;
constexpr std::int16_t kItemMorphs = 28;
constexpr std::int16_t kItemDeformations = 29;

bool ProjectOpen() { return Project_State().open; }

// Null unless a project is open and the path window is in front, so the answer serves both as the
// test and as the service.
PathWindowMenuServices* PathInFront() {
  return ProjectOpen() && Animation_FrontWindowKind() == kPathWindowKind ? PathWindowMenus::Get() : nullptr;
}

bool LayoutInFront() { return ProjectOpen() && Animation_FrontWindowKind() == kLayoutWindowKind; }

// The layout window's editing bracket: one undo step, its change notices
// held back until the step has closed.
class EditBracket {
 public:
  EditBracket() { ChangeQueue_SuspendPush(); }
  ~EditBracket() { ChangeQueue_SuspendPop(); }
  // Not copyable, because each suspension must be matched by exactly one release.
  EditBracket(const EditBracket&) = delete;
  EditBracket& operator=(const EditBracket&) = delete;

 private:
  SceneUndoStep step_;
};

std::vector<Element*> AnimatedWithSelectedKeys() {
  std::vector<Element*> out;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    if (Element_HasSelectedCurve(e)) out.push_back(e);
  return out;
}

void PostKeysChanged() {
  Element_PostChange(kChangeCurrentTime, nullptr, 0x7fffffff);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x7fffffff);
}

void RedrawLayout() {
  if (LayoutRowServices* rows = LayoutRows::Get()) rows->Layout_RedrawAll();
}

// Item 19 in the path window: the current channel's key marks emptied.
void ClearPathChannelMarks(PathWindowMenuServices* path) {
  Element* element = nullptr;
  Channel* channel = nullptr;
  // All three conditions are needed: a true answer may still come with a null element or channel,
  // and then no step is opened.
  if (!path->PathWindow_CurrentChannel(&element, &channel) || !element || !channel) return;
  {
    SceneUndoStep step;
    // The channel is recorded before its marks are cleared, so that the record still holds them.
    if (UndoServices* undo = step.Service()) undo->Undo_RecordWholeChannel(element, channel->id);
    CurveBlock* curves[5];
    const int n = Channel_AllCurves(channel, curves);
    for (int i = 0; i < n; ++i)
      for (CurveKey* k = curves[i] ? curves[i]->firstKey : nullptr; k; k = NextKey(k)) k->flags &= ~KeyMarkedBit;
    Channel_RetimeCurrent(channel);
    Element_NotifyTransformChanged(element);
  }
  PostKeysChanged();
}

void KeyCommand() {
  if (LayoutInFront()) {
    // Used without a null test: AnimationWindowItem_Enabled has checked the service for the case
    // where the layout window is in front.
    LayoutKeyOperationServices* layout = LayoutKeyOperations::Get();
    bool changed = false;
    {
      SceneUndoStep step;
      changed = layout->Layout_RunKeyOperation();
      // Must be told while the step object still lives, that is before the inner block ends. The
      // notices at the end go out even so; only the redraw is skipped.
      if (!changed) step.NothingChanged();
    }
    if (changed) RedrawLayout();
    PostKeysChanged();
  } else if (PathWindowMenuServices* path = PathInFront()) {
    ClearPathChannelMarks(path);
  }
}

// The layout's third pane when it is a value sheet with a selected cell.
ValueSheetFitServices* SheetWithSelectedCells(LayoutPane** pane) {
  // The pane is written only on success; on failure the answer is null and the caller's pointer
  // stays as it was. That is why callers start it at null and test the answer, not the pane.
  ValueSheetFitServices* sheets = LayoutInFront() ? ValueSheetFits::Get() : nullptr;
  LayoutPane* third = sheets ? sheets->Layout_ThirdPane() : nullptr;
  if (!third || !sheets->ValueSheet_HasSelectedCells(third)) return nullptr;
  *pane = third;
  return sheets;
}

// Walks the complete element list, not just the animated one, and keeps the elements that have at
// least one channel.
std::vector<Element*> ElementsWithChannels() {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_GetChannels(e)) out.push_back(e);
  return out;
}

// Each picked editable channel of the elements takes a key at the time of
// the time-editing mode, inside the editing bracket; locked channels take
// none, and without any other no step is opened.
template <class Picked>
void KeyChannels(const std::vector<Element*>& elements, Picked picked) {
  // Filled before the bracket opens. The edit loop then works from this list alone and does not
  // ask again which channels are selected or marked. Elements without a suitable channel are not
  // entered, so they get no notice either.
  std::vector<std::pair<Element*, std::vector<Channel*>>> keyed;
  for (Element* e : elements) {
    std::vector<Channel*> channels;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
      if (c->valueKind != ChannelFolder && picked(c) && Channel_IsEditable(c)) channels.push_back(c);
    if (!channels.empty()) keyed.emplace_back(e, std::move(channels));
  }
  if (keyed.empty()) return;
  std::int32_t frame = gProjectTime.currentFrame;
  double time = gProjectTime.currentTime;
  Time_ForMode(gProjectTime.timeMode, &frame, &time);
  EditBracket bracket;
  for (const auto& [element, channels] : keyed) {
    for (Channel* c : channels) {
      Channel_KeyAtTimeOp(c, time, 0, nullptr, 0);
      Channel_NotifyChanged(c);
    }
    Element_NotifyTransformChanged(element);
  }
}

bool PaletteButtonReady(std::int32_t button) {
  PaletteActionServices* palette = PaletteActions::Get();
  return palette && palette->ToolsPaletteCanRun(button);
}

}  // namespace

std::int32_t Animation_FrontWindowKind() {
  ViewChangeServices* views = ViewChanges::Get();
  return views ? views->Windows_FrontKind() : 0;
}

bool LayoutKeysSelected() { return !AnimatedWithSelectedKeys().empty(); }

// Takes the channels from the curve selection, so it serves the time bar's keys and the path
// window's alike.
void AddKeysToSelectedChannels() {
  KeyChannels(AnimatedWithSelectedKeys(), [](const Channel* c) { return Channel_IsCurveSelected(c); });
}

bool LayoutSheetCellsSelected() {
  LayoutPane* pane = nullptr;
  return SheetWithSelectedCells(&pane) != nullptr;
}

void AddKeysToSelectedCellChannels() {
  LayoutPane* pane = nullptr;
  if (!SheetWithSelectedCells(&pane)) return;
  // Must live until KeyChannels has picked its channels, since the test below reads the channel
  // marks it sets. It is made with true here, where channel marks are read, and with false in
  // DeleteSelectedCellKeys, where key marks are.
  SelectedCellMarksScope marks(true);
  KeyChannels(ElementsWithChannels(), [](const Channel* c) { return (c->flags & ChannelMarkedBit) != 0; });
}

namespace {

// Key marks a project or an earlier command left are the user's: while the
// selected cells' keys carry the mark they are set aside, so that a command
// on the marked keys takes the cells' keys alone, and then given back to the
// keys still there (a key set aside may be a cell's key and go).
class EarlierKeyMarksAside {
 public:
  EarlierKeyMarksAside() {
    // Remembers each marked key by its address while clearing it, so the destructor can tell the
    // earlier marks from those set in between.
    ForEachKey([this](CurveKey* k) {
      if (!(k->flags & KeyMarkedBit)) return;
      k->flags &= ~KeyMarkedBit;
      keys_.insert(k);
    });
  }
  ~EarlierKeyMarksAside() {
    if (keys_.empty()) return;
    // Walks the keys that exist now and looks each one up in the set. The stored addresses are
    // only compared, never followed, because a key may have been deleted meanwhile.
    ForEachKey([this](CurveKey* k) {
      if (keys_.count(k)) k->flags |= KeyMarkedBit;
    });
  }
  EarlierKeyMarksAside(const EarlierKeyMarksAside&) = delete;
  EarlierKeyMarksAside& operator=(const EarlierKeyMarksAside&) = delete;

 private:
  template <class Visit>
  static void ForEachKey(Visit visit) {
    for (Element* e : ElementsWithChannels())
      for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
        if (c->valueKind == ChannelFolder) continue;
        CurveBlock* curves[5];
        const int n = Channel_AllCurves(c, curves);
        for (int i = 0; i < n; ++i)
          for (CurveKey* k = curves[i] ? curves[i]->firstKey : nullptr; k; k = NextKey(k)) visit(k);
      }
  }
  std::unordered_set<CurveKey*> keys_;
};

}  // namespace

void DeleteSelectedCellKeys() {
  LayoutPane* pane = nullptr;
  ValueSheetFitServices* sheets = SheetWithSelectedCells(&pane);
  if (!sheets) return;
  {
    EditBracket bracket;
    sheets->ValueSheet_DeleteSelectedKeys(pane);
    // The deletion records the curves it changes with the cells' marks on
    // and the user's aside; recorded first as they are, Undo brings the
    // user's marks back and leaves the cells' keys unmarked.
    std::vector<Element*> owners;
    std::vector<Channel*> doomed;
    {
      // The order of these two objects matters, here and below. The earlier marks are put aside
      // before the cells' keys are marked, and on leaving, in reverse order, the cells' marks go
      // first and the earlier ones come back. The other way round, the cells' own marks would be
      // put aside.
      EarlierKeyMarksAside earlier;
      SelectedCellMarksScope marks(false);
      for (Element* e : ElementsWithChannels()) {
        // Comparing the sizes adds an element once, however many of its channels are affected: if
        // the list grows from 3 to 5, it is entered a single time.
        const std::size_t before = doomed.size();
        for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
          if (c->valueKind != ChannelFolder && Channel_HasMarkedKeys(c)) doomed.push_back(c);
        if (doomed.size() > before) owners.push_back(e);
      }
    }
    // Stands between the two pairs of scopes on purpose: at this point the keys carry just the
    // user's marks, and that is the state the records should hold.
    for (Channel* c : doomed) UndoChannelCurves(c);
    // Marks the cells' keys a second time, now for the deletion itself. Both objects end with the
    // block, before the bracket declared above them.
    EarlierKeyMarksAside earlier;
    SelectedCellMarksScope marks(false);
    for (Element* e : owners) {
      Element_DeleteChannelKeys(e, KeyMarked);
      Element_NotifyTransformChanged(e);
    }
  }
  // Reached only after the block has ended, so the layout is redrawn with the user's marks
  // restored and the step closed.
  RedrawLayout();
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
}

void DeleteSelectedKeys() {
  const std::vector<Element*> elements = AnimatedWithSelectedKeys();
  // Tested before the bracket is made, so that a call without selected keys leaves no step behind.
  if (elements.empty()) return;
  EditBracket bracket;
  for (Element* e : elements) {
    Element_DeleteChannelKeys(e, KeySelected);
    Element_NotifyTransformChanged(e);
  }
}

// AnimationMenu_Update and AnimationMenu_Command ask this before their own switches, so a number
// listed here never reaches those. A new number also needs a case in Enabled and in Run.
bool AnimationWindowItem_Handles(std::int16_t item) {
  switch (item) {
    case kItemRedrawCurve: case kItemCurveOperation: case kItemKeyCommand: case kItemOffsetKeys:
    case kItemMorphs: case kItemDeformations:
      return true;
    default: return false;
  }
}

bool AnimationWindowItem_Enabled(std::int16_t item) {
  if (!ProjectOpen()) return false;
  PathWindowMenuServices* path = PathWindowMenus::Get();
  switch (item) {
    case kItemRedrawCurve: return path && path->PathWindow_CanRedrawCurve();
    case kItemCurveOperation: return path && path->PathWindow_HasCurveOperation();
    case kItemKeyCommand:
      // In the layout window both the service and a selected key are required, which lets
      // KeyCommand use the service directly. Otherwise the path window must be in front with keys
      // selected.
      if (LayoutInFront()) return LayoutKeyOperations::Get() && LayoutKeysSelected();
      return PathInFront() && PathInFront()->PathWindow_HasSelectedKeys();
    case kItemOffsetKeys: return OffsetKeyDialogs::Get() != nullptr;
    case kItemMorphs:
      return (Selection_ContainsKind(kKindGroup) || Selection_ContainsKind(kKindModelFile)) &&
             PaletteButtonReady(kPaletteButtonMorph);
    case kItemDeformations:
      // Each palette item needs one of two element kinds in the selection and a palette that can
      // run its button; a missing palette service counts as not ready.
      return (Selection_ContainsKind(kKindGroup) || Selection_ContainsKind(kKindEffector)) &&
             PaletteButtonReady(kPaletteButtonDeform);
    default: return false;
  }
}

void AnimationWindowItem_Run(std::int16_t item) {
  // Asked again: a key equivalent comes without the menu's update.
  if (!AnimationWindowItem_Enabled(item)) return;
  // The services are not tested for null here because Enabled has just answered true. That proves
  // PathWindowMenus for items 3 and 6, OffsetKeyDialogs for item 25 and, through
  // PaletteButtonReady, PaletteActions for items 28 and 29. If a condition there is loosened, the
  // matching call needs its own test.
  switch (item) {
    case kItemRedrawCurve: PathWindowMenus::Get()->PathWindow_RedrawCurve(); break;
    case kItemCurveOperation: PathWindowMenus::Get()->PathWindow_RunCurveOperation(); break;
    case kItemKeyCommand: KeyCommand(); break;
    case kItemOffsetKeys: OffsetKeyDialogs::Get()->OffsetKeyDialog_Open(); break;
    case kItemMorphs: PaletteActions::Get()->ToolsPaletteClick(kPaletteButtonMorph); break;
    case kItemDeformations: PaletteActions::Get()->ToolsPaletteClick(kPaletteButtonDeform); break;
    default: break;
  }
}
