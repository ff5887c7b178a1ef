/*
 * Turns control events into undoable edits of the shown smoke and fills the controls back from it.
 * Values live in two places: channels of the element, found by id, and fields of its smoke record,
 * which must be recorded for undo before they change. Typed numbers arrive through HandleControl,
 * clicks through DoControl, and a context click carries one setting over to other elements.
 * Texture edits finish with RefreshPreview, which reads the element afresh, so the write has to
 * come first. The free functions at the end forward to Instance, and SmokeDialog_Install also
 * registers the object that puts recorded bytes back.
 */
#include "animator/elements/smoke_dialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/smoke_records.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/smoke_field_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "base/noise.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogSmoker;

constexpr std::int32_t kWindowKind = 407;
constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int32_t kPositionPart = 0;
// Rules given to the number readers: texture scales and whole-number channels use kNotNegative,
// the other fields kAnyValue.
constexpr std::int32_t kNotNegative = 3;
constexpr std::int32_t kAnyValue = 4;
// The top bit of the record's 32-bit value, which is the sign bit there, so tests and edits go
// through std::uint32_t. The other 31 bits must survive a change of the switch.
constexpr std::uint32_t kVariantBit = 1u << 31;

struct ChannelField {
  std::int32_t item, channel;
};
// The real channels, and the whole-number ones (not below 0).
constexpr ChannelField kRealFields[] = {{26, 2010}, {27, 2020}, {28, 2030}, {29, 2060},
                                        {34, 2050}, {35, 2000}, {36, 2040}};
// The order is part of the meaning: an entry's index is also its index in
// SmokeParticleRecord::values, so item 32, at index 2, shows values[2]. Fill and EditChannelField
// both depend on it.
constexpr ChannelField kWholeFields[] = {{30, 2070}, {31, 2080}, {32, 2090}, {33, 2100}};

bool IsSmoke(Element* e) { return SmokeRecord(e) != nullptr; }
using Instance = ElementDialogInstance<DFWDialogSmoker, SmokeEditorTag, kViewerSmokeDialog, IsSmoke>;

// Saves the field's present bytes, so it has to run before the write and inside an open undo step.
// The widths must equal those FieldRestore accepts, or the restore is refused. With no undo
// services the edit still goes ahead, unrecorded.
void RecordField(SmokeElement* s, std::int32_t field) {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  switch (field) {
    case kSmokeFieldFlags: undo->Undo_RecordObject(s, field, 4, &s->value); break;
    case kSmokeFieldOption: undo->Undo_RecordObject(s, field, 1, &s->byteValue); break;
    case kSmokeFieldTextureOffsets: undo->Undo_RecordObject(s, field, sizeof s->point, s->point); break;
    case kSmokeFieldTextureScales: undo->Undo_RecordObject(s, field, sizeof s->secondVector, s->secondVector); break;
    default: break;
  }
}

void RedrawViews() {
  Element_PostChange(9, nullptr, 0x7ffff000);
  Element_PostChange(1, nullptr, 0x7fffff00);
}

// The option byte and the variant switch, each its own undo field.
bool CopySetting(SmokeElement* from, SmokeElement* to, std::int32_t item) {
  if (item == D::kOption) {
    // Equal settings leave before anything is recorded. The byte is compared and copied whole, so
    // 1 and 2 count as different here although the check box shows both as on.
    if (from->byteValue == to->byteValue) return false;
    RecordField(to, kSmokeFieldOption);
    to->byteValue = from->byteValue;
    return true;
  }
  if (item == D::kVariant) {
    // Just the top bit crosses over: a source of 0x80000005 and a target of 0x00000003 give
    // 0x80000003.
    const std::uint32_t bit = std::uint32_t(from->value) & kVariantBit;
    if ((std::uint32_t(to->value) & kVariantBit) == bit) return false;
    RecordField(to, kSmokeFieldFlags);
    to->value = std::int32_t((std::uint32_t(to->value) & ~kVariantBit) | bit);
    return true;
  }
  return false;
}

class FieldRestore final : public SmokeFieldServices {
 public:
  bool Smoke_RestoreField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes) override {
    SmokeElement* s = SmokeRecord(e);
    if (!s) return false;
    // The saved length must match the member exactly; otherwise the record stays untouched and the
    // restore reports false, instead of copying past the member or filling it in part.
    auto take = [&](void* member, std::size_t width) {
      if (bytes.size() != width) return false;
      std::memcpy(member, bytes.data(), width);
      return true;
    };
    bool done = false;
    switch (field) {
      case kSmokeFieldFlags: done = take(&s->value, 4); break;
      case kSmokeFieldOption: done = take(&s->byteValue, 1); break;
      case kSmokeFieldTextureOffsets: done = take(s->point, sizeof s->point); break;
      case kSmokeFieldTextureScales: done = take(s->secondVector, sizeof s->secondVector); break;
      default: break;
    }
    // Refreshing comes after the bytes are back, and only when the dialog shows this very element,
    // so its controls don't keep the values from before the restore.
    if (done && SmokeDialogHasElement(e)) SmokeDialogRefresh();
    return done;
  }
};

}  // namespace

