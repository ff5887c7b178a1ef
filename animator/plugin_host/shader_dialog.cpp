/*
 * Runs the modal dialog that edits a shader's parameters over one of two back ends, a value
 * interface or a shader map's list, and MapForm() picks the branch in the shared methods.
 * Construct builds the layout, copies the stored values into the controls and the working
 * (preview) values, then starts the preview panel. A changed control goes through ItemChanged into
 * the working value and schedules a restart, which DoIdle carries out once the deadline passes. OK
 * runs the number checks, then the base class's answer, then one of the commit methods, which move
 * working values into the stored ones. The service at the end opens the shader's resources and
 * wraps the dialog for callers.
 */
#include "animator/plugin_host/shader_dialog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "animator/plugin_host/custom_shader_data.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_preview.h"
#include "animator/scene/own_transfer_record.h"
#include "base/files/fs_actions.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/math/scalar.h"
#include "base/ticks.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"

using Atlas::MakeFourCC;

namespace {

// Set in a parameter's id (interface form) or its flags (map form), this bit exempts its number
// from the range check on OK.
constexpr std::uint32_t kUncheckedId = 1u << 31;

bool IsColour(Atlas::FourCC k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }
bool IsReal(Atlas::FourCC k) { return k == MakeFourCC("REAL") || k == MakeFourCC("UREL"); }
bool IsWhole(Atlas::FourCC k) { return k == MakeFourCC("SINT") || k == MakeFourCC("UINT"); }
bool IsUnsigned(Atlas::FourCC k) { return k == MakeFourCC("UINT") || k == MakeFourCC("UREL"); }
bool IsNumber(Atlas::FourCC k) { return IsReal(k) || IsWhole(k); }

// Packs the bytes with the first one highest: {0x12, 0x34, 0x56, 0x78} becomes 0x12345678.
// ColourBytes is the exact inverse, so a colour survives the trip through a colour button
// unchanged.
std::uint32_t ColourWord(const std::array<std::uint8_t, 4>& c) {
  return std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
}

std::array<std::uint8_t, 4> ColourBytes(std::uint32_t w) {
  return {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}

// The out-of-range alert's format of each number kind.
std::int32_t RangeFormat(Atlas::FourCC k) {
  if (k == MakeFourCC("SINT")) return 3;
  if (k == MakeFourCC("UINT")) return 4;
  if (k == MakeFourCC("UREL")) return 5;
  return 6;
}

// A whole number as a parameter of the kind keeps it: floored, a signed one
// within 32 bits, an unsigned one within 0..2147483647.
std::int32_t WholeOfKind(double d, Atlas::FourCC k) {
  // For -2.5 a SINT gives -3 and a UINT gives 0. Kinds other than SINT take the unsigned branch,
  // so call it for whole kinds.
  return k == MakeFourCC("SINT") ? Atlas::FloorToInt(d) : Atlas::FloorToNonNegativeInt(d);
}

// List values keep a real as its bit pattern in a 32-bit word, so 1.0 is stored as 0x3F800000. A
// plain numeric cast here would turn that word into about 1.07 billion.
float FloatOf(std::uint32_t word) { return std::bit_cast<float>(word); }
std::uint32_t WordOf(float f) { return std::bit_cast<std::uint32_t>(f); }
// A list value's number as the dialog compares and checks it.
double NumberOf(std::uint32_t word, Atlas::FourCC k) {
  // The kind decides how the same bits read: 0xFFFFFFFF is 4294967295 for a UINT and -1 for a
  // SINT. A double holds both ranges exactly, so comparisons of whole numbers lose nothing.
  if (IsReal(k)) return FloatOf(word);
  return k == MakeFourCC("UINT") ? double(word) : double(std::int32_t(word));
}

// The name is a counted string: byte 0 holds the length and the characters start at byte 1, with
// no reliance on a terminating zero.
std::string NameOf(const ShaderValue& v) {
  return std::string(reinterpret_cast<const char*>(v.name + 1), std::min<int>(v.name[0], 255));
}

// A list's custom record as the custom value it holds; false for none or
// one that does not read.
bool ReadCustom(OwnTransferRecord* record, CustomShaderData& out) {
  // The record is written to a memory stream (mode 1) and parsed back from it. The rewind between
  // the two is needed because the stream stands behind the bytes just written. After a false
  // answer `out` may be partly filled, so callers use it on true alone.
  if (!record) return false;
  try {
    Atlas::Strm_MemoryStream bytes;
    record->Transfer(bytes, 1);
    bytes.SetPosition(0);
    out.Read(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

// The reverse of ReadCustom: the value is streamed out, the stream is rewound and the record loads
// itself from it (mode 0). A null record is ignored, and a failure stays inside, so callers get no
// sign of it.
void WriteCustom(const CustomShaderData& value, OwnTransferRecord* record) {
  if (!record) return;
  try {
    Atlas::Strm_MemoryStream bytes;
    value.Write(bytes);
    bytes.SetPosition(0);
    record->Transfer(bytes, 0);
  } catch (...) {
    // The record reads its stream form whole or keeps what it had.
  }
}

}  // namespace

// The dialog keeps plain pointers to the values and the preview, so both must outlive it.
ShaderDialog::ShaderDialog(std::int32_t layoutId, ShaderDialogInterface& values,
                           const ShadePreviewInterface* preview)
    : values_(&values), preview_(preview), layoutId_(layoutId) {
  Construct();
}

// The list and the channels are borrowed and must outlive the dialog, while the preview is taken
// over. preview_ has to be set before Construct, which creates the panel if preview_ is not null.
ShaderDialog::ShaderDialog(std::int32_t layoutId, ShaderValueSet& list, ShaderMapChannels& channels,
                           std::unique_ptr<ShadePreviewInterface> preview)
    : list_(&list), channels_(&channels), ownPreview_(std::move(preview)), layoutId_(layoutId) {
  preview_ = ownPreview_.get();
  Construct();
}

// The panel goes first: its engine finishes the shader's instance while the
// preview interface it reads is still there.
ShaderDialog::~ShaderDialog() { panel_.reset(); }

// A negative count from the interface is treated as zero, so the loops do not run and opened_ is
// not sized from a negative number.
std::int32_t ShaderDialog::Count() const {
  if (MapForm()) return std::int32_t(list_->values.size());
  return std::max(values_->Count(), 0);
}

Atlas::FourCC ShaderDialog::KindOf(std::int32_t i) const {
  if (MapForm()) return i >= 0 && i < Count() ? list_->values[std::size_t(i)].type : MakeFourCC("????");
  return values_->KindOf(i);
}

// The order matters. The controls must exist before they are filled, the working values must be
// set before the panel starts on them, and the preview placeholder must be replaced before its
// view is looked up. If the layout cannot be built, nothing else is set up and Built() stays
// false.
void ShaderDialog::Construct() {
  built_ = Build(layoutId_);
  if (!built_) return;
  if (MapForm()) FillFromList();
  else FillFromInterface();
  MakePreviewArea();
  ShowCustomValues();
  // Without a preview area or a preview interface panel_ stays null, and the methods that idle,
  // draw or react to clicks test for that.
  if (FWView* area = ViewMngr().FindViewById(kShaderPreviewItem); area && preview_) {
    FWRect rect = area->GetFrame();
    // The two pixels taken off each side are the border DrawPreview paints. It insets the area by
    // the same total before it draws the image, so the two must change together.
    rect.Inflate(-2);
    panel_ = std::make_unique<ShaderPreviewPanel>(preview_, rect, true);
    panel_->Restart();
    // The shader hands this pointer back to the dialog callback.
    panel_->SetupInterface(static_cast<ShaderDialogTarget*>(this));
    Register();
  }
  // The field with the focus took it before it had its value: what is typed
  // first replaces the value, as in every other dialog.
  if (auto* edit = dynamic_cast<EditText*>(ViewMngr().GetFocusView())) edit->SelectAll();
}

// The first loop takes a snapshot of the stored values for CheckInterfaceNumbers to compare typed
// numbers with. The second fills each control and copies the same value into the interface's
// preview value. A parameter whose value cannot be read is skipped and its control keeps what the
// layout gave it.
void ShaderDialog::FillFromInterface() {
  opened_.assign(std::size_t(Count()), ShaderFormValue{});
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Atlas::FourCC kind = values_->KindOf(i);
    values_->GetValue(i, IsReal(kind) ? kShaderFormReal : kShaderFormInteger, opened_[std::size_t(i)]);
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    const std::int32_t item = kShaderFirstParameterItem + i;
    const Atlas::FourCC k = values_->KindOf(i);
    ShaderFormValue v;
    if (IsColour(k)) {
      if (auto* button = FWFindControl<ColorButton>(this, item))
        button->SetTitle(FWDynamicString(values_->NameOf(i).c_str()));
      if (values_->GetValue(i, kShaderFormColour, v)) {
        values_->SetPreviewValue(i, kShaderFormColour, v);
        FWSetColorButtonColor(this, item, ColourWord(v.colour), nullptr);
      }
    } else if (k == MakeFourCC("BOOL") || k == MakeFourCC("POPU")) {
      if (!values_->GetValue(i, kShaderFormInteger, v)) continue;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
      if (k == MakeFourCC("BOOL")) FWSetCheckBoxValue(this, item, v.integer == 1, nullptr);
      else FWSetPopupValue(this, item, v.integer, nullptr);
    } else if (IsReal(k)) {
      if (!values_->GetValue(i, kShaderFormReal, v)) continue;
      values_->SetPreviewValue(i, kShaderFormReal, v);
      FWSetEditTextFloatDigits(this, item, v.real, FWGetDecimalPlaces(), nullptr);
      // The filter's second argument is 2 for UREL and 3 for REAL; the whole kinds below use 0 for
      // UINT and 1 for SINT.
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 2 : 3, false);
    } else if (IsWhole(k)) {
      if (!values_->GetValue(i, kShaderFormInteger, v)) continue;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
      FWSetEditTextLong(this, item, v.integer, nullptr);
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 0 : 1, false);
    }
  }
}

// Sets each entry's working value (preview or previewCustom) along with its control. The stored
// value and custom record stay untouched here, so leaving the dialog without OK has nothing to
// undo.
void ShaderDialog::FillFromList() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    ShaderValue& v = list_->values[std::size_t(i)];
    const std::int32_t item = kShaderFirstParameterItem + i;
    const Atlas::FourCC k = v.type;
    // Starts as the stored value, which is what a parameter without a channel shows. A popup keeps
    // its stored value even when it has a channel.
    std::uint32_t word = v.value;
    // The shader starts from time 0, as the render does.
    if (v.channel != 0 && k != MakeFourCC("POPU")) channels_->ChannelWord(v, word);
    if (IsColour(k)) {
      if (auto* button = FWFindControl<ColorButton>(this, item)) button->SetTitle(FWDynamicString(NameOf(v).c_str()));
      FWSetColorButtonColor(this, item, word, nullptr);
      v.preview = word;
    } else if (k == MakeFourCC("BOOL")) {
      // Any nonzero word counts as ticked and is normalised to 1.
      v.preview = word != 0 ? 1 : 0;
      FWSetCheckBoxValue(this, item, v.preview != 0, nullptr);
    } else if (k == MakeFourCC("POPU")) {
      v.preview = v.value;
      FWSetPopupValue(this, item, std::int32_t(v.value), nullptr);
    } else if (IsReal(k)) {
      v.preview = word;
      FWSetEditTextFloatDigits(this, item, FloatOf(word), FWGetDecimalPlaces(), nullptr);
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 2 : 3, false);
    } else if (IsWhole(k)) {
      // The trip through a number brings the word into the range the field can show. A UINT word
      // of 0xFFFFFFFF becomes 2147483647 here, where a direct cast to a signed long would show -1.
      v.preview = std::uint32_t(WholeOfKind(NumberOf(word, k), k));
      FWSetEditTextLong(this, item, std::int32_t(v.preview), nullptr);
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 0 : 1, false);
    } else if (k == MakeFourCC("CUST")) {
      // Copies the stored custom value into the working record by streaming it, so later edits do
      // not reach the stored one. When the stored record is absent or unreadable, the working
      // record is left as it is.
      CustomShaderData stored;
      if (ReadCustom(v.custom.get(), stored)) WriteCustom(stored, v.previewCustom.get());
    }
  }
}

