#include "animator/rigging/commands/world_dialog.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/rigging/commands/world_texture_drop.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/world_record.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/preview_controls.h"

namespace {

constexpr std::int32_t kWindowKind = 409;
constexpr std::int32_t kNoNegative = 3;
constexpr std::int32_t kSetWithUndo = 4;
constexpr std::uint32_t kFogBit = 1u << 0;
constexpr std::uint32_t kBackgroundBit = 1u << 2;
// Undo fields the scene's replay restores.
constexpr std::int32_t kFieldOptionWord = 20;
constexpr std::int32_t kFieldColourSource = 21;
constexpr std::int32_t kFieldFogType = 22;
constexpr std::int32_t kBackgroundChannel = 2410;
constexpr std::int32_t kFogColourChannel = 2140;
constexpr std::int32_t kFactorChannel = 2500;
// The channel each number field edits, from item 14 on.
constexpr std::int32_t kFogChannels[4] = {2100, 2110, 2120, 2130};

ModelessDialogHolder<DFWDialogWorld>& TheDialog() {
  static ModelessDialogHolder<DFWDialogWorld> holder;
  return holder;
}

double Scalar(Element* e, std::int32_t id) {
  double v = 0;
  Element_GetChannelValue(e, id, nullptr, ValueTypeDouble, &v);
  return v;
}

void Colour(Element* e, std::int32_t id, std::uint8_t argb[4]) {
  argb[0] = 255, argb[1] = argb[2] = argb[3] = 0;
  Element_GetChannelValue(e, id, nullptr, ValueTypeColour, argb);
}

void SetChannel(Element* e, std::int32_t id, std::int16_t type, const void* value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, type, value, kSetWithUndo);
}

void Record(Element* e, std::int32_t field, std::int32_t size, const void* old) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, size, old);
}

// Change 6 and the second change each edit posts (1, or 14 for the views'
// background).
void PostChanged(std::int32_t second) {
  Element_PostChange(6, nullptr, 0x7fffff00);
  if (second == 14) Element_PostChange(14, ChangeNumber(16), 0x7fffff00);
  else Element_PostChange(second, nullptr, 0x7fffff00);
}

class Editor : public ElementEditor<WorldEditorTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    if (!TheDialog() || !World_Record(element)) return false;
    WorldDialogShow(element);
    return true;
  }
};

template <std::int16_t kType>
float PreviewCurve(float d, float s, float e) {
  // The exponential curve knows no amounts: it is scaled into them as the
  // others map onto them.
  if constexpr (kType == 2) return s + WorldFogCurve(kType, d, s, e) * (e - s);
  else return WorldFogCurve(kType, d, s, e);
}

// The slots' names in the map names list.
std::int16_t CurrentSlotName() {
  switch (WorldDialogCurrentPage()) {
    case 1: return 3;
    case 2: return 23;
    case 3: return 24;
    default: return 0;
  }
}

// The shell's Copy and Paste while the dialog is in front.
MapListDialogEdit& Edit() {
  static MapListDialogEdit edit({
      kDialogWorld,
      [] { return static_cast<FWWindow*>(TheDialog()); },
      CurrentSlotName,
      [] {
        bool holds = false;
        WorldDialogPageState(&holds);
        return holds;
      },
      WorldDialogCopyMaps,
      [] { return TheDialog() ? TheDialog()->ShownElement() : nullptr; },
      [] { return std::int32_t(11); },  // the world's map slot group
      [] {
        if (TheDialog())
          for (std::int32_t list : {1024, 1030, 1036}) TheDialog()->FillTextureList(list);
      },
  });
  return edit;
}

}  // namespace

void WorldDialogInstallGlowLists(DFWDialogWorld* dialog);

void WorldDialogSetFogCurve(FWFogPreview* preview, std::int16_t fogType) {
  if (!preview) return;
  switch (fogType) {
    case 2: preview->SetCurve(PreviewCurve<2>); break;
    case 3: preview->SetCurve(PreviewCurve<3>); break;
    case 4: preview->SetCurve(PreviewCurve<4>); break;
    default: preview->SetCurve(PreviewCurve<1>); break;
  }
}

