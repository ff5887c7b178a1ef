/*
 * Shows the context menus of elements and of empty space in the layout and the 3-D views, and
 * carries out the chosen item. A Show function picks the menu id, adjusts the selection for an
 * element, and passes a prep object that fills the popup. The result is one number with the menu
 * in the high 16 bits and the item in the low 16. A command of the element menu itself is looked
 * up in a table that gives an Op, while submenu commands go to shared handlers. Available decides
 * both which items are dimmed and whether Run acts, so the two agree.
 */
#include "animator/views/timeline/context_menus.h"

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/morph_dialog_services.h"
#include "animator/elements/element_editors.h"
#include "animator/groups/group_editors.h"
#include "animator/groups/model_dialog.h"
#include "animator/layout/layout_hide.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/rigging/skin_bone_command_services.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy_selection.h"
#include "animator/scene/labels.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/sound_element_record.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/group_render_services.h"
#include "animator/shell/layout_context_menu_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/select_menu.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/view_context_menu_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "base/files/program_launching.h"
#include "base/fw_string.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"

namespace {

// What an item of an element menu does.
enum class Op {
  kDialog,
  kChannel3010,
  kChildrenHidden,
  kPickTool,
  kPickGroupsTool,
  kMasterMaterialDialog,
  kMorphDialog,
  kConstraintDialog,
  kSkinDialog,
  kClear,
  kFileBrowser,
  kBoneOperation,
  kSolveIK,
  kBoneTool1,
  kBoneTool2,
  kDeformDialog,
  kLinkDialog,
  kSoundWindow,
  kPlaySound,
  // Named by the menus; the program has no command for them yet.
  kColour,
  kRememberSelection,
  kOwnSource,
  kRevealInModel,
};

// The item number counts from 1, as in the command's low half, while GetItem counts from 0; hence
// the subtraction when items are dimmed.
struct ItemOp {
  std::int16_t item;
  Op op;
};

struct MenuTable {
  std::int32_t menu;
  std::vector<ItemOp> items;
};

// Submenus of the element and general menus.
constexpr std::int32_t kSelectHierarchy = 142, kHierarchyVisible = 495, kHierarchyLock = 496;
// kMaterials serves two menus: from an element menu it links the selected groups to a material,
// from a general menu it selects the groups linked to one.
constexpr std::int32_t kSetVisible = 497, kSetLock = 498, kMaterials = 499;
constexpr std::int32_t kLabels = 702, kAddToSet = 703, kRemoveFromSet = 704;
constexpr std::int32_t kSelectByModel = 140, kSelectByState = 141, kSelectByKind = 143, kSelectByLabel = 144;
constexpr std::int32_t kSelectSet = 145, kSelectByConstraint = 146;
constexpr std::int32_t kSelectAllItem = 4, kSelectNoneItem = 5, kSelectInvertItem = 6;
constexpr std::int32_t kIntensityChannel = 3010;
// Item 1 of the add submenu makes a new set and the existing sets start at item 4, so item 6 means
// set 3. Filling and running both use this constant and must stay in step.
constexpr std::int32_t kFirstSetOfAdd = 4;
// Items 1 to 20 stand for labels 0 to 19.
constexpr std::int32_t kLabelCount = 20;

using enum Op;

// Built on the first call and kept for the life of the program, so the pointers TableOf returns
// stay valid. An item number here must match the item's position in its menu; inserting a menu
// item means renumbering the entries after it.
const std::vector<MenuTable>& Tables() {
  static const std::vector<MenuTable> tables = {
      {403, {{1, kDialog}, {3, kChildrenHidden}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog},
             {11, kConstraintDialog}, {13, kClear}, {15, kRevealInModel}}},
      {408, {{1, kDialog}, {6, kMorphDialog}, {8, kClear}, {10, kFileBrowser}}},
      {404, {{1, kDialog}, {2, kColour}, {3, kChannel3010}, {5, kChildrenHidden}, {10, kPickTool},
             {11, kRememberSelection}, {14, kLinkDialog}, {15, kConstraintDialog}, {17, kClear},
             {19, kRevealInModel}}},
      {407, {{1, kDialog}, {2, kChannel3010}, {5, kChildrenHidden}, {10, kPickTool}, {11, kRememberSelection},
             {12, kPickGroupsTool}, {13, kOwnSource}, {14, kMasterMaterialDialog}, {15, kDeformDialog},
             {16, kMorphDialog}, {17, kLinkDialog}, {18, kConstraintDialog}, {19, kSkinDialog}, {21, kClear},
             {23, kFileBrowser}}},
      {406, {{1, kDialog}, {4, kChildrenHidden}, {9, kPickTool}, {10, kRememberSelection}, {11, kPickGroupsTool},
             {12, kOwnSource}, {13, kMasterMaterialDialog}, {14, kDeformDialog}, {15, kMorphDialog},
             {16, kLinkDialog}, {17, kConstraintDialog}, {18, kSkinDialog}, {20, kClear}, {22, kRevealInModel}}},
      {409, {{1, kDialog}, {3, kChildrenHidden}, {7, kBoneOperation}, {8, kSolveIK}, {9, kBoneTool1},
             {10, kBoneTool2}, {13, kPickTool}, {14, kRememberSelection}, {15, kLinkDialog},
             {16, kConstraintDialog}, {18, kClear}, {20, kRevealInModel}}},
      {402, {{1, kSoundWindow}, {2, kPlaySound}, {8, kClear}, {10, kFileBrowser}}},
      {411, {{1, kDialog}, {3, kChildrenHidden}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog},
             {11, kConstraintDialog}, {13, kClear}, {15, kRevealInModel}}},
      {401, {{1, kDialog}}},
      {412, {{1, kDialog}, {7, kClear}}},
      {410, {{1, kDialog}, {3, kChildrenHidden}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog},
             {11, kConstraintDialog}, {13, kClear}}},
      {405, {{1, kDialog}, {2, kColour}, {4, kChildrenHidden}, {9, kPickTool}, {10, kRememberSelection},
             {13, kLinkDialog}, {14, kConstraintDialog}, {16, kClear}, {18, kRevealInModel}}},
      {413, {{1, kDialog}, {3, kChildrenHidden}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog},
             {11, kConstraintDialog}, {13, kClear}, {15, kRevealInModel}}},
      // The views' menus: the same commands without the layout's own.
      {451, {{1, kDialog}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog}, {11, kConstraintDialog},
             {13, kClear}}},
      {452, {{1, kDialog}, {2, kColour}, {3, kChannel3010}, {10, kPickTool}, {11, kRememberSelection},
             {14, kLinkDialog}, {15, kConstraintDialog}, {17, kClear}}},
      {455, {{1, kDialog}, {2, kChannel3010}, {10, kPickTool}, {11, kRememberSelection}, {12, kPickGroupsTool},
             {13, kOwnSource}, {14, kMasterMaterialDialog}, {15, kDeformDialog}, {16, kMorphDialog},
             {17, kLinkDialog}, {18, kConstraintDialog}, {20, kClear}}},
      {454, {{1, kDialog}, {9, kPickTool}, {10, kRememberSelection}, {11, kPickGroupsTool}, {12, kOwnSource},
             {13, kMasterMaterialDialog}, {14, kDeformDialog}, {15, kMorphDialog}, {16, kLinkDialog},
             {17, kConstraintDialog}, {19, kClear}}},
      {456, {{1, kDialog}, {8, kBoneOperation}, {9, kSolveIK}, {10, kBoneTool1}, {11, kBoneTool2}, {13, kPickTool},
             {14, kRememberSelection}, {15, kLinkDialog}, {16, kConstraintDialog}, {18, kClear}}},
      {458, {{1, kDialog}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog}, {11, kConstraintDialog},
             {13, kClear}}},
      {457, {{1, kDialog}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog}, {11, kConstraintDialog},
             {13, kClear}}},
      {459, {{1, kDialog}, {8, kPickTool}, {9, kRememberSelection}, {10, kLinkDialog}, {11, kConstraintDialog},
             {13, kClear}}},
      {453, {{1, kDialog}, {2, kColour}, {9, kPickTool}, {10, kRememberSelection}, {13, kLinkDialog},
             {14, kConstraintDialog}, {16, kClear}}},
  };
  return tables;
}

