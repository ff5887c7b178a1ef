// The world dialog's glow-layer page: the project's layers (list 1044) with
// their radius and intensity, the members of the selected one (1048), and
// new, deleted, reordered and renamed layers.  Every change to the list is
// one undo step holding the whole list and the channels it touches.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/glow_layers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kNameLimit = 255;
constexpr std::int16_t kDefaultNames = 30009;
constexpr std::int16_t kGlowName = 16;
constexpr std::int32_t kChangeDialogValues = 12;
constexpr std::int32_t kChangeRenamed = 33;
constexpr std::uint32_t kGlowOutputBit = 1u << 4;
constexpr std::int32_t kNoNegative = 3;

GlowLayer* Next(GlowLayer* layer) { return static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer)); }

ListBox* List(FWWindow* d, std::int32_t id) { return FWFindControl<ListBox>(d, id); }

GlowLayer* SelectedLayer(FWWindow* d) {
  ListBox* box = List(d, DFWDialogWorld::kGlowList);
  ListBoxItem* row = box ? box->GetSelectedItem() : nullptr;
  return row ? GlowLayer_FindById(GlowLayers_Head(), row->GetId()) : nullptr;
}

void UpdateLayoutRow(Element* world) {
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(world, kCustomChannelFolder);
}

std::vector<std::int32_t> SelectedIds(ListBox* box) {
  std::vector<std::int32_t> ids;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
    if (n->item->IsSelected()) ids.push_back(n->item->GetId());
  return ids;
}

// A refill on a change notice keeps the rows the user had selected.
void Reselect(ListBox* box, const std::vector<std::int32_t>& ids) {
  std::int32_t index = 0;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next, ++index)
    if (std::find(ids.begin(), ids.end(), n->item->GetId()) != ids.end()) box->SelectItem(index);
}

bool AskName(FWString& name) {
  AskForNameServices* ask = AskForNameDialogs::Get();
  if (!ask) return false;
  std::string text(name.Data(), name.Length());
  if (!ask->AskForName(text, kNameLimit)) return false;
  name.Set(text.data(), std::uint32_t(text.size()));
  return true;
}

// One undo step for a change to the layers: the list as it was first.
class GlowStep {
 public:
  GlowStep() { GlowLayers_RecordForUndo(); }

 private:
  SceneUndoStep step_;
};

}  // namespace

void DFWDialogWorld::FillGlowLayers() {
  ListBox* box = List(this, kGlowList);
  if (!box) return;
  const std::vector<std::int32_t> selected = SelectedIds(box);
  box->RemoveAllItems();
  for (GlowLayer* layer = GlowLayers_Head(); layer; layer = Next(layer)) {
    // Layers an import made have no id yet; the rows find theirs by it.
    if (!layer->id) Atlas::ObjectNodeNewID(layer);
    ListBoxItem* row = box->AddItem(layer->name, layer->id, nullptr);
    if (row) row->SetChecked((layer->flags & kGlowLayerEnabled) != 0);
  }
  Reselect(box, selected);
  box->Relayout();
  box->Invalidate();
}

void DFWDialogWorld::FillGlowMembers() {
  ListBox* box = List(this, kMemberList);
  if (!box) return;
  const std::vector<std::int32_t> selected = SelectedIds(box);
  box->RemoveAllItems();
  GlowLayer* layer = SelectedLayer(this);
  // Another layer's members keep nothing of the old selection.
  const bool sameLayer = layer && layer->id == membersOf_;
  membersOf_ = layer ? layer->id : 0;
  if (layer)
    for (std::int32_t n = 1; n <= GlowLayer_MemberCount(layer); ++n) {
      const GlowMember& m = layer->members[std::size_t(n - 1)];
      FWDynamicString name;
      if (m.element) Element_GetName(m.element, name);
      ListBoxItem* row = box->AddItem(name, n, nullptr);
      if (row) row->SetChecked((m.flags & 1u) != 0);
    }
  if (sameLayer) Reselect(box, selected);
  box->Relayout();
  box->Invalidate();
}

