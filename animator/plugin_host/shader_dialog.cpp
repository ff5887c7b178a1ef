#include "animator/plugin_host/shader_dialog.h"

#include <algorithm>
#include <cmath>

#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "base/files/fs_actions.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::int32_t kFirstParameterItem = 4;
constexpr std::uint32_t kUncheckedId = 1u << 31;

bool IsColour(Atlas::FourCC k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }
bool IsReal(Atlas::FourCC k) { return k == MakeFourCC("REAL") || k == MakeFourCC("UREL"); }
bool IsWhole(Atlas::FourCC k) { return k == MakeFourCC("SINT") || k == MakeFourCC("UINT"); }
bool IsUnsigned(Atlas::FourCC k) { return k == MakeFourCC("UINT") || k == MakeFourCC("UREL"); }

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

// Floored and kept in 0..2147483647, as a checked whole number is stored.
std::int32_t CheckedWhole(double d) {
  if (!(d == d)) return 0;
  return std::int32_t(std::clamp(std::floor(d), 0.0, 2147483647.0));
}

}  // namespace

ShaderDialog::ShaderDialog(std::int32_t layoutId, ShaderDialogInterface& values) : values_(values) {
  built_ = Build(layoutId);
  if (!built_) return;
  Fill();
  // The field with the focus took it before it had its value: what is typed
  // first replaces the value, as in every other dialog.
  if (auto* edit = dynamic_cast<EditText*>(ViewMngr().GetFocusView())) edit->SelectAll();
}

void ShaderDialog::Fill() {
  opened_.assign(std::size_t(std::max(values_.Count(), 0)), ShaderFormValue{});
  for (std::int32_t i = 0; i < values_.Count(); ++i) {
    const Atlas::FourCC kind = values_.KindOf(i);
    values_.GetValue(i, IsReal(kind) ? kShaderFormReal : kShaderFormInteger, opened_[std::size_t(i)]);
  }
  for (std::int32_t i = 0; i < values_.Count(); ++i) {
    const std::int32_t item = kFirstParameterItem + i;
    const Atlas::FourCC k = values_.KindOf(i);
    ShaderFormValue v;
    if (IsColour(k)) {
      if (auto* button = FWFindControl<ColorButton>(this, item))
        button->SetTitle(FWDynamicString(values_.NameOf(i).c_str()));
      if (values_.GetValue(i, kShaderFormColour, v)) {
        values_.SetPreviewValue(i, kShaderFormColour, v);
        FWSetColorButtonColor(this, item, ColourWord(v.colour), nullptr);
      }
    } else if (k == MakeFourCC("BOOL") || k == MakeFourCC("POPU")) {
      if (!values_.GetValue(i, kShaderFormInteger, v)) continue;
      values_.SetPreviewValue(i, kShaderFormInteger, v);
      if (k == MakeFourCC("BOOL")) FWSetCheckBoxValue(this, item, v.integer == 1, nullptr);
      else FWSetPopupValue(this, item, v.integer, nullptr);
    } else if (IsReal(k)) {
      if (!values_.GetValue(i, kShaderFormReal, v)) continue;
      values_.SetPreviewValue(i, kShaderFormReal, v);
      FWSetEditTextFloatDigits(this, item, v.real, FWGetDecimalPlaces(), nullptr);
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 2 : 3, false);
    } else if (IsWhole(k)) {
      if (!values_.GetValue(i, kShaderFormInteger, v)) continue;
      values_.SetPreviewValue(i, kShaderFormInteger, v);
      FWSetEditTextLong(this, item, v.integer, nullptr);
      if (auto* edit = FWFindControl<EditText>(this, item)) edit->SetNumberFilter(true, IsUnsigned(k) ? 0 : 1, false);
    }
  }
}

bool ShaderDialog::ItemChanged(std::int32_t item) {
  const std::int32_t i = item - kFirstParameterItem;
  if (i < 0 || i >= values_.Count()) return false;
  const Atlas::FourCC k = values_.KindOf(i);
  ShaderFormValue v;
  if (IsColour(k)) {
    std::uint32_t colour = 0;
    FWGetColorButtonColor(&colour, this, item);
    v.colour = ColourBytes(colour);
    values_.SetPreviewValue(i, kShaderFormColour, v);
  } else if (k == MakeFourCC("BOOL")) {
    v.integer = FWGetCheckBoxValue(this, item) ? 1 : 0;
    values_.SetPreviewValue(i, kShaderFormInteger, v);
  } else if (k == MakeFourCC("POPU")) {
    v.integer = FWGetPopupValue(this, item);
    values_.SetPreviewValue(i, kShaderFormInteger, v);
  } else if (IsReal(k)) {
    v.real = FWGetEditTextFloat(this, item);
    if (IsUnsigned(k) && v.real < 0) v.real = 0;
    values_.SetPreviewValue(i, kShaderFormReal, v);
  } else if (IsWhole(k)) {
    v.integer = FWGetEditTextLong(this, item);
    if (IsUnsigned(k) && v.integer < 0) v.integer = 0;
    values_.SetPreviewValue(i, kShaderFormInteger, v);
  }
  return true;
}

