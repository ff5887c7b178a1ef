/*
 * Keeps one dialog window and one shown group, and fills the window's controls from that group.
 * Opening binds the group first and then writes the title and all the controls; closing hides the
 * window, lets a pending number field act and only then lets go of the group. Scene notices, the
 * viewer registration and the editor slot all lead to the same rebuild, bind and close functions,
 * which return early when there is no dialog or no shown group. Between rebuilds, idle time
 * refreshes the map buttons and the mesh statistics, and drags in a view write single number
 * fields directly.
 */
#include "animator/groups/group_dialog.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/element_channels.h"
#include "animator/display/drawing/region.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_editors.h"
#include "animator/groups/group_material_box.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/element_dialog_show.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/shell_hooks.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kTitleList = 25500;
constexpr std::int16_t kTextList = 25502;
constexpr std::int16_t kFlipHelp = 14;
constexpr std::int32_t kShadingTable = 1003;
constexpr std::uint32_t kButtonTicks = 30, kStatisticsTicks = 60;
// Counted in bytes of the finished title, after the group's name has been put in.
constexpr std::size_t kTitleLength = 30;

DFWDialogGroup*& TheDialog() {
  static DFWDialogGroup* dialog = nullptr;
  return dialog;
}

// The material box is given the address of this slot at construction, so it follows a change of
// shown group without being told. The slot must therefore stay at one address for the dialog's
// life.
Element*& TheShown() {
  static Element* shown = nullptr;
  return shown;
}

bool Bit(std::uint32_t word, int bit) { return word >> bit & 1u; }
void SetCheck(FWWindow* w, std::int32_t id, bool on) { FWSetCheckBoxValue(w, id, on, nullptr); }
void SetPopup(FWWindow* w, std::int32_t id, std::int32_t entry) { FWSetPopupValue(w, id, entry, nullptr); }
void SetNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloat(w, id, v, nullptr); }
void SetInteger(FWWindow* w, std::int32_t id, std::int32_t v) { FWSetEditTextLong(w, id, v, nullptr); }
void SetEditable(FWWindow* w, std::int32_t id, bool on) {
  if (auto* field = FWFindControl<EditText>(w, id)) field->SetEditable(on);
}