// The preview area is a group the window draws; a layout's placeholder of
// another kind gives way to one with its frame and id.
void ShaderDialog::MakePreviewArea() {
  FWView* area = ViewMngr().FindViewById(kShaderPreviewItem);
  if (!area || dynamic_cast<Group*>(area) || !area->GetParent()) return;
  auto* group = new Group;
  group->Create(this, area->GetFrame(), nullptr, Group::kTopLeft, Group::kUserDrawn);
  group->SetItemId(kShaderPreviewItem);
  group->SetCommandTarget(this);
  // The new group is linked while the old view is still in its parent, which puts it at the same
  // place among its siblings. Only then can the old view be unlinked and deleted.
  group->LinkAfter(area);
  area->Unlink();
  delete area;
}

// The map form shows the working custom records, so this must run after FillFromList has loaded
// them.
void ShaderDialog::ShowCustomValues() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (KindOf(i) != MakeFourCC("CUST")) continue;
    const std::int32_t item = kShaderFirstParameterItem + i;
    if (MapForm()) {
      CustomShaderData working;
      if (ReadCustom(list_->values[std::size_t(i)].previewCustom.get(), working)) working.ShowInControl(this, item);
    } else if (const CustomShaderData* custom = values_->CustomValueOf(i)) {
      custom->ShowInControl(this, item);
    }
  }
}

