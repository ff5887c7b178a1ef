/*
 * Keeps the single effect settings record, saves and loads it as a project FORM, and turns it into
 * the block the control file carries. EffectSettings_Install connects it to the program by
 * installing the render service and registering the FORM's writer and reader. Everything goes
 * through GetEffectSettings, which makes the record when there is none. Filling the block also
 * draws on the default output spec and the project's timing, and it throws ControlFileRangeX when
 * the path or frame count cannot be stored.
 */
#include "animator/handoff/effect_settings.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_forms.h"
#include "animator/handoff/control_words.h"
#include "animator/handoff/effect_settings_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/project_time_ops.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

namespace {

constexpr Atlas::FourCC kForm = Atlas::MakeFourCC("gcfx");
constexpr std::uint32_t kVersion = 0;
constexpr std::size_t kPathField = 260;

std::unique_ptr<EffectSettings>& Instance() {
  static std::unique_ptr<EffectSettings> settings;
  return settings;
}

// 25 frames or 50 fields a second: the 576-line standards.
bool Standard576() {
  // The preset is shifted by one before the test, so the values that match are 3 and 4 as
  // Time_FrameRatePreset returns them.
  const std::int32_t preset = Time_FrameRatePreset() + 1;
  return preset == 4 || preset == 5;
}

// Worked in 64 bits: the frames come from the project file unchecked, and a
// count the block's 32-bit word cannot hold refuses the block.
std::int32_t ItemLineFrames() {
  const ProjectTime& t = gProjectTime;
  std::int64_t frames = 0;
  switch (t.rangeMode) {
    // Counts whole pairs of frames, widening a range that starts or ends inside a pair: 1 to 10
    // gives (4 - 0) * 2 + 2 = 10, and 2 to 3 gives (1 - 0) * 2 + 2 = 4.
    case 2: frames = ((std::int64_t(t.rangeLast) - 1) / 2 - (std::int64_t(t.rangeFirst) - 1) / 2) * 2 + 2; break;
    case 3: frames = 2; break;
    default: frames = std::int64_t(t.frameCount) - 1; break;
  }
  if (frames < std::numeric_limits<std::int32_t>::min() || frames > std::numeric_limits<std::int32_t>::max())
    throw ControlFileRangeX("The frame range of the effect output (" + std::to_string(frames) +
                            " frames) is out of range.");
  return std::int32_t(frames);
}

// Types compare unsigned: a negative stored type counts as above 11.
void SetSlots(std::uint32_t type, std::int32_t option, std::int32_t (&slots)[3]) {
  auto set = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    slots[0] = a;
    slots[1] = b;
    slots[2] = c;
  };
  // A slot of -1 is unused, and the fill below clears that slot's flag. The default case takes
  // types above 11, including a stored -1, which arrives as 4294967295.
  switch (type) {
    case 0:
    case 1:
    case 2: set(-1, -1, -1); break;
    case 3:
    case 8:
    case 9:
    case 11: set(option != 0 ? 1 : 0, -1, -1); break;
    case 4: set(1, 2, -1); break;
    case 5: set(0, 1, 2); break;
    case 6: set(0, -1, -1); break;
    case 7: set(0, 1, -1); break;
    default: set(option, 0, 0); break;
  }
}

std::string EffectPath(const EffectSettings& settings) {
  if (settings.EffectFile().IsEmpty())
    throw ControlFileRangeX("No effect file was chosen for the effect output.");
  std::string path = settings.EffectFile().PathString();
  if (path.size() >= kPathField)
    throw ControlFileRangeX("The effect file's path is " + std::to_string(path.size()) +
                            " bytes long; the control file holds at most 259.");
  return path;
}

}  // namespace

EffectSettings& EffectSettingsCreate() {
  // Replaces any existing record, so a reference obtained before this call must not be used after
  // it.
  Instance() = std::make_unique<EffectSettings>();
  return *Instance();
}

EffectSettings& GetEffectSettings() { return Instance() ? *Instance() : EffectSettingsCreate(); }

void EffectSettingsDestroy() { Instance().reset(); }

void EffectSettingsSetLocation(const Atlas::FS_Locator& locator) { GetEffectSettings().SetEffectFile(locator); }

void EffectSettingsWrite(Atlas::Strm_Stream& stream) {
  const EffectSettings& e = GetEffectSettings();
  FormScope form(stream, kForm);
  Atlas::Strm_Write32(stream, kVersion);
  // The order and width of these words must match EffectSettingsRead, which takes them by position
  // alone.
  Atlas::Strm_Write32(stream, std::uint32_t(e.EffectType()));
  Atlas::Strm_Write32(stream, std::uint32_t(e.TypeOption()));
  Atlas::Strm_Write32(stream, e.LineLOn() ? 1u : 0u);
  Atlas::Strm_Write32(stream, std::uint32_t(e.LineLFirst()));
  Atlas::Strm_Write32(stream, std::uint32_t(e.LineLSecond()));
  Atlas::Strm_WriteFloat(stream, e.EffectValue());
  Atlas::Strm_Write32(stream, e.OptionFlag() ? 1u : 0u);
  Atlas::Strm_Write32(stream, e.LinePOn() ? 1u : 0u);
  Atlas::Strm_Write32(stream, std::uint32_t(e.LinePValue()));
  form.Complete();
}