// The formatter leaves the length in the first byte and the characters after it: 12.5 is a 4
// followed by four characters, with no need for a closing zero.
std::string NumberText(double v) {
  unsigned char text[256] = {};
  FormatNumber(text, v);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Item n of the dialog's text list with the values for ^0 and ^1.
void SetListText(FWWindow* w, std::int32_t id, std::int16_t item, const std::string& a, const std::string& b = {}) {
  FWDynamicString text, p0(a.c_str()), p1(b.c_str());
  text.SetFromStringList(kTextList, item);
  text.SubstituteParam(p0, 0);
  text.SubstituteParam(p1, 1);
  Dialog_SetControlText(w, id, text, nullptr);
}

// A group without a plug-in is neither frozen nor live, so both tests check the pointer before the
// state bit.
bool PlugInFrozen(const GroupElement* g) { return g->plugIn && Bit(g->plugIn->stateFlags, 31); }
bool LivePlugIn(const GroupElement* g) { return g->plugIn && !PlugInFrozen(g); }

// Each axis fills two texts. For i = 1, text 90 takes list item 3 with both corners and text 95
// takes item 6 with the size, which is made positive in case the far corner lies below the origin.
void ShowBounds(FWWindow* w, GroupElement* g) {
  RegionBox box;
  Group_GetBoundsRecord(g, &box);
  double origin[3] = {0, 0, 0}, far[3] = {0, 0, 0};
  RegionGetOrigin(box, origin);
  RegionGetFarCorner(box, far);
  for (int i = 0; i < 3; ++i) {
    SetListText(w, 89 + i, std::int16_t(2 + i), NumberText(origin[i]), NumberText(far[i]));
    SetListText(w, 94 + i, std::int16_t(5 + i), NumberText(std::fabs(far[i] - origin[i])));
  }
}

void ShowTransform(FWWindow* w, GroupElement* g) {
  double p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
  // A group with a skin shows the neutral values set above, position and rotation 0 and scale 1,
  // and all its transform fields are locked further down.
  const bool skin = Element_HasSkin(g);
  if (!skin) {
    Element_GetPosition(g, nullptr, p);
    Element_GetRotation(g, nullptr, r);
    Element_GetScale(g, nullptr, s);
  }
  for (int i = 0; i < 3; ++i) {
    SetNumber(w, 3 + i, p[i]);
    SetNumber(w, 7 + i, r[i]);
    SetNumber(w, 10 + i, s[i]);
  }
  const std::uint32_t options = Element_GetOptionBits(g);
  // Two four-bit modes share the option word, the first in bits 0 to 3 and the second in bits 8 to
  // 11. Both count from 1 while popup entries count from 0: options 0x302 selects entry 1 here and
  // entry 2 in popup 17.
  SetPopup(w, 6, std::int32_t(options & 0xf) - 1);
  SetCheck(w, 13, g->byteB);
  const std::int32_t second = std::int32_t(options >> 8 & 0xf);
  // Group 60 shows the second point (branch 1) or that there is none.
  Dialog_SetGroupValue(w, 60, second ? 1 : 0);
  if (second) {
    SetPopup(w, 17, second - 1);
    double t[3] = {0, 0, 0};
    if (!skin) Element_GetPivot(g, nullptr, t);
    for (int i = 0; i < 3; ++i) SetNumber(w, 14 + i, t[i]);
  }
  for (int i = 0; i < 3; ++i) {
    // The channel tests take a bit for each axis, 1, 2 or 4. A field is locked where its test
    // succeeds; the second point has no such test and depends on the skin alone.
    const std::int32_t axis = 1 << i;
    SetEditable(w, 3 + i, !skin && !Element_TestPositionChannel(g, axis));
    SetEditable(w, 7 + i, !skin && !Element_TestRotationChannel(g, axis));
    SetEditable(w, 10 + i, !skin && !Element_TestScaleChannel(g, axis));
    SetEditable(w, 14 + i, !skin);
  }
}

// Texts 86 to 97: the counts of the shown mesh (the radiosity result in
// place of the group's own while the export holds one), "n/a" without one.
void ShowStatistics(FWWindow* w, GroupElement* g) {
  GroupDisplayMesh* mesh = Group_GetModel(g);
  const std::int32_t ids[5] = {88, 87, 86, 97, 93};
  if (!mesh) {
    FWDynamicString none("n/a");
    for (std::int32_t id : ids) Dialog_SetControlText(w, id, none, nullptr);
    return;
  }
  std::int32_t sizes[4] = {};
  MeshCountPolygonSizes(mesh, sizes);
  const std::int32_t all = MeshPolygonCount(mesh);
  // Sizes 0 and 1 have no text of their own and only lower the remainder. With 10 polygons and
  // sizes 0, 1, 5 and 3, text 87 gets 5, text 86 gets 3 and text 97 gets 1.
  const std::int32_t other = all - sizes[0] - sizes[1] - sizes[2] - sizes[3];
  SetListText(w, 88, 10, std::to_string(all));
  SetListText(w, 87, 9, std::to_string(sizes[2]));
  SetListText(w, 86, 12, std::to_string(sizes[3]));
  SetListText(w, 97, 13, std::to_string(other < 0 ? 0 : other));
  VertexList* vertices = MeshGetVertices(mesh);
  SetListText(w, 93, 11, std::to_string(vertices ? vertices->Count() : 0));
}

class GroupDialogViewer final : public SceneViewer {
 public:
  bool Shows(const Atlas::ObjectNode* object) override {
    // A hidden dialog shows nothing, even while a group is still bound to it.
    return TheDialog() && TheDialog()->IsVisible() && object == TheShown();
  }
  void Close() override { CloseGroupDialog(); }
  void Refresh() override { GroupDialogRebuild(); }
};

class GroupDialogEditor final : public ElementEditor<GroupEditorTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    // False for an element that is not a group, and while no dialog exists, since opening would
    // then do nothing.
    if (!TheDialog() || !Group_Record(element)) return false;
    OpenGroupDialogFor(element);
    return true;
  }
};

}  // namespace

// Check boxes 26, 27 and 32 to 35 are dimmed for data the mesh lacks,
// unless a live plug-in makes the mesh.
void GroupDialogDimByMesh(FWWindow* w, Element* group) {
  GroupElement* g = Group_Record(group);
  if (!w || !g) return;
  // A frozen plug-in does not count as live, so its group is judged by the mesh it has now.
  const bool live = LivePlugIn(g);
  GroupDisplayMesh* mesh = g->mesh;
  const bool uv = mesh && MeshGetUVList(mesh, 0);
  for (std::int32_t id : {32, 33, 34, 35}) Dialog_SetControlActive(w, id, live || uv);
  Dialog_SetControlActive(w, 26, live || (mesh && MeshGetVertexNormals(mesh)));
  Dialog_SetControlActive(w, 27, live || (mesh && MeshGetVertexColors(mesh)));
}

