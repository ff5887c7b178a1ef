/*
 * Edits the morph sets of the element that MorphDialogElement() returns and shows the morphed
 * groups in a preview. Controls are known by id: DoControl handles the fixed ids and sends ids
 * from kMorphRowBase up to RowControl, which finds the record by its position in the current set,
 * so rows hold no record pointers. currentSet_ is a 1-based position with 0 for no set; code that
 * adds or removes sets has to bring it in line before FillSetPopup, UpdateSetControls and ShowRows
 * run. previewFrame_, playing_ and direction_ are shared by idle time, the jog and the play
 * buttons, and UpdatePreviewGeometry turns a frame into vertices before RedrawPreview.
 */
#include "animator/deformers/morph_dialog/morph_dialog.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/channels/path_window_commands.h"
#include "animator/deformers/morph_evaluator.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/display_mesh_passes.h"
#include "animator/files/object_file_import.h"
#include "animator/groups/model_dialog.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/view_manager.h"

using Atlas::ObjectNode;

namespace {

// kRowTemplate is the first of five consecutive ids, 6 to 10, which the code reaches as
// kRowTemplate + i. kJog and the ids from kFirstFrame to kZoomButton are given to controls that
// the constructor puts over placeholders.
constexpr std::int32_t kPreviewView = 3, kRowsArea = 5, kRowTemplate = 6, kAddButton = 11, kRemoveButton = 12,
                       kCurvesButton = 13, kNewCurvesBox = 14, kCurveKindPopup = 15, kNewSetButton = 17,
                       kDeleteSetButton = 18, kSetPopup = 19, kRenameButton = 20, kJogPlaceholder = 22,
                       kFollowBox = 28, kFileText = 30, kMatchPopup = 31, kReloadButton = 32, kJog = 1022,
                       kFirstFrame = 1023, kPlayBackward = 1024, kPlayStop = 1025, kPlayForward = 1026,
                       kLastFrame = 1027, kOptionsButton = 1033, kZoomButton = 1034, kProjectionButton = 1035;
constexpr std::int16_t kAlertList = 25102, kTooManyRecords = 134, kNotAnObjectFile = 138;
constexpr std::int16_t kNoSetList = 25206, kNoSetItem = 3, kSetItemList = 25200, kSetItem = 8;
constexpr std::int16_t kNameList = 30009, kNewSetName = 17, kTipList = 25602;
constexpr std::int32_t kCurveTable = 1010, kMaxRecords = 10, kNameLength = 255;
constexpr std::uint32_t kMask = kPreviewModelMask;
// Bits tested in the result of ModifierKeysHeld().
constexpr std::uint32_t kAlt = 1u << 0, kShift = 1u << 1;

FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

void NoteAlert(std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, ListText(kAlertList, item));
}

// A field set without a context is not drawn again by itself.
void ShowWeightText(FWWindow* w, std::int32_t id, double weight) {
  FWSetEditTextFloatDigits(w, id, weight, 3, nullptr);
  Dialog_InvalidateControl(w, id);
}

// At least 1 even for a scene without frames, so the clamps to 1..LastFrame() never get an upper
// bound below the lower one, which std::clamp does not allow.
std::int32_t LastFrame() { return std::max(1, Time_FrameCount()); }

// A null time gives the weight stored in the record. The callers pass null when the record has no
// amount channel to read.
double WeightNow(const MorphRecord* record, const double* time) {
  return time ? MorphRecordWeightAt(record, *time) : record->weight;
}

// Looks the channel up by id on each call, so no channel pointer outlives a change to the channel
// list. Null when the record has no owner or no channel id, so each caller tests the result.
Channel* AmountChannel(const MorphRecord* record) {
  Element* owner = MorphRecordGetElement(record);
  return owner && record->amountChannel ? Channel_FindById(Element_GetChannels(owner), record->amountChannel)
                                        : nullptr;
}

// The record's channel flag word shows it selected in the layout window.
void ShowSelectedInLayout(MorphRecord* record) {
  Channel* channel = AmountChannel(record);
  if (!channel) return;
  // Only bit 2 (value 4) follows kMorphSelected; the channel's other flags stay. The record's flag
  // must therefore be changed before this is called.
  if (record->flags & kMorphSelected) channel->flags |= 1u << 2;
  else channel->flags &= ~(1u << 2);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(2), 0x7FFFF000);
}

void SetAmountChannel(MorphRecord* record, double weight) {
  Channel* channel = AmountChannel(record);
  if (!channel) return;
  // The step opens after the null test, so a record without a channel makes no undo step, and
  // before the value is set, so that the change falls inside it.
  SceneUndoStep step;
  Channel_SetValue(channel, ValueTypeDouble, &weight, 0);
}

void RefreshLayoutRow(Element* element) {
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(element, kMorphChannelBase);
}

// After records or sets went: the layout row, the morphed groups, the views.
void RecordsChanged(Element* element) {
  RefreshLayoutRow(element);
  RefreshMorphedGeometry(element);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7FFFF000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
}

void MarkChannelsChanged(Element* element) {
  if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(element, 4);
}

// The groups a preview of the element shows: a model file's, or the group.
std::vector<Element*> GroupsOf(Element* element) {
  // No element gives an empty list, so loops over the result simply do nothing.
  if (!element) return {};
  if (element->kind == kKindGroup) return {element};
  std::vector<Element*> out;
  for (Element* e : ModelFileElements(element))
    if (e->kind == kKindGroup) out.push_back(e);
  return out;
}