void DFWDialogWorld::RefreshGlowControls() {
  GlowLayer* layer = SelectedLayer(this);
  Dialog_SetControlActive(this, kGlowDelete, layer != nullptr);
  Dialog_SetControlActive(this, kMemberAdd, layer != nullptr);
  ListBox* members = List(this, kMemberList);
  Dialog_SetControlActive(this, kMemberRemove, layer && members && members->HasSelection());
  Dialog_SetControlVisible(this, kGlowRadius, layer != nullptr);
  Dialog_SetControlVisible(this, kGlowIntensity, layer != nullptr);
  if (!layer) return;
  const double now = gProjectTime.currentTime;
  Dialog_SetFloatText(this, kGlowRadius, float(GlowLayer_RadiusAt(layer, now)), 3, nullptr);
  Dialog_SetFloatText(this, kGlowIntensity, float(GlowLayer_IntensityAt(layer, now)), 3, nullptr);
}

void DFWDialogWorld::SetGlowValue(std::int32_t item) {
  GlowLayer* layer = SelectedLayer(this);
  if (!layer) return;
  const bool radius = item == kGlowRadius;
  double value = radius ? layer->radius : layer->intensity;
  if (!Dialog_GetFloatField(this, item, kNoNegative, value, nullptr)) return;
  {
    GlowStep step;
    if (radius) GlowLayer_SetRadius(layer, value, true);
    else GlowLayer_SetIntensity(layer, value, true);
  }
  // The render's output then makes the glow passes.
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  spec.outputFlags |= kGlowOutputBit;
  SetDefaultImageOutputSpec(spec);
  Element_PostChange(kChangeDialogValues, ChangeNumber(kDialogRender), 0x7fffff00);
}

void DFWDialogWorld::NewGlowLayer() {
  FWStr<255> name;
  GetIndStringToFWString(name, kDefaultNames, kGlowName);
  if (AskName(name)) {
    GlowLayer* layer = nullptr;
    try {
      GlowStep step;
      layer = GlowLayer_New(&name, 2, 1);
      Atlas::ObjectNodeNewID(layer);
      GlowLayer_SetElement(layer, element_);
      GlowLayer_CreateChannels(layer, true);
      GlowLayers_Append(layer);
      layer = nullptr;
    } catch (const std::exception&) {
      if (layer) {
        GlowLayer_DeleteChannels(layer, false);
        delete layer;
      }
    }
    FillGlowLayers();
    UpdateLayoutRow(element_);
  }
  RefreshGlowControls();
}

void DFWDialogWorld::DeleteGlowLayers() {
  ListBox* box = List(this, kGlowList);
  if (!box || !box->HasSelection()) return;
  for (GlowLayer* layer = GlowLayers_Head(); layer; layer = Next(layer)) layer->flags &= ~kGlowLayerMarked;
  bool any = false;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
    if (GlowLayer* layer = n->item->IsSelected() ? GlowLayer_FindById(GlowLayers_Head(), n->item->GetId()) : nullptr) {
      layer->flags |= kGlowLayerMarked;
      any = true;
    }
  if (!any) return;
  {
    // The list, and each layer's channels with their keys, so that undo
    // brings the layers back whole.
    GlowStep step;
    GlowLayer* marked = nullptr;
    GlowLayers_SetHead(GlowLayers_ExtractMarked(GlowLayers_Head(), &marked));
    for (GlowLayer* layer = marked; layer;) {
      GlowLayer* next = Next(layer);
      GlowLayer_DeleteChannels(layer, true);
      delete layer;
      layer = next;
    }
  }
  FillGlowLayers();
  FillGlowMembers();
  RefreshGlowControls();
  UpdateLayoutRow(element_);
}

void DFWDialogWorld::ReorderGlowLayers() {
  ListBox* box = List(this, kGlowList);
  if (!box) return;
  GlowStep step;
  std::vector<GlowLayer*> order;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
    if (GlowLayer* layer = GlowLayer_FindById(GlowLayers_Head(), n->item->GetId())) {
      layer->flags |= kGlowLayerMarked;
      order.push_back(layer);
    }
  GlowLayer* taken = nullptr;
  GlowLayers_SetHead(GlowLayers_ExtractMarked(GlowLayers_Head(), &taken));
  for (GlowLayer* layer : order) {
    Atlas::ObjectNode* head = taken;
    taken = static_cast<GlowLayer*>(Atlas::ObjectNodeUnlink(head, layer));
    GlowLayers_Append(layer);
  }
  for (GlowLayer* layer = GlowLayers_Head(); layer; layer = Next(layer)) layer->flags &= ~kGlowLayerMarked;
}

