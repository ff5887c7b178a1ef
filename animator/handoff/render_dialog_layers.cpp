// The render dialog's layer sets: the set list, the shader list of the one
// selected set, their buttons and the layer rendering switch.  Every edit of
// the sets is one undo step.
#include <cstring>
#include <vector>

#include <string>

#include "animator/dialogs/selection_set_add_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/render_dialog.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/shell/app_services.h"
#include "base/files/fs_folders.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/list_box.h"
#include "framework/drag_drop.h"

namespace {

// These numbers identify the dialog's controls, a folder and string lists by value, so each has to
// match its counterpart outside the code.
constexpr std::int32_t kAddSets = 88;
constexpr std::int32_t kDeleteSets = 89;
constexpr std::int32_t kShaderTitle = 92;
constexpr std::int32_t kAddShader = 93;
constexpr std::int32_t kDeleteShaders = 94;
constexpr std::int32_t kLayersOn = 97;
constexpr std::int32_t kShaderFolder = 1001;
constexpr std::int16_t kChooserTitles = 25126;
constexpr std::int16_t kAlerts = 25102;

LayerSetList& Sets() { return ProjectLayerSets(); }

void SetBit(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

template <class Rows>
void ForEachRow(ListBox* list, Rows rows) {
  // The link to the next row is read after the callback returns, so a callback must not remove the
  // row it is given.
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows(*n->item);
}

template <class Edit>
void EditSets(Edit edit) {
  EditRenderSettings([&] { edit(Sets()); });
}

// The entries in the order of the rows, whose ids are the entries'
// positions; false when the order is the same or a row names none.
template <class Entry>
bool TakeRowOrder(ListBox* list, std::vector<Entry>& entries) {
  // order[i] is the old position of the entry now shown in row i: A, B, C dragged to C, A, B gives
  // 2, 0, 1.
  std::vector<std::size_t> order;
  ForEachRow(list, [&](ListBoxItem& row) { order.push_back(std::size_t(row.GetId())); });
  std::vector<bool> seen(entries.size(), false);
  // A missing row would cost an entry in the rebuilt vector, so differing counts are refused.
  if (order.size() != entries.size()) return false;
  bool moved = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // With equal counts, ids in range and no id seen twice, the order is a full permutation and
    // the moves below take each entry once. A negative id turns into a huge unsigned number and
    // fails the range test.
    if (order[i] >= entries.size() || seen[order[i]]) return false;
    seen[order[i]] = true;
    moved = moved || order[i] != i;
  }
  if (!moved) return false;
  std::vector<Entry> reordered;
  reordered.reserve(entries.size());
  // Moving starts once no check can fail any more, so a false return leaves `entries` as they
  // were.
  for (std::size_t i : order) reordered.push_back(std::move(entries[i]));
  entries = std::move(reordered);
  return true;
}

constexpr Atlas::FourCC kSelectionSetDrag = Atlas::MakeFourCC("SETS");

bool SelectionSetExists(std::int32_t id) {
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(s->next))
    if (s->id == id) return true;
  return false;
}

// The set list's drop target: it takes selection sets.
class LayerSetsDrop final : public ListBoxDrop {
 public:
  bool CanAccept(FWDragBundle* bundle) override { return bundle && bundle->HasScrap(kSelectionSetDrag); }
  void Drop(FWDragBundle* bundle, ListBox*) override {
    // The drop object is static and outlives a dialog, so it keeps no pointer to one, looks it up
    // at the drop and does nothing when there is none.
    if (DFWDialogRender* dialog = RenderDialog()) dialog->DropSelectionSets(bundle);
  }
  bool StartDrag(FWEvent*, ListBox*) override { return false; }
};

}  // namespace

void DFWDialogRender::SetRowsMoved() {
  // Reordering is tried on a copy, so a refused or unchanged order touches neither the project nor
  // the undo steps.
  std::vector<LayerSet> sets = Sets().sets;
  if (!TakeRowOrder(sets_, sets)) return;
  EditSets([&](LayerSetList& list) { list.sets = std::move(sets); });
  // Row ids are positions and are stale after the move; without new rows the next SetListChanged
  // would write flags to the wrong sets.
  LoadLayerSets();
}

void DFWDialogRender::ShaderRowsMoved() {
  LayerSet* current = Sets().CurrentSet();
  if (!current) return;
  std::vector<LayerShader> shaders = current->shaders;
  if (!TakeRowOrder(shaders_, shaders)) return;
  EditSets([&](LayerSetList&) { current->shaders = std::move(shaders); });
  LoadShaderList();
}