PreviewListRecord* RecordOfGroup(DialogDrawEngine3D* preview, Element* group) {
  // List records count from 1 and the first null ends the search; a group that is not in the list
  // gives null.
  for (std::int32_t n = 1; PreviewListRecord* r = preview->ListRecord(n); ++n)
    if (r->group == group) return r;
  return nullptr;
}

// The row's position (1-based) of a row control id; 0 for another id.
std::int32_t RowOf(std::int32_t id) { return id >= kMorphRowBase ? (id - kMorphRowBase) / kMorphRowStride + 1 : 0; }
// The inverse of RowOf for a row's first id: position 3 gives kMorphRowBase + 2 * kMorphRowStride,
// and RowOf turns that back into 3. Several handlers take id % kMorphRowStride as the part of the
// row while RowControl subtracts kMorphRowBase first; the two agree only as long as kMorphRowBase
// is a multiple of the stride.
std::int32_t RowBase(std::int32_t position) { return kMorphRowBase + kMorphRowStride * (position - 1); }

}  // namespace

Element* MorphDialogElement();

// Does nothing without a dialog or while the preview is stopped. PlayStep wraps round at the ends,
// unlike DoIdle, which stops there.
void MorphAction::Step() {
  if (dialog_ && dialog_->Playing()) dialog_->PlayStep();
}

DFWDialogMorph::DFWDialogMorph() : TWDialog(kMorphDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  for (std::int32_t i = 0; i < 5; ++i) {
    // The frames are kept because BuildRows places its copies relative to template 0. The
    // templates themselves stay hidden and serve only to be duplicated.
    templates_[i] = FWItemFrame(this, kRowTemplate + i);
    Dialog_SetControlVisible(this, kRowTemplate + i, false);
  }
  // The preview and the rows area are drawn by the dialog.
  for (std::int32_t id : {kPreviewView, kRowsArea})
    if (FWView* v = ViewMngr().FindViewById(id)) v->SetUserFlag(1);
  // SetJog later gives this control its range and value from the project time.
  MakeJogController(this, kJogPlaceholder, kJog, 1, 10, 5, true);
  // Icon buttons over their placeholders: the plain and pressed icons.
  const struct {
    std::int32_t placeholder, id, on, off;
  } icons[] = {{23, kFirstFrame, 132, 132}, {24, kPlayBackward, 134, 134}, {25, kPlayStop, 130, 130},
               {26, kPlayForward, 133, 133}, {27, kLastFrame, 131, 131}, {33, kOptionsButton, 3006, 4006},
               {34, kZoomButton, 3002, 4002}};
  for (const auto& icon : icons) {
    auto* button = new FWIconPushButton(this, FWItemFrame(this, icon.placeholder), icon.on, icon.off, true);
    // The id is what DoControl switches on. The placeholder only lends its frame and is hidden
    // once the button stands in its place.
    button->SetItemId(icon.id);
    ViewMngr().GetViewTree()->AddLastChild(button);
    Dialog_SetControlVisible(this, icon.placeholder, false);
  }
  resize_ = std::make_unique<DialogResizeTable>(this);
  resize_->AddControl(kPreviewView, kResizeStretch, kResizeHorizontal | kResizeVertical);
  preview_ = std::make_unique<DialogDrawEngine3D>(this, FWItemFrame(this, kPreviewView));
  FWSetCheckBoxValue(this, kFollowBox, followSceneTime_, nullptr);
  SaveBounds();
}

// Runs before the base class is destroyed, so the row views are deleted while the dialog under
// them is still there.
DFWDialogMorph::~DFWDialogMorph() { ClearRows(); }

// Found anew by position on each call, so no pointer to a deleted set is kept. A result that is
// not null also means that MorphDialogElement() gave an element.
MorphSet* DFWDialogMorph::CurrentSet() const {
  Element* e = MorphDialogElement();
  return e && currentSet_ > 0 ? MorphSetAt(Element_GetDeformations(e), currentSet_) : nullptr;
}

void DFWDialogMorph::ResetPlayback() {
  playing_ = false;
  // Direction 1 runs forward and 2 backward.
  direction_ = 1;
  previewFrame_ = 1;
}

void DFWDialogMorph::Refresh() {
  Element* e = MorphDialogElement();
  if (!e) return;
  FWSetPopupValue(this, kMatchPopup, MorphMatchMode(), nullptr);
  FWSetCheckBoxValue(this, kNewCurvesBox, showNewCurves_, nullptr);
  // Table indexes count from 1 and popup values from 0: index 3 shows as value 2. An index of 0 is
  // held at value 0 instead of becoming -1. DoControl adds the 1 back when it reads the popup.
  FWSetPopupValue(this, kCurveKindPopup, std::max(0, TableResourceIndex(MorphChannelCurveKind(), kCurveTable) - 1),
                  nullptr);
  FWSetCheckBoxValue(this, kFollowBox, followSceneTime_, nullptr);
  // A group shows the file of the model it belongs to, another element its own. Without a model
  // the locator stays empty and the text is blank.
  Element* model = e->kind == kKindGroup ? e->modelFile : e;
  Atlas::FS_Locator file;
  if (model) ModelFile_GetFileSpec(model, &file);
  Dialog_SetControlText(this, kFileText, file.IsEmpty() ? FWDynamicString("") : file.Leaf(), nullptr);
  FillSetPopup();
  UpdateSetControls();
  ShowRows();
  InvalidateRect(nullptr);
}