void DFWDialogWorld::RenameGlowLayer() {
  GlowLayer* layer = SelectedLayer(this);
  if (!layer) return;
  FWStr<255> name = layer->name;
  if (!AskName(name)) return;
  {
    GlowStep step;
    GlowLayer_Rename(layer, name);
  }
  FillGlowLayers();
  Element_PostChange(kChangeRenamed, element_, 0x7fffff00);
}

void DFWDialogWorld::AddMembers() {
  GlowLayer* layer = SelectedLayer(this);
  SelectionSetAddServices* ask = SelectionSetAddDialog::Get();
  if (!layer || !ask) return;
  std::vector<SelectionSet*> sets;
  if (!ask->AskSelectionSetAdd(&sets)) return;
  {
    GlowStep step;
    for (const SelectionSet* set : sets)
      for (std::int32_t n = 1; set && n <= SelectionSet_Count(set); ++n) GlowLayer_AddMember(layer, SelectionSet_At(set, n));
  }
  FillGlowMembers();
}

void DFWDialogWorld::RemoveMembers() {
  GlowLayer* layer = SelectedLayer(this);
  ListBox* box = List(this, kMemberList);
  if (!layer || !box || !box->HasSelection()) return;
  std::vector<Element*> gone;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
    const std::int32_t row = n->item->GetId();
    if (n->item->IsSelected() && row >= 1 && row <= GlowLayer_MemberCount(layer))
      gone.push_back(layer->members[std::size_t(row - 1)].element);
  }
  {
    GlowStep step;
    for (Element* e : gone) GlowLayer_RemoveMember(layer, e);
  }
  FillGlowMembers();
}

void DFWDialogWorld::GlowListEvent(std::int32_t event) {
  ListBox* box = List(this, kGlowList);
  if (!box) return;
  switch (event) {
    case kOutlineChecksChanged: {
      GlowStep step;
      for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
        if (GlowLayer* layer = GlowLayer_FindById(GlowLayers_Head(), n->item->GetId()))
          layer->flags = n->item->IsChecked() ? layer->flags | kGlowLayerEnabled : layer->flags & ~kGlowLayerEnabled;
      break;
    }
    case kOutlineSelectionChanged: FillGlowMembers(); break;
    case kOutlineRowsMoved:
      ReorderGlowLayers();
      UpdateLayoutRow(element_);
      break;
    case kOutlineActivated: RenameGlowLayer(); break;
    default: break;
  }
  RefreshGlowControls();
}

void DFWDialogWorld::MemberListEvent(std::int32_t event) {
  ListBox* box = List(this, kMemberList);
  GlowLayer* layer = SelectedLayer(this);
  if (!box) return;
  if (event == kOutlineChecksChanged && layer) {
    GlowStep step;
    for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
      const std::int32_t row = n->item->GetId();
      if (row < 1 || row > GlowLayer_MemberCount(layer)) continue;
      std::uint32_t& flags = layer->members[std::size_t(row - 1)].flags;
      flags = n->item->IsChecked() ? flags | 1u : flags & ~1u;
    }
  }
  RefreshGlowControls();
}

void WorldDialogInstallGlowLists(DFWDialogWorld* dialog) {
  const struct {
    std::int32_t list, placeholder;
    std::uint32_t extra;
  } lists[] = {{DFWDialogWorld::kGlowList, 44, 0x1}, {DFWDialogWorld::kMemberList, 48, 0x1001}};
  for (const auto& l : lists) {
    FWView* frame = dialog->ViewMngr().FindViewById(l.placeholder);
    FWView* tree = dialog->ViewMngr().GetViewTree();
    if (!frame || !tree) continue;
    auto* box = new ListBox;
    box->Init(dialog, frame->GetFrame());
    box->SetFlags((box->GetFlags() & ~FWOutlineView::kNoMarkColumn) | FWOutlineView::kNoEditing | l.extra);
    tree->AddLastChild(box);
    box->SetItemId(l.list);
    frame->SetVisible(false);
  }
}
