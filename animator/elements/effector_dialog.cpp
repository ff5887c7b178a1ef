/*
 * Shows one effector element in a dialog and writes the user's edits back to it. The dialog and
 * the shown element are kept in two function-local statics that the methods and free functions
 * share. Rebuild evaluates the element at the current time and fills the controls; HandleControl
 * stores typed numbers, and DoControl handles popups, check boxes, buttons and lists. Bone edits
 * that affect a deformation are followed by a refresh of the elements bound to the bone.
 * CreateEffectorDialog has to run before the dialog can be opened, and a pending edit is flushed
 * before close or attach gives up the element it belongs to.
 */
#include "animator/elements/effector_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <new>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/bone_geometry.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/element_editors.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"
#include "framework/view_containers.h"

namespace {

// Entry 1 of this string list is the title pattern; its parameter 0 is replaced by the element's
// name.
constexpr std::int16_t kTitleList = 25500;
constexpr std::int32_t kSetWithUndo = 4;
// A map entry taken from an image file (else a named map).
constexpr std::int32_t kMapFromFile = 2;

// Returned by reference, so the same call serves to read the pointer and to set it.
DFWDialogEffector*& TheDialog() {
  static DFWDialogEffector* dialog = nullptr;
  return dialog;
}

// Not owned: this code sets and clears the pointer but does not delete the element.
Element*& TheElement() {
  static Element* element = nullptr;
  return element;
}

// Null both when nothing is shown and when the element has no effector record, so a non-null
// result also proves that TheElement() is set.
EffectorElement* Shown() { return TheElement() ? EffectorRecord(TheElement()) : nullptr; }

// Callers pass the old value before they overwrite it, with the size in bytes (24 for three
// doubles). Without an undo service the edit goes ahead unrecorded.
void Record(Element* e, std::int32_t field, std::int32_t size, const void* data) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, size, data);
}

// Alpha goes in the top byte: alpha 255, red 16, green 32, blue 48 gives 0xFF102030. The casts
// come before the shifts so that a large alpha is not shifted into the sign bit of an int.
std::uint32_t ColourWord(const Atlas::ColorARGB& c) {
  return std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}

bool Is(const Element* e, std::int16_t subtype) { return Element_GetSubtype(e) == subtype; }

// The scene's view of the dialog: removing the dialog's effector closes it.
class EffectorDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog may still hold an element, so visibility is tested as well as identity.
  bool Shows(const Atlas::ObjectNode* object) override {
    return TheDialog() && TheDialog()->IsVisible() && object == TheElement();
  }
  void Close() override { CloseEffectorDialog(); }
  void Refresh() override { EffectorDialogRebuild(); }
};

EffectorDialogViewer& Viewer() {
  static EffectorDialogViewer viewer;
  return viewer;
}

// The editor door's way to the dialog.
class EffectorDialogEditor final : public ElementEditor<EffectorEditorTag> {
 public:
  // False tells the caller that no editor was opened: either the dialog does not exist or the
  // element is no effector.
  bool OpenEditorFor(Element* element) override {
    if (!TheDialog() || !EffectorRecord(element)) return false;
    OpenEffectorDialogFor(element);
    return true;
  }
};

EffectorDialogEditor& Editor() {
  static EffectorDialogEditor editor;
  return editor;
}

// The bones' deformers read the bound elements again after a bone edit,
// and the skins they bind weigh again.
void ReevaluateBound(Element* e) {
  EffectorElement* r = EffectorRecord(e);
  if (!r) return;
  BoneChanged(e);
  for (const SkinBinding& b : r->skinBindings)
    if (b.bound) Element_RefreshGeometry(b.bound);
}

// Stores the bone flag word in one undo step when it changes.
bool SetBoneFlags(Element* e, std::uint32_t word) {
  // A reference into the element, so the assignment below changes the element itself. An unchanged
  // word returns before an undo step is opened, and the false result lets callers skip their
  // refresh.
  std::uint32_t& flags = e->kindData.optionWord;
  if (flags == word) return false;
  CameraUndoStep step;
  // Has to precede the assignment, after which the old word is gone.
  Record(e, 27, 4, &flags);
  flags = word;
  return true;
}

// Touches one bit and keeps the rest: word 5 with bit 2 on gives 7, and 7 with bit 2 off gives 5
// again.
std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

// The result 0 doubles as "not a flag item": callers test it in their if conditions and fall
// through to the next branch.
std::uint32_t BoneFlagOfItem(std::int32_t item) {
  switch (item) {
    case 46: return kBoneDeforms;
    case 49: return kBoneFalloffOn;
    case 58: return kBoneDeformerOption;
    case 60: return kBoneDrawnAsVolume;
    default: return 0;
  }
}

