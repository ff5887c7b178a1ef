/*
 * Lets the settings dialog read and write shader parameters by index while two sets stay in step.
 * Names, kinds, defaults and ranges come from template_, current values from edited_, and Edited()
 * joins them by giving an entry only where both sets hold the same kind at that index. Values
 * cross as a ShaderFormValue, and the getters share Read for the conversion. The preview class at
 * the end works apart from the dialog class: a caller asks it for the block size, then has a
 * buffer of that size filled.
 */
#include "animator/plugin_host/shader_dialog_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Atlas::MakeFourCC;

namespace {

// Truncated toward zero and kept inside 32 bits (a typed number may be
// any size).
std::int32_t Truncated(double d) {
  // NaN is the one value unequal to itself. It would pass through clamp, and casting it to an
  // integer is undefined.
  if (!(d == d)) return 0;
  // Clamping comes before the cast, which is undefined out of range: 3e9 gives 2147483647 and -2.7
  // gives -2.
  return std::int32_t(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

bool IsColour(Atlas::FourCC k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }
bool IsRealKind(Atlas::FourCC k) { return k == MakeFourCC("REAL") || k == MakeFourCC("UREL"); }
bool IsWholeKind(Atlas::FourCC k) {
  return k == MakeFourCC("SINT") || k == MakeFourCC("UINT") || k == MakeFourCC("POPU");
}

// Reads word `place` (0 value, 1 minimum, 2 maximum) of an entry in a form.
bool Read(const ShaderParameter& p, std::size_t place, ShaderValueForm form, ShaderFormValue& out) {
  const Atlas::FourCC k = p.kind;
  if (form == kShaderFormColour) {
    if (!IsColour(k) || place != 0) return false;
    out.colour = p.ColourBytes();
    return true;
  }
  if (k == MakeFourCC("BOOL")) {
    if (place != 0) return false;
    const bool on = p.whole[0] != 0;
    // Only the member for the requested form is written; the others keep what the caller had in
    // them.
    if (form == kShaderFormInteger) out.integer = on ? 1 : 0;
    else out.real = on ? 1.0 : 0.0;
    return true;
  }
  if (IsRealKind(k)) {
    const double d = p.real[place];
    if (form == kShaderFormInteger) out.integer = Truncated(d);
    else out.real = d;
    return true;
  }
  if (IsWholeKind(k)) {
    if (k == MakeFourCC("POPU") && place != 0) return false;
    const std::int32_t n = p.whole[place];
    if (form == kShaderFormInteger) out.integer = n;
    else out.real = n;
    return true;
  }
  // Reached by custom values, and by colours asked for as an integer or a real.
  return false;
}

}  // namespace

ShaderDataDialogInterface::ShaderDataDialogInterface(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* edited)
    : edited_(edited) {
  hasTemplate_ = ReadShaderParamTemplate(shaderFile, &template_);
  if (hasTemplate_ && !edited_) {
    // A read of its own: the template stays as the shader declared it.
    owned_ = std::make_unique<ShaderParameterSet>();
    // This second read can fail by itself, so its result replaces the first one and the clean-up
    // below covers both.
    hasTemplate_ = ReadShaderParamTemplate(shaderFile, owned_.get());
    edited_ = owned_.get();
  }
  if (!hasTemplate_) {
    template_ = {};
    owned_.reset();
    edited_ = nullptr;
  }
}

// The caller keeps ownership of the edited set. A null one clears hasTemplate_, so Inside()
// refuses each index and edited_ is not dereferenced.
ShaderDataDialogInterface::ShaderDataDialogInterface(ShaderParameterSet templateSet, ShaderParameterSet* edited)
    : template_(std::move(templateSet)), edited_(edited), hasTemplate_(edited != nullptr) {}

bool ShaderDataDialogInterface::Inside(std::int32_t index) const {
  return hasTemplate_ && index >= 0 && index < Count();
}

ShaderParameter* ShaderDataDialogInterface::Edited(std::int32_t index) const {
  // The caller's set may be shorter than the template, so its own size is tested as well.
  if (!Inside(index) || std::size_t(index) >= edited_->entries.size()) return nullptr;
  ShaderParameter& p = edited_->entries[std::size_t(index)];
  return p.kind == template_.entries[std::size_t(index)].kind ? &p : nullptr;
}

std::int32_t ShaderDataDialogInterface::Count() const { return std::int32_t(template_.entries.size()); }

Atlas::FourCC ShaderDataDialogInterface::KindOf(std::int32_t index) const {
  return Inside(index) ? template_.entries[std::size_t(index)].kind : MakeFourCC("????");
}

std::uint32_t ShaderDataDialogInterface::IdOf(std::int32_t index) const {
  return Inside(index) ? template_.entries[std::size_t(index)].id : 0;
}

std::string ShaderDataDialogInterface::NameOf(std::int32_t index) const {
  return Inside(index) ? template_.entries[std::size_t(index)].Name() : std::string();
}

bool ShaderDataDialogInterface::GetDefault(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  return Inside(index) && Read(template_.entries[std::size_t(index)], 0, form, out);
}

bool ShaderDataDialogInterface::GetMinimum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  if (!Inside(index) || form == kShaderFormColour) return false;
  const ShaderParameter& p = template_.entries[std::size_t(index)];
  // Switches and popups have no range, so they answer false here instead of reporting unused
  // words.
  return (IsRealKind(p.kind) || p.kind == MakeFourCC("SINT") || p.kind == MakeFourCC("UINT")) && Read(p, 1, form, out);
}

bool ShaderDataDialogInterface::GetMaximum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  if (!Inside(index) || form == kShaderFormColour) return false;
  const ShaderParameter& p = template_.entries[std::size_t(index)];
  return (IsRealKind(p.kind) || p.kind == MakeFourCC("SINT") || p.kind == MakeFourCC("UINT")) && Read(p, 2, form, out);
}