const MenuTable* TableOf(std::int32_t menu) {
  for (const MenuTable& t : Tables())
    if (t.menu == menu) return &t;
  return nullptr;
}

// A group follows a model file when it was read from one.
Element* ModelOf(const Element* e) {
  Element* model = e && e->kind == kKindGroup ? Element_GetLinkValue0(e) : nullptr;
  return model && model->kind == kKindModelFile ? model : nullptr;
}

// A selection takes precedence over the clicked element, which counts only when nothing is
// selected.
std::vector<Element*> Targets(Element* fallback) {
  std::vector<Element*> targets = SelectedElements();
  if (targets.empty() && fallback) targets.push_back(fallback);
  return targets;
}

bool SelectionHoldsKeys() {
  for (Element* e : SelectedElements())
    if (e && Element_MaxKeyCount(e) > 0) return true;
  return false;
}

Element* MasterOf(const Element* group) {
  GroupRenderServices* groups = GroupRender::Get();
  return groups ? groups->Group_GetMaster(group) : nullptr;
}

// Finds the file behind a model file, a group read from one, or a sound. True guarantees a
// non-empty locator; on false the caller must not use it, since it may have been assigned an empty
// one.
bool FileOf(const Element* e, Atlas::FS_Locator& file) {
  if (const Element* model = e && e->kind == kKindModelFile ? e : ModelOf(e)) {
    if (!ModelFile_HasFileSpec(model)) return false;
    ModelFile_GetFileSpec(model, &file);
    return !file.IsEmpty();
  }
  if (e && e->kind == kKindSound) file = static_cast<const SoundElement*>(e)->file;
  return e && e->kind == kKindSound && !file.IsEmpty();
}