// The setting of a context-clicked item copied to another element.
void CopyEffectorSetting(Element* source, Element* target, std::int32_t item) {
  if (!source || !target || source == target) return;
  // Handled ahead of the record lookups, so a target needs no effector record here, only a channel
  // 1000. The channel counts as on for a non-zero value, and a target that already agrees is left
  // alone.
  if (item == 27) {
    const bool on = LightChannel(source, 1000) != 0;
    if (Channel_FindById(Element_GetChannels(target), 1000) && (LightChannel(target, 1000) != 0) != on)
      LightSetChannel(target, 1000, on ? 1 : 0);
    return;
  }
  EffectorElement* t = EffectorRecord(target);
  const EffectorElement* s = EffectorRecord(source);
  if (!t || !s) return;
  // A target that already has the source's subtype drops through the remaining branches unchanged,
  // since none of them takes item 3.
  if (item == 3 && Element_GetSubtype(target) != Element_GetSubtype(source)) {
    const std::int32_t old = Element_GetSubtype(target);
    Record(target, 25, 4, &old);
    Element_ConvertSubtype(target, Element_GetSubtype(source));
    CameraPostSetV();
  } else if (item == 4 && (Is(target, kEffectorSubtypeRegion) || Is(target, kEffectorSubtypeCross)) &&
             t->showRegion != s->showRegion) {
    Record(target, 22, 1, &t->showRegion);
    t->showRegion = s->showRegion;
    CameraPostSetV();
  } else if (const std::uint32_t bit = BoneFlagOfItem(item); bit && Is(target, kEffectorSubtypeBone)) {
    // Only the clicked bit is taken from the source; the target's other flags stay as they are.
    if (SetBoneFlags(target, WithBit(target->kindData.optionWord, bit, source->kindData.optionWord & bit))) {
      CameraPostSetV();
      ReevaluateBound(source);
    }
  } else if (item == 52 && Is(target, kEffectorSubtypeBone) && t->falloffShape != s->falloffShape) {
    Record(target, 28, 4, &t->falloffShape);
    t->falloffShape = s->falloffShape;
    CameraPostSetV();
    ReevaluateBound(source);
  } else if (item == 80 && Is(target, kEffectorSubtypeBone) && !(target->kindData.optionWord & kBoneOffsetFromVector)) {
    // Item 80 is an action and not a value: the target folds its own rotation, and nothing is
    // copied from the source. A bone whose offset comes from its vector is passed over, as in
    // DoControl.
    BoneFoldRotation(target);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The dialog

DFWDialogEffector::DFWDialogEffector() : TWDialog(kEffectorDialogId, 0) {
  // A missing layout is reported by throwing, which CreateEffectorDialog catches and turns into a
  // null dialog pointer.
  if (!CreateFromLayout()) throw std::bad_alloc();
  // The selection set list (1067) and the map list (1073) get the same list flags.
  for (std::int32_t id : {1067, 1073})
    if (auto* list = FWFindControl<ListBox>(this, id)) list->SetFlags(0x21001);
  SaveBounds();
}

void DFWDialogEffector::Rebuild() {
  Element* e = TheElement();
  if (!Shown()) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  // Comes before the reads below, so that the transforms and channel values shown belong to the
  // project's current frame and time.
  Element_EvaluateAtTime(e, &now);
  // Popup values count from 0 and subtypes from 1, so subtype 1 selects value 0; DoControl adds
  // the 1 back. The two mode popups below are shifted in the same way.
  LightSetPopup(this, 3, Element_GetSubtype(e) - 1);
  LightSetCheck(this, 27, LightChannel(e, 1000) != 0);
  LightSetPopup(this, 11, std::int32_t(CameraPositionMode(e)) - 1);
  double p[3] = {}, r[3] = {}, s[3] = {};
  Element_GetPosition(e, nullptr, p);
  Element_GetRotation(e, nullptr, r);
  Element_GetScale(e, nullptr, s);
  for (int i = 0; i < 3; ++i) {
    LightShowNumber(this, 8 + i, p[i]);
    LightShowNumber(this, 13 + i, r[i]);
    LightShowNumber(this, 17 + i, s[i]);
  }
  LightSetCheck(this, 20, Shown()->uniformScale);
  // Mode 0 means that the element has no second point: group 21 is hidden and its fields are not
  // filled. Otherwise the pivot supplies the second point for fields 22 to 24.
  const std::uint32_t second = CameraSecondPointMode(e);
  Dialog_SetControlVisible(this, 21, second != 0);
  if (second != 0) {
    LightSetPopup(this, 25, std::int32_t(second) - 1);
    double q[3] = {};
    Element_GetPivot(e, nullptr, q);
    for (int i = 0; i < 3; ++i) LightShowNumber(this, 22 + i, q[i]);
  }
  UpdateFieldStates();
  ShowSubtypeItems();
  ShowSubtypeValues();
  InvalidateRect(nullptr);
}

// An axis for which the channel test succeeds gets a field that cannot be edited; position,
// rotation and scale are tested separately.
void DFWDialogEffector::UpdateFieldStates() {
  Element* e = TheElement();
  if (!e) return;
  for (int i = 0; i < 3; ++i) {
    // The axes are bits 1, 2 and 4: i = 1 tests bit 2 and governs fields 9, 14 and 18.
    const std::int32_t axis = 1 << i;
    LightSetEditable(this, 8 + i, !Element_TestPositionChannel(e, axis));
    LightSetEditable(this, 13 + i, !Element_TestRotationChannel(e, axis));
    LightSetEditable(this, 17 + i, !Element_TestScaleChannel(e, axis));
  }
}

// Also called after a subtype change in DoControl, so it has to hide what no longer applies as
// well as show what does. Values are set only for the items made visible.
void DFWDialogEffector::ShowSubtypeItems() {
  Element* e = TheElement();
  EffectorElement* r = Shown();
  if (!r) return;
  const bool regionOrCross = Is(e, kEffectorSubtypeRegion) || Is(e, kEffectorSubtypeCross);
  const bool bone = Is(e, kEffectorSubtypeBone);
  Dialog_SetControlVisible(this, 4, regionOrCross);
  if (regionOrCross) LightSetCheck(this, 4, r->showRegion);
  Dialog_SetControlVisible(this, 74, bone);
  if (bone) {
    FWSetColorButtonColor(this, 75, ColourWord(r->boneColor), nullptr);
    FWSetColorButtonColor(this, 77, ColourWord(r->boneSelectedColor), nullptr);
  }
}

void DFWDialogEffector::ShowSubtypeValues() {
  Element* e = TheElement();
  EffectorElement* r = Shown();
  if (!r) return;
  const std::int16_t subtype = Element_GetSubtype(e);
  // Branches count from 0 and subtypes from 1, so subtype 1 selects branch 0.
  if (auto* page = FWFindControl<FWBranchingControl>(this, 29)) page->SelectBranch(subtype - 1);
  const bool bone = subtype == kEffectorSubtypeBone;
  Dialog_SetControlVisible(this, 61, bone);
  Dialog_SetControlVisible(this, 69, bone);
  const std::uint32_t flags = e->kindData.optionWord;
  if (subtype == kEffectorSubtypeRegion) {
    for (int i = 0; i < 3; ++i) {
      LightShowNumber(this, 32 + i, e->kindData.boxSize[i]);
      LightShowNumber(this, 36 + i, e->kindData.boxCorner[i]);
    }
  } else if (subtype == kEffectorSubtypeJoint) {
    for (int i = 0; i < 3; ++i) LightShowNumber(this, 42 + i, e->kindData.directionVector[i]);
  } else if (bone) {
    // Folding is offered only while the offset has angles of its own, the same condition under
    // which DoControl accepts item 80.
    Dialog_SetControlVisible(this, 80, !(flags & kBoneOffsetFromVector));
    for (std::int32_t item : {46, 49, 58, 60}) LightSetCheck(this, item, flags & BoneFlagOfItem(item));
    LightSetPopup(this, 52, r->falloffShape);
    // The record's caches are refilled from the channels whenever a bone is shown; HandleControl
    // updates them again after each typed value.
    r->boneParam2020Cache = LightChannel(e, 2020);
    r->boneParam2060Cache = LightChannel(e, 2060);
    r->innerRadiusCache = LightChannel(e, 2040);
    r->outerRadiusCache = LightChannel(e, 2050);
    LightShowNumber(this, 47, LightChannel(e, 2010));
    LightShowNumber(this, 59, r->boneParam2020Cache);
    LightShowNumber(this, 81, r->boneParam2060Cache);
    LightShowNumber(this, 50, r->innerRadiusCache);
    LightShowNumber(this, 51, r->outerRadiusCache);
    // With this flag the offset follows the direction vector, so the stored angles are overwritten
    // with it before fields 54 to 56 show them. Showing such a bone therefore writes to the
    // element.
    if (flags & kBoneOffsetFromVector)
      std::memcpy(e->kindData.orientationAngles, e->kindData.directionVector, sizeof(double[3]));
    for (int i = 0; i < 3; ++i) LightShowNumber(this, 54 + i, e->kindData.orientationAngles[i]);
    FillSetList();
    FillMapList();
    Dialog_SetControlActive(this, 65, EffectorHasSets(e) && FWGetListBoxHasSelection(this, 1067));
    LightSetRadio(this, 66, EffectorGetSetMode(e));
  }
}

// Builds the rows afresh, with the set's number, counted from 1, as the row id. ReadSetChecks and
// MarkSelectedSets use that id to find the entry again, so the list must be refilled after sets
// are added or removed.
void DFWDialogEffector::FillSetList() {
  auto* list = FWFindControl<ListBox>(this, 1067);
  Element* e = TheElement();
  if (!list || !e) return;
  list->RemoveAllItems();
  const std::int32_t n = EffectorSetCount(e);
  for (std::int32_t i = 1; i <= n; ++i) {
    FWDynamicString name;
    // A null set still gets a row, with an empty name. The check mark shows bit 1 of the entry's
    // flags.
    if (SelectionSet* set = EffectorSetAt(e, i)) NamedEntry_GetName(set, name);
    if (ListBoxItem* row = list->AddItem(name, i, nullptr)) row->SetChecked(EffectorSetFlagsAt(e, i) & 1u);
  }
  list->Invalidate();
  Dialog_SetControlActive(this, 65, n > 0 && FWGetListBoxHasSelection(this, 1067));
}

void DFWDialogEffector::FillMapList() {
  auto* list = FWFindControl<ListBox>(this, 1073);
  Element* e = TheElement();
  if (!list || !e) return;
  list->RemoveAllItems();
  const std::int32_t n = EffectorMapCount(e);
  for (std::int32_t i = 0; i < n; ++i) {
    GroupMapEntry* map = EffectorMapAt(e, i);
    // An absent entry gets no row, but the other ids do not shift: with entry 1 of three absent,
    // the rows carry ids 1 and 3.
    if (!map) continue;
    FWDynamicString text;
    // An entry from a file whose map is null falls back to its own name.
    if (map->entryKind == kMapFromFile && map->map)
      map->map->imageFile.GetDisplayName(text);
    else
      text.Set(map->name.CString());
    // The owning group follows in parentheses, which stay empty when the entry has no owner.
    text.AppendCString(" (");
    if (auto* group = static_cast<Element*>(map->owner)) text.Append(Element_NameString(group));
    text.AppendChar(')');
    // Rows count from 1, the map entries from 0.
    if (ListBoxItem* row = list->AddItem(text, i + 1, nullptr)) row->SetChecked(!(EffectorMapFlagsAt(e, i) & 1u));
  }
  list->Invalidate();
  Dialog_SetControlActive(this, 72, FWGetListBoxHasSelection(this, 1073));
}

// Refills the whole list, so the check marks are read again along with the texts.
void EffectorDialogRefreshMapTexts() {
  if (DFWDialogEffector* d = TheDialog(); d && Shown()) d->FillMapList();
}

namespace {

// Walks the rows of a list whose ids are the entries' numbers.
template <class F>
void ForEachRow(FWWindow* w, std::int32_t list, F each) {
  auto* box = FWFindControl<ListBox>(w, list);
  if (!box) return;
  // The next row is read after the callback returns, so the callback must not add or remove rows.
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) each(n->item->GetId(), *n->item);
}

void RecordSetList(Element* e) { Undo_RecordSetList(e, 30); }

void RecordMapList(Element* e) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObjectField(e, kEffectorFieldMapList);
}

}  // namespace

