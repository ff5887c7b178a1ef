#include "animator/plugin_host/shader_dialog_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Atlas::MakeFourCC;

namespace {

// Truncated toward zero and kept inside 32 bits (a typed number may be
// any size).
std::int32_t Truncated(double d) {
  if (!(d == d)) return 0;
  return std::int32_t(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

bool IsColour(Atlas::FourCC k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }
bool IsRealKind(Atlas::FourCC k) { return k == MakeFourCC("REAL") || k == MakeFourCC("UREL"); }
bool IsWholeKind(Atlas::FourCC k) {
  return k == MakeFourCC("SINT") || k == MakeFourCC("UINT") || k == MakeFourCC("POPU");
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& v, std::size_t place) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < 4; ++i) w = w << 8 | (place * 4 + i < v.size() ? v[place * 4 + i] : 0u);
  return w;
}

void PutWordAt(std::vector<std::uint8_t>& v, std::size_t place, std::uint32_t w) {
  if (v.size() < place * 4 + 4) v.resize(place * 4 + 4, 0);
  for (std::size_t i = 0; i < 4; ++i) v[place * 4 + i] = std::uint8_t(w >> (24 - 8 * i));
}

float FloatAt(const std::vector<std::uint8_t>& v, std::size_t place) {
  const std::uint32_t w = WordAt(v, place);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

void PutFloatAt(std::vector<std::uint8_t>& v, std::size_t place, double d) {
  const float f = float(d);
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  PutWordAt(v, place, w);
}

// Reads word `place` (0 value, 1 minimum, 2 maximum) of an entry in a form.
bool Read(const ShaderParameter& p, std::size_t place, ShaderValueForm form, ShaderFormValue& out) {
  const Atlas::FourCC k = p.kind;
  if (form == kShaderFormColour) {
    if (!IsColour(k) || place != 0) return false;
    for (std::size_t i = 0; i < 4; ++i) out.colour[i] = i < p.value.size() ? p.value[i] : 0;
    if (k == MakeFourCC("CRGB")) out.colour[0] = 255;
    return true;
  }
  if (k == MakeFourCC("BOOL")) {
    if (place != 0) return false;
    const bool on = !p.value.empty() && p.value[0] != 0;
    if (form == kShaderFormInteger) out.integer = on ? 1 : 0;
    else out.real = on ? 1.0 : 0.0;
    return true;
  }
  if (IsRealKind(k)) {
    const double d = FloatAt(p.value, place);
    if (form == kShaderFormInteger) out.integer = Truncated(d);
    else out.real = d;
    return true;
  }
  if (IsWholeKind(k)) {
    if (k == MakeFourCC("POPU") && place != 0) return false;
    const auto n = std::int32_t(WordAt(p.value, place));
    if (form == kShaderFormInteger) out.integer = n;
    else out.real = n;
    return true;
  }
  return false;
}

}  // namespace

ShaderDataDialogInterface::ShaderDataDialogInterface(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* edited)
    : edited_(edited) {
  hasTemplate_ = edited_ && ReadShaderParamTemplate(shaderFile, &template_);
  if (!hasTemplate_) template_ = {};
}

ShaderDataDialogInterface::ShaderDataDialogInterface(ShaderParameterSet templateSet, ShaderParameterSet* edited)
    : template_(std::move(templateSet)), edited_(edited), hasTemplate_(edited != nullptr) {}

bool ShaderDataDialogInterface::Inside(std::int32_t index) const {
  return hasTemplate_ && index >= 0 && index < Count();
}

ShaderParameter* ShaderDataDialogInterface::Edited(std::int32_t index) const {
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
  return Inside(index) ? template_.entries[std::size_t(index)].name : std::string();
}

bool ShaderDataDialogInterface::GetDefault(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  return Inside(index) && Read(template_.entries[std::size_t(index)], 0, form, out);
}

bool ShaderDataDialogInterface::GetMinimum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const {
  if (!Inside(index) || form == kShaderFormColour) return false;
  const ShaderParameter& p = template_.entries[std::size_t(index)];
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
    p->value.assign(in.colour.begin(), in.colour.end());
    return;
  }
  const double d = form == kShaderFormInteger ? double(in.integer) : in.real;
  if (k == MakeFourCC("BOOL")) {
    p->value.assign(1, d > 0.5 ? 1 : 0);
  } else if (IsRealKind(k)) {
    PutFloatAt(p->value, 0, d);
  } else if (IsWholeKind(k)) {
    // No clamping here: the dialog's checks keep 'UINT' and the range.
    const std::int32_t n = form == kShaderFormInteger ? in.integer : Truncated(in.real);
    PutWordAt(p->value, 0, std::uint32_t(n));
  }
}