// The model file the element was read from, or null.
Element* OwnModelOf(const Element* e) {
  // Unlike ModelOf this accepts an element of any kind, so cameras, lights and the like can be
  // revealed too.
  Element* model = Element_GetLinkValue0(e);
  return model && model->kind == kKindModelFile ? model : nullptr;
}

// Tells whether an item can work for this element now. Most cases ask only whether the service is
// installed; a few also need something of the element, such as its intensity channel, a master
// material or a file. An Op without a case falls to the default and stays dimmed, so a new Op
// needs a case both here and in Run.
bool Available(Op op, Element* e) {
  switch (op) {
    case kDialog: return ElementEditors::Get() != nullptr;
    case kChannel3010:
      return LayoutChannels::Get() && Channel_FindById(Element_GetChannels(e), kIntensityChannel);
    case kChildrenHidden: case kPickTool: case kPickGroupsTool: case kBoneTool1: case kBoneTool2: case kClear:
      return true;
    case kMasterMaterialDialog: return MaterialDialogs::Get() && MasterOf(e);
    case kMorphDialog: return MorphDialogs::Get() != nullptr;
    case kConstraintDialog: return ConstraintDialogs::Get() != nullptr;
    case kSkinDialog: return SkinCommands::Get() != nullptr;
    case kBoneOperation: case kSolveIK: return SkinBoneCommands::Get() != nullptr;
    case kLinkDialog: return LinkEditor::Get() != nullptr;
    case kDeformDialog: return DeformationEditor::Get() != nullptr;
    case kSoundWindow: return SoundEditor::Get() != nullptr;
    case kPlaySound: return SoundPlayer::Get() != nullptr;
    case kRevealInModel: return ModelEditor::Get() && OwnModelOf(e);
    case kFileBrowser: {
      Atlas::FS_Locator file;
      return FileOf(e, file);
    }
    default: return false;
  }
}

// Tool k becomes current unless it is already.
void EnterTool(std::int16_t kind) {
  if (App_LeaveCurrentTool(kind)) App_SetToolMode(kind);
}

void Run(Op op, Element* e) {
  // Besides repeating the dimming test, this protects the cases below, which call through the
  // service pointers without checking them.
  if (!Available(op, e)) return;
  switch (op) {
    case kDialog: ElementEditors::Get()->Element_OpenEditor(e, 0); break;
    case kChannel3010:
      LayoutChannels::Get()->Layout_UpdateElementChannel(e, kIntensityChannel);
      // Only a light asks for the views to be redrawn after its channel is changed.
      if (e->kind == kKindLight) Element_PostChange(kChangeRedrawViews, ChangeNumber(4), 0x7fffff00);
      break;
    case kChildrenHidden: Selection_ToggleOptionBit15(); break;
    case kPickTool:
      // The item is not dimmed for lack of keys; choosing it with no keyed element selected does
      // nothing.
      if (SelectionHoldsKeys()) EnterTool(kToolPickFull);
      break;
    case kPickGroupsTool:
      if (SelectionHoldsKeys()) EnterTool(kToolPickGroups);
      break;
    case kBoneTool1: App_ToggleToolMode(kToolBoneEffector1); break;
    case kBoneTool2: App_ToggleToolMode(kToolBoneEffector2); break;
    case kMasterMaterialDialog: MaterialDialogs::Get()->OpenMaterialDialogFor(MasterOf(e)); break;
    case kMorphDialog: MorphDialogs::Get()->OpenMorphDialogFor(e); break;
    case kConstraintDialog: ConstraintDialogs::Get()->ConstraintDialogShow(e); break;
    case kSkinDialog: SkinCommands::Get()->SkinDialog_Open(e); break;
    case kClear: EditCommands_Run(kEditItemClear); break;
    case kFileBrowser: {
      Atlas::FS_Locator file;
      if (FileOf(e, file)) Atlas::FS_RevealInExplorer(file);
      break;
    }
    case kBoneOperation: {
      // One step object spans the loop, so the selected effectors are handled within the same undo
      // step. The operation covers the selection rather than the clicked element, and other kinds
      // are skipped.
      SceneUndoStep step;
      for (Element* s : SelectedElements())
        if (s && s->kind == kKindEffector) SkinBoneCommands::Get()->Effector_BoneOperation(s);
      break;
    }
    case kSolveIK: SkinBoneCommands::Get()->IKHandles_UpdateAll(); break;
    case kLinkDialog: OpenInEditorSlot<LinkEditorTag>(e); break;
    case kDeformDialog: OpenInEditorSlot<DeformationEditorTag>(e); break;
    case kSoundWindow: OpenInEditorSlot<SoundEditorTag>(e); break;
    case kPlaySound: OpenInEditorSlot<SoundPlayerTag>(e); break;
    case kRevealInModel:
      if (Element* model = OwnModelOf(e)) {
        // The model dialog shows the element once it lists the model's.
        ModelDialogRevealLater(e);
        OpenInEditorSlot<ModelEditorTag>(model);
      }
      break;
    default: break;
  }
}