bool ShaderDataDialogInterface::GetValue(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  const ShaderParameter* p = Edited(index);
  return p && Read(*p, 0, form, out);
}

void ShaderDataDialogInterface::SetValue(std::int32_t index, ShaderValueForm form, const ShaderFormValue& in) {
  ShaderParameter* p = Edited(index);
  if (!p) return;
  const Atlas::FourCC k = p->kind;
  if (form == kShaderFormColour) {
    if (!IsColour(k)) return;
    p->SetColourBytes(in.colour);
    // A colour without alpha is opaque once edited.
    if (k == MakeFourCC("CRGB")) p->colour[3] = 65535;
    return;
  }
  // A 32-bit integer fits a double exactly, so one variable serves both forms.
  const double d = form == kShaderFormInteger ? double(in.integer) : in.real;
  // The range is the dialog's to check (a parameter may skip it); the sign
  // of an unsigned kind is kept here, whoever sets the value.
  const bool isUnsigned = k == MakeFourCC("UREL") || k == MakeFourCC("UINT");
  if (k == MakeFourCC("BOOL")) {
    // Integer 1 switches on; 0, 0.5 and negative numbers switch off.
    p->whole[0] = d > 0.5 ? 1 : 0;
  } else if (IsRealKind(k)) {
    p->real[0] = isUnsigned && d < 0 ? 0 : d;
  } else if (IsWholeKind(k)) {
    // For UINT, -5 becomes 0, while SINT keeps -5; a real 3.9 becomes 3.
    const std::int32_t n = form == kShaderFormInteger ? in.integer : Truncated(in.real);
    p->whole[0] = isUnsigned && n < 0 ? 0 : n;
  }
}

CustomShaderData* ShaderDataDialogInterface::CustomValueOf(std::int32_t index) {
  if (!Inside(index) || std::size_t(index) >= edited_->entries.size()) return nullptr;
  // This points into the entries vector, so resizing or replacing the entries makes it dangle.
  return &edited_->entries[std::size_t(index)].custom;
}

bool ShaderDataPreviewInterface::GetParameterBlockSize(std::uint32_t& size) const {
  // A set packs to at least its 8 header bytes, so size 0 means there is no set.
  size = parameters_ ? std::uint32_t(parameters_->PackedSize()) : 0;
  return size > 0;
}

// The size depends on the entries' kinds and order, not their values, so ask for it again after
// the entries change.
void ShaderDataPreviewInterface::GetParameterBlock(std::uint8_t* destination) const {
  if (parameters_) parameters_->Pack(destination);
}