void DFWDialogMorph::FillSetPopup() {
  Element* e = MorphDialogElement();
  auto* popup = FWFindControl<Popup>(this, kSetPopup);
  if (!e || !popup) return;
  ObjectNode* sets = Element_GetDeformations(e);
  // Happens on each refill: 0 becomes 1 as soon as there are sets. A choice of no set therefore
  // lasts only until the next refill, and DeleteSet relies on this when it removes the first set.
  if (currentSet_ == 0 && sets) currentSet_ = 1;
  try {
    // The menu is built completely before the popup gets it. If memory runs out on the way, the
    // unique_ptr frees the partial menu and the popup is not touched.
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    // This first item stands for no set and has popup value 0, so the value of every later item
    // equals the 1-based position of its set, the same number as currentSet_.
    menu->AppendItem(new FWOpItem(ListText(kNoSetList, kNoSetItem), 1, 0));
    std::int32_t command = 2;
    for (ObjectNode* s = sets; s; s = s->next) {
      FWDynamicString text = ListText(kSetItemList, kSetItem);
      FWDynamicString name;
      MorphSetGetName(static_cast<MorphSet*>(s), name);
      text.SubstituteParam(name, 0);
      menu->AppendItem(new FWOpItem(text, command++, 0));
    }
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
    // The popup keeps the menu it had.
  }
  FWSetPopupValue(this, kSetPopup, currentSet_, nullptr);
  Dialog_InvalidateControl(this, kSetPopup);
}

void DFWDialogMorph::UpdateSetControls() {
  MorphSet* set = CurrentSet();
  // Adding, renaming and deleting need a set; removing records and showing curves also need at
  // least one record in it.
  const bool records = set && set->records;
  for (std::int32_t id : {kDeleteSetButton, kRenameButton, kAddButton}) Dialog_SetControlActive(this, id, set != nullptr);
  for (std::int32_t id : {kRemoveButton, kCurvesButton}) Dialog_SetControlActive(this, id, records);
}

void DFWDialogMorph::ShowRows() {
  MorphSet* set = CurrentSet();
  if (!set) {
    ClearRows();
    Dialog_InvalidateControl(this, kRowsArea);
    return;
  }
  // Rows are rebuilt only when their number differs. Another set with the same count reuses the
  // views, which works because a row is tied to a position and not to a record.
  if (MorphSetRecordCount(set) != RowCount()) {
    BuildRows(set);
    return;
  }
  std::int32_t position = 1;
  for (ObjectNode* r = set->records; r; r = r->next) ShowRecordRow(static_cast<MorphRecord*>(r), position++);
}

// Deletes the views through rows_, although they were added as children of the rows area. A
// pointer to a row's view must not be used after this.
void DFWDialogMorph::ClearRows() {
  for (Row& row : rows_)
    for (FWView* v : row.views) delete v;
  rows_.clear();
}

void DFWDialogMorph::BuildRows(MorphSet* set) {
  ClearRows();
  const FWRect area = FWItemFrame(this, kRowsArea);
  // Inside the rows area, so that a click on a row's control reaches it and
  // one elsewhere in the area reaches the area.
  FWView* holder = ViewMngr().FindViewById(kRowsArea);
  if (!holder) holder = ViewMngr().GetViewTree();
  // The rows are one frame template apart. With area.top 100, a template top of 40 and a height of
  // 20, row 3 is offset by 100 + 2 - 40 + 40 = 102 and lands at 142, two units inside the area
  // plus two rows.
  const std::int32_t height = templates_[0].Height();
  std::int32_t position = 1;
  for (ObjectNode* r = set->records; r; r = r->next, ++position) {
    const std::int32_t base = RowBase(position);
    // Down the area one row's height each (a point is vertical first).
    const FWPoint offset(std::int16_t(area.top + 2 - templates_[0].top + height * (position - 1)),
                         std::int16_t(area.left + 2 - templates_[0].left));
    Row row;
    // The row's frame last: the first view under a point takes the click.
    for (std::int32_t i : {1, 2, 3, 4, 0}) {
      // A template that is not found leaves its part out of the row. The code that fills the row
      // looks its controls up by id and tests the slider and field for null.
      FWView* source = ViewMngr().FindViewById(kRowTemplate + i);
      FWView* copy = source ? source->Duplicate(offset) : nullptr;
      if (!copy) continue;
      // The id carries the part: 0 the frame, 1 the check box, 2 the file name, 3 the slider, 4
      // the weight field. The handlers and DrawUserView depend on these numbers.
      copy->SetItemId(base + i);
      holder->AddLastChild(copy);
      // The source is hidden by the constructor, so the copy is shown explicitly.
      copy->SetVisible(true);
      row.views.push_back(copy);
    }
    // Each rebuild starts the slider at -1 to 1 again, so a range set by a context click lasts
    // only until the rows are next built.
    if (auto* slider = FWFindControl<Slider>(this, base + 3)) slider->SetRange(-1, 1, 0, 0);
    if (auto* field = FWFindControl<EditText>(this, base + 4)) field->SetNumberFilter(true, 1, true);
    rows_.push_back(std::move(row));
    ShowRecordRow(static_cast<MorphRecord*>(r), position);
  }
  Dialog_InvalidateControl(this, kRowsArea);
  InvalidateRect(nullptr);
}