// Each call replaces the deadline, so a further keystroke pushes the restart back. With the number
// delay of 30, edits at ticks 100 and 120 give one restart at tick 150 or later.
void ShaderDialog::ScheduleRestart(std::uint32_t delay) {
  restartPending_ = true;
  restartDeadline_ = FWTickCount() + delay;
}

bool ShaderDialog::ItemChanged(std::int32_t item, const CustomMemoryRecord* memory) {
  // Parameter items are numbered in list order from 4: item 4 is index 0 and item 6 is index 2.
  const std::int32_t i = item - kShaderFirstParameterItem;
  if (i < 0 || i >= Count()) return false;
  const Atlas::FourCC k = KindOf(i);
  if (MapForm()) {
    ShaderValue& v = list_->values[std::size_t(i)];
    if (IsColour(k)) {
      FWGetColorButtonColor(&v.preview, this, item);
    } else if (k == MakeFourCC("BOOL")) {
      v.preview = FWGetCheckBoxValue(this, item) ? 1 : 0;
    } else if (k == MakeFourCC("POPU")) {
      v.preview = std::uint32_t(FWGetPopupValue(this, item));
    } else if (k == MakeFourCC("CUST")) {
      CustomShaderData working;
      if (ReadCustom(v.previewCustom.get(), working) && working.SetFromControl(this, item, memory))
        WriteCustom(working, v.previewCustom.get());
    } else if (IsReal(k)) {
      double d = FWGetEditTextFloat(this, item);
      // A negative entry in an unsigned field previews as 0, but the field keeps its text. The
      // check on OK reads the field again and so still sees the negative number.
      if (IsUnsigned(k) && d < 0) d = 0;
      // The field yields a double, which is brought into float range before its bits are stored as
      // the word.
      v.preview = WordOf(Atlas::ClampToFloat(d));
    } else if (IsWhole(k)) {
      std::int32_t n = FWGetEditTextLong(this, item);
      if (IsUnsigned(k) && n < 0) n = 0;
      v.preview = std::uint32_t(n);
    }
  } else {
    ShaderFormValue v;
    if (IsColour(k)) {
      std::uint32_t colour = 0;
      FWGetColorButtonColor(&colour, this, item);
      v.colour = ColourBytes(colour);
      values_->SetPreviewValue(i, kShaderFormColour, v);
    } else if (k == MakeFourCC("BOOL")) {
      v.integer = FWGetCheckBoxValue(this, item) ? 1 : 0;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
    } else if (k == MakeFourCC("POPU")) {
      v.integer = FWGetPopupValue(this, item);
      values_->SetPreviewValue(i, kShaderFormInteger, v);
    } else if (k == MakeFourCC("CUST")) {
      // The interface hands out a pointer to its custom value and the control's setting goes
      // straight into it, without a SetPreviewValue call.
      if (CustomShaderData* custom = values_->CustomValueOf(i)) custom->SetFromControl(this, item, memory);
    } else if (IsReal(k)) {
      v.real = FWGetEditTextFloat(this, item);
      if (IsUnsigned(k) && v.real < 0) v.real = 0;
      values_->SetPreviewValue(i, kShaderFormReal, v);
    } else if (IsWhole(k)) {
      v.integer = FWGetEditTextLong(this, item);
      if (IsUnsigned(k) && v.integer < 0) v.integer = 0;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
    }
  }
  // Numbers wait for the typing to pause; everything else shows at once.
  ScheduleRestart(IsNumber(k) ? kShaderNumberRestartDelay : 0);
  return true;
}