// Copies the rows' check marks into bit 1 of the set flags and returns whether any flag changed,
// so that a click that only moves the selection causes no refresh.
bool DFWDialogEffector::ReadSetChecks() {
  Element* e = TheElement();
  if (!e) return false;
  {
    CameraUndoStep step;
    // Comes before the rows are compared, so the old flags are recorded whichever row turns out to
    // differ.
    RecordSetList(e);
  }
  bool changed = false;
  ForEachRow(this, 1067, [&](std::int32_t i, ListBoxItem& row) {
    const std::uint32_t flags = EffectorSetFlagsAt(e, i);
    const std::uint32_t now = WithBit(flags, 1u, row.IsChecked());
    if (now != flags) {
      EffectorStoreSetFlags(e, i, now);
      changed = true;
    }
  });
  return changed;
}

bool DFWDialogEffector::ReadMapChecks() {
  Element* e = TheElement();
  if (!e) return false;
  bool changed = false;
  ForEachRow(this, 1073, [&](std::int32_t id, ListBoxItem& row) {
    const std::int32_t i = id - 1;
    const std::uint32_t flags = EffectorMapFlagsAt(e, i);
    // The bit has the opposite sense to the one in the set list: a checked map row clears it and
    // an unchecked row sets it.
    const std::uint32_t now = WithBit(flags, 1u, !row.IsChecked());
    if (now == flags) return;
    // Recorded once, at the first row that differs and before its flag is written. That record
    // covers the later rows too, and a pass without differences records nothing.
    if (!changed) {
      CameraUndoStep step;
      RecordMapList(e);
    }
    EffectorMapSetFlagsAt(e, i, now);
    changed = true;
  });
  return changed;
}