void DFWDialogMorph::ShowRecordRow(MorphRecord* record, std::int32_t position) {
  const std::int32_t base = RowBase(position);
  const double now = gProjectTime.currentTime;
  FWSetCheckBoxValue(this, base + 1, (record->flags & kMorphEnabled) != 0, nullptr);
  Dialog_SetControlText(this, base + 2, record->file.IsEmpty() ? FWDynamicString("") : record->file.Leaf(), nullptr);
  // The current time is passed only when there is a channel to read; otherwise the record's stored
  // weight is shown.
  ShowRecordWeight(position, WeightNow(record, AmountChannel(record) ? &now : nullptr));
}

void DFWDialogMorph::ShowRecordWeight(std::int32_t position, double weight) {
  const std::int32_t base = RowBase(position);
  ShowWeightText(this, base + 4, weight);
  if (auto* slider = FWFindControl<Slider>(this, base + 3)) {
    slider->SetValue(float(weight));
    slider->Invalidate();
  }
}

// Changes only what the rows display. Each weight is read at the frame's time, and neither the
// records nor their channels are written.
void DFWDialogMorph::ShowRecordWeights(std::int32_t frame) {
  MorphSet* set = CurrentSet();
  if (!set) return;
  const double time = Time_FrameToTime(frame);
  std::int32_t position = 1;
  for (ObjectNode* r = set->records; r; r = r->next, ++position) {
    auto* record = static_cast<MorphRecord*>(r);
    ShowRecordWeight(position, WeightNow(record, AmountChannel(record) ? &time : nullptr));
  }
}

void DFWDialogMorph::SetJog(std::int32_t frame) {
  // The jog shows frame numbers with the project's offset: with an offset of 100, frame 1 reads
  // 101, and DoControlTracking turns a value of 105 back into frame 5. The range is set before the
  // value so that the value falls inside it.
  FWSetJogControllerMinimum(this, kJog, 1 + gProjectTime.frameNumberOffset, nullptr);
  FWSetJogControllerMaximum(this, kJog, LastFrame() + gProjectTime.frameNumberOffset, nullptr);
  FWSetJogControllerValue(this, kJog, frame + gProjectTime.frameNumberOffset, nullptr);
}

// While playing, the preview shows previewFrame_; otherwise it shows the project's current frame.
// A hidden dialog skips the costly geometry unless forced, but its jog is still set.
void DFWDialogMorph::UpdatePlayControls(bool force) {
  if (followSceneTime_ && !playing_) previewFrame_ = gProjectTime.currentFrame;
  if (force || IsVisible()) {
    if (playing_) UpdatePreviewGeometry(&previewFrame_);
    else UpdatePreviewGeometry(&gProjectTime.currentFrame);
    RedrawPreview();
  }
  SetJog(playing_ ? previewFrame_ : gProjectTime.currentFrame);
}

void DFWDialogMorph::SetPreviewElement(Element* element) {
  previewElement_ = element;
  bool added = false;
  // Groups already in the list are not added twice. When nothing is new the function returns
  // before FitView, so calling it again for the same element keeps the user's view.
  for (Element* g : GroupsOf(element))
    if (!RecordOfGroup(preview_.get(), g) && preview_->AddGroupToList(g)) added = true;
  if (!added) return;
  // The geometry comes first because it also recomputes the bounds, which the fitted view should
  // reflect.
  if (playing_) UpdatePreviewGeometry(&previewFrame_);
  else UpdatePreviewGeometry(&gProjectTime.currentFrame);
  preview_->RefreshSubject(kMask);
  FitView(preview_.get());
}

void DFWDialogMorph::ReleasePreview(Element* element) {
  // The argument is the element to keep: if it is the one shown nothing happens, and any other
  // value, null included, empties the list.
  if (element == previewElement_) return;
  preview_->ClearList();
  previewElement_ = nullptr;
}

void DFWDialogMorph::PreviewMorphGroup(Element* group, Element* source, const double* time) {
  PreviewListRecord* record = RecordOfGroup(preview_.get(), group);
  GroupDisplayMesh* mesh = Group_GetModel(group);
  if (!record || !mesh || !mesh->vertices) return;
  GroupsServices* groups = Groups::Get();
  // The flips come before the copies are made, so that the cloned normals already include them.
  if (groups) groups->MeshApplyNormalFlips(mesh);
  // Each call starts from a fresh copy of the mesh's lists. Morphing the record's previous
  // vertices again would add one frame's deformation to the next.
  record->vertices = mesh->vertices->Clone();
  // Normals are copied only for a record that already has a normal list, and are then morphed
  // along with the vertices.
  if (record->normals && mesh->vertexNormals) record->normals = mesh->vertexNormals->Clone();
  const bool negated = groups && groups->MeshGetFlag(mesh, 2);
  if (source) MeshApplyMorphNormalized(group, source, negated, time, nullptr, record->vertices.get(),
                                       record->normals.get(), nullptr);
  // Must follow the morph, which can move vertices beyond the old bounds.
  record->BoundsFromVertices();
}

