#pragma once
// What the shader settings dialog edits: a shader's parameters read and
// written by index in one of three forms, over a parameter set with the
// shader's template beside it for names, defaults and ranges.
#include <array>
#include <cstdint>
#include <memory>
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
  // The custom value of a 'CUST' parameter; null outside the parameters.
  virtual CustomShaderData* CustomValueOf(std::int32_t index) = 0;
};

// Over a parameter set, with the template of the shader library (read from
// its resource file) for defaults and ranges.  The preview shows the edited
// set, so the preview values are the edited ones.  Without a template there
// are no parameters.
class ShaderDataDialogInterface final : public ShaderDialogInterface {
 public:
  // Edits the caller's set; without one, a copy of the template read apart,
  // which the interface owns (EditedSet).
  ShaderDataDialogInterface(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* edited = nullptr);
  // On a template already read.
  ShaderDataDialogInterface(ShaderParameterSet templateSet, ShaderParameterSet* edited);
  bool HasTemplate() const { return hasTemplate_; }
  // Null without a template.
  ShaderParameterSet* EditedSet() const { return hasTemplate_ ? edited_ : nullptr; }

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
  CustomShaderData* CustomValueOf(std::int32_t index) override;

 private:
  bool Inside(std::int32_t index) const;
  // The edited entry at the index when its kind is the template's.
  ShaderParameter* Edited(std::int32_t index) const;

  ShaderParameterSet template_;
  std::unique_ptr<ShaderParameterSet> owned_;  // the edited set when no caller gave one
  ShaderParameterSet* edited_;
  bool hasTemplate_ = false;
};

// What a shader preview draws: the shader library and the packed parameter
// block its entries receive.
class ShadePreviewInterface {
 public:
  virtual ~ShadePreviewInterface() = default;
  virtual void GetShaderFile(Atlas::FS_Locator& out) const = 0;
  // False (size 0) when there is no block.
  virtual bool GetParameterBlockSize(std::uint32_t& size) const = 0;
  // Writes GetParameterBlockSize bytes.
  virtual void GetParameterBlock(std::uint8_t* destination) const = 0;
};

// Over a parameter set the caller keeps (null: no block).
class ShaderDataPreviewInterface final : public ShadePreviewInterface {
 public:
  ShaderDataPreviewInterface(const Atlas::FS_Locator& shaderFile, const ShaderParameterSet* parameters)
      : file_(shaderFile), parameters_(parameters) {}
  void GetShaderFile(Atlas::FS_Locator& out) const override { out = file_; }
  bool GetParameterBlockSize(std::uint32_t& size) const override;
  void GetParameterBlock(std::uint8_t* destination) const override;

 private:
  Atlas::FS_Locator file_;
  const ShaderParameterSet* parameters_;
};