bool DFWDialogRender::DropSelectionSets(FWDragBundle* bundle) {
  if (!bundle) return false;
  std::vector<std::int32_t> ids;
  for (std::size_t i = 0; i < bundle->Count(); ++i) {
    const FWDragScrap* item = bundle->At(i);
    if (!item || item->GetType() != kSelectionSetDrag) continue;
    const void* bytes = nullptr;
    std::uint32_t length = 0;
    item->GetData(&bytes, &length);
    // One id an item; anything else is no selection set of ours.
    if (!bytes || length != sizeof(std::int32_t)) continue;
    std::int32_t id = 0;
    // The data comes as untyped bytes with no promise of alignment, so the id is copied out and
    // not read through a cast pointer.
    std::memcpy(&id, bytes, sizeof id);
    if (SelectionSetExists(id)) ids.push_back(id);
  }
  if (ids.empty()) return false;
  EditSets([&](LayerSetList& list) { list.AddForSelectionSets(ids); });
  LoadLayerSets();
  return true;
}

void DFWDialogRender::EditCurrentShaderParameters() {
  const LayerShader* shader = Sets().CurrentShader();
  ShaderDialogServices* dialogs = ShaderDialogs::Get();
  if (!shader || !dialogs) return;
  // Edited on a copy with the template's layout: Cancel changes nothing.
  LayerShader edited = *shader;
  edited.ReloadTemplate();
  // Cancel and a confirmed dialog that changed nothing both end here, without an undo step.
  // Parameters changed by the reload do count, since the comparison is with the stored ones.
  if (!dialogs->EditShaderParameters(edited.file, edited.parameters) || edited.parameters == shader->parameters)
    return;
  EditSets([&](LayerSetList& list) {
    if (LayerShader* current = list.CurrentShader()) current->parameters = std::move(edited.parameters);
  });
}

ListBoxDrop& RenderDialogSetsDrop() {
  // Built at the first call and kept to the program's end, so the reference stays good from one
  // dialog to the next.
  static LayerSetsDrop drop;
  return drop;
}

// Rebuilds both lists from the project. A row's id is its set's index, which SetListChanged and
// TakeRowOrder use to get back to the set.
void DFWDialogRender::LoadLayerSets() {
  LayerSetList& list = Sets();
  sets_->RemoveAllItems();
  for (std::size_t i = 0; i < list.sets.size(); ++i) {
    const LayerSet& set = list.sets[i];
    FWDynamicString name;
    set.GetName(name);
    ListBoxItem* row = sets_->AddItem(name, std::int32_t(i), nullptr);
    // A set whose row could not be added is passed over; its flags stay as they are, and
    // TakeRowOrder refuses to reorder until the counts agree.
    if (!row) continue;
    // Stored as off, shown as on: a set with no flags has a checked row.
    row->SetChecked(!(set.flags & kLayerOff));
    row->SetSelected(set.flags & kLayerSelected);
    row->SetMarked(set.flags & kLayerWithoutShaders);
  }
  sets_->SetFrame(sets_->GetFrame());
  FWSetCheckBoxValue(this, kLayersOn, list.RenderingOn(), nullptr);
  LoadShaderList();
}

void DFWDialogRender::LoadShaderList() {
  shaders_->RemoveAllItems();
  if (const LayerSet* set = Sets().CurrentSet())
    for (std::size_t i = 0; i < set->shaders.size(); ++i) {
      const LayerShader& shader = set->shaders[i];
      ListBoxItem* row = shaders_->AddItem(shader.file.Leaf(), std::int32_t(i), nullptr);
      if (!row) continue;
      row->SetChecked(shader.Enabled());
      row->SetSelected(shader.flags & kLayerSelected);
    }
  shaders_->SetFrame(shaders_->GetFrame());
  UpdateLayerControls();
}

void DFWDialogRender::UpdateLayerControls() {
  const LayerSet* current = Sets().CurrentSet();
  bool anySelected = false;
  for (const LayerSet& set : Sets().sets) anySelected = anySelected || (set.flags & kLayerSelected);
  FWDynamicString title("Layer Shaders");
  if (current) {
    FWDynamicString name;
    current->GetName(name);
    title = "Shaders of ";
    title += name;
  }
  Dialog_SetControlText(this, kShaderTitle, title, nullptr);
  // A current set whose selectionSet is 0 turns the button off, because DeleteLayerSets would pass
  // it over. With no current set, one selected set is enough to turn it on.
  Dialog_SetControlActive(this, kDeleteSets, anySelected && !(current && current->selectionSet == 0));
  Dialog_SetControlActive(this, kAddShader, current != nullptr);
  Dialog_SetControlActive(this, kDeleteShaders, current && current->HasSelectedShader());
}