// A null frame passes no time on, so the weights stored in the records are used. Dragging a slider
// depends on this, since its value is not in the channel yet.
void DFWDialogMorph::UpdatePreviewGeometry(const std::int32_t* frame) {
  if (!previewElement_) return;
  double time = frame ? Time_FrameToTime(*frame) : 0;
  for (Element* g : GroupsOf(previewElement_)) PreviewMorphGroup(g, MorphSourceOf(g), frame ? &time : nullptr);
  // The list's bounds, each record's moved by its group's matrix as it is
  // drawn: the camera's depth range comes from them.
  if (preview_->ListCount() > 0) RecomputeBounds(preview_.get(), kMask);
  preview_->RestartDrawing();
}

void DFWDialogMorph::RedrawPreview() {
  preview_->RestartDrawing();
  Dialog_InvalidateControl(this, kPreviewView);
}

// Wraps round: with 30 frames, forward from 30 goes to 1 and backward from 1 goes to 30.
void DFWDialogMorph::PlayStep() {
  const std::int32_t last = LastFrame();
  if (direction_ == 2) previewFrame_ = previewFrame_ - 1 < 1 ? last : previewFrame_ - 1;
  else previewFrame_ = previewFrame_ + 1 > last ? 1 : previewFrame_ + 1;
  UpdatePreviewGeometry(&previewFrame_);
  RedrawPreview();
}

void DFWDialogMorph::DoIdle() {
  TWDialog::DoIdle();
  if (!IsVisible() || !playing_) return;
  SetJog(previewFrame_);
  const std::int32_t last = LastFrame();
  // Played in idle time the preview stops at the end it runs to.
  if (direction_ == 2) previewFrame_ = std::max(1, previewFrame_ - 1);
  else previewFrame_ = std::min(last, previewFrame_ + 1);
  // Tested after the step, so the end frame is still drawn: with 30 frames, going from 29 to 30
  // clears playing_ and then shows frame 30. Starting forward on frame 30 shows it once and stops.
  if ((direction_ == 2 && previewFrame_ == 1) || (direction_ != 2 && previewFrame_ == last)) playing_ = false;
  UpdatePreviewGeometry(&previewFrame_);
  RedrawPreview();
  ShowRecordWeights(previewFrame_);
}

void DFWDialogMorph::SetSceneFrame(std::int32_t frame) {
  frame = std::clamp(frame, 1, LastFrame());
  // Frame and time are set together, before the changes are posted, because readers use either
  // one: ShowRecordRow reads the time and UpdatePlayControls the frame.
  gProjectTime.currentFrame = frame;
  gProjectTime.currentTime = Time_FrameToTime(frame);
  Element_PostChange(23, nullptr, 0x4FFFFF0);
  Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7FFFFFFF);
  Element_PostChange(kChangeTimingPalette, nullptr, 0x7FFFF000);
}

// --- Editing.

void DFWDialogMorph::SelectRecord(MorphSet* set) {
  // Deselects every record and selects none; RowControl selects the clicked record afterwards.
  // Each flag is cleared first because ShowSelectedInLayout copies it to the channel.
  if (!set) return;
  for (ObjectNode* r = set->records; r; r = r->next) {
    auto* record = static_cast<MorphRecord*>(r);
    record->flags &= ~kMorphSelected;
    ShowSelectedInLayout(record);
  }
}

void DFWDialogMorph::AddTargets() {
  MorphSet* set = CurrentSet();
  ObjectFileChooserServices* chooser = ObjectFileChoosers::Get();
  std::vector<Atlas::FS_Locator> files;
  // The chooser opens only when there is a set to add to.
  if (!set || !chooser || !chooser->ObjectFilesChooser(files)) return;
  Element* e = MorphDialogElement();
  for (const Atlas::FS_Locator& file : files) {
    if (!IsObjectFile(file)) {
      NoteAlert(kNotAnObjectFile);
      continue;
    }
    // Counted again for each file, since the files before it may have added records. With 8
    // records and four object files that all load, two are added and the alert appears twice.
    if (MorphSetRecordCount(set) >= kMaxRecords) {
      NoteAlert(kTooManyRecords);
      continue;
    }
    MorphRecord* record = MorphSetAddRecordFromFile(set, &file, true);
    // A file that yields no record is passed over and the remaining files are still tried.
    if (!record) continue;
    UpdateSetControls();
    ShowRows();
    RefreshLayoutRow(e);
    PathWindowCommandServices* path = PathWindowCommands::Get();
    // The curve goes to the path window only if the box is on and both the service and the channel
    // exist. The window is refreshed only when the channel was added.
    if (Channel* channel = AmountChannel(record); showNewCurves_ && path && channel)
      if (path->PathWindow_AddChannel(channel, false)) path->PathWindow_Refresh();
  }
}

void DFWDialogMorph::RemoveSelectedRecords() {
  MorphSet* set = CurrentSet();
  if (!set) return;
  bool removed = false;
  {
    SceneUndoStep step;
    for (ObjectNode* r = set->records; r;) {
      // Taken before the removal, after which the record may no longer be read.
      ObjectNode* next = r->next;
      auto* record = static_cast<MorphRecord*>(r);
      // The removal stands left of the || so that it runs for each selected record; with removed
      // first, the short circuit would stop after one.
      if (record->flags & kMorphSelected) removed = MorphSetRemoveRecord(set, record, true) || removed;
      r = next;
    }
    // Tells the step that it has nothing to hold when no record was selected. The block ends the
    // step before the rows and views are updated.
    if (!removed) step.NothingChanged();
  }
  if (!removed) return;
  Element* e = MorphDialogElement();
  UpdateSetControls();
  ShowRows();
  RecordsChanged(e);
}