// `data` must be null or point to a CustomMemoryRecord, because the cast does not check it.
bool ShaderDialog::ShaderItemChanged(std::int32_t item, void* data) {
  return ItemChanged(item, static_cast<const CustomMemoryRecord*>(data));
}

// A click in the preview stays in TrackLight until the button is released. Other items from 4 up
// are read back first, so the base class handles the control with the working value already
// current.
bool ShaderDialog::DoControl(FWEventHandler* control) {
  if (auto* view = dynamic_cast<FWView*>(control)) {
    if (view->GetItemId() == kShaderPreviewItem && panel_) TrackLight(view);
    else if (view->GetItemId() >= kShaderFirstParameterItem) ItemChanged(view->GetItemId());
  }
  return TW_ModalDialog::DoControl(control);
}

// Idle time drives the preview: apart from the loop in TrackLight, this is where a pending restart
// is noticed and the picture advances.
void ShaderDialog::DoIdle() {
  TW_ModalDialog::DoIdle();
  PreviewStep();
}

void ShaderDialog::PreviewStep() {
  if (!panel_) return;
  if (restartPending_) {
    // The signed difference keeps the comparison right when the tick counter wraps. With a
    // deadline of 0x10 and a current tick of 0xFFFFFFF0 the difference is -32, so the restart
    // waits; a direct unsigned comparison would fire at once. While it waits, the old picture is
    // not advanced either.
    if (std::int32_t(FWTickCount() - restartDeadline_) < 0) return;
    restartPending_ = false;
    panel_->Restart();
  }
  panel_->Step();
  if (!panel_->IsDone() && panel_->HasShadeEntry()) DrawPreviewNow();
}

