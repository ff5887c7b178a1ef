#pragma once
// The program's one record of effect-output settings: the effect file that
// goes with the output file, the effect type and its parameters.  Saved with
// the project as FORM 'gcfx' (all but the switch and the file, which follow
// the output-file choice made since the program started), and copied into
// the control file's effect block when effect output is on.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_Stream;
}
struct EffectRenderBlock;

class EffectSettings {
 public:
  const Atlas::FS_Locator& EffectFile() const { return effectFile_; }
  void SetEffectFile(const Atlas::FS_Locator& file) { effectFile_ = file; }
  bool IsEnabled() const { return enabled_ != 0; }
  void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }
  std::int32_t EffectType() const { return effectType_; }
  void SetEffectType(std::int32_t type) { effectType_ = type; }
  std::int32_t TypeOption() const { return typeOption_; }
  void SetTypeOption(std::int32_t option) { typeOption_ = option; }
  bool OptionFlag() const { return optionFlag_ != 0; }
  void SetOptionFlag(bool on) { optionFlag_ = on ? 1 : 0; }
  float EffectValue() const { return effectValue_; }
  void SetEffectValue(float value) { effectValue_ = value; }
  bool LineLOn() const { return lineLOn_ != 0; }
  void SetLineLOn(bool on) { lineLOn_ = on ? 1 : 0; }
  std::int32_t LineLFirst() const { return lineLFirst_; }
  void SetLineLFirst(std::int32_t value) { lineLFirst_ = value; }
  std::int32_t LineLSecond() const { return lineLSecond_; }
  void SetLineLSecond(std::int32_t value) { lineLSecond_ = value; }
  bool LinePOn() const { return linePOn_ != 0; }
  void SetLinePOn(bool on) { linePOn_ = on ? 1 : 0; }
  std::int32_t LinePValue() const { return linePValue_; }
  void SetLinePValue(std::int32_t value) { linePValue_ = value; }

 private:
  Atlas::FS_Locator effectFile_;
  std::uint8_t enabled_ = 0;
  std::int32_t effectType_ = 6;
  std::int32_t typeOption_ = 0;
  std::uint8_t optionFlag_ = 1;
  float effectValue_ = 0.0625f;
  std::uint8_t lineLOn_ = 0;
  std::int32_t lineLFirst_ = 0;
  std::int32_t lineLSecond_ = 0;
  std::uint8_t linePOn_ = 0;
  std::int32_t linePValue_ = 0;
};

// The record, made with its defaults on first use.
EffectSettings& GetEffectSettings();
EffectSettings& EffectSettingsCreate();
// At program exit; a later use makes a fresh record.
void EffectSettingsDestroy();

// The output-file chooser's effect file.
void EffectSettingsSetLocation(const Atlas::FS_Locator& locator);

// FORM 'gcfx': 'FORM', 44, 'gcfx', version 0 and the nine stored members.
void EffectSettingsWrite(Atlas::Strm_Stream& stream);
// From the version word on; another version than 0 changes nothing.
void EffectSettingsRead(Atlas::Strm_Stream& stream);

// "|T<frames>[ L<first>,<second>][ P<value>] *".
std::string EffectSettingsFormatItemLine(const EffectSettings& settings, std::int32_t frameCount);
// The control file's block from the settings, the default output settings
// and the project's timing.  Output format 7 without an effect file, or with
// a path of 260 bytes or more, raises ControlFileRangeX: the control file is
// then not written.
void EffectSettingsFillRenderBlock(const EffectSettings& settings, EffectRenderBlock* block);
void EffectSettingsWriteRender(EffectRenderBlock* block);

// Puts the settings into the render hand-off's slot and registers FORM
// 'gcfx' with the project files.
void EffectSettings_Install();
