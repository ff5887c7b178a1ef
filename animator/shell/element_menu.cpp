/*
 * Enables, labels and runs the items of two menus through one pair of handlers registered for
 * both. The update handler takes the menu from the high half of the item's command and the item
 * number from the low half; the command handler gets both as arguments. Both handlers test for an
 * open project, a selection or an available service on their own. Commands on the selection then
 * go to undo-recording setters, to the editors or to the export.
 */
#include "animator/shell/element_menu.h"

#include <vector>

#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/model_menu.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/tool_modes.h"
#include "base/fw_string.h"
#include "framework/file_dialog_services.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kItemImport = 1;
constexpr std::int16_t kItemExportMenu = 2;
constexpr std::int16_t kItemExportObjectFile = 3;
// Items 5 to 10 must stay one unbroken run, because ToolOfItem uses the distance from this first
// one as an index into a table of six tools.
constexpr std::int16_t kItemFirstTool = 5;
constexpr std::int16_t kItemLastTool = 10;
constexpr std::int16_t kItemTextTool = 11;
constexpr std::int16_t kItemAddSound = 13;
constexpr std::int16_t kItemRecordSound = 14;
constexpr std::int16_t kItemLock = 16;
constexpr std::int16_t kItemUnlock = 17;
constexpr std::int16_t kItemHide = 19;
constexpr std::int16_t kItemShow = 20;
constexpr std::int16_t kItemOpenEditors = 22;
constexpr std::int16_t kItemNewForce = 24;
constexpr std::int16_t kToolForce = 290;
constexpr std::int16_t kItemJointChain = 25;
constexpr std::int16_t kToolJointChain = 210;

constexpr std::int16_t kKindNames = 30004;
constexpr std::int16_t kEditorsTexts = 25201;
constexpr std::int16_t kSeparatorTexts = 25200;
constexpr std::int16_t kExportTexts = 25210, kSequenceForm = 3;

// The kinds of the editors item's text, in its order, with their names.
struct KindName {
  std::int32_t kind;
  std::int16_t name;
};
// The names appear in the menu text in this order, whatever the order of the selection; a kind
// missing from the table adds no name.
constexpr KindName kNamedKinds[] = {{kKindMaterial, 13}, {kKindWorld, 2},     {kKindCamera, 3},
                                    {kKindLight, 4},     {kKindGroup, 7},     {kKindIKHandle, 15},
                                    {kKindEffector, 8},  {kKindSmoke, 9},     {kKindForce, 18},
                                    {kKindSound, 10},    {kKindModelFile, 14}, {kKindLightingStage, 16}};

// The editor slot of each kind that has one; smoke and forces share slot 5.
int EditorSlot(std::int32_t kind) {
  // Results from 0 to 10 index the array of 11 flags in OpenSelectionEditors, so a new slot needs
  // a larger array there; -1 marks a kind that is skipped.
  switch (kind) {
    case kKindModelFile: return 0;
    case kKindWorld: return 1;
    case kKindLight: return 2;
    case kKindGroup: return 3;
    case kKindCamera: return 4;
    case kKindSmoke:
    case kKindForce: return 5;
    case kKindEffector: return 6;
    case kKindSound: return 7;
    case kKindMaterial: return 8;
    case kKindIKHandle: return 9;
    case kKindLightingStage: return 10;
    default: return -1;
  }
}

// The tool kinds of items 5 to 10.
constexpr std::int16_t kToolOfItem[] = {120, 130, 140, 160, 170, 270};

// The item must be 5 to 10, which the caller checks: 5 gives entry 0, tool 120, and 10 gives entry
// 5, tool 270. Item 6 gives 130, or 140 with the three keys down, the same as item 7.
std::int16_t ToolOfItem(std::int16_t item) {
  // Alt, Control and F1 together turn the second tool item into the third.
  if (item == kItemFirstTool + 1 && FWIsKeyDown(FWKey::kAlt) && FWIsKeyDown(FWKey::kControl) &&
      FWIsKeyDown(FWKey::kF1))
    return kToolOfItem[2];
  return kToolOfItem[item - kItemFirstTool];
}

