// The group dialog's map list 1061: one row per strength or image map of
// the shown group, its check mark the map's enabled bit, and the buttons
// round it.
#include <string>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/selection.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kMapList = 1061;
constexpr std::int32_t kMapListStyle = 0x21020;
constexpr std::uint32_t kStandardGreen = 0xff00ff00;
constexpr std::int16_t kNameList = 30004;
constexpr std::int16_t kNewMapName = 17;
constexpr std::int32_t kNameLength = 255;
constexpr std::int32_t kKindEffector = 6;

ListBox* MapList(FWWindow* dialog) {
  return dialog ? dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(kMapList)) : nullptr;
}

bool AnySelected(ListBox* list) { return list && list->GetFirstSelectedIndex() >= 0; }

bool SelectionHoldsEffector() {
  for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n)))
    if (n->element && Atlas::ObjectNodeKind(n->element) == kKindEffector) return true;
  return false;
}

// A group takes new maps while it is shown and no other plug-in group
// controls it.
bool AcceptsMaps(GroupElement* g) {
  return Element_IsVisible(g) && !g->plugInParent && g->mesh && MeshGetVertices(g->mesh);
}

void AppendEntry(GroupElement* g, GroupMapEntry* entry) {
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
}

}  // namespace

void GroupDialogInstallMapList(FWWindow* dialog) {
  FWView* placeholder = dialog->ViewMngr().FindViewById(61);
  auto* list = new ListBox;
  list->Init(dialog, placeholder ? placeholder->GetFrame() : FWRect(0, 0, 100, 100));
  list->SetItemId(kMapList);
  list->SetFlags(kMapListStyle);
  (placeholder ? placeholder : dialog->ViewMngr().GetViewTree())->AddLastChild(list);
}

void GroupDialogFillMapList(FWWindow* dialog, Element* group) {
  ListBox* list = MapList(dialog);
  GroupElement* g = Group_Record(group);
  if (!list || !g) return;
  list->RemoveAllItems();
  for (Atlas::ObjectNode* n = g->strengthMaps; n; n = Atlas::ObjectNodeNext(n)) {
    auto* entry = static_cast<GroupMapEntry*>(n);
    FWDynamicString name(entry->name.CString());
    list->AddItem(name, Atlas::ObjectNodeID(entry), nullptr);
  }
}

void GroupDialogDimMapButtons(FWWindow* dialog) {
  const bool selected = AnySelected(MapList(dialog));
  for (std::int32_t id : {79, 84, 80, 83}) Dialog_SetControlActive(dialog, id, selected);
  Dialog_SetControlActive(dialog, 82, selected && SelectionHoldsEffector());
}

void GroupDialogMapControl(FWWindow* dialog, Element* group, std::int32_t item) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  if (item == 78 && AcceptsMaps(g)) {
    AskForNameServices* names = AskForNameDialogs::Get();
    FWDynamicString prefill;
    prefill.SetFromStringList(kNameList, kNewMapName);
    std::string name = prefill.CString();
    if (!names || !names->AskForName(name, kNameLength)) return;
    GroupMapEntry* entry = NewGroupMapEntry(g);
    entry->entryKind = 1;
    entry->name.Set(name.c_str());
    entry->colour = kStandardGreen;
    entry->value = 1;
    entry->data.assign(std::size_t(MeshGetVertices(g->mesh)->Count()), 255);
    AppendEntry(g, entry);
    GroupDialogFillMapList(dialog, g);
  }
  GroupDialogDimMapButtons(dialog);
}
