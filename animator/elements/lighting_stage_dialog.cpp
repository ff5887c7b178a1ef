/*
 * Keeps one dialog and one shown stage in two function-local statics, and every module operation
 * works on that pair. Creation makes the dialog and registers a viewer with the scene. Opening,
 * switching or closing replaces the stage pointer, and a rebuild copies the stage's values into
 * the controls. The fill evaluates the stage at the current time before it reads channels, then
 * hands the object list, shadow and image items to their own functions. Pending typed input must
 * be flushed before the stage pointer changes, because edits are stored in whichever stage the
 * pointer names.
 */
#include "animator/elements/lighting_stage_dialog.h"

#include <cmath>
#include <new>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_dialog_dials.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/tab_control.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kTitleList = 25500;
constexpr std::int16_t kImageTexts = 25501;
constexpr std::int32_t kWorldGIChannel = 2510;

// Returned by reference so that creation and destruction can assign through it; null before
// creation, after destruction and when the dialog could not be made.
DFWDialogLightingStage*& TheDialog() {
  static DFWDialogLightingStage* dialog = nullptr;
  return dialog;
}

// A borrowed pointer: the dialog never deletes the stage. Null means that nothing is being edited.
Element*& TheStage() {
  static Element* stage = nullptr;
  return stage;
}

bool Visible() { return TheDialog() && TheDialog()->IsVisible(); }

// The scene's view of the dialog: removing the dialog's stage closes it.
class StageDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog counts as showing nothing, even while a stage pointer is still set. The object
  // is only compared, never dereferenced.
  bool Shows(const Atlas::ObjectNode* object) override { return Visible() && object == TheStage(); }
  void Close() override { CloseLightingStageDialog(); }
  void Refresh() override { LightingStageDialogRebuild(); }
};

StageDialogViewer& Viewer() {
  static StageDialogViewer viewer;
  return viewer;
}

void SelectBranch(FWWindow* w, std::int32_t id, std::int32_t branch) {
  if (auto* group = FWFindControl<FWBranchingControl>(w, id)) group->SelectBranch(branch);
}

// Branch of group 70 for a stage type: the two round types share panel 1, the box has panel 2, and
// other types get panel 0.
std::int32_t ShapePanel(std::int16_t type) {
  if (type == kStageDome || type == kStageSphere) return 1;
  return type == kStageBox ? 2 : 0;
}

void ShowTransform(FWWindow* w, Element* s) {
  // Starts from zero position and rotation and unit scale, the values shown if a getter leaves its
  // array alone.
  double p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, k[3] = {1, 1, 1};
  Element_GetPosition(s, nullptr, p);
  Element_GetRotation(s, nullptr, r);
  Element_GetScale(s, nullptr, k);
  // Each triple fills three consecutive items, so x, y, z of the rotation land in 7, 8, 9. Items 6
  // and 10 between the triples are other controls.
  for (int i = 0; i < 3; ++i) {
    LightShowNumber(w, 3 + i, p[i]);
    LightShowNumber(w, 7 + i, r[i]);
    LightShowNumber(w, 11 + i, k[i]);
  }
}

// Items fed by a channel (or three) are typed only while nothing drives it.
void RefreshTransformLocks(FWWindow* w, Element* s) {
  for (int i = 0; i < 3; ++i) {
    // The channel tests take one bit per axis: 1, 2 and 4 for x, y and z.
    const std::int32_t axis = 1 << i;
    LightSetEditable(w, 3 + i, !Element_TestPositionChannel(s, axis));
    LightSetEditable(w, 7 + i, !Element_TestRotationChannel(s, axis));
    LightSetEditable(w, 11 + i, !Element_TestScaleChannel(s, axis));
  }
}