void DFWDialogMorph::NewSet() {
  Element* e = MorphDialogElement();
  if (!e) return;
  FWDynamicString name = ListText(kNameList, kNewSetName);
  if (!AskForName(name, kNameLength)) return;
  MorphSet* set = NewMorphSet(&name, e, true);
  if (!set) return;
  Element_SetDeformations(e, Atlas::ListAppendAfterTail(Element_GetDeformations(e), set, nullptr));
  // The set was appended at the end, so the new count is its position: with two sets before, the
  // new one is 3. This must precede FillSetPopup, which shows currentSet_ in the popup.
  currentSet_ = Atlas::ObjectNodeCount(Element_GetDeformations(e));
  FillSetPopup();
  UpdateSetControls();
  ShowRows();
  RefreshLayoutRow(e);
}

void DFWDialogMorph::DeleteSet() {
  Element* e = MorphDialogElement();
  MorphSet* set = CurrentSet();
  if (!set) return;
  {
    SceneUndoStep step;
    // Recorded while the set is still linked and whole; after the next two statements it is out of
    // the list and freed.
    if (UndoServices* undo = step.Service()) undo->Undo_RecordDeletion(set);
    Element_SetDeformations(e, Atlas::ObjectNodeUnlink(Element_GetDeformations(e), set));
    FreeMorphSet(set, true);
  }
  // Deleting set 3 moves to set 2. Deleting set 1 gives 0, which FillSetPopup raises to 1 if sets
  // remain; if none do, CurrentSet returns null and ShowRows clears the rows.
  currentSet_ -= 1;
  FillSetPopup();
  UpdateSetControls();
  ShowRows();
  RecordsChanged(e);
}

void DFWDialogMorph::RenameSet() {
  MorphSet* set = CurrentSet();
  if (!set) return;
  FWDynamicString name;
  MorphSetGetName(set, name);
  if (!AskForName(name, kNameLength)) return;
  MorphSetRename(set, name);
  // The items hold copies of the names inside their text, so the menu has to be built again.
  FillSetPopup();
}

void DFWDialogMorph::RowControl(std::int32_t id) {
  MorphSet* set = CurrentSet();
  const std::int32_t position = RowOf(id);
  MorphRecord* record = MorphSetRecordAt(set, position);
  if (!record) return;
  Element* e = MorphDialogElement();
  const std::int32_t part = (id - kMorphRowBase) % kMorphRowStride;
  if (part == 1) {
    const bool on = FWGetCheckBoxValue(this, id);
    if (on != ((record->flags & kMorphEnabled) != 0)) {
      record->flags = on ? record->flags | kMorphEnabled : record->flags & ~kMorphEnabled;
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
      RefreshMorphedGeometry(e);
    }
  } else if (part == 2) {
    // Without Shift all records are deselected first, so the toggle below always leaves just the
    // clicked one selected, even if it was selected before. With Shift only the clicked record
    // changes.
    if (!(ModifierKeysHeld() & kShift)) {
      SelectRecord(set);
      Dialog_InvalidateControl(this, kRowsArea);
    }
    record->flags ^= kMorphSelected;
    ShowSelectedInLayout(record);
    Dialog_InvalidateControl(this, id);
    // Selection does not alter the morph, so the channel mark and the preview update below are
    // skipped.
    return;
  } else if (part == 3) {
    const double time = gProjectTime.currentTime;
    const float value = Dialog_GetSliderValue(this, id);
    // With a channel, the value is compared with the channel at the current time. Tracking changes
    // only the record's weight, so a dragged slider still counts as changed here, while an equal
    // value opens no undo step.
    if (WeightNow(record, AmountChannel(record) ? &time : nullptr) != double(value)) {
      record->weight = value;
      SetAmountChannel(record, value);
      ShowWeightText(this, id + 1, value);
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
    }
  } else {
    return;
  }
  MarkChannelsChanged(e);
  UpdatePlayControls(false);
}

void DFWDialogMorph::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  if (!view) return;
  const std::int32_t id = view->GetItemId();
  // Only the weight field, part 4, is handled here; RowControl returns without doing anything for
  // it.
  MorphRecord* record = id >= kMorphRowBase && id % kMorphRowStride == 4 ? MorphSetRecordAt(CurrentSet(), RowOf(id))
                                                                         : nullptr;
  if (!record) return;
  double weight = 0;
  // Text that cannot be read as a number leaves the record and its channel as they were.
  if (!Dialog_GetFloatField(this, id, 0, weight, nullptr)) return;
  record->weight = weight;
  SetAmountChannel(record, weight);
  // The slider sits one id below its field. The record keeps the typed number itself, not a value
  // read back from the slider.
  Dialog_SetSliderValue(this, id - 1, float(weight), true);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
  MarkChannelsChanged(MorphDialogElement());
  UpdatePlayControls(false);
}