void ShaderDialog::DrawUserView(FWDrawContext* context, FWView* view) {
  if (view && view->GetItemId() == kShaderPreviewItem) DrawPreview(context, view);
  else TW_ModalDialog::DrawUserView(context, view);
}

// Draws the border even when there is no panel. The edge lines take the outermost pixel, the black
// frame the next one, and the image fills what is left.
void ShaderDialog::DrawPreview(FWDrawContext* c, FWView* area) {
  if (!c || !area) return;
  FWRect r = area->GetFrame();
  FWColorSaver colours(c);
  FWStandardLine(c, 2, r.left, r.bottom - 1, r.left, r.top);
  c->LineTo(r.right - 1, r.top);
  FWStandardLine(c, 1, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
  c->LineTo(r.right - 1, r.top + 1);
  r.Inflate(-1);
  c->SetForeColorRGB(0, 0, 0);
  c->FrameRect(r);
  r.Inflate(-1);
  if (panel_) c->DrawImage(&panel_->Image(), r);
}

// Paints straight away through a context of its own, so the picture can progress without waiting
// for the window to be redrawn.
void ShaderDialog::DrawPreviewNow() {
  FWView* area = ViewMngr().FindViewById(kShaderPreviewItem);
  if (!area) return;
  FWDrawContext context(this);
  DrawPreview(&context, area);
}

// The light follows the mouse while the button is held; the picture
// restarts only when the pixel under the mouse changes.
void ShaderDialog::TrackLight(FWView* area) {
  // Same inset as the panel's rectangle, so mouse positions relative to it are image pixels: with
  // the area's left edge at 100, a mouse at 110 gives column 8. Positions are not limited to the
  // image, so a drag outside passes negative or too large numbers. The caller must have checked
  // panel_.
  FWRect inner = area->GetFrame();
  inner.Inflate(-2);
  const auto mouse = [&] {
    FWPoint p;
    FWGetGlobalMouse(p);
    GlobalToLocal(p);
    return p;
  };
  FWPoint last = mouse();
  panel_->SetLightFromPixel(last.h - inner.left, last.v - inner.top);
  while (FWIsMouseButtonDown()) {
    const FWPoint now = mouse();
    if (now.h != last.h || now.v != last.v) {
      last = now;
      panel_->SetLightFromPixel(now.h - inner.left, now.v - inner.top);
    }
    // This loop holds control until the button is released, so it has to advance and draw the
    // picture itself.
    panel_->Step();
    if (!panel_->IsDone()) DrawPreviewNow();
  }
}

// Reads the controls again and stores the results as preview values, which CommitInterface then
// compares and keeps. It stops at the first number that fails its range check; the parameters
// before it already have their new preview values by then.
bool ShaderDialog::CheckInterfaceNumbers() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Atlas::FourCC k = values_->KindOf(i);
    const std::int32_t item = kShaderFirstParameterItem + i;
    if (k == MakeFourCC("BOOL")) {
      ShaderFormValue v;
      v.integer = FWGetCheckBoxValue(this, item) ? 1 : 0;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
      continue;
    }
    if (!IsNumber(k) || std::size_t(i) >= opened_.size()) continue;
    double typed = IsWhole(k) ? double(FWGetEditTextLong(this, item)) : FWGetEditTextFloat(this, item);
    const ShaderFormValue& shown = opened_[std::size_t(i)];
    const double before = IsWhole(k) ? double(shown.integer) : shown.real;
    ShaderFormValue low, high, preset;
    bool checked = false;
    // A number is checked when it differs from the one the dialog opened with, its check is not
    // switched off and both limits are known. A value that was already outside its range therefore
    // passes if left alone: 150 with a maximum of 100 is accepted unchanged, but 151 is checked.
    if (typed != before && !(values_->IdOf(i) & kUncheckedId) && values_->GetMinimum(i, kShaderFormReal, low) &&
        values_->GetMaximum(i, kShaderFormReal, high)) {
      values_->GetDefault(i, kShaderFormReal, preset);
      if (!FWCheckRange(FWDynamicString(values_->NameOf(i).c_str()), low.real, high.real, preset.real, typed,
                        RangeFormat(k), typed))
        return false;
      checked = true;
    }
    ShaderFormValue v;
    if (IsWhole(k)) {
      // An unsigned parameter never holds a negative number, checked or not.
      v.integer = checked ? WholeOfKind(typed, k) : FWGetEditTextLong(this, item);
      if (IsUnsigned(k) && v.integer < 0) v.integer = 0;
      values_->SetPreviewValue(i, kShaderFormInteger, v);
    } else {
      v.real = typed;
      values_->SetPreviewValue(i, kShaderFormReal, v);
    }
  }
  return true;
}

