#pragma once
// What the shader settings dialog edits: a shader's parameters read and
// written by index in one of three forms, over a parameter set with the
// shader's template beside it for names, defaults and ranges.
#include <array>
#include <cstdint>
#include <string>

#include "animator/plugin_host/shader_parameters.h"

enum ShaderValueForm : std::int32_t { kShaderFormInteger = 0, kShaderFormReal = 1, kShaderFormColour = 2 };

// One value in the form asked for: the integer, the double, or the colour's
// bytes alpha, red, green, blue.
struct ShaderFormValue {
  std::int32_t integer = 0;
  double real = 0;
  std::array<std::uint8_t, 4> colour{};
};

class ShaderDialogInterface {
 public:
  virtual ~ShaderDialogInterface() = default;
  virtual std::int32_t Count() const = 0;
  // '????' outside the parameters.
  virtual Atlas::FourCC KindOf(std::int32_t index) const = 0;
  virtual std::uint32_t IdOf(std::int32_t index) const = 0;
  virtual std::string NameOf(std::int32_t index) const = 0;
  // Each getter answers false, writing nothing, for an index outside the
  // parameters or a kind the form does not cover.
  virtual bool GetDefault(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const = 0;
  virtual bool GetMinimum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const = 0;
  virtual bool GetMaximum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const = 0;
  virtual bool GetValue(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const = 0;
  virtual void SetValue(std::int32_t index, ShaderValueForm form, const ShaderFormValue& in) = 0;
  virtual bool GetPreviewValue(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const = 0;
  virtual void SetPreviewValue(std::int32_t index, ShaderValueForm form, const ShaderFormValue& in) = 0;
};

// Over a parameter set the caller owns, with the template of the shader
// library (read from its resource file).  The preview shows the edited set,
// so the preview values are the edited ones.  Without a template there are
// no parameters.
class ShaderDataDialogInterface final : public ShaderDialogInterface {
 public:
  ShaderDataDialogInterface(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* edited);
  // On a template already read.
  ShaderDataDialogInterface(ShaderParameterSet templateSet, ShaderParameterSet* edited);
  bool HasTemplate() const { return hasTemplate_; }

  std::int32_t Count() const override;
  Atlas::FourCC KindOf(std::int32_t index) const override;
  std::uint32_t IdOf(std::int32_t index) const override;
  std::string NameOf(std::int32_t index) const override;
  bool GetDefault(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const override;
  bool GetMinimum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const override;
  bool GetMaximum(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const override;
  bool GetValue(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const override;
  void SetValue(std::int32_t index, ShaderValueForm form, const ShaderFormValue& in) override;
  bool GetPreviewValue(std::int32_t index, ShaderValueForm form, ShaderFormValue& out) const override {
    return GetValue(index, form, out);
  }
  void SetPreviewValue(std::int32_t index, ShaderValueForm form, const ShaderFormValue& in) override {
    SetValue(index, form, in);
  }

 private:
  bool Inside(std::int32_t index) const;
  // The edited entry at the index when its kind is the template's.
  ShaderParameter* Edited(std::int32_t index) const;

  ShaderParameterSet template_;
  ShaderParameterSet* edited_;
  bool hasTemplate_ = false;
};