// The scene commands while the command can run; null otherwise.
SceneCommandServices* SceneCommandFor(SceneCommand command) {
  // Null covers both a service that is not installed and a command that cannot run now, so one
  // test serves for enabling an item and for running it.
  SceneCommandServices* commands = SceneCommands::Get();
  return commands && commands->CanRun(command) ? commands : nullptr;
}

// Any item other than 11 and 13 maps to recording, so call it only with 11, 13 or 14.
SceneCommand CommandOfItem(std::int16_t item) {
  if (item == kItemTextTool) return SceneCommand::kTextToolImport;
  return item == kItemAddSound ? SceneCommand::kNewSoundFile : SceneCommand::kNewSoundRecording;
}

// A tool chosen from the menu serves one drag.
void SelectTool(SceneCommandServices* commands, std::int16_t kind) {
  commands->ToolSelectKindCommand(kind);
  // The flag is set only when the requested tool really became the current one; if the command
  // left another tool active, that tool does not become one-shot here.
  if (App_ToolState().current == kind) App_ToolState().oneShot = 1;
}

bool SelectionHoldsKind(std::int32_t kind) {
  for (Element* e : SelectedElements())
    if (e->kind == kind) return true;
  return false;
}

// "Open Material, Group Editors" from the kinds selected.
void EditorsText(FWDynamicString& out) {
  if (Selection_Count() == 0) {
    out.SetFromStringList(kEditorsTexts, 5);
    return;
  }
  FWDynamicString separator, list;
  separator.SetFromStringList(kSeparatorTexts, 6);
  // Walking the kinds instead of the elements names each kind once: two lights and a world give
  // the world's name, then the light's.
  for (const KindName& k : kNamedKinds) {
    if (!SelectionHoldsKind(k.kind)) continue;
    FWDynamicString name;
    name.SetFromStringList(kKindNames, k.name);
    if (list.Length()) list.Append(separator);
    list.Append(name);
  }
  out.SetFromStringList(kEditorsTexts, 4);
  out.SubstituteParam(list, 0);
}

// Items 2 and 3 keep their first text; with Alt held they say that the
// export makes a sequence.
void RelabelExportItem(FWUserOp* item, std::int16_t number) {
  static FWDynamicString kept[2];
  FWDynamicString& own = kept[number - kItemExportMenu];
  // Taken before SetText below replaces the item's text; reading the text anew at each update
  // would wrap an already wrapped sequence text again while Alt is held. Item 2 uses entry 0 and
  // item 3 entry 1.
  if (!own.Length()) own = item->text;
  FWDynamicString text;
  if (FWIsKeyDown(FWKey::kAlt)) {
    text.SetFromStringList(kExportTexts, kSequenceForm);
    text.SubstituteParam(own, 0);
  } else {
    text = own;
  }
  item->SetText(text);
  item->flags |= kOpTextChanged;
}

void PostLayoutChange() { Element_PostChange(kChangeLayoutSelection, ChangeNumber(1), 0x4FFFFF0); }

}  // namespace

void SetSelectionLocked(bool locked) {
  {
    // The inner block ends the step object's life before the change is posted, so the notice goes
    // out after every selected element was set.
    SceneUndoStep step;
    for (Element* e : SelectedElements()) Element_SetLockedWithUndo(e, locked);
  }
  PostLayoutChange();
}

void SetSelectionVisible(bool visible) {
  {
    SceneUndoStep step;
    for (Element* e : SelectedElements()) Element_SetVisibleWithUndo(e, visible);
  }
  PostLayoutChange();
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7FFFF000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
}

void OpenSelectionEditors() {
  ElementEditorServices* editors = ElementEditors::Get();
  if (!editors) return;
  // One flag per editor slot: only the first selected element of a slot asks for its editor, so
  // smoke and a force selected together use slot 5 once.
  bool opened[11] = {};
  for (Element* e : SelectedElements()) {
    const int slot = EditorSlot(e->kind);
    if (slot < 0 || opened[slot]) continue;
    opened[slot] = true;
    editors->Element_OpenEditor(e, 0);
  }
}