// The map form's counterpart of CheckInterfaceNumbers. Typed numbers are compared with the stored
// value, and the limits are words of the parameter's own kind, hence NumberOf on each.
bool ShaderDialog::CheckListNumbers() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    ShaderValue& v = list_->values[std::size_t(i)];
    const Atlas::FourCC k = v.type;
    const std::int32_t item = kShaderFirstParameterItem + i;
    if (!IsNumber(k)) continue;
    double typed = IsWhole(k) ? double(FWGetEditTextLong(this, item)) : FWGetEditTextFloat(this, item);
    if (typed != NumberOf(v.value, k) && !(v.flags & kUncheckedId)) {
      if (!FWCheckRange(FWDynamicString(NameOf(v).c_str()), NumberOf(v.minimum, k), NumberOf(v.maximum, k),
                        NumberOf(v.defaultValue, k), typed, RangeFormat(k), typed))
        return false;
    }
    // Runs for unchecked numbers too, so the working value fits its kind whether or not the range
    // was tested: -3 becomes 0 for either unsigned kind.
    if (IsWhole(k)) v.preview = std::uint32_t(WholeOfKind(typed, k));
    else v.preview = WordOf(Atlas::ClampToFloat(IsUnsigned(k) ? std::max(typed, 0.0) : typed));
  }
  return true;
}

// Writes back just the parameters whose preview value differs from the stored one. A popup is
// written without comparing, and so is a parameter whose stored value cannot be read. One without
// a readable preview value is left alone.
void ShaderDialog::CommitInterface() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Atlas::FourCC k = values_->KindOf(i);
    if (k == MakeFourCC("CUST")) {
      if (CustomShaderData* custom = values_->CustomValueOf(i))
        custom->SetFromControl(this, kShaderFirstParameterItem + i, nullptr);
      continue;
    }
    const ShaderValueForm form = IsColour(k) ? kShaderFormColour : IsReal(k) ? kShaderFormReal : kShaderFormInteger;
    ShaderFormValue shown, edited;
    if (!values_->GetPreviewValue(i, form, shown)) continue;
    bool differs = true;
    if (k != MakeFourCC("POPU") && values_->GetValue(i, form, edited)) {
      if (IsColour(k)) differs = shown.colour != edited.colour;
      else if (k == MakeFourCC("BOOL")) differs = (shown.integer >= 1) != (edited.integer >= 1);
      else if (IsReal(k)) differs = shown.real != edited.real;
      else differs = shown.integer != edited.integer;
    }
    if (differs) values_->SetValue(i, form, shown);
  }
}