// --- Menus and their items.

FWOpMenu* SubmenuTitled(FWOpMenu* menu, const char* title) {
  // The title must match exactly, including case, so renaming a submenu in the menu resource makes
  // it go unfilled. Null is returned for a null menu or no match.
  for (FWUserOp* item = menu ? menu->FirstItem() : nullptr; item; item = item->next)
    if (auto* sub = dynamic_cast<FWOpMenu*>(item); sub && std::string(sub->Text().CString()) == title) return sub;
  return nullptr;
}

// A submenu is known by its items' commands (its own is its place in the
// parent).
FWOpMenu* SubmenuWithId(FWOpMenu* menu, std::int32_t id) {
  // Takes the id from the first item's command: 46137345 shifted right by 16 gives 704, the remove
  // submenu. An empty submenu has no such command and is not found.
  for (FWUserOp* item = menu ? menu->FirstItem() : nullptr; item; item = item->next)
    if (auto* sub = dynamic_cast<FWOpMenu*>(item); sub && sub->FirstItem() && (sub->FirstItem()->command >> 16) == id)
      return sub;
  return nullptr;
}

void Empty(FWOpMenu* menu) {
  while (menu->CountItems() > 0) menu->DeleteItem(0);
}

FWUserOp* Append(FWOpMenu* menu, const FWString& text, std::int32_t submenu, std::int32_t item,
                 std::uint32_t flags = 0) {
  // The new item is handed to the menu and not deleted here; the returned pointer only lets the
  // caller set flags.
  auto* op = new FWOpItem(text, MenuCommandNumber(submenu, item), flags);
  menu->AppendItem(op);
  return op;
}

// The placeholder still carries the submenu's number in its command, so SubmenuWithId can find a
// submenu that holds nothing else.
void AppendNone(FWOpMenu* menu, std::int32_t submenu, const char* text = "None") {
  Append(menu, FWDynamicString(text), submenu, 1, kOpDisabled);
}

void SetEnabled(FWUserOp* item, bool on) {
  item->flags = on ? item->flags & ~kOpDisabled : item->flags | kOpDisabled;
}

FWDynamicString SetName(const SelectionSet* set) {
  FWDynamicString name;
  NamedEntry_GetName(set, name);
  return name;
}

// Positions in a set count from 1, so 0 means the element is not in it.
bool SetHoldsAny(const SelectionSet* set, const std::vector<Element*>& elements) {
  for (const Element* e : elements)
    if (SelectionSet_IndexOf(set, e) > 0) return true;
  return false;
}

std::vector<Element*> OfKind(std::int32_t kind) {
  std::vector<Element*> out;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) out.push_back(e);
  return out;
}

// One item per element of the kind, in list order; a disabled "None" without.
void FillWithKind(FWOpMenu* sub, std::int32_t submenu, std::int32_t kind, bool enabled) {
  if (!sub) return;
  Empty(sub);
  std::int32_t n = 0;
  // The item number is the element's place among those of its kind, which is what the material
  // commands take as the n-th material. The order here must therefore match the order they count
  // in.
  for (Element* e : OfKind(kind)) Append(sub, Element_NameString(e), submenu, ++n, enabled ? 0 : kOpDisabled);
  if (n == 0) AppendNone(sub, submenu);
}