void DFWDialogRender::SetListChanged() {
  std::vector<LayerSet>& sets = Sets().sets;
  ForEachRow(sets_, [&](ListBoxItem& row) {
    const std::size_t i = std::size_t(row.GetId());
    // This return leaves the lambda alone, so an id past the end skips its row and the walk goes
    // on.
    if (i >= sets.size()) return;
    SetBit(sets[i].flags, kLayerSelected, row.IsSelected());
    SetBit(sets[i].flags, kLayerOff, !row.IsChecked());
    SetBit(sets[i].flags, kLayerWithoutShaders, row.IsMarked());
  });
  // The selection may now name another current set, so the shader list is rebuilt. The set rows
  // are left standing, as they already show the new state.
  LoadShaderList();
}

void DFWDialogRender::ShaderListChanged() {
  LayerSet* set = Sets().CurrentSet();
  if (!set) return;
  ForEachRow(shaders_, [&](ListBoxItem& row) {
    const std::size_t i = std::size_t(row.GetId());
    if (i >= set->shaders.size()) return;
    SetBit(set->shaders[i].flags, kLayerSelected, row.IsSelected());
    SetBit(set->shaders[i].flags, kLayerOff, !row.IsChecked());
  });
  UpdateLayerControls();
}

void DFWDialogRender::LayerSwitchClicked() {
  const bool on = FWGetCheckBoxValue(this, kLayersOn);
  if (on == Sets().RenderingOn()) return;
  EditSets([&](LayerSetList& list) { SetBit(list.flags, kLayerOff, !on); });
}

void DFWDialogRender::AddLayerSets() {
  SelectionSetAddServices* ask = SelectionSetAddDialog::Get();
  std::vector<SelectionSet*> chosen;
  if (!ask || !ask->AskSelectionSetAdd(&chosen) || chosen.empty()) return;
  std::vector<std::int32_t> ids;
  for (const SelectionSet* set : chosen)
    if (set) ids.push_back(set->id);
  EditSets([&](LayerSetList& list) { list.AddForSelectionSets(ids); });
  LoadLayerSets();
}

void DFWDialogRender::DeleteLayerSets() {
  // Ids are gathered first, since removing sets while this loop walks the vector would invalidate
  // its iterators. A selected set whose selectionSet is 0 stays.
  std::vector<std::int32_t> ids;
  for (const LayerSet& set : Sets().sets)
    if ((set.flags & kLayerSelected) && set.selectionSet != 0) ids.push_back(set.selectionSet);
  if (ids.empty()) return;
  EditSets([&](LayerSetList& list) {
    for (std::int32_t id : ids) list.RemoveForSelectionSet(id);
  });
  LoadLayerSets();
}

void DFWDialogRender::DeleteLayerShaders() {
  LayerSet* set = Sets().CurrentSet();
  if (!set || !set->HasSelectedShader()) return;
  EditSets([&](LayerSetList&) {
    std::erase_if(set->shaders, [](const LayerShader& s) { return (s.flags & kLayerSelected) != 0; });
  });
  // Erasing closes the gaps: with A, B, C and B selected, C moves from index 2 to 1, so the rows
  // need new ids.
  LoadShaderList();
}

// The first time, the file chooser starts in the folder of the layer shader
// library found under the shader folder; later, where the last one was.
void DFWDialogRender::AddLayerShader() {
  LayerSet* set = Sets().CurrentSet();
  if (!set) return;
  // If the search finds nothing the folder stays empty, the chooser gets an empty start path and a
  // later call searches again.
  if (shaderFolder_.IsEmpty()) {
    Atlas::FS_Locator folder;
    Atlas::FS_ResolveFolder(kShaderFolder, folder);
    if (!folder.IsEmpty() && FindFileInTree(FWDynamicString("TW_Layers.shl"), folder)) shaderFolder_ = folder;
  }
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kChooserTitles, 19);
  std::int32_t filter = -1;
  std::string path;
  if (!dialogs->RunOpenDialog(title.CString(), {{"All Files", {Atlas::MakeFourCC("****")}}},
                              shaderFolder_.IsEmpty() ? std::string() : shaderFolder_.PathString(), filter, path))
    return;
  const Atlas::FS_Locator file(path.c_str());
  if (file.IsEmpty() || !IsLayerShaderPlugIn(file)) {
    FWDynamicString text;
    GetIndStringToFWString(text, kAlerts, 182);
    // A path that gave no locator has no leaf to show, so the alert names the whole path instead.
    text.SubstituteParam(FWDynamicString(file.IsEmpty() ? path.c_str() : file.Leaf().CString()), 0);
    ShowAlert(kAlertNote, text);
    return;
  }
  LayerShader shader;
  shader.file = file;
  shader.ReloadTemplate();
  // The new shader goes to the end of the set. It is moved from here, so the folder below is taken
  // from `file`.
  EditSets([&](LayerSetList&) { set->shaders.push_back(std::move(shader)); });
  shaderFolder_ = file;
  shaderFolder_.RemoveLeaf();
  LoadShaderList();
}