DFWDialogWorld::DFWDialogWorld() : RiggingElementDialog(kDialogWorld, kWindowKind) {
  drop_ = std::make_unique<WorldTextureDrop>(this, &element_);
  WorldDialogInstallTextureLists(this, &element_, drop_.get());
  WorldDialogInstallGlowLists(this);
  preview_ = MakeFogPreview(this, kFogPreview);
  SaveBounds();
}

// The lists go with the window's views; they hold the target until then.
DFWDialogWorld::~DFWDialogWorld() = default;

void DFWDialogWorld::RedrawPreview() {
  if (!preview_ || !World_Record(element_)) return;
  preview_->SetValues(float(Scalar(element_, kFogChannels[2])), float(Scalar(element_, kFogChannels[3])));
  preview_->Invalidate();
}

void DFWDialogWorld::Fill() {
  WorldElement* w = World_Record(element_);
  if (!w) return;
  EvaluateElementsAtCurrentFrame(element_);
  FWSetCheckBoxValue(this, kFogOn, (w->optionWord & kFogBit) != 0, nullptr);
  for (int i = 0; i < 4; ++i) Dialog_SetFloatText(this, kFogStart + i, float(Scalar(element_, kFogChannels[i])), 3, nullptr);
  std::uint8_t argb[4];
  Colour(element_, kFogColourChannel, argb);
  Dialog_SetColorButtonValue(this, kFogColour, argb);
  FWSetPopupValue(this, kFogType, w->fogType - 1, nullptr);
  FWSetPopupValue(this, kFogColourSource, w->fogColourSource - 1, nullptr);
  WorldDialogSetFogCurve(preview_, w->fogType);
  RedrawPreview();
  FWSetCheckBoxValue(this, kBackgroundOn, (w->optionWord & kBackgroundBit) != 0, nullptr);
  Colour(element_, kBackgroundChannel, argb);
  Dialog_SetColorButtonValue(this, kBackgroundColour, argb);
  FillTextureList(1024);
  Dialog_SetFloatText(this, kFactor, float(Scalar(element_, kFactorChannel)), 3, nullptr);
  FillTextureList(1030);
  FillTextureList(1036);
  FillGlowLayers();
  FillGlowMembers();
  RefreshGlowControls();
  InvalidateRect(nullptr);
}

void DFWDialogWorld::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  if (!view || !World_Record(element_)) return;
  const std::int32_t item = view->GetItemId();
  double value = 0;
  std::int32_t channel = 0;
  if (item >= kFogStart && item <= kFogEndAmount) {
    channel = kFogChannels[item - kFogStart];
    value = Scalar(element_, channel);
    if (!Dialog_GetFloatField(this, item, kNoNegative, value, nullptr)) return;
  } else if (item == kGlowRadius || item == kGlowIntensity) {
    SetGlowValue(item);
    return;
  } else if (item == kFactor) {
    channel = kFactorChannel;
    value = Scalar(element_, channel);
    FWDynamicString name;
    if (!Dialog_GetRangedFloatField(this, item, kNoNegative, value, 1, 1e100, value, name, nullptr)) return;
  } else {
    return;
  }
  Undo_BeginStep();
  SetChannel(element_, channel, ValueTypeDouble, &value);
  Undo_EndStep();
  if (item == kFogStartAmount || item == kFogEndAmount) {
    RedrawPreview();
    Element_PostChange(6, nullptr, 0x7fffff00);
  } else {
    PostChanged(1);
  }
}

void DFWDialogWorld::SetOptionBit(std::uint32_t bit, bool on, std::int32_t secondChange) {
  WorldElement* w = World_Record(element_);
  const std::int32_t word = on ? w->optionWord | std::int32_t(bit) : w->optionWord & ~std::int32_t(bit);
  if (word == w->optionWord) return;
  Undo_BeginStep();
  Record(element_, kFieldOptionWord, 4, &w->optionWord);
  Undo_EndStep();
  PostChanged(secondChange);
  w->optionWord = word;
}