bool DFWDialogMorph::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  Element* e = MorphDialogElement();
  // Without an element the controls do nothing but still count as handled.
  if (!e || !view) return true;
  const std::int32_t id = view->GetItemId();
  switch (id) {
    case kPreviewView: HandlePreviewClick(); break;
    case kRowsArea:
      SelectRecord(CurrentSet());
      Dialog_InvalidateControl(this, kRowsArea);
      break;
    case kAddButton: AddTargets(); break;
    case kRemoveButton: RemoveSelectedRecords(); break;
    case kCurvesButton: MorphSetShowCurves(CurrentSet()); break;
    case kNewCurvesBox: showNewCurves_ = FWGetCheckBoxValue(this, id); break;
    case kCurveKindPopup:
      MorphChannelCurveKind() = TableResourceValue(FWGetPopupValue(this, id) + 1, kCurveTable);
      break;
    case kMatchPopup: MorphMatchMode() = FWGetPopupValue(this, id); break;
    case kNewSetButton: NewSet(); break;
    case kDeleteSetButton: DeleteSet(); break;
    case kSetPopup:
      // Choosing the current set again leaves the rows alone.
      if (const std::int32_t chosen = FWGetPopupValue(this, id); chosen != currentSet_) {
        currentSet_ = chosen;
        UpdateSetControls();
        ShowRows();
      }
      break;
    case kRenameButton: RenameSet(); break;
    case kFollowBox:
      followSceneTime_ = FWGetCheckBoxValue(this, id);
      UpdatePlayControls(false);
      break;
    case kReloadButton:
      MorphSetReload(Element_GetDeformations(e));
      UpdatePlayControls(false);
      break;
    case kFirstFrame: case kLastFrame: case kPlayBackward: case kPlayForward: case kPlayStop:
      // The two direction buttons only choose the way to run; kPlayStop starts and stops.
      if (id == kFirstFrame) previewFrame_ = 1;
      else if (id == kLastFrame) previewFrame_ = LastFrame();
      else if (id == kPlayBackward) direction_ = 2;
      else if (id == kPlayForward) direction_ = 1;
      else playing_ = !playing_;
      UpdatePlayControls(false);
      break;
    case kOptionsButton: {
      FWRect r = view->GetFrame();
      // A point takes the vertical value first, so this is the button's lower left corner, turned
      // into global coordinates for the menu.
      FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
      LocalToGlobal(below);
      if (ShowPreviewMenu(preview_.get(), below)) Dialog_InvalidateControl(this, kPreviewView);
      break;
    }
    case kZoomButton: {
      FWPoint at;
      FWGetGlobalMouse(at);
      GlobalToLocal(at);
      if (ModifierKeysHeld() & kAlt) {
        FitView(preview_.get());
        Dialog_InvalidateControl(this, kPreviewView);
      } else {
        ZoomDrag(preview_.get(), at, &action_, kMask);
      }
      break;
    }
    case kProjectionButton: {
      FWRect r = view->GetFrame();
      FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
      LocalToGlobal(below);
      // Only the low 16 bits are the kind: 0x00030002 gives 2. A result of 0 or the present kind
      // changes nothing.
      const std::int32_t kind =
          ShowPreviewMenuResource(kPreviewProjectionMenu, below, nullptr) & 0xffff;
      if (kind && kind != preview_->viewKind) {
        preview_->viewKind = kind;
        preview_->ViewKindChanged();
        DialogPreview_SyncProjectionButton(preview_.get(), kProjectionButton);
        Dialog_InvalidateControl(this, kPreviewView);
      }
      break;
    }
    default:
      if (id >= kMorphRowBase) RowControl(id);
      break;
  }
  return true;
}

bool DFWDialogMorph::DoControlTracking(FWEventHandler* control, FWEvent* phaseWord) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !phaseWord || !MorphDialogElement()) return TWDialog::DoControlTracking(control, phaseWord);
  // The framework passes the phase (0 press, 1 moving, 2 release) in place
  // of an event; a slider's release then reaches DoControl.
  std::int32_t phase = 0;
  // Copied out as bytes, because the pointer does not lead to a real FWEvent and no member of it
  // may be read.
  std::memcpy(&phase, phaseWord, sizeof phase);
  const std::int32_t id = view->GetItemId();
  const bool slider = id >= kMorphRowBase && id % kMorphRowStride == 3;
  if (id != kJog && !slider) return TWDialog::DoControlTracking(control, phaseWord);
  if (phase == 0) {
    // Paired with EndDrag in the release branch.
    BeginDrag(preview_.get());
  } else if (phase == 1) {
    if (id == kJog) {
      auto* jog = FWFindControl<FWJogController>(this, kJog);
      previewFrame_ = std::clamp((jog ? jog->GetValue() : previewFrame_) - gProjectTime.frameNumberOffset, 1,
                                 LastFrame());
      UpdatePreviewGeometry(&previewFrame_);
      ShowRecordWeights(previewFrame_);
    } else if (MorphRecord* record = MorphSetRecordAt(CurrentSet(), RowOf(id))) {
      // The weight, not yet its channel: the preview shows it at once.
      record->weight = Dialog_GetSliderValue(this, id);
      ShowWeightText(this, id + 1, record->weight);
      UpdatePreviewGeometry(nullptr);
    }
    RedrawPreview();
  } else {
    EndDrag(preview_.get());
    if (id == kJog) {
      auto* jog = FWFindControl<FWJogController>(this, kJog);
      // Not clamped here, because SetSceneFrame does it; previewFrame_ is then read back from the
      // project time to get the clamped frame.
      const std::int32_t chosen = (jog ? jog->GetValue() : previewFrame_) - gProjectTime.frameNumberOffset;
      // Three outcomes on release: while playing, the jog returns to the playing frame; when
      // following the scene, the scene moves to the chosen frame; otherwise the drag was only a
      // look ahead, and jog, preview and weights return to the scene's frame.
      if (playing_) {
        SetJog(previewFrame_);
      } else if (followSceneTime_) {
        SetSceneFrame(chosen);
        previewFrame_ = gProjectTime.currentFrame;
      } else {
        previewFrame_ = gProjectTime.currentFrame;
        SetJog(previewFrame_);
        UpdatePreviewGeometry(&previewFrame_);
        ShowRecordWeights(previewFrame_);
      }
    }
    RedrawPreview();
  }
  return true;
}