// Carries the list selection over to the entries' mark bit, by which the purge finds them. False
// means that nothing was selected and no flag was touched.
bool DFWDialogEffector::MarkSelectedSets() {
  Element* e = TheElement();
  if (!e || !FWGetListBoxHasSelection(this, 1067)) return false;
  ForEachRow(this, 1067, [&](std::int32_t i, ListBoxItem& row) {
    // Unselected rows have the mark cleared, so a mark left from an earlier pass cannot take an
    // extra entry out.
    EffectorStoreSetFlags(e, i, WithBit(EffectorSetFlagsAt(e, i), kEffectorEntryMarked, row.IsSelected()));
  });
  return true;
}

bool DFWDialogEffector::MarkSelectedMaps() {
  Element* e = TheElement();
  if (!e || !FWGetListBoxHasSelection(this, 1073)) return false;
  ForEachRow(this, 1073, [&](std::int32_t id, ListBoxItem& row) {
    EffectorMapSetFlagsAt(e, id - 1, WithBit(EffectorMapFlagsAt(e, id - 1), kEffectorEntryMarked, row.IsSelected()));
  });
  return true;
}

bool DFWDialogEffector::RemoveSelectedSets() {
  Element* e = TheElement();
  if (!e || !FWGetListBoxHasSelection(this, 1067)) return false;
  CameraUndoStep step;
  // Recorded before marking and purging, while the list still holds the entries that are about to
  // go. The step stays open until the method returns, so it spans the whole removal.
  RecordSetList(e);
  MarkSelectedSets();
  EffectorSetListPurge(e);
  return true;
}