// Fills the parts that element menus of the layout and the views share. A submenu that a given
// menu lacks comes back as null and is skipped. The flag affects only whose sets the remove
// submenu lists.
void ElementMenuCommon(FWOpMenu* menu, Element* element, bool layout) {
  // The first item is retitled after the element, so one called Lamp reads "Lamp Info...".
  if (FWUserOp* first = menu->GetItem(0)) {
    FWDynamicString text = Element_NameString(element);
    text += " Info...";
    first->SetText(text);
  }
  const std::int32_t sets = SelectionSet_ListCount();
  if (FWOpMenu* add = SubmenuWithId(menu, kAddToSet))
    for (std::int32_t n = 1; n <= sets; ++n) {
      const SelectionSet* set = SelectionSet_AtIndex(n);
      // The sets go behind the items already there, since this submenu is not emptied. Set 1 gets
      // item number 4 and set 2 gets 5, and ContextMenu_RunElementCommand leads back to the same
      // set.
      FWUserOp* item = Append(add, SetName(set), kAddToSet, kFirstSetOfAdd - 1 + n, kOpToggle);
      // The check mark reflects the clicked element alone, even when several are selected.
      if (SelectionSet_IndexOf(set, element) > 0) item->flags |= kOpChecked;
    }
  if (FWOpMenu* remove = SubmenuWithId(menu, kRemoveFromSet)) {
    Empty(remove);
    // In the layout the sets of all selected elements are listed; in a view, only those of the
    // clicked element.
    const std::vector<Element*> holders =
        layout && Selection_Count() > 0 ? SelectedElements() : std::vector<Element*>{element};
    // Sets without any of these elements are left out, but the others keep their own position as
    // item number. If only sets 1 and 3 qualify, the items are numbered 1 and 3, so RemoveFromSet
    // can use the number directly.
    for (std::int32_t n = 1; n <= sets; ++n)
      if (const SelectionSet* set = SelectionSet_AtIndex(n); SetHoldsAny(set, holders))
        Append(remove, SetName(set), kRemoveFromSet, n);
    // Must be read before the placeholder is added, or the submenu would count as filled and stay
    // enabled.
    const bool any = remove->CountItems() > 0;
    if (!any) AppendNone(remove, kRemoveFromSet);
    SetEnabled(remove, any);
  }
  FillWithKind(SubmenuWithId(menu, kMaterials), kMaterials, kKindMaterial, true);
  // Items whose command the program lacks stay dimmed.
  if (const MenuTable* table = TableOf(menu->command))
    for (const ItemOp& entry : table->items)
      if (FWUserOp* item = menu->GetItem(entry.item - 1)) SetEnabled(item, Available(entry.op, element));
}

// Writes the names of labels 1 to 19 over existing items; label 0 keeps its fixed title. firstItem
// is the 1-based position of label 1: with 4, label 1 goes to index 3 and label 19 to index 21.
void FillLabelNames(FWOpMenu* sub, std::int32_t firstItem) {
  if (!sub) return;
  for (std::int32_t label = 1; label < kLabelCount; ++label) {
    FWUserOp* item = sub->GetItem(firstItem - 1 + label - 1);
    if (!item) continue;
    FWDynamicString name;
    Label_GetName(label, name);
    // A label without a name leaves the title from the menu as it was.
    if (name.Length()) item->SetText(name);
  }
}

// The set items of a general menu: command `submenu` with the set's
// position plus `offset`; `keep` fixed items stay first.
void FillSets(FWOpMenu* sub, std::int32_t submenu, std::int32_t offset, std::int32_t keep) {
  if (!sub) return;
  const std::int32_t sets = SelectionSet_ListCount();
  // Without sets, a menu that has fixed items is left untouched; one without them is emptied and
  // gets the placeholder.
  if (sets == 0 && keep > 0) return;
  while (sub->CountItems() > keep) sub->DeleteItem(keep);
  // The offset makes room for the fixed items: with 2, set 1 becomes item 3.
  // ContextMenu_RunGeneralCommand has to subtract the same amount.
  for (std::int32_t n = 1; n <= sets; ++n) Append(sub, SetName(SelectionSet_AtIndex(n)), submenu, n + offset);
  if (sub->CountItems() == 0) AppendNone(sub, submenu);
}