bool DFWDialogMorph::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !MorphDialogElement()) return true;
  const std::int32_t id = view->GetItemId();
  if (id == kPreviewView) {
    SceneUndoStep step;
    HandlePreviewClick();
    return true;
  }
  if (auto* slider = dynamic_cast<Slider*>(view); slider && id >= kMorphRowBase) {
    float minimum = slider->GetMinimum(), maximum = slider->GetMaximum();
    // Only the slider's limits change, not the record's weight. Nothing is set unless the question
    // is confirmed.
    if (AskForSliderRange(minimum, maximum, true, true)) {
      slider->SetMinimum(minimum);
      slider->SetMaximum(maximum);
      slider->Invalidate();
    }
  }
  return true;
}

void DFWDialogMorph::HandlePreviewClick() { PreviewPress(this, preview_.get(), kPreviewView, &action_); }

// --- Drawing and size.

void DFWDialogMorph::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!view) return;
  const std::int32_t id = view->GetItemId();
  if (id == kPreviewView) {
    if (context) {
      const FWRect frame = view->GetFrame();
      context->EraseRect(&frame);
      context->FrameRect(frame);
    }
    // Runs even without a context, which is needed only to erase and frame the view. A kind
    // outside 1 to 7 draws nothing.
    if (preview_->viewKind >= 1 && preview_->viewKind <= 7) preview_->DrawAndShow(kMask);
    return;
  }
  if (id == kRowsArea && context) {
    const FWRect area = view->GetFrame();
    // Drawn one unit outside the area, clear of the rows that start two units inside it.
    context->FrameRect(FWRect(std::int16_t(area.left - 1), std::int16_t(area.top - 1), std::int16_t(area.right + 1),
                              std::int16_t(area.bottom + 1)));
    return;
  }
  // In a row only the name, part 2, is painted here, and only for a selected record.
  if (!context || id < kMorphRowBase || id % kMorphRowStride != 2) return;
  MorphRecord* record = MorphSetRecordAt(CurrentSet(), RowOf(id));
  if (record && (record->flags & kMorphSelected)) {
    const FWRect frame = view->GetFrame();
    context->PaintRectWithColor(&frame, FWColor::RGB(0x30, 0x50, 0xC0));
  }
}

bool DFWDialogMorph::DoWindowKey(FWEvent* event) {
  // False leaves the key unhandled; the accepted keys all do the same thing and fit the view.
  if (!event || event->IsControlDown()) return false;
  const int c = event->message & 0xff;
  if (c != 1 && c != '=' && c != '[' && c != ']') return false;
  FitView(preview_.get());
  Dialog_InvalidateControl(this, kPreviewView);
  return true;
}

void DFWDialogMorph::Layout(bool force) {
  // The controls move first, because the preview takes its new frame from the view just resized.
  resize_->Apply(GetContentRect());
  preview_->SetFrame(FWItemFrame(this, kPreviewView), force, kMask);
  SaveBounds();
}

void DFWDialogMorph::Relayout() { Layout(true); }

bool DFWDialogMorph::Resized() {
  Layout(false);
  InvalidateRect(nullptr);
  return true;
}

void DFWDialogMorph::SetPreviewFlag(std::int32_t value) {
  // Replaces bit 0 alone and keeps the other flags. Any value but 0 sets it to 1, so 4 does not
  // spill into bit 2.
  preview_->displayFlags = (preview_->displayFlags & ~1u) | (value ? 1u : 0u);
  RedrawPreview();
}

void DFWDialogMorph::SetPreviewMode(std::int32_t value) {
  preview_->drawStyle = value;
  RedrawPreview();
}

void DFWDialogMorph::SetPreviewAction(std::int32_t value) {
  preview_->interactionMode = value;
  RedrawPreview();
}

bool DFWDialogMorph::GetToolTip(FWPoint point, FWString& text) {
  // Pairs a button with its item in the tip list. Outside all three buttons the text is left
  // unchanged and the result is false.
  for (auto [id, item] : {std::pair{kOptionsButton, 3}, {kZoomButton, 2}, {kProjectionButton, 1}})
    if (FWItemFrame(this, id).Contains(point)) {
      text = ListText(kTipList, std::int16_t(item));
      return true;
    }
  return false;
}

void DialogPreviewSetOption(DialogDrawView* preview, int bit, bool on) {
  if (preview) preview->SetOption(bit, on);
}