bool DFWDialogEffector::RemoveSelectedMaps() {
  Element* e = TheElement();
  if (!e || !FWGetListBoxHasSelection(this, 1073)) return false;
  // Recorded, unlike the plain removal: Undo after it would otherwise
  // restore the edits before it but not the rows.
  CameraUndoStep step;
  RecordMapList(e);
  // The rows must still match the entries here: their ids are positions in the map list, which the
  // purge changes. The caller refills the list afterwards.
  MarkSelectedMaps();
  EffectorMapListPurge(e);
  return true;
}

bool DFWDialogEffector::AddSets() {
  Element* e = TheElement();
  SelectionSetAddServices* ask = SelectionSetAddDialog::Get();
  if (!e || !ask) return false;
  std::vector<SelectionSet*> sets;
  const std::int32_t n = EffectorSetCount(e);
  // The present sets go in as the first n entries, so whatever the dialog appends starts at index
  // n.
  for (std::int32_t i = 1; i <= n; ++i) sets.push_back(EffectorSetAt(e, i));
  if (!ask->AskSelectionSetAdd(&sets)) return false;
  std::vector<SelectionSet*> added;
  // A set is taken only if it is not null, not among the first n and not already taken. With A and
  // B present, a result of A, B, C, A, C adds C once.
  for (std::size_t i = std::size_t(n); i < sets.size(); ++i)
    if (sets[i] && std::find(sets.begin(), sets.begin() + n, sets[i]) == sets.begin() + n &&
        std::find(added.begin(), added.end(), sets[i]) == added.end())
      added.push_back(sets[i]);
  // Returning here keeps an empty choice from opening an undo step.
  if (added.empty()) return false;
  CameraUndoStep step;
  RecordSetList(e);
  for (SelectionSet* set : added) EffectorAddSet(e, set);
  return true;
}