// Both parameters are substituted every time; callers whose text needs a single number pass 0 as
// the second.
FWDynamicString ImageText(std::int16_t entry, std::int32_t first, std::int32_t second) {
  FWDynamicString text;
  GetIndStringToFWString(text, kImageTexts, entry);
  text.SubstituteParam(FWDynamicString(std::to_string(first).c_str()), 0);
  text.SubstituteParam(FWDynamicString(std::to_string(second).c_str()), 1);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// The dialog

DFWDialogLightingStage::DFWDialogLightingStage() : TWDialog(kLightingStageDialogId, 0) {
  // A failed layout leaves the constructor by exception, which CreateLightingStageDialog turns
  // into "no dialog".
  if (!CreateFromLayout()) throw std::bad_alloc();
  if (auto* list = FWFindControl<ListBox>(this, 1001)) list->SetFlags(0x21001);
  if (auto* tabs = FWFindControl<TabControl>(this, 86)) tabs->RemoveTab(5);
  LightDialogInstallSlider(this, 90);
  LightingStageDialogInstallPreview(this);
  if (ImagePreviewServices* previews = ImagePreviews::Get()) {
    try {
      imagePreview_ = previews->NewImagePreview(*this);
    } catch (...) {
      // The preview shows the crop frame alone.
    }
  }
  SaveBounds();
}

bool DFWDialogLightingStage::Notice_IsCurrent(const Element* element) {
  return IsLightingStageDialogElement(element);
}
// Elements without a stage record are ignored. Only the pointer changes here; the items are filled
// by the refresh and update notices.
void DFWDialogLightingStage::Notice_MakeCurrent(Element* element) {
  if (LightingStage_Record(element)) LightingStageDialogSetElement(element);
}
void DFWDialogLightingStage::Notice_UpdateTitle() { LightingStageDialogSetTitle(); }
void DFWDialogLightingStage::Notice_Refresh() { LightingStageDialogRebuild(); }
void DFWDialogLightingStage::Notice_Update() { LightingStageDialogRebuild(); }

// ---------------------------------------------------------------------------
// Module operations

bool CreateLightingStageDialog() {
  TheStage() = nullptr;
  // Any exception ends in a null dialog and still returns true. The other operations test for that
  // null.
  try {
    TheDialog() = new DFWDialogLightingStage;
    SceneViewer_Register(kViewerLightingStageDialog, &Viewer());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DestroyLightingStageDialog() {
  // The viewer is unregistered before the delete, so the scene cannot call into the dialog while
  // it is being torn down.
  SceneViewer_Register(kViewerLightingStageDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheStage() = nullptr;
}

DFWDialogLightingStage* LightingStageDialog() { return TheDialog(); }

void OpenLightingStageDialogFor(Element* stage) {
  DFWDialogLightingStage* d = TheDialog();
  if (!d || !LightingStage_Record(stage)) return;
  // The first callback sets the stage and the second fills title and items. The second depends on
  // the first, since both of its calls read TheStage().
  ElementDialog_ShowFor(
      d, stage, [&] { TheStage() = stage; },
      [] {
        LightingStageDialogSetTitle();
        LightingStageDialogRebuild();
      });
}

void CloseLightingStageDialog() {
  DFWDialogLightingStage* d = TheDialog();
  if (!d) return;
  d->Hide();
  // The flush has to come before the pointer is cleared: a number still waiting in a field is
  // stored through HandleControl, which looks up the dialog's stage and drops the value when there
  // is none.
  d->FlushPendingControl();
  TheStage() = nullptr;
}

void LightingStageDialogRebuild() {
  DFWDialogLightingStage* d = TheDialog();
  StageElement* s = LightingStage_Record(TheStage());
  if (d && s) LightingStageDialogFill(d, s);
}

void LightingStageDialogSetTitle() {
  DFWDialogLightingStage* d = TheDialog();
  if (!d || !TheStage()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  // The stage's name replaces parameter 0 of the title text, so a renamed stage needs this call
  // again.
  title.SubstituteParam(Element_NameString(TheStage()), 0);
  d->SetTitle(title, true);
}

void LightingStageDialogSetElement(Element* stage) {
  if (DFWDialogLightingStage* d = TheDialog()) {
    // Flushed while the old stage is still current, otherwise a number typed for it would be
    // stored in the new one.
    d->FlushPendingControl();
    TheStage() = stage;
  }
}

void LightingStageDialogClearElement() { TheStage() = nullptr; }
Element* LightingStageDialogElement() { return TheStage(); }
bool IsLightingStageDialogElement(const Element* element) { return element && element == TheStage(); }

void LightingStageDialogShowLiveValue(Element* element, std::int32_t kind, const double* v) {
  DFWDialogLightingStage* d = TheDialog();
  if (!Visible() || !v || !element || element != TheStage()) return;
  // Gives the first item of the triple, with 0 for kinds that have no fields. Kind 3 gives 7, so
  // v[2] is drawn in item 9.
  const std::int32_t first = kind == 1 ? 3 : kind == 3 ? 7 : kind == 4 ? 11 : 0;
  if (!first) return;
  for (int i = 0; i < 3; ++i) LightShowNumber(d, first + i, v[i]);
}

void LightingStageDialogRefreshSoftShadowItems() {
  DFWDialogLightingStage* d = TheDialog();
  StageElement* s = LightingStage_Record(TheStage());
  if (!d) return;
  // Soft-shadow items need a stage, shadows switched on, shadow type 1 and flag bit 1. If one is
  // missing they are dimmed, and so they are without a stage.
  const bool soft =
      s && s->flags[kStageShadowsOn] && s->shadow.type == 1 && LightBit(s->shadow.Flags(), 1);
  Element* world = Element_FirstOfKind(kKindWorld);
  // The cast drops the fraction before the test, so a channel value of 0.5 counts as off. A scene
  // without a world element counts as off too.
  const bool gi = world && std::uint8_t(LightChannel(world, kWorldGIChannel)) != 0;
  for (std::int32_t id : {47, 90, 48}) Dialog_SetControlActive(d, id, soft);
  // Item 46 has the extra condition that global illumination is on.
  Dialog_SetControlActive(d, 46, soft && gi);
}

// ---------------------------------------------------------------------------
// Filling

void LightingStageDialogFill(DFWDialogLightingStage* d, StageElement* s) {
  if (!d || !s) return;
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  // Evaluated first so that the channel values read below belong to the project's current time and
  // not to an earlier evaluation.
  Element_EvaluateAtTime(s, &now);
  // The stored modes count from 1 and popup entries from 0. An lmde of 2 selects entry 1, and the
  // edit handlers add the 1 back.
  LightSetPopup(d, 66, s->lmde - 1);
  SelectBranch(d, 72, s->lmde == 2 ? 1 : 0);
  LightSetPopup(d, 69, s->modeWord - 1);
  LightSetPopup(d, 2, s->mode - 1);
  LightSetCheck(d, 67, s->flags[kStageLightsViews]);
  LightSetCheck(d, 68, s->showImage);
  LightSetCheck(d, 10, LightChannel(s, 1000) != 0);
  LightSetPopup(d, 6, std::int32_t(CameraPositionMode(s)) - 1);
  ShowTransform(d, s);
  LightSetCheck(d, 14, s->uniformScale);
  RefreshTransformLocks(d, s);
  LightSetCheck(d, 19, s->flags[kStageRangeOn]);
  LightSetCheck(d, 16, s->flags[kStageSpecularOn]);
  ElementShowChannelColour(d, 15, s, 2000);
  LightShowNumber(d, 17, LightChannel(s, 2010));
  LightShowNumber(d, 18, LightChannel(s, 2020));
  LightingStageDialogFillObjectList(d, s);
  // Until a row is chosen there is nothing to remove.
  Dialog_SetControlActive(d, 89, Dialog_HasListSelection(d, 1001));
  LightSetRadio(d, 87, s->sets.mode);
  SelectBranch(d, 70, ShapePanel(s->mode));
  LightShowInteger(d, 20, LightingStageGetLightCount(s));
  LightShowNumber(d, 25, s->stag);
  LightShowNumber(d, 21, s->dome);
  // Items 22, 23 and 24 hold box components 1, 2 and 0. ShapeField uses the same mapping and must
  // change together with this one.
  LightShowNumber(d, 23, s->boxx[2]);
  LightShowNumber(d, 24, s->boxx[0]);
  LightShowNumber(d, 22, s->boxx[1]);
  LightSetCheck(d, 26, s->flags[kStageShadowsOn]);
  LightSetPopup(d, 27, s->shadow.type);
  // Only types 0 and 1 have a panel; for another type the group keeps the branch it had.
  if (s->shadow.type == 0 || s->shadow.type == 1) SelectBranch(d, 71, s->shadow.type);
  LightingStageDialogFillShadows(d, s);
  LightingStageDialogFillImage(d, s);
  for (int bit = 0; bit < 5; ++bit) LightSetCheck(d, 60 + bit, LightBit(s->linkMask, bit));
  d->InvalidateRect(nullptr);
}

void LightingStageDialogFillObjectList(DFWDialogLightingStage* d, StageElement* s) {
  auto* list = FWFindControl<ListBox>(d, 1001);
  if (!list) return;
  list->RemoveAllItems();
  // The row id is the entry's index, which ObjectListControl uses to find the entry again. An
  // entry without a set still gets a row, with an empty name, so each entry stays reachable.
  for (std::size_t i = 0; i < s->sets.entries.size(); ++i) {
    const SelectionSetPairs::Entry& e = s->sets.entries[i];
    FWDynamicString name;
    if (e.set) NamedEntry_GetName(e.set, name);
    if (ListBoxItem* row = list->AddItem(name, std::int32_t(i), nullptr)) row->SetChecked(e.value & 1);
  }
  list->Invalidate();
}

void LightingStageDialogFillShadows(DFWDialogLightingStage* d, StageElement* s) {
  LightSetCheck(d, 28, s->shadow.values[0][0] & 1);
  ElementShowChannelColour(d, 38, s, 4030);
  LightSetCheck(d, 29, s->shadow.values[0][1] & 1);
  struct Number {
    std::int32_t item, channel;
  };
  // Item and channel numbers do not run in the same order, so the pairs are spelled out.
  // ShadowField repeats them for storing.
  for (Number n : {Number{32, 4040}, {35, 4050}, {33, 4060}, {36, 4070}, {37, 4000}, {40, 4090}, {43, 4100},
                   {44, 4120}, {47, 4110}})
    LightShowNumber(d, n.item, LightChannel(s, n.channel));
  // These channels can hold fractions but are edited as whole numbers: 5.9 is shown as 5.
  for (Number n : {Number{34, 4080}, {30, 4010}, {31, 4020}})
    LightShowInteger(d, n.item, std::floor(LightChannel(s, n.channel)));
  const std::uint32_t flags = s->shadow.Flags();
  LightSetCheck(d, 39, LightBit(flags, 0));
  LightSetCheck(d, 41, LightBit(flags, 1));
  LightSetCheck(d, 45, LightBit(flags, 3));
  LightSetCheck(d, 46, LightBit(flags, 4));
  // Bits 24 and 25 hold the popup entry: flags of 0x02000003 give entry 2.
  LightSetPopup(d, 48, std::int32_t(flags >> 24 & 3u));
  LightShowInteger(d, 42, s->shadow.samples);
  Dialog_SetSliderValueFloat(d, 90, float(LightChannel(s, 4110)));
  // Runs last because it reads the shadow switch, type and flags that were just shown.
  LightingStageDialogRefreshSoftShadowItems();
}

void LightingStageDialogFillImage(DFWDialogLightingStage* d, StageElement* s) {
  // Everything below follows from whether an image is chosen: 91 is active only without one, 92
  // and 93 only with one.
  const bool hasFile = !s->mapp.image.Locator().IsEmpty();
  Dialog_SetControlActive(d, 91, !hasFile);
  Dialog_SetControlActive(d, 92, hasFile);
  Dialog_SetControlActive(d, 93, hasFile);
  for (std::int32_t id : {81, 82, 83, 84, 85, 53, 59, 98, 99, 100, 101, 55, 56, 57, 58, 49, 50, 51, 52})
    Dialog_SetControlVisible(d, id, hasFile);
  // The mapping popup needs a round stage as well as an image, which is why a type change refills
  // this part too.
  Dialog_SetControlVisible(d, 54, hasFile && (s->mode == kStageDome || s->mode == kStageSphere));
  // Called without an image as well, to empty both preview frames.
  if (!hasFile) d->LayOutPreview(s);
  if (hasFile) {
    LightSetCheck(d, 53, s->mapp.on);
    LightSetCheck(d, 59, s->weightByBrightness);
    LightSetPopup(d, 54, s->dmap);
    FWDynamicString name;
    s->mapp.image.GetDisplayName(name);
    Dialog_SetControlText(d, 98, name, nullptr);
    // A file that cannot be read shows zeros.
    FWPoint size(0, 0);
    std::int16_t depth = 0;
    std::int32_t frames = 0;
    if (!VideoImage::Vid_GetFileInfo(s->mapp.image, nullptr, &size, &depth, nullptr, &frames, nullptr)) {
      // A failed read may have written some of the outputs, so all three are reset together.
      size = FWPoint(0, 0);
      depth = 0;
      frames = 0;
    }
    Dialog_SetControlText(d, 99, ImageText(1, size.h, size.v), nullptr);
    Dialog_SetControlText(d, 100, ImageText(2, depth, 0), nullptr);
    // Entry 3 is the text for exactly one frame; 0 and 2 or more use entry 4.
    Dialog_SetControlText(d, 101, ImageText(frames == 1 ? 3 : 4, frames, 0), nullptr);
    // A still image has no timing to set.
    const bool sequence = frames >= 2;
    for (std::int32_t id : {55, 56, 57, 58}) Dialog_SetControlActive(d, id, sequence);
    if (sequence) {
      const MovieSequence& t = s->mapp.sequence;
      LightSetPopup(d, 55, t.last);
      LightShowInteger(d, 56, t.words[0]);
      LightShowInteger(d, 57, t.words[1]);
      LightShowNumber(d, 58, t.rate);
    }
    d->LayOutPreview(s);
    const FWRect& crop = s->mapp.rects[1];
    LightShowInteger(d, 49, crop.left);
    LightShowInteger(d, 50, crop.right);
    LightShowInteger(d, 51, crop.top);
    LightShowInteger(d, 52, crop.bottom);
  }
  Dialog_InvalidateControl(d, 73);
}