// The preview is built in stages, each needing the one before: the pane's rectangle, the image,
// then the renderer. If a stage fails the renderer stays null, RefreshPreview returns early and
// the other controls still work.
DFWDialogSmoker::DFWDialogSmoker() : RiggingElementDialog(kDialogSmoke, kWindowKind, 1, {kPositionX, kScaleX, kRotationX}) {
  if (FWView* preview = ViewMngr().FindViewById(kPreview)) {
    preview->SetUserFlag(1);
    // Presses in the preview go to clicks_ first, because DoControl receives only the view and
    // needs the press point kept in press_.
    preview->SetEventDelegate(&clicks_);
    const FWRect frame = preview->GetFrame();
    pane_.rect = FWRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
  }
  if (!pane_.rect.IsEmpty()) {
    // The image has its own origin at 0, 0, while pane_.rect keeps the place in the window where
    // DrawPane puts it.
    pane_.image = std::make_unique<ImageBuffer>(FWRect(0, 0, pane_.rect.Width(), pane_.rect.Height()), 32);
    pane_.image->Allocate();
    // The renderer is given the address of the image's first row, so the image must keep its
    // pixels in place for as long as the renderer lives. SmokePreviewPane declares the image
    // first, so the renderer is destroyed before it.
    if (pane_.image->HasPixels())
      pane_.renderer = Atlas::SmokePreviewNew(FWRect(0, 0, pane_.rect.Width(), pane_.rect.Height()),
                                              pane_.image->Row32(0), std::int32_t(pane_.image->GetRowBytes()));
  }
  // The renderer's table, from the renderer's seed: the preview shows what
  // a render shows.
  if (!Atlas::NoiseTable()) {
    std::uint32_t seed = 1;
    // The result is kept because the table is shared: the destructor may free it only if this
    // dialog made it, and with std::free to match the std::malloc here.
    ownsNoiseTable_ = Atlas::NoiseTableCreate([](std::uint64_t n) { return std::malloc(n); }, &seed);
  }
}

DFWDialogSmoker::~DFWDialogSmoker() {
  if (ownsNoiseTable_) Atlas::NoiseTableFree(std::free);
}

SmokeElement* DFWDialogSmoker::Shown() const { return SmokeRecord(element_); }

void DFWDialogSmoker::Fill() {
  SmokeElement* s = Shown();
  if (!s) return;
  // Evaluation comes first so that the channel values read below belong to the current frame.
  EvaluateElementsAtCurrentFrame(element_);
  FWSetCheckBoxValue(this, kOption, s->byteValue != 0, nullptr);
  ShowTransform(kPositionMode);
  FWSetCheckBoxValue(this, kVariant, (std::uint32_t(s->value) & kVariantBit) != 0, nullptr);
  for (const ChannelField& c : kRealFields) ShowNumber(c.item, Element_CurrentChannelValue(element_, c.channel));
  SmokeParticleRecord whole;
  // Read through the same record as RefreshPreview uses, so the whole numbers in the fields are
  // those the preview starts from.
  SmokeParticlesFromElement(element_, &whole, nullptr);
  for (int i = 0; i < 4; ++i) FWSetEditTextLong(this, kWholeFields[i].item, whole.values[i], nullptr);
  // The Z offset and Z scale are filled only here; ShowTextureView writes the other three texture
  // fields and rebuilds the preview.
  ShowNumber(kOffsetX + 2, s->point[2]);
  ShowNumber(kTextureScaleZ, s->secondVector[2]);
  ShowTextureView();
  InvalidateRect(nullptr);
}

void DFWDialogSmoker::ShowTextureView() {
  SmokeElement* s = Shown();
  if (!s) return;
  ShowNumber(kOffsetX, s->point[0]);
  ShowNumber(kOffsetX + 1, s->point[1]);
  ShowNumber(kTextureScale, s->secondVector[0]);
  RefreshPreview();
}

void DFWDialogSmoker::ShowDragValues(std::int32_t code, const double* values) { ShowTransformDrag(code, values); }

