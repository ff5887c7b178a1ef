#include "animator/shell/animation_menu.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/view_change_services.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kItemImportMotion = 4;
constexpr std::int16_t kItemAddKeys = 9;
constexpr std::int16_t kItemDeleteKeys = 10;
constexpr std::int16_t kItemDeleteAllKeys = 11;
constexpr std::int16_t kItemPathWindow = 27;
constexpr std::int32_t kPathWindowKind = 102;
constexpr std::int32_t kLayoutWindowKind = 101;
// Undo record type of a removed current key.
constexpr std::int16_t kRecordKeyRemoved = 2;

std::int32_t FrontKind() {
  ViewChangeServices* views = ViewChanges::Get();
  return views ? views->Windows_FrontKind() : 0;
}

bool ViewInFront() {
  const std::int32_t front = FrontKind();
  return front >= 1 && front <= 4;
}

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

// Time-editing modes 1 and 2 key the selection from the layout window;
// modes 3 and 4 edit the keys chosen in it.
bool AddKeysAvailable() {
  if (!SelectionWithProject()) return false;
  if (ViewInFront()) return true;
  const std::int16_t mode = gProjectTime.timeMode;
  return FrontKind() == kLayoutWindowKind && (mode == 1 || mode == 2);
}

bool DeleteKeysAvailable() {
  return SelectionWithProject() && (ViewInFront() || (FrontKind() == kLayoutWindowKind && gProjectTime.timeMode == 2));
}

bool DeleteAllKeysAvailable() { return SelectionWithProject() && (ViewInFront() || FrontKind() == kLayoutWindowKind); }

std::vector<Element*> SelectedElements() {
  std::vector<Element*> out;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
  return out;
}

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
  bool any = false;
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder && Channel_HasSeveralKeys(c) && Channel_KeyAtCurrentTime(c)) any = true;
  return any;
}

// Runs the edit on each element inside one undo step, opened only when
// there is something to change (an empty step would count as an edit).
template <class Edit>
void InOneStep(const std::vector<Element*>& elements, Edit edit) {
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

}  // namespace

void AddKeysToSelection() {
  std::int32_t frame = gProjectTime.currentFrame;
  double time = gProjectTime.currentTime;
  // Mode 1 counts keys, not time: its keys go at the current time.
  if (gProjectTime.timeMode != 1) Time_ForMode(gProjectTime.timeMode, &frame, &time);
  std::vector<Element*> keyable;
  for (Element* e : SelectedElements())
    if (Keyable(e)) keyable.push_back(e);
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
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelsByType(e, 0, 0, 0, kRecordKeyRemoved);
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
      if (c->valueKind == ChannelFolder || !Channel_HasSeveralKeys(c) || !Channel_KeyAtCurrentTime(c)) continue;
      Channel_DeleteKeys(c, KeyCurrent, gProjectTime.currentTime);
      Channel_NotifyChanged(c);
    }
  });
}

void DeleteAllKeysOfSelection() {
  std::vector<Element*> keyed;
  for (Element* e : SelectedElements())
    if (Animated(e)) keyed.push_back(e);
  InOneStep(keyed, [](Element* e) { Element_DeleteChannelKeys(e, KeyAll); });
}

void AnimationMenu_Update(FWUserOp* item) {
  if (!item) return;
  switch (std::int16_t(item->command & 0xFFFF)) {
    case kItemImportMotion: App_EnableMenuItem(item, MotionImport() != nullptr); break;
    case kItemAddKeys: App_EnableMenuItem(item, AddKeysAvailable()); break;
    case kItemDeleteKeys: App_EnableMenuItem(item, DeleteKeysAvailable()); break;
    case kItemDeleteAllKeys: App_EnableMenuItem(item, DeleteAllKeysAvailable()); break;
    case kItemPathWindow: {
      // Without a project the check mark stays as it was.
      item->flags |= kOpToggle;
      const std::int32_t state = PathWindowState();
      App_EnableMenuItem(item, state != 0);
      if (state) item->flags = state == 2 ? item->flags | kOpChecked : item->flags & ~kOpChecked;
      break;
    }
    default: break;
  }
}

// Asked again: a key equivalent comes without the menu's update.
void AnimationMenu_Command(std::int16_t, std::int16_t item) {
  switch (item) {
    case kItemImportMotion:
      if (SceneCommandServices* commands = MotionImport()) commands->ImportMotionCommand();
      break;
    case kItemAddKeys:
      if (AddKeysAvailable()) AddKeysToSelection();
      break;
    case kItemDeleteKeys:
      if (DeleteKeysAvailable()) DeleteCurrentKeysOfSelection();
      break;
    case kItemDeleteAllKeys:
      if (DeleteAllKeysAvailable()) DeleteAllKeysOfSelection();
      break;
    case kItemPathWindow:
      if (PathWindowState()) ViewChanges::Get()->Windows_RunCommand(kPathWindowKind, Held(FWKey::kAlt), Held(FWKey::kShift));
      break;
    default: break;
  }
}

void AnimationMenu_Install() { App_SetMenuRules(kMenuAnimation, AnimationMenu_Update, AnimationMenu_Command); }