void DFWDialogEffector::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  Element* e = TheElement();
  EffectorElement* r = Shown();
  if (!view || !r) return;
  const std::int32_t item = view->GetItemId();
  const std::int16_t subtype = Element_GetSubtype(e);
  double v = 0;
  // Starts v at the current value and lets the field replace it. On false the branches return
  // before an undo step is opened, so the element stays unchanged.
  auto read = [&](std::int32_t rule, double current) {
    v = current;
    return Dialog_GetFloatField(this, item, rule, v, nullptr);
  };
  double p[3] = {};
  if (item >= 8 && item <= 10) {
    Element_GetPosition(e, nullptr, p);
    if (!read(4, p[item - 8])) return;
    p[item - 8] = v;
    CameraUndoStep step;
    // The mask limits the store to the edited axis: field 9 is index 1 and mask 2. The other two
    // components in p are only what was read.
    Element_SetPosition(e, p, 1u << (item - 8), kSetWithUndo);
  } else if (item >= 13 && item <= 15) {
    Element_GetRotation(e, nullptr, p);
    if (!read(4, p[item - 13])) return;
    p[item - 13] = v;
    CameraUndoStep step;
    Element_SetRotation(e, p, 1u << (item - 13), kSetWithUndo);
  } else if ((item >= 17 && item <= 19) || (item >= 22 && item <= 24)) {
    const bool scale = item <= 19;
    const std::int32_t first = scale ? 17 : 22;
    scale ? Element_GetScale(e, nullptr, p) : Element_GetPivot(e, nullptr, p);
    if (!read(4, p[item - first])) return;
    // With uniformScale on, the first field spreads its value: typing 2 in field 17 stores 2 on
    // all three axes. Typing in field 18 still changes its own axis alone.
    const bool all = item == first && r->uniformScale;
    CameraUndoStep step;
    for (int i = 0; i < 3; ++i) {
      if (!all && i != item - first) continue;
      p[i] = v;
      scale ? Element_SetScale(e, p, 1u << i, kSetWithUndo) : Element_SetPivot(e, p, 1u << i, kSetWithUndo);
      // The first field already shows the typed number; only the two that follow it have to be
      // brought up to date.
      if (all && i > 0) LightShowNumber(this, first + i, v);
    }
  } else if (subtype == kEffectorSubtypeRegion && ((item >= 32 && item <= 34) || (item >= 36 && item <= 38))) {
    const bool size = item <= 34;
    double* box = size ? e->kindData.boxSize : e->kindData.boxCorner;
    const std::int32_t i = item - (size ? 32 : 36);
    if (!read(size ? 3 : 4, box[i])) return;
    {
      CameraUndoStep step;
      // The pointer leads into the element, so all three doubles are recorded before one of them
      // is overwritten.
      Record(e, size ? 20 : 21, 24, box);
      box[i] = v;
    }
    LightShowNumber(this, item, v);
    // The region is derived from the box, so it is set again before the geometry is refreshed.
    EffectorSetRegionFromBox(e);
    Element_RefreshGeometry(e);
    CameraPostSetV();
  } else if (subtype == kEffectorSubtypeJoint && item >= 42 && item <= 44) {
    double vec[3];
    // Edited in a copy, because the value is stored through channel 2070 as a whole vector. An
    // element without that channel keeps its old vector.
    std::memcpy(vec, e->kindData.directionVector, sizeof vec);
    if (!read(4, vec[item - 42])) return;
    vec[item - 42] = v;
    {
      CameraUndoStep step;
      if (Channel* c = Channel_FindById(Element_GetChannels(e), 2070)) Channel_SetValue(c, ValueTypeThree, vec, kSetWithUndo);
    }
    CameraPostSetV();
  } else if (subtype == kEffectorSubtypeBone && item == 47) {
    // Read before the channel is set, since both the undo record and EffectorLengthChanged need
    // the old length.
    const double old = LightChannel(e, 2010);
    if (!read(3, old)) return;
    {
      CameraUndoStep step;
      Record(e, 32, 8, &old);
      LightSetChannel(e, 2010, v);
      // Kept inside the step, so that what follows from the new length belongs to the same edit as
      // the length itself.
      EffectorLengthChanged(e, old, v);
    }
    LightShowNumber(this, item, v);
    ReevaluateBound(e);
    CameraPostSetV();
  } else if (subtype == kEffectorSubtypeBone && (item == 50 || item == 51)) {
    const std::int32_t id = item == 50 ? 2040 : 2050;
    if (!read(3, LightChannel(e, id))) return;
    {
      CameraUndoStep step;
      LightSetChannel(e, id, v);
      // Typing a radius also turns the falloff on, inside the step that stores the radius. If the
      // flag is already set, SetBoneFlags does nothing.
      SetBoneFlags(e, e->kindData.optionWord | kBoneFalloffOn);
    }
    (item == 50 ? r->innerRadiusCache : r->outerRadiusCache) = v;
    LightShowNumber(this, item, v);
    ReevaluateBound(e);
    CameraPostSetV();
  } else if (subtype == kEffectorSubtypeBone && (item == 59 || item == 81)) {
    const std::int32_t id = item == 59 ? 2020 : 2060;
    if (!read(3, LightChannel(e, id))) return;
    {
      CameraUndoStep step;
      LightSetChannel(e, id, v);
    }
    (item == 59 ? r->boneParam2020Cache : r->boneParam2060Cache) = v;
    ReevaluateBound(e);
    CameraPostSetV();
  } else if (subtype == kEffectorSubtypeBone && item >= 54 && item <= 56) {
    double* angles = e->kindData.orientationAngles;
    if (!read(4, angles[item - 54])) return;
    // The offset has two homes. With this flag it is the direction vector, stored through channel
    // 2070; without it the angles are the element's own field, recorded as a whole and changed in
    // place.
    if (e->kindData.optionWord & kBoneOffsetFromVector) {
      double vec[3];
      std::memcpy(vec, e->kindData.directionVector, sizeof vec);
      vec[item - 54] = v;
      CameraUndoStep step;
      if (Channel* c = Channel_FindById(Element_GetChannels(e), 2070)) Channel_SetValue(c, ValueTypeThree, vec, kSetWithUndo);
      // Keeps the stored angles equal to the vector, as ShowSubtypeValues does when it shows the
      // bone.
      std::memcpy(angles, vec, sizeof vec);
    } else {
      CameraUndoStep step;
      Record(e, 29, 24, angles);
      angles[item - 54] = v;
    }
    ReevaluateBound(e);
    CameraPostSetV();
  }
}