// Throws when the layout cannot be made; GroupDialogStartup catches that and runs on without a
// dialog.
DFWDialogGroup::DFWDialogGroup() : TWDialog(kGroupDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  // View 1 of the layout only reserves the place: the material box takes over its frame and
  // becomes its child. Without that view the box goes into the tree's root with a 60 by 60 frame.
  FWView* placeholder = ViewMngr().FindViewById(1);
  box_ = new GroupMaterialBox(&TheShown());
  box_->SetWindow(this);
  box_->SetFrame(placeholder ? placeholder->GetFrame() : FWRect(0, 0, 60, 60));
  box_->SetItemId(kGroupMaterialBox);
  // Clicks in the box come back to this dialog under the item id set above, where the control
  // switch opens the material dialog.
  box_->SetCommandTarget(this);
  (placeholder ? placeholder : ViewMngr().GetViewTree())->AddLastChild(box_);
  drop_ = std::make_unique<GroupMaterialLibraryDrop>(this, box_);
  GroupDialogInstallMapList(this);
  Dialog_SetControlVisible(this, 74, false);
  const std::uint32_t now = FWTickCount();
  buttonDeadline_ = now + kButtonTicks;
  statisticsDeadline_ = now + kStatisticsTicks;
  SaveBounds();
}

// Defined here because the header only declares the type drop_ owns, and deleting it needs the
// full type.
DFWDialogGroup::~DFWDialogGroup() = default;

bool DFWDialogGroup::GetToolTip(FWPoint point, FWString& text) {
  FWView* flip = ViewMngr().FindViewById(31);
  if (!flip || !flip->IsVisible() || !flip->ContainsPoint(point)) return false;
  text.SetFromStringList(kTextList, kFlipHelp);
  return true;
}

bool DFWDialogGroup::Notice_IsCurrent(const Element* element) { return IsGroupDialogElement(element); }
// Only binds the group; the controls keep the old group's values until a title or refresh notice
// arrives.
void DFWDialogGroup::Notice_MakeCurrent(Element* element) {
  if (Group_Record(element)) GroupDialogBind(element);
}
void DFWDialogGroup::Notice_UpdateTitle() { CreateGroupDialog(); }
void DFWDialogGroup::Notice_Refresh() { GroupDialogRebuild(); }
void DFWDialogGroup::Notice_Update() { GroupDialogRebuild(); }

void DFWDialogGroup::DoIdle() {
  TWDialog::DoIdle();
  GroupElement* g = Group_Record(TheShown());
  if (!IsVisible() || !g) return;
  const std::uint32_t now = FWTickCount();
  // The signed difference keeps working when the tick counter wraps: with a deadline of 0x10 and
  // now at 0xFFFFFFF0 the result is -32, so the deadline still lies ahead.
  if (std::int32_t(now - buttonDeadline_) >= 0) {
    GroupDialogDimMapButtons(this);
    buttonDeadline_ = now + kButtonTicks;
  }
  if (std::int32_t(now - statisticsDeadline_) >= 0) {
    // The plug-in's state can change without this dialog, so its check box is brought up to date
    // along with the counts.
    if (g->plugIn) SetCheck(this, 59, !PlugInFrozen(g));
    ShowStatistics(this, g);
    statisticsDeadline_ = now + kStatisticsTicks;
  }
}