void ElementMenu_Update(FWUserOp* item) {
  if (!item) return;
  const bool open = Project_State().open;
  const bool any = open && Selection_Count() > 0;
  // The submenu's items have numbers of their own, so this branch must return before the number is
  // compared with the main menu's items.
  if ((item->command >> 16) == kMenuElementExport) {
    App_EnableMenuItem(item, any && FileDialogs::Get());
    return;
  }
  const std::int16_t number = std::int16_t(item->command & 0xFFFF);
  if ((number >= kItemFirstTool && number <= kItemLastTool) || number == kItemNewForce || number == kItemJointChain) {
    App_EnableMenuItem(item, open && SceneCommandFor(SceneCommand::kToolSelect));
    return;
  }
  switch (number) {
    case kItemImport: App_EnableMenuItem(item, open && FileCommands::Get()); break;
    case kItemExportMenu:
      RelabelExportItem(item, number);
      App_EnableMenuItem(item, any);
      break;
    case kItemExportObjectFile:
      RelabelExportItem(item, number);
      App_EnableMenuItem(item, any && FileDialogs::Get());
      break;
    case kItemTextTool:
    case kItemAddSound:
    case kItemRecordSound:
      App_EnableMenuItem(item, open && SceneCommandFor(CommandOfItem(number)));
      break;
    case kItemLock:
    case kItemUnlock:
    case kItemHide:
    case kItemShow: App_EnableMenuItem(item, any); break;
    case kItemOpenEditors: {
      FWDynamicString text;
      EditorsText(text);
      if (text.Length()) {
        item->SetText(text);
        item->flags |= kOpTextChanged;
      }
      App_EnableMenuItem(item, any && ElementEditors::Get());
      break;
    }
    default: break;
  }
}

void ElementMenu_Command(std::int16_t menu, std::int16_t item) {
  // Asked again: a key equivalent comes without the menu's update.
  if (!Project_State().open) return;
  // Items in this block work without a selection and return before the selection test below; a new
  // item of that sort belongs here.
  if (menu == kMenuElement) {
    if (item == kItemImport) {
      ImportModelCommand();
      return;
    }
    if (item >= kItemFirstTool && item <= kItemLastTool) {
      if (SceneCommandServices* commands = SceneCommandFor(SceneCommand::kToolSelect))
        SelectTool(commands, ToolOfItem(item));
      return;
    }
    if (item == kItemNewForce || item == kItemJointChain) {
      if (SceneCommandServices* commands = SceneCommandFor(SceneCommand::kToolSelect))
        SelectTool(commands, item == kItemNewForce ? kToolForce : kToolJointChain);
      return;
    }
    if (item == kItemTextTool || item == kItemAddSound || item == kItemRecordSound) {
      SceneCommandServices* commands = SceneCommandFor(CommandOfItem(item));
      if (commands && item == kItemTextTool) commands->TextToolImportCommand();
      if (commands && item == kItemAddSound) commands->NewSoundFileCommand();
      if (commands && item == kItemRecordSound) commands->NewSoundRecordingCommand();
      return;
    }
  }
  if (Selection_Count() == 0) return;
  if (menu == kMenuElementExport) {
    // The submenu's item number is passed on unchanged, while item 3 of the main menu below passes
    // a fixed 1 and a true second argument.
    ExportSelectionCommand(item);
    return;
  }
  switch (item) {
    case kItemExportObjectFile: ExportSelectionCommand(1, true); break;
    case kItemLock: SetSelectionLocked(true); break;
    case kItemUnlock: SetSelectionLocked(false); break;
    case kItemHide: SetSelectionVisible(false); break;
    case kItemShow: SetSelectionVisible(true); break;
    case kItemOpenEditors: OpenSelectionEditors(); break;
    default: break;
  }
}

void ElementMenu_Install() {
  App_SetMenuRules(kMenuElement, ElementMenu_Update, ElementMenu_Command);
  App_SetMenuRules(kMenuElementExport, ElementMenu_Update, ElementMenu_Command);
}