// Relies on DoControl having found a shown smoke; the record is not tested again here or in
// SetVariant.
void DFWDialogSmoker::SetOption(bool on) {
  SmokeElement* s = Shown();
  // Compares on and off, not the byte itself: a byte of 2 already counts as on and is left at 2,
  // with no undo step opened.
  if ((s->byteValue != 0) == on) return;
  Undo_BeginStep();
  RecordField(s, kSmokeFieldOption);
  s->byteValue = on ? 1 : 0;
  Undo_EndStep();
  RedrawViews();
}

void DFWDialogSmoker::SetVariant(bool on) {
  SmokeElement* s = Shown();
  if (((std::uint32_t(s->value) & kVariantBit) != 0) == on) return;
  Undo_BeginStep();
  RecordField(s, kSmokeFieldFlags);
  // Switching on turns 0x00000005 into 0x80000005, and switching off gives 0x00000005 again.
  s->value = std::int32_t(on ? std::uint32_t(s->value) | kVariantBit : std::uint32_t(s->value) & ~kVariantBit);
  Undo_EndStep();
  RefreshPreview();
}

// Returns true when the item is one of the texture fields, even if no number could be read from
// it; false tells HandleControl to try the channel fields.
bool DFWDialogSmoker::EditTextureField(std::int32_t item) {
  SmokeElement* s = Shown();
  double* target = nullptr;
  std::int32_t field = kSmokeFieldTextureOffsets, rule = kAnyValue;
  if (item >= kOffsetX && item < kOffsetX + 3) {
    // Items 5 to 7 map straight to the three offsets, so item 6 edits point[1].
    target = &s->point[item - kOffsetX];
  } else if (item == kTextureScale || item == kTextureScaleZ) {
    target = &s->secondVector[item == kTextureScale ? 0 : 2];
    field = kSmokeFieldTextureScales;
    rule = kNotNegative;
  } else {
    return false;
  }
  double v = *target;
  // A failed read leaves before the step is opened, so neither the record nor the undo list
  // changes.
  if (!Dialog_GetFloatField(this, item, rule, v, nullptr)) return true;
  Undo_BeginStep();
  RecordField(s, field);
  *target = v;
  // X and Y share one field: typing 2 in item 11 sets both to 2. RecordField has saved the whole
  // vector, so a single undo brings both back.
  if (item == kTextureScale) s->secondVector[1] = v;
  Undo_EndStep();
  RefreshPreview();
  return true;
}

// Follows the return convention of EditTextureField: a known item whose channel is missing or
// whose number can't be read still counts as handled.
bool DFWDialogSmoker::EditChannelField(std::int32_t item) {
  for (const ChannelField& c : kRealFields) {
    if (c.item != item) continue;
    Channel* channel = Channel_FindById(Element_GetChannels(element_), c.channel);
    double v = Element_CurrentChannelValue(element_, c.channel);
    if (!channel || !Dialog_GetFloatField(this, item, kAnyValue, v, nullptr)) return true;
    Undo_BeginStep();
    // kSetWithUndo leaves the recording to the channel code, so RecordField is not called for
    // channels.
    Channel_SetValue(channel, ValueTypeDouble, &v, kSetWithUndo);
    Undo_EndStep();
    RefreshPreview();
    return true;
  }
  for (const ChannelField& c : kWholeFields) {
    if (c.item != item) continue;
    Channel* channel = Channel_FindById(Element_GetChannels(element_), c.channel);
    SmokeParticleRecord whole;
    SmokeParticlesFromElement(element_, &whole, nullptr);
    // The distance from the table's start gives the index, so item 31 reads values[1]. This needs
    // c to stay a reference into kWholeFields; a copy would have an unrelated address.
    std::int32_t n = whole.values[&c - kWholeFields];
    if (!channel || !Dialog_GetIntField(this, item, kNotNegative, n, nullptr)) return true;
    double v = n;
    Undo_BeginStep();
    Channel_SetValue(channel, ValueTypeDouble, &v, kSetWithUndo);
    Undo_EndStep();
    RefreshPreview();
    return true;
  }
  return false;
}

void DFWDialogSmoker::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  if (!view || !Shown()) return;
  const std::int32_t item = view->GetItemId();
  if (IsTransformField(item)) {
    double value = 0;
    if (!Dialog_GetFloatField(this, item, kAnyValue, value, nullptr)) return;
    double shown[3];
    // The position is read before the edit, as EditTransformField takes the present values along
    // with the typed one.
    Element_GetPosition(element_, nullptr, shown);
    EditTransformField(item, value, shown, false);
    RefreshPreview();  // the element's scale shapes the preview
    RedrawViews();
    return;
  }
  if (!EditTextureField(item)) EditChannelField(item);
}