bool DFWDialogEffector::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  Element* e = TheElement();
  EffectorElement* r = Shown();
  // A control that is not a view, or a click while no effector is shown, is left to the base
  // dialog. Below, true means that the click was dealt with, even if nothing changed.
  if (!view || !r) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  const std::int16_t subtype = Element_GetSubtype(e);
  if (item == 3) {
    const std::int32_t chosen = FWGetPopupValue(this, 3) + 1;
    // The range test keeps a popup value outside the list from being used as a subtype, and
    // choosing the present subtype again does nothing.
    if (chosen != subtype && chosen >= kEffectorSubtypeRegion && chosen <= kEffectorSubtypeBone) {
      {
        CameraUndoStep step;
        // Widened first, because the record takes four bytes and the subtype held here has only
        // two.
        const std::int32_t old = subtype;
        Record(e, 25, 4, &old);
        Element_ConvertSubtype(e, std::int16_t(chosen));
      }
      CameraPostSetV();
      // The new subtype changes which items apply and which page is in front, so both parts are
      // shown again.
      ShowSubtypeItems();
      ShowSubtypeValues();
    }
  } else if (item == 4 && (subtype == kEffectorSubtypeRegion || subtype == kEffectorSubtypeCross)) {
    const std::uint8_t on = FWGetCheckBoxValue(this, 4) ? 1 : 0;
    if (on != r->showRegion) {
      CameraUndoStep step;
      Record(e, 22, 1, &r->showRegion);
      r->showRegion = on;
      CameraPostSetV();
    }
  } else if (item == 20) {
    // Stored directly, without an undo step or a posted change; it steers how HandleControl
    // spreads a typed scale.
    r->uniformScale = FWGetCheckBoxValue(this, 20) ? 1 : 0;
  } else if (item == 27) {
    const bool on = FWGetCheckBoxValue(this, 27);
    // Compared as on or off, because the channel holds a number: a value of 0.5 counts as on and
    // is not replaced by 1 when the box is checked.
    if (on != (LightChannel(e, 1000) != 0)) {
      CameraUndoStep step;
      LightSetChannel(e, 1000, on ? 1 : 0);
    }
  } else if (const std::uint32_t bit = BoneFlagOfItem(item); bit && subtype == kEffectorSubtypeBone) {
    if (SetBoneFlags(e, WithBit(e->kindData.optionWord, bit, FWGetCheckBoxValue(this, item)))) {
      CameraPostSetV();
      ReevaluateBound(e);
    }
  } else if (item == 52 && subtype == kEffectorSubtypeBone) {
    const std::int32_t shape = FWGetPopupValue(this, 52);
    if (shape != r->falloffShape) {
      CameraUndoStep step;
      Record(e, 28, 4, &r->falloffShape);
      r->falloffShape = shape;
      CameraPostSetV();
      ReevaluateBound(e);
    }
  } else if ((item == 75 || item == 77) && subtype == kEffectorSubtypeBone) {
    std::uint8_t argb[4] = {};
    if (!Dialog_GetColorButtonValue(this, item, argb)) return true;
    const Atlas::ColorARGB chosen{argb[0], argb[1], argb[2], argb[3]};
    Atlas::ColorARGB& current = item == 75 ? r->boneColor : r->boneSelectedColor;
    // Choosing the present colour again counts as handled but opens no undo step.
    if (std::memcmp(&chosen, &current, sizeof chosen) == 0) return true;
    // Recorded, unlike the colour buttons of the other dialogs: Undo after a
    // colour edit would otherwise restore the edits before it but not this.
    {
      CameraUndoStep step;
      // The undo field covers the pair, so both old colours are recorded even though one changes.
      Atlas::ColorARGB both[2] = {r->boneColor, r->boneSelectedColor};
      Record(e, kEffectorFieldBoneColours, sizeof both, both);
      // The colour that was not edited is passed as null.
      EffectorSetBoneColors(e, item == 75 ? &chosen : nullptr, item == 77 ? &chosen : nullptr);
    }
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  } else if ((item == 64 || item == 65) && subtype == kEffectorSubtypeBone) {
    // False covers a cancelled dialog, a choice with nothing new and an empty selection; the list
    // and the bound elements then stay as they are.
    if (item == 64 ? AddSets() : RemoveSelectedSets()) {
      FillSetList();
      CameraPostSetV();
      ReevaluateBound(e);
    }
  } else if (item == 66 && subtype == kEffectorSubtypeBone) {
    const std::int32_t mode = FWGetRadioButtonSetValue(this, 66);
    // A negative value is not a mode and is ignored, as is the mode already in force.
    if (mode >= 0 && mode != EffectorGetSetMode(e)) {
      {
        CameraUndoStep step;
        RecordSetList(e);  // the set list's record carries the rule
        EffectorSetSetMode(e, mode);
      }
      // Without sets the rule has nothing to act on, so the bound elements need no refresh.
      if (EffectorHasSets(e)) {
        CameraPostSetV();
        ReevaluateBound(e);
      }
    }
  } else if (item == 72 && subtype == kEffectorSubtypeBone) {
    if (RemoveSelectedMaps()) {
      ReevaluateBound(e);
      FillMapList();
      CameraPostSetV();
    }
  } else if (item == 1067) {
    // Clicks on the list arrive here whether they change a check mark or the selection. Only a
    // changed mark refreshes the bound elements, while the remove button's state is set again each
    // time.
    if (ReadSetChecks()) {
      CameraPostSetV();
      ReevaluateBound(e);
    }
    Dialog_SetControlActive(this, 65, FWGetListBoxHasSelection(this, 1067));
  } else if (item == 1073) {
    if (ReadMapChecks()) {
      ReevaluateBound(e);
      CameraPostSetV();
    }
    Dialog_SetControlActive(this, 72, FWGetListBoxHasSelection(this, 1073));
  } else if (item == 80 && subtype == kEffectorSubtypeBone && !(e->kindData.optionWord & kBoneOffsetFromVector)) {
    {
      CameraUndoStep step;
      BoneFoldRotation(e);
    }
    // Folding affects the rotation as well as the offset angles, so both sets of fields are filled
    // again, with the rotation read back from the element.
    double rot[3] = {};
    Element_GetRotation(e, nullptr, rot);
    for (int i = 0; i < 3; ++i) {
      LightShowNumber(this, 54 + i, e->kindData.orientationAngles[i]);
      LightShowNumber(this, 13 + i, rot[i]);
    }
  } else {
    return TWDialog::DoControl(control);
  }
  return true;
}