void ShaderDialog::CommitList() {
  // Comes before the first change to the list or a channel, and runs even if no value turns out to
  // differ.
  channels_->BeforeCommit();
  for (ShaderValue& v : list_->values) {
    if (v.type == MakeFourCC("CUST")) {
      CustomShaderData working;
      if (ReadCustom(v.previewCustom.get(), working)) WriteCustom(working, v.custom.get());
      continue;
    }
    std::uint32_t animated = 0;
    // An animated parameter whose channel value differs from the working value is changed in the
    // channel, and its stored value stays. With the channel at 5 and the dialog at 7, the channel
    // is set to 7. If the channel already gives 7, or cannot be read, the stored value takes the 7
    // instead.
    if (v.channel != 0 && channels_->ChannelWord(v, animated) && animated != v.preview)
      channels_->SetChannelWord(v, v.preview);
    else
      v.value = v.preview;
  }
}

// Answers 0, with nothing committed, as soon as one step refuses. The number checks come first
// because they also bring the preview values up to date with the fields before the base class is
// asked.
std::uint8_t ShaderDialog::GetOKResult(FWView* button) {
  if (!built_) return 0;
  if (!(MapForm() ? CheckListNumbers() : CheckInterfaceNumbers())) return 0;
  // The plug-in's own validation, when it set one, before anything is kept.
  if (!TW_ModalDialog::GetOKResult(button)) return 0;
  if (MapForm()) CommitList();
  else CommitInterface();
  return 1;
}

// The dialog is given up through Release on both paths, whether or not it could be built. It is
// gone from this function's hands before the caller's values and preview can end.
bool RunShaderDialog(ShaderDialogInterface& values, const ShadePreviewInterface* preview) {
  auto* dialog = new ShaderDialog(kShaderDialogLayout, values, preview);
  bool ok = false;
  if (dialog->Built()) ok = dialog->Execute() != 0;
  dialog->Release();
  return ok;
}

namespace {

class ResourceShaderDialogs final : public ShaderDialogServices {
 public:
  // Edits a copy and assigns it to `edited` after OK, so the caller's set is unchanged on every
  // path that answers false.
  bool EditShaderParameters(const Atlas::FS_Locator& shaderFile, ShaderParameterSet& edited) override {
    Atlas::FS_Locator resources;
    PlugInResourceFileFor(shaderFile, resources);
    // A pipe or device at the name would hold the program up.
    if (!Atlas::FS_IsRegularFile(resources)) return false;
    // The dialog and the preview work on the shader's own layout: a set of
    // another layout (empty, or from another version of the shader) would
    // hand the shader a block it does not expect and take none of the
    // values typed.  Such a set starts from the defaults.
    ShaderParameterSet working;
    // The template gives the set its layout and defaults, so it has to be read before the caller's
    // values are copied over it.
    if (!ReadShaderParamTemplate(shaderFile, &working)) return false;
    working.CopyValuesFrom(edited);
    // The values and the preview both point at `working`, so what the dialog sets through the one
    // is there for the other. `working` is declared first and so outlives them.
    ShaderDataDialogInterface values(shaderFile, &working);
    if (!values.HasTemplate()) return false;
    const ShaderDataPreviewInterface preview(shaderFile, &working);
    // The dialog builds its layout from the current resource file, so the scope must stay open
    // until RunShaderDialog returns. Reference number 0 is treated as failure.
    ResourceFileScope scope(resources);
    if (scope.ReferenceNumber() == 0 || !RunShaderDialog(values, &preview)) return false;
    edited = std::move(working);
    return true;
  }

  // Opens no resource file itself: the caller must have made the shader's file current. The answer
  // is -1 when the layout could not be built, otherwise what Execute returned.
  std::int32_t EditShaderMapValues(ShaderValueSet& values, ShaderMapChannels& channels,
                                   std::unique_ptr<ShadePreviewInterface> preview) override {
    auto* dialog = new ShaderDialog(kShaderDialogLayout, values, channels, std::move(preview));
    const std::int32_t result = dialog->Built() ? dialog->Execute() : -1;
    dialog->Release();
    return result;
  }
};

}  // namespace

void ShaderDialogs_Install() {
  // The service slot is given a pointer, so the object is static and lasts as long as the program.
  // Calling this again installs the same object.
  static ResourceShaderDialogs dialogs;
  ShaderDialogs::Install(&dialogs);
}