bool DFWDialogSmoker::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  const bool ours = item == kOption || item == kVariant || item == kPositionMode || item == kZoomOut ||
                    item == kZoomIn || item == kPreview;
  if (!ours) return TWDialog::DoControl(control);
  // With no smoke shown the dialog's own items are swallowed here, which is what lets the setters
  // below use the record untested.
  if (!Shown()) return true;
  ModifierKeyServices* keyState = ModifierKeys::Get();
  const std::uint32_t keys = keyState ? keyState->GetModifierKeyState() : 0;
  switch (item) {
    case kOption: SetOption(FWGetCheckBoxValue(this, item)); break;
    case kVariant: SetVariant(FWGetCheckBoxValue(this, item)); break;
    case kPositionMode:
      // The mode is one more than the popup's value, so 0 selects mode 1; the views are redrawn
      // only when the call returns true.
      if (Element_SetTransformMode(element_, kPositionPart, std::uint32_t(FWGetPopupValue(this, item) + 1)))
        RedrawViews();
      break;
    case kZoomOut:
    case kZoomIn:
      // With the context modifier held, either zoom button resets the view instead of zooming.
      if (keys & ModifierBit::kContext) {
        ResetView();
      } else {
        // The middle half of the pane: one running from 10 to 110 across gives 35 to 85. Zooming
        // out animates from the pane to this box, zooming in the other way.
        const FWRect inner(pane_.rect.left + pane_.rect.Width() / 4, pane_.rect.top + pane_.rect.Height() / 4,
                           pane_.rect.right - pane_.rect.Width() / 4, pane_.rect.bottom - pane_.rect.Height() / 4);
        if (item == kZoomOut) AnimateZoomRect(this, pane_.rect, inner);
        else AnimateZoomRect(this, inner, pane_.rect);
        ZoomBy(item == kZoomOut ? 2 : 0.5);
      }
      break;
    case kPreview: PressPreview(press_, App_ToolState().current, keys); break;
    default: break;
  }
  return true;
}

// Opens no undo step itself; DoControlContextClick wraps the whole run in one, so a single undo
// covers all the elements changed.
void SmokeDialogApplySetting(Element* shown, Element* other, std::int32_t item) {
  SmokeElement* s = SmokeRecord(shown);
  SmokeElement* d = SmokeRecord(other);
  if (!s || !d || s == d) return;
  // CopySetting must come first in the test, since it does the copying; the views are redrawn only
  // for a changed option.
  if (CopySetting(s, d, item) && item == D::kOption) RedrawViews();
}

bool DFWDialogSmoker::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (item != kOption && item != kVariant) return TWDialog::DoControlContextClick(control);
  ApplyToOthersServices* others = ApplyToOthers::Get();
  if (!Shown() || !others) return true;
  ModifierKeyServices* keys = ModifierKeys::Get();
  Undo_BeginStep();
  others->ApplyToOthersSameKind(SmokeDialogApplySetting, keys ? keys->GetModifierKeyState() : 0, element_, item);
  Undo_EndStep();
  return true;
}

bool DFWDialogSmoker::PaneClicks::DoMouseDown(FWEvent* event) {
  // The point is stored before NotifyControl, because DoControl reads press_ when it handles the
  // preview item.
  if (event) owner_->press_ = event->where;
  FWView* preview = owner_->ViewMngr().FindViewById(kPreview);
  return preview && preview->NotifyControl(0);
}

// ---------------------------------------------------------------------------
// Module operations

bool SmokeDialogCreate() { return Instance::Create(); }
void SmokeDialogDestroy() { Instance::Destroy(); }
DFWDialogSmoker* SmokeDialog() { return Instance::Get(); }
void SmokeDialogShow(Element* element) { Instance::Show(element); }
void SmokeDialogClose() { Instance::Close(); }
void SmokeDialogSetElement(Element* element) { Instance::SetElement(element); }

void SmokeDialogForgetElement() {
  if (D* d = Instance::Get()) d->SetElement(nullptr);
}

Element* SmokeDialogElement() { return Instance::Shown(); }
bool SmokeDialogHasElement(const Element* element) { return Instance::Has(element); }
void SmokeDialogRefresh() { Instance::Refresh(); }

void SmokeDialogUpdate() {
  // Rebuilds the preview alone and leaves the fields as they stand; without a dialog nothing
  // happens.
  if (D* d = Instance::Get()) d->RefreshPreview();
}

void SmokeDialogUpdateTitle() {
  if (D* d = Instance::Get()) d->UpdateTitle();
}

void SmokeDialogDragPoint(Element* element, std::int32_t valueKind, const double* values) {
  Instance::DragPoint(element, valueKind, values);
}

void SmokeDialog_Install() {
  Instance::InstallEditor();
  // Static, so the address handed to Install stays valid after this function returns.
  static FieldRestore restore;
  SmokeFields::Install(&restore);
}