void EffectSettingsRead(Atlas::Strm_Stream& stream) {
  if (Atlas::Strm_Read32(stream) != kVersion) return;
  // Read whole before storing: a cut FORM leaves the settings as they were.
  EffectSettings read = GetEffectSettings();
  read.SetEffectType(std::int32_t(Atlas::Strm_Read32(stream)));
  read.SetTypeOption(std::int32_t(Atlas::Strm_Read32(stream)));
  read.SetLineLOn(Atlas::Strm_Read32(stream) != 0);
  read.SetLineLFirst(std::int32_t(Atlas::Strm_Read32(stream)));
  read.SetLineLSecond(std::int32_t(Atlas::Strm_Read32(stream)));
  read.SetEffectValue(Atlas::Strm_ReadFloat(stream));
  read.SetOptionFlag(Atlas::Strm_Read32(stream) != 0);
  read.SetLinePOn(Atlas::Strm_Read32(stream) != 0);
  read.SetLinePValue(std::int32_t(Atlas::Strm_Read32(stream)));
  // The copy began as the current record, so the enabled switch and the effect file, which the
  // FORM does not hold, come through unchanged.
  GetEffectSettings() = read;
}

std::string EffectSettingsFormatItemLine(const EffectSettings& e, std::int32_t frameCount) {
  char part[64];
  std::snprintf(part, sizeof part, "|T%d", frameCount);
  std::string line = part;
  // The L part is left out when both numbers are 0, but P is written even for 0. Ten frames with L
  // 3,4 and P 5 give "|T10 L3,4 P5 *".
  if (e.LineLOn() && (e.LineLFirst() != 0 || e.LineLSecond() != 0)) {
    std::snprintf(part, sizeof part, " L%d,%d", e.LineLFirst(), e.LineLSecond());
    line += part;
  }
  if (e.LinePOn()) {
    std::snprintf(part, sizeof part, " P%d", e.LinePValue());
    line += part;
  }
  return line + " *";
}

void EffectSettingsFillRenderBlock(const EffectSettings& e, EffectRenderBlock* block) {
  // Built in a local and copied out last, so a throw from the path or frame check leaves the
  // caller's block as it was.
  EffectRenderBlock b;
  ImageOutputSpec output;
  GetDefaultImageOutputSpec(&output);
  // Only this output format needs the effect file; for others the path keeps the block's initial
  // value and a missing file is no error.
  if (output.formatCode == kOutputEffect1) b.outputPath = EffectPath(e);
  b.frameCount = ItemLineFrames();
  b.optionText = EffectSettingsFormatItemLine(e, b.frameCount);
  const bool pal = Standard576();
  b.standard576 = pal ? 1 : 0;
  b.standardLow = std::int16_t(b.standard576);
  b.height = pal ? 576 : 486;
  b.width = 720;
  const std::uint32_t type = std::uint32_t(e.EffectType());
  b.optionSwitch = e.OptionFlag() ? 1 : 0;
  b.modeAbove8 = type >= 9 ? 1 : 0;
  // Not the opposite of modeAbove8: type 10 with the option flag on sets both to 1.
  b.modeBelow9OrSwitch = type < 9 || e.OptionFlag() ? 1 : 0;
  SetSlots(type, e.TypeOption(), b.sources);
  b.scale1 = 1.0;
  b.scale2 = 1.0;
  b.amount = double(e.EffectValue());
  b.mode = e.EffectType();
  // Offsets 614 to 622.
  b.modeFlags[1] = b.sources[0] != -1 ? 1 : 0;
  b.modeFlags[3] = b.sources[1] != -1 ? 1 : 0;
  b.modeFlags[5] = b.sources[2] != -1 ? 1 : 0;
  // The default type 6 has slots 0, -1, -1, so flags 1, 6 and 8 are set and 3, 5 and 7 are clear.
  // Flags 0, 2 and 4 are not assigned here and keep their initial values.
  b.modeFlags[6] = type == 1 || type == 2 || type == 6 || type == 7 || type == 8 || type == 11 ? 1 : 0;
  b.modeFlags[7] = type == 0 || type == 2 ? 1 : 0;
  b.modeFlags[8] = type >= 3 ? 1 : 0;
  *block = b;
}

void EffectSettingsWriteRender(EffectRenderBlock* block) { EffectSettingsFillRenderBlock(GetEffectSettings(), block); }

namespace {

// Holds no state and looks the record up on each call, so it follows a record that was destroyed
// and made again.
class EffectRenderSettings : public RenderSettingsServices {
 public:
  bool EffectSettingsEnabled() override { return GetEffectSettings().IsEnabled(); }
  void EffectSettingsSetEnabled(bool on) override { GetEffectSettings().SetEnabled(on); }
  // The leading :: picks the free function; without it the method would call itself without end.
  void EffectSettingsWriteRender(EffectRenderBlock* block) override { ::EffectSettingsWriteRender(block); }
};

}  // namespace

void EffectSettings_Install() {
  // Static because its address is handed to Install and has to outlive this call.
  static EffectRenderSettings service;
  RenderSettings::Install(&service);
  ProjectForms_Register(
      kForm, [](Atlas::Strm_Stream& s) { EffectSettingsWrite(s); },
      [](Atlas::Strm_Stream& s, std::uint32_t, const ProjectReadContext&) { EffectSettingsRead(s); });
}