bool DFWDialogEffector::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !Shown()) return TWDialog::DoControlContextClick(control);
  const std::int32_t item = view->GetItemId();
  // The items listed are the settings that CopyEffectorSetting can carry over; a context click on
  // any other item goes to the base dialog.
  switch (item) {
    case 3: case 4: case 46: case 49: case 52: case 58: case 60: case 80:
      LightApplyToOthers(CopyEffectorSetting, TheElement(), item, false);
      return true;
    case 27: LightApplyToOthers(CopyEffectorSetting, TheElement(), item, true); return true;
    default: return TWDialog::DoControlContextClick(control);
  }
}

// ---------------------------------------------------------------------------
// Module operations

bool CreateEffectorDialog() {
  // Returns true even if the dialog could not be built. The null pointer is the sign of that,
  // which is why the functions below test TheDialog() before using it.
  TheElement() = nullptr;
  try {
    TheDialog() = new DFWDialogEffector;
    // Registered only once the dialog exists, so a failed construction leaves neither the viewer
    // nor the editor in place.
    SceneViewer_Register(kViewerEffectorDialog, &Viewer());
    EffectorEditor::Install(&Editor());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DestroyEffectorDialog() {
  // The slot is cleared only if it still holds this editor, so one installed by others stays. Both
  // hooks are withdrawn before the dialog is deleted.
  if (EffectorEditor::Get() == &Editor()) EffectorEditor::Install(nullptr);
  SceneViewer_Register(kViewerEffectorDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheElement() = nullptr;
}

DFWDialogEffector* EffectorDialog() { return TheDialog(); }

void OpenEffectorDialogFor(Element* effector) {
  DFWDialogEffector* d = TheDialog();
  if (!d || !EffectorRecord(effector)) return;
  // The first callback switches the element, and the second fills the title and the controls. Both
  // of the latter read TheElement(), so they depend on the switch having been made.
  ElementDialog_ShowFor(
      d, effector, [&] { TheElement() = effector; },
      [] {
        EffectorDialogSetTitle();
        EffectorDialogRebuild();
      });
}

void CloseEffectorDialog() {
  DFWDialogEffector* d = TheDialog();
  if (!d) return;
  d->Hide();
  // Must come before the element is cleared: HandleControl ignores a control once no effector is
  // shown, so a pending edit would be lost.
  d->FlushPendingControl();
  TheElement() = nullptr;
}

void EffectorDialogAttachElement(Element* effector) {
  // Flushed while the old element is still attached, so that a pending edit does not land on the
  // new one.
  if (DFWDialogEffector* d = TheDialog()) d->FlushPendingControl();
  TheElement() = effector;
}

// Does not flush first, unlike closing and attaching, so an edit still pending is not written to
// the departing element.
void EffectorDialogDetachElement() { TheElement() = nullptr; }
Element* EffectorDialogElement() { return TheElement(); }
// The null test matters while nothing is shown, when a null argument would otherwise equal the
// null pointer held here.
bool IsEffectorDialogElement(const Element* element) { return element && element == TheElement(); }

void EffectorDialogSetTitle() {
  DFWDialogEffector* d = TheDialog();
  if (!d || !TheElement()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  title.SubstituteParam(Element_NameString(TheElement()), 0);
  d->SetTitle(title, true);
}

void EffectorDialogRebuild() {
  // Does nothing without a dialog; Rebuild itself returns early when no effector is attached.
  if (DFWDialogEffector* d = TheDialog()) d->Rebuild();
}