// Fills the submenus that both general menus have. They are looked up by title, not by id, so they
// are found even while empty.
void GeneralCommon(FWOpMenu* menu) {
  if (FWOpMenu* sets = SubmenuTitled(menu, "Select Set")) FillSets(sets, kSelectSet, 0, 0);
  FillWithKind(SubmenuTitled(menu, "Select by Model"), kSelectByModel, kKindModelFile, true);
  FillWithKind(SubmenuTitled(menu, "Select by Master Material"), kMaterials, kKindMaterial, true);
  if (FWOpMenu* constraints = SubmenuTitled(menu, "Select by Constraint")) {
    Empty(constraints);
    ConstraintKindServices* kinds = ConstraintKinds::Get();
    // A missing service counts as no kinds and gives the disabled placeholder.
    const std::int32_t count = kinds ? kinds->ConstraintKind_Count() : 0;
    // Kinds count from 0 and items from 1, hence the k + 1 in the command.
    for (std::int32_t k = 0; k < count; ++k)
      Append(constraints, FWDynamicString(kinds->ConstraintKind_Name(k).c_str()), kSelectByConstraint, k + 1);
    if (count == 0) AppendNone(constraints, kSelectByConstraint, "No Constraints");
  }
}

// --- Commands.

void ToggleVisible(const std::vector<Element*>& elements) {
  SceneUndoStep step;
  for (Element* e : elements)
    if (e) Element_SetVisibleWithUndo(e, !Element_IsVisible(e));
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

void ToggleLocked(const std::vector<Element*>& elements) {
  SceneUndoStep step;
  for (Element* e : elements)
    if (e) Element_SetLockedWithUndo(e, !Element_IsLocked(e));
}

// Copies the members into a separate list, leaving out null entries, so the toggles can treat a
// set and a selection alike.
std::vector<Element*> Members(const SelectionSet* set) {
  std::vector<Element*> out;
  for (std::int32_t n = 1; n <= SelectionSet_Count(set); ++n)
    if (Element* e = SelectionSet_At(set, n)) out.push_back(e);
  return out;
}

void SetsEdited(SelectionSet* set) {
  // Sorted before anyone is notified, so the dialog refresh finds the set in its final order.
  SelectionSet_Sort(set);
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kSelectionSetsDialogId), 0x7fffffff);
  SelectionSets_Changed();
}

void AddToSet(std::int32_t n, Element* fallback) {
  SelectionSet* set = SelectionSet_AtIndex(n);
  if (!set) return;
  SceneUndoStep step;
  // The set is recorded before it changes, as undo needs the old content. The service can be null,
  // and then the edit goes ahead without a record.
  if (step.Service()) step.Service()->Undo_RecordSubObjectData(set);
  bool added = false;
  // The call stands left of the || so that every target is tried. The other way round, the first
  // successful addition would short-circuit the rest.
  for (Element* e : Targets(fallback)) added = SelectionSet_AddElement(set, e) || added;
  if (added) SetsEdited(set);
}

void RemoveFromSet(std::int32_t n, Element* fallback) {
  SelectionSet* set = SelectionSet_AtIndex(n);
  if (!set) return;
  SceneUndoStep step;
  if (step.Service()) step.Service()->Undo_RecordSubObjectData(set);
  bool removed = false;
  // An element can be listed more than once, so its entry is looked up again after each removal
  // until the index is 0. With entries at 2 and 5, the second is found at 4 once the first is
  // gone.
  for (Element* e : Targets(fallback))
    while (const std::int32_t at = SelectionSet_IndexOf(set, e)) {
      SelectionSet_RemoveEntryAt(set, at);
      removed = true;
    }
  if (removed) SetsEdited(set);
}

// Works through the selection: the hierarchy command changes it, the toggle runs on the result,
// and everything is deselected at the end. The user's earlier selection is not restored.
void HierarchyThen(std::int32_t item, void (*toggle)(const std::vector<Element*>&)) {
  HierarchySelection_Menu(item);
  toggle(SelectedElements());
  Selection_DeselectAll();
}

// The menu bar's command of a Select submenu, through the dispatcher.
void RunMenuBarCommand(std::int32_t menu, std::int32_t item) {
  // The item lives on the stack and belongs to no menu; it only carries the command number for the
  // length of the call.
  FWOpItem op("", MenuCommandNumber(menu, item), 0);
  App_MenuCommand(&op);
}