bool ShaderDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() >= kFirstParameterItem) ItemChanged(view->GetItemId());
  return TW_ModalDialog::DoControl(control);
}

bool ShaderDialog::CheckTyped(std::int32_t i) {
  const Atlas::FourCC k = values_.KindOf(i);
  const std::int32_t item = kFirstParameterItem + i;
  const ShaderValueForm form = IsWhole(k) ? kShaderFormInteger : kShaderFormReal;
  ShaderFormValue edited, low, high, preset;
  if (!values_.GetValue(i, form, edited) || std::size_t(i) >= opened_.size()) return true;
  double typed = IsWhole(k) ? double(FWGetEditTextLong(this, item)) : FWGetEditTextFloat(this, item);
  const ShaderFormValue& shown = opened_[std::size_t(i)];
  const double before = IsWhole(k) ? double(shown.integer) : shown.real;
  bool checked = false;
  if (typed != before && !(values_.IdOf(i) & kUncheckedId) && values_.GetMinimum(i, kShaderFormReal, low) &&
      values_.GetMaximum(i, kShaderFormReal, high)) {
    values_.GetDefault(i, kShaderFormReal, preset);
    if (!FWCheckRange(FWDynamicString(values_.NameOf(i).c_str()), low.real, high.real, preset.real, typed,
                      RangeFormat(k), typed))
      return false;
    checked = true;
  }
  ShaderFormValue v;
  if (IsWhole(k)) {
    v.integer = checked ? CheckedWhole(typed) : FWGetEditTextLong(this, item);
    values_.SetPreviewValue(i, kShaderFormInteger, v);
  } else {
    v.real = typed;
    values_.SetPreviewValue(i, kShaderFormReal, v);
  }
  return true;
}

std::uint8_t ShaderDialog::GetOKResult(FWView* button) {
  for (std::int32_t i = 0; i < values_.Count(); ++i) {
    const Atlas::FourCC k = values_.KindOf(i);
    if (IsWhole(k) || IsReal(k)) {
      if (!CheckTyped(i)) return 0;
    } else if (k == MakeFourCC("BOOL")) {
      ShaderFormValue v;
      v.integer = FWGetCheckBoxValue(this, kFirstParameterItem + i) ? 1 : 0;
      values_.SetPreviewValue(i, kShaderFormInteger, v);
    }
  }
  // The values the preview showed become the edited ones.
  for (std::int32_t i = 0; i < values_.Count(); ++i) {
    const Atlas::FourCC k = values_.KindOf(i);
    const ShaderValueForm form =
        IsColour(k) ? kShaderFormColour : IsReal(k) ? kShaderFormReal : kShaderFormInteger;
    ShaderFormValue shown;
    if (values_.GetPreviewValue(i, form, shown)) values_.SetValue(i, form, shown);
  }
  return TW_ModalDialog::GetOKResult(button);
}

bool RunShaderDialog(ShaderDialogInterface& values) {
  auto* dialog = new ShaderDialog(kShaderDialogLayout, values);
  bool ok = false;
  if (dialog->Built()) ok = dialog->Execute() != 0;
  dialog->Release();
  return ok;
}

namespace {

class ResourceShaderDialogs final : public ShaderDialogServices {
 public:
  bool EditShaderParameters(const Atlas::FS_Locator& shaderFile, ShaderParameterSet& edited) override {
    Atlas::FS_Locator resources;
    PlugInResourceFileFor(shaderFile, resources);
    // A pipe or device at the name would hold the program up.
    if (!Atlas::FS_IsRegularFile(resources)) return false;
    ShaderParameterSet working = edited;
    ShaderDataDialogInterface values(shaderFile, &working);
    if (!values.HasTemplate()) return false;
    ResourceFileScope scope(resources);
    if (scope.ReferenceNumber() == 0 || !RunShaderDialog(values)) return false;
    edited = std::move(working);
    return true;
  }
};

}  // namespace

void ShaderDialogs_Install() {
  static ResourceShaderDialogs dialogs;
  ShaderDialogs::Install(&dialogs);
}