// A new colour from the button: the channel and the option bit that turns
// it on, in one undo step.
void DFWDialogWorld::SetColour(std::int32_t item, std::int32_t channel, std::uint32_t bit, std::int32_t check,
                               std::int32_t secondChange) {
  WorldElement* w = World_Record(element_);
  std::uint8_t argb[4];
  Colour(element_, channel, argb);
  if (!Dialog_GetColorButtonValue(this, item, argb)) return;
  Undo_BeginStep();
  SetChannel(element_, channel, ValueTypeColour, argb);
  Record(element_, kFieldOptionWord, 4, &w->optionWord);
  Undo_EndStep();
  PostChanged(secondChange);
  w->optionWord |= std::int32_t(bit);
  FWSetCheckBoxValue(this, check, true, nullptr);
}

bool DFWDialogWorld::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  WorldElement* w = World_Record(element_);
  if (!view || !w) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  const bool fogOn = (w->optionWord & kFogBit) != 0;
  switch (item) {
    case kBackgroundOn: SetOptionBit(kBackgroundBit, FWGetCheckBoxValue(this, item), 14); return true;
    case kBackgroundColour: SetColour(item, kBackgroundChannel, kBackgroundBit, kBackgroundOn, 14); return true;
    case kFogOn: SetOptionBit(kFogBit, FWGetCheckBoxValue(this, item), 1); return true;
    case kFogColour: SetColour(item, kFogColourChannel, kFogBit, kFogOn, 1); return true;
    case kFogType:
    case kFogColourSource: {
      std::int16_t& field = item == kFogType ? w->fogType : w->fogColourSource;
      const auto entry = std::int16_t(FWGetPopupValue(this, item) + 1);
      if (entry == field) return true;
      Undo_BeginStep();
      Record(element_, item == kFogType ? kFieldFogType : kFieldColourSource, 2, &field);
      Undo_EndStep();
      field = entry;
      if (item == kFogType) {
        WorldDialogSetFogCurve(preview_, field);
        RedrawPreview();
      }
      if (fogOn) PostChanged(1);
      return true;
    }
    case 21: case 22: case 25: case 1024:
    case 31: case 32: case 33: case 1030:
    case 37: case 38: case 39: case 1036: SlotCommand(item); return true;
    case kGlowNew: NewGlowLayer(); return true;
    case kGlowDelete: DeleteGlowLayers(); return true;
    case kMemberRemove: RemoveMembers(); RefreshGlowControls(); return true;
    case kMemberAdd: AddMembers(); RefreshGlowControls(); return true;
    case kGlowList:
    case kMemberList: {
      auto* box = dynamic_cast<ListBox*>(view);
      const std::int32_t event = box ? box->GetNotificationKind() : 0;
      if (item == kGlowList) GlowListEvent(event);
      else MemberListEvent(event);
      return true;
    }
    default: return TWDialog::DoControl(control);
  }
}

bool WorldDialogCreate() {
  TheDialog().Create();
  if (TheDialog()) ElementDialogEdit_Install(&Edit());
  return true;
}

void WorldDialogDestroy() {
  ElementDialogEdit_Remove(&Edit());
  TheDialog().Destroy();
}

DFWDialogWorld* WorldDialog() { return TheDialog(); }

void WorldDialogShow(Element* element) {
  DFWDialogWorld* d = TheDialog();
  if (!d || !element) return;
  d->ShowElement(element);
}

void WorldDialogClose() {
  DFWDialogWorld* d = TheDialog();
  if (!d) return;
  d->CloseElement();
}

bool WorldDialogHasElement(const Element* element) {
  return TheDialog() && element && TheDialog()->ShownElement() == element;
}

void WorldDialogSetElement(Element* element) {
  DFWDialogWorld* d = TheDialog();
  if (!d) return;
  d->FlushPendingControl();
  d->SetElement(element);
}

void WorldDialogForgetElement() {
  if (TheDialog()) TheDialog()->SetElement(nullptr);
}

void WorldDialogUpdateTitle() {
  if (TheDialog()) TheDialog()->UpdateTitle();
}

void WorldDialogRefresh() {
  if (TheDialog()) TheDialog()->Fill();
}

void WorldDialog_Install() {
  static Editor editor;
  WorldEditor::Install(&editor);
}