// The submenus both kinds of menu share; false for another menu.
bool RunSubmenu(std::int32_t menu, std::int32_t item, Element* fallback) {
  // True means that the submenu is known, not that something was done: an out-of-range label or a
  // missing set also returns true.
  switch (menu) {
    case kSelectHierarchy: HierarchySelection_Menu(item); return true;
    case kHierarchyVisible: HierarchyThen(item, ToggleVisible); return true;
    case kHierarchyLock: HierarchyThen(item, ToggleLocked); return true;
    case kLabels: {
      if (item < 1 || item > kLabelCount) return true;
      // Labels go to the selection only, so with nothing selected the clicked element has to be
      // selected first.
      if (Selection_Count() == 0 && fallback) Selection_Add(fallback);
      LayoutLabels_ApplyToSelection(item - 1);
      return true;
    }
    // Items 2 and 3 have no action; set numbers come from item 4 on, so item 5 adds to set 2.
    case kAddToSet:
      if (item == 1)
        NewSetFromSelection();
      else if (item >= kFirstSetOfAdd)
        AddToSet(item - (kFirstSetOfAdd - 1), fallback);
      return true;
    case kRemoveFromSet: RemoveFromSet(item, fallback); return true;
    // Of a group's menu: the selected groups take the n-th material.
    case kMaterials: LinkSelectedGroupsToMaterialAt(item); return true;
    default: return false;
  }
}

// Shows the popup and runs the choice before returning. A command of 0 means nothing was chosen
// and gives false. The element also selects the route: null leads to the general commands.
bool ShowMenu(std::int32_t menuId, FWPoint at, FWMenuPopupPrep& prep, Element* element) {
  const std::int32_t command = LayoutPopup_ShowCommand(menuId, 0, at, &prep);
  if (command == 0) return false;
  if (element)
    ContextMenu_RunElementCommand(menuId, element, command);
  else
    ContextMenu_RunGeneralCommand(menuId, command);
  return true;
}

// One object fills both service slots and passes each request to the matching Show function.
class Slots final : public LayoutContextMenuServices, public ViewContextMenuServices {
 public:
  void Element_ContextMenu(Element* element, FWPoint at) override { LayoutContextMenu_Show(element, at); }
  void Layout_ContextMenu(FWPoint at) override { LayoutGeneralMenu_Show(at); }
  void ShowElementContextMenu(Element* element, FWPoint at) override { WorldViewContextMenu_Show(element, at); }
  void ShowViewContextMenu(FWPoint at) override { WorldViewGeneralMenu_Show(at); }
};

}  // namespace

// Gives 0 for null and for kinds without a menu, which the Show function takes as nothing to show.
// A group has two menus, 407 if it came from a model file and 406 otherwise. Each id returned
// needs an entry in Tables, or its own items do nothing.
std::int32_t LayoutContextMenu_Id(const Element* e) {
  if (!e) return 0;
  switch (e->kind) {
    case kKindCamera: return 403;
    case kKindModelFile: return 408;
    case kKindLight: return 404;
    case kKindGroup: return ModelOf(e) ? 407 : 406;
    case kKindEffector: return 409;
    case kKindSound: return 402;
    case kKindSmoke: return 411;
    case kKindWorld: return 401;
    case kKindMaterial: return 412;
    case kKindIKHandle: return 410;
    case kKindLightingStage: return 405;
    case kKindForce: return 413;
    default: return 0;
  }
}

// Views offer no menu for model files, sounds, materials or the world, so these give 0 here
// although the layout has menus for them.
std::int32_t WorldViewContextMenu_Id(const Element* e) {
  if (!e) return 0;
  switch (e->kind) {
    case kKindCamera: return 451;
    case kKindLight: return 452;
    case kKindGroup: return ModelOf(e) ? 455 : 454;
    case kKindEffector: return 456;
    case kKindSmoke: return 458;
    case kKindIKHandle: return 457;
    case kKindLightingStage: return 453;
    case kKindForce: return 459;
    default: return 0;
  }
}

void LayoutContextualMenuPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu || !element_) return;
  ElementMenuCommon(menu, element_, true);
  // In this submenu label 1 is the second item, after the one for label 0.
  FillLabelNames(SubmenuWithId(menu, kLabels), 2);
  // Only the top level is searched; items inside submenus keep their text.
  for (FWUserOp* item = menu->FirstItem(); item; item = item->next)
    if (std::string(item->Text().CString()) == "Reveal in Finder") item->SetText("Show in Explorer");
}

void WorldViewContextualMenuPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (menu && element_) ElementMenuCommon(menu, element_, false);
}

void LayoutContextualGeneralMenuPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  GeneralCommon(menu);
  // No fixed items here, so item n is set n, unlike in the views' menu.
  FillSets(SubmenuTitled(menu, "Check/Uncheck Set"), kSetVisible, 0, 0);
  FillSets(SubmenuTitled(menu, "Lock/Unlock Set"), kSetLock, 0, 0);
  FillLabelNames(SubmenuTitled(menu, "Select by Label"), 4);
}

void WorldViewContextualGeneralMenuPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  GeneralCommon(menu);
  // The first two items are fixed and stay, so the sets start at item 3.
  FillSets(SubmenuTitled(menu, "Show/Hide Set"), kSetVisible, 2, 2);
  FillSets(SubmenuTitled(menu, "Lock/Unlock Set"), kSetLock, 2, 2);
}

void ContextMenu_RunElementCommand(std::int32_t menuId, Element* element, std::int32_t command) {
  // For example 46071813 splits into menu 703 and item 5, which adds to set 2.
  const std::int32_t menu = command >> 16, item = command & 0xffff;
  if (menu == menuId) {
    if (const MenuTable* table = TableOf(menuId))
      for (const ItemOp& entry : table->items)
        if (entry.item == item) Run(entry.op, element);
    return;
  }
  // A command from a submenu carries that submenu's number instead of the popup's, so it ends up
  // here. An unknown one is ignored.
  RunSubmenu(menu, item, element);
}

void ContextMenu_RunGeneralCommand(std::int32_t menuId, std::int32_t command) {
  const std::int32_t menu = command >> 16, item = command & 0xffff;
  const bool view = menuId == kWorldViewGeneralMenu;
  if (menu == menuId) {
    // Holding Alt while choosing the item passes true to the select-all command.
    if (item == kSelectAllItem) SelectAllElements(FWIsKeyDown(FWKey::kAlt) != 0);
    if (item == kSelectNoneItem) SelectNone();
    if (item == kSelectInvertItem) SelectInvert();
    return;
  }
  switch (menu) {
    // These submenus use the same numbers as the menu bar, so the command is passed on unchanged.
    case kSelectByModel: case kSelectByState: case kSelectByKind: case kSelectByLabel: case kSelectByConstraint:
      RunMenuBarCommand(menu, item);
      break;
    // The target counts three places further on, so the first set in this submenu is passed as 4.
    case kSelectSet: SelectionSets_MenuApply(item + 3); break;
    case kSetVisible: case kSetLock: {
      const auto toggle = menu == kSetVisible ? ToggleVisible : ToggleLocked;
      // In a view, item 1 toggles the current selection and set n is item n + 2; in the layout,
      // the item number is the set's position itself.
      if (view && item == 1) {
        toggle(SelectedElements());
      } else if (const SelectionSet* set = SelectionSet_AtIndex(view ? item - 2 : item)) {
        toggle(Members(set));
      }
      break;
    }
    case kMaterials: SelectGroupsLinkedToMaterialAt(item); break;
    // There is no clicked element here, so labels and set edits reach only what is selected.
    // Material commands never arrive here, because the case above takes them.
    default: RunSubmenu(menu, item, nullptr); break;
  }
}

bool LayoutContextMenu_Show(Element* element, FWPoint at) {
  const std::int32_t id = LayoutContextMenu_Id(element);
  if (!id) return false;
  // An existing selection is kept even if the clicked element is not part of it; commands that
  // work on the selection then leave that element out.
  if (Selection_Count() == 0) Selection_Add(element);
  LayoutContextualMenuPopupModify prep(element);
  return ShowMenu(id, at, prep, element);
}

bool WorldViewContextMenu_Show(Element* element, FWPoint at) {
  const std::int32_t id = WorldViewContextMenu_Id(element);
  if (!id) return false;
  // A second right click on it must not list it twice.
  if (!Element_IsSelected(element)) Selection_Add(element);
  WorldViewContextualMenuPopupModify prep(element);
  return ShowMenu(id, at, prep, element);
}

bool LayoutGeneralMenu_Show(FWPoint at) {
  LayoutContextualGeneralMenuPopupModify prep;
  return ShowMenu(kLayoutGeneralMenu, at, prep, nullptr);
}

bool WorldViewGeneralMenu_Show(FWPoint at) {
  WorldViewContextualGeneralMenuPopupModify prep;
  return ShowMenu(kWorldViewGeneralMenu, at, prep, nullptr);
}

// The object is static, so the pointer held by the slots stays valid after this returns. Both
// slots are filled or emptied together.
void ContextMenus_Install(bool install) {
  static Slots slots;
  LayoutContextMenus::Install(install ? &slots : nullptr);
  ViewContextMenus::Install(install ? &slots : nullptr);
}