bool GroupDialogStartup() {
  TheShown() = nullptr;
  static GroupDialogViewer viewer;
  try {
    // The viewer and the edit target are registered only after the dialog was made, so a failed
    // construction leaves neither of them behind.
    TheDialog() = new DFWDialogGroup;
    SceneViewer_Register(kViewerGroupDialog, &viewer);
    ElementDialogEdit_Install(&GroupDialogEditTarget());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void GroupDialogShutdown() {
  // The registrations go first, so that nothing can reach the dialog through them once it is
  // deleted.
  ElementDialogEdit_Remove(&GroupDialogEditTarget());
  SceneViewer_Register(kViewerGroupDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheShown() = nullptr;
}

DFWDialogGroup* GroupDialog() { return TheDialog(); }

void OpenGroupDialogFor(Element* group) {
  DFWDialogGroup* d = TheDialog();
  if (!d || !Group_Record(group)) return;
  // Binding and refilling are handed over as two steps. The refill reads the shown slot, so it
  // relies on the bind having run.
  ElementDialog_ShowFor(
      d, group, [&] { TheShown() = group; },
      [] {
        CreateGroupDialog();
        GroupDialogRebuild();
      });
}

void GroupDialogBind(Element* group) {
  // A typed number still waiting is applied to whichever group is shown at that moment. Flushing
  // before the slot changes sends it to the old group instead of the new one.
  if (DFWDialogGroup* d = TheDialog()) d->FlushPendingControl();
  TheShown() = group;
}

void CloseGroupDialog() {
  DFWDialogGroup* d = TheDialog();
  if (!d) return;
  d->Hide();
  // Must come before the slot is cleared: without a shown group the number field handler returns
  // early and the typed value would be lost.
  d->FlushPendingControl();
  TheShown() = nullptr;
}

// The null test matters while no group is shown, when a null element would otherwise match the
// empty slot.
bool IsGroupDialogElement(const Element* element) { return element && element == TheShown(); }
Element* GroupDialogElement() { return TheShown(); }

void CreateGroupDialog() {
  DFWDialogGroup* d = TheDialog();
  if (!d || !TheShown()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  title.SubstituteParam(Element_NameString(TheShown()), 0);
  std::string text = title.CString();
  if (text.size() > kTitleLength) text.resize(kTitleLength);
  d->SetTitle(FWDynamicString(text.c_str()), true);
}

// Rewrites the controls from the group. Several boxes show the opposite of a stored bit or a
// number shifted by one, and the control handlers undo exactly that when they store, so the two
// sides must be changed together.
void GroupDialogRebuild() {
  DFWDialogGroup* d = TheDialog();
  GroupElement* g = Group_Record(TheShown());
  if (!d || !g) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  // Brings the group to the project's current time first, so that the values read below belong to
  // the frame the user is on.
  Element_EvaluateAtTime(g, &now);
  SetCheck(d, 2, g->byteA);
  for (std::int32_t id : {76, 59}) Dialog_SetControlVisible(d, id, g->plugIn != nullptr);
  if (g->plugIn) SetCheck(d, 59, !PlugInFrozen(g));
  Dialog_SetControlVisible(d, 58, g->linkedMaterial != nullptr);
  if (g->linkedMaterial) SetCheck(d, 58, g->materialLinkMode == 1);
  GroupDialogRefreshMaterialBox();
  std::uint8_t rendered = 0;
  // Without the channel the box keeps its former state.
  if (GroupRenderChannelAtZero(g, &rendered)) SetCheck(d, 18, rendered);
  ShowTransform(d, g);
  ShowBounds(d, g);
  ShowStatistics(d, g);
  SetNumber(d, 22, g->material.scale);
  const std::uint32_t own = g->material.optionWord;
  SetCheck(d, 26, Bit(own, 13));
  SetCheck(d, 27, Bit(own, 15));
  SetCheck(d, 28, Bit(own, 5));
  SetCheck(d, 30, Bit(g->source.flagWord, 18));
  SetCheck(d, 23, Bit(g->source.flagWord, 15));
  const std::uint32_t c = g->source.optionWord;
  SetCheck(d, 21, Bit(c, 0));
  SetCheck(d, 20, Bit(c, 3));
  // Inverted, as are 38 and 39 below: the box is checked when the bit is clear.
  SetCheck(d, 19, !Bit(c, 2));
  SetCheck(d, 29, Bit(c, 4));
  // The first three coordinate boxes also need coordinates in the mesh, so a stored setting can
  // show as off. Box 35 shows its stored byte as it is.
  const bool uv = g->coordinateList && g->mesh && MeshGetUVList(g->mesh, 0);
  SetCheck(d, 32, uv);
  SetCheck(d, 33, uv && g->coordinateOptionX);
  SetCheck(d, 34, uv && g->coordinateOptionY);
  SetCheck(d, 35, g->coordinateNormalise);
  SetCheck(d, 43, g->dstr);
  SetCheck(d, 31, g->mesh && MeshHasRequestedFlags(g->mesh));
  // The test surface is there when the mesh holds surface data.
  SetCheck(d, 48, g->mesh && MeshGetSurface(g->mesh));
  GroupDialogDimByMesh(d, g);
  SetPopup(d, 37, g->source.samples);
  // The shading value in bits 8 to 11 is looked up in the resource table, whose index counts from
  // 1 while popup entries count from 0.
  SetPopup(d, 36, TableResourceIndex(std::int32_t(own >> 8 & 0xf), kShadingTable) - 1);
  SetCheck(d, 38, !Bit(own, 2));
  SetCheck(d, 39, !Bit(own, 1));
  SetCheck(d, 40, Bit(own, 0));
  SetCheck(d, 41, Bit(own, 3));
  SetCheck(d, 42, Bit(c, 1));
  SetPopup(d, 24, g->source.method);
  SetNumber(d, 25, g->source.threshold);
  // The threshold has a meaning in the dialog for method 1 only; popup 24 applies the same rule
  // when the user changes it.
  Dialog_SetControlVisible(d, 25, g->source.method == 1);
  GroupDialogFillMapList(d, g);
  GroupDialogDimMapButtons(d);
  SetPopup(d, 44, g->displayMode);
  SetCheck(d, 46, g->displayParameterOn);
  SetInteger(d, 45, g->displayParameter);
  SetCheck(d, 47, g->extraChannels);
  SetCheck(d, 51, g->dtxs);
  SetCheck(d, 52, g->drad);
  for (std::int32_t id : {51, 52}) Dialog_SetControlActive(d, id, g->extraChannels != 0);
  SetCheck(d, 53, g->sequenceOn);
  // Modes count from 1 and buttons from 0, so mode 2 selects button 1.
  FWSetRadioButtonSetValue(d, 85, g->tessellationMode - 1, nullptr);
  SetInteger(d, 49, g->tessellationU);
  SetInteger(d, 50, g->tessellationV);
  // The two counts are shown only for mode 2 on a mesh that holds surface data.
  const bool uniform = g->tessellationMode == 2 && g->mesh && MeshGetSurface(g->mesh);
  for (std::int32_t id : {49, 50}) Dialog_SetControlVisible(d, id, uniform);
  SetPopup(d, 57, g->sequence.endMode);
  SetInteger(d, 54, g->sequence.start);
  SetInteger(d, 55, g->sequence.countLimit);
  SetNumber(d, 56, g->sequence.rate);
  d->InvalidateRect(nullptr);
}

void GroupDialogRefreshMaterialBox() {
  DFWDialogGroup* d = TheDialog();
  if (!d || !d->MaterialBox()) return;
  const FWRect frame = d->MaterialBox()->GetFrame();
  d->InvalidateRect(&frame);
}

// Writes the fields only, so the next rebuild brings back what the group holds. Kinds 1, 3, 4 and
// 5 carry three values for position, rotation, scale and second point. The two-digit kinds carry
// one value and name the axis in the last digit: 11 goes to field 4, 21 to field 8 and 32 to field
// 12.
void GroupDialogShowLiveValue(Element* element, std::int32_t kind, const double* values) {
  DFWDialogGroup* d = TheDialog();
  if (!d || !d->IsVisible() || !element || element != TheShown() || !values) return;
  auto three = [&](std::int32_t first) {
    for (int i = 0; i < 3; ++i) SetNumber(d, first + i, values[i]);
  };
  switch (kind) {
    case 1: three(3); break;
    case 3: three(7); break;
    case 4: three(10); break;
    case 5: three(14); break;
    case 10: case 11: case 12: SetNumber(d, 3 + kind - 10, values[0]); break;
    case 20: case 21: case 22: SetNumber(d, 7 + kind - 20, values[0]); break;
    case 30: case 31: case 32: SetNumber(d, 10 + kind - 30, values[0]); break;
    default: break;
  }
}

bool GroupRenderChannelAtZero(Element* element, std::uint8_t* out) {
  Channel* c = Channel_FindById(Element_GetChannels(element), kGroupRenderChannel);
  if (!c) return false;
  // In the project's time mode (the frame mode reads the frame entries an
  // edit writes; frames count from 1 at time 0), without storing the value
  // as the channel's current one.
  ChannelTiming zero;
  // The project's time mode is held to 2 to 4 before use, so a mode of 0 is evaluated as 2.
  ChannelTiming_Init(&zero, std::int16_t(std::clamp<int>(gProjectTime.timeMode, 2, 4)), TimingNoStoreBit, 1, 0.0, 0);
  std::uint8_t value = 0;
  Channel_Evaluate(c, &zero, ValueTypeTruth, &value);
  *out = value;
  return true;
}

// The editor can be installed before the dialog exists, because it looks the dialog up at each
// request.
void GroupDialog_Install() {
  static GroupDialogEditor editor;
  GroupEditor::Install(&editor);
}
