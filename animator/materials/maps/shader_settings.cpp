/*
 * Runs a classic shader's own dialog on the values a map holds. ShaderSettingsDialog opens the
 * shader's resource file, makes sure the map has values that fit the shader's declarations, and
 * hands them to the dialog service with an adapter that carries animated values to and from the
 * owner's channels. A result of zero puts the preview values back from a copy. Failures end in one
 * of two alerts and a result of 0.
 */
#include "animator/materials/maps/shader_settings.h"

#include <bit>
#include <memory>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/maps/map_procedural_preview.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_undo_step.h"
#include "base/files/fs_actions.h"
#include "base/files/resource_file.h"
#include "base/math/scalar.h"
#include "base/string_lists.h"
#include "base/substitute_params.h"

using Atlas::MakeFourCC;

namespace {

bool IsColour(std::uint32_t k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }

// The map's owner's channels of its animated values, read at time 0 as the
// preview and the render start from, written in the project's key mode.
class OwnerChannels final : public ShaderMapChannels {
 public:
  explicit OwnerChannels(MapRecord& map) : map_(map) {}

  // False means the value has no readable channel or is of a type that cannot be animated here;
  // `word` is then left as the caller had it.
  bool ChannelWord(const ShaderValue& v, std::uint32_t& word) const override {
    if (v.channel == 0) return false;
    if (IsColour(v.type)) {
      std::uint8_t c[4] = {};
      if (!MapOwnerChannelValue(map_.owner, v.channel, 0.0, ValueTypeColour, c)) return false;
      // First byte highest: 255, 128, 0, 64 becomes 0xFF800040.
      word = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
      return true;
    }
    double d = 0;
    if (!MapOwnerChannelValue(map_.owner, v.channel, 0.0, ValueTypeDouble, &d)) return false;
    switch (v.type) {
      case MakeFourCC("BOOL"): word = d >= 0.5 ? 1 : 0; break;
      case MakeFourCC("REAL"):
      case MakeFourCC("UREL"): word = std::bit_cast<std::uint32_t>(Atlas::ClampToFloat(d)); break;
      // Rounds down, so -1.25 becomes -2 and travels as 0xFFFFFFFE.
      case MakeFourCC("SINT"): word = std::uint32_t(Atlas::FloorToInt(d)); break;
      case MakeFourCC("UINT"): word = std::uint32_t(Atlas::FloorToNonNegativeInt(d)); break;
      default: return false;
    }
    return true;
  }

  // The reverse of ChannelWord, writing at time 0. A value whose channel is not found is passed
  // over silently.
  void SetChannelWord(const ShaderValue& v, std::uint32_t word) override {
    Channel* channel = map_.owner ? Channel_FindById(Element_GetChannels(map_.owner), v.channel) : nullptr;
    if (!channel) return;
    if (IsColour(v.type)) {
      const std::uint8_t c[4] = {std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8),
                                 std::uint8_t(word)};
      Channel_SetValue(channel, ValueTypeColour, c, 0);
      return;
    }
    double d = 0;
    switch (v.type) {
      case MakeFourCC("BOOL"): d = word ? 1.0 : 0.0; break;
      case MakeFourCC("REAL"):
      case MakeFourCC("UREL"): d = double(std::bit_cast<float>(word)); break;
      // The signed cast comes first: 0xFFFFFFFE must become -2, not 4294967294.
      case MakeFourCC("SINT"): d = double(std::int32_t(word)); break;
      case MakeFourCC("UINT"): d = double(word); break;
      default: return;
    }
    Channel_SetValue(channel, ValueTypeDouble, &d, 0);
  }

  // The stored values go back with the map on Undo; the channels record
  // their own keys.
  void BeforeCommit() override {
    UndoServices* undo = Undo::Get();
    if (!undo || !undo->Undo_IsRecording()) return;
    MapRecordPrepareForUndo(map_);
    undo->Undo_RecordSubObjectData(&map_);
  }

 private:
  // Held by reference, so the map must outlive this object.
  MapRecord& map_;
};

void Alert(std::int16_t item, const FWString* value = nullptr) {
  FWDynamicString text;
  GetIndStringToFWString(text, kShaderSettingsAlerts, item);
  if (value) FWSubstituteParams(text, {value});
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
}

// Touches only the preview members, not the stored values. The custom blocks are moved out of
// `before`, so that copy is spent afterwards.
void RestorePreviewValues(ShaderValueSet& values, ShaderValueSet& before) {
  for (std::size_t i = 0; i < values.values.size() && i < before.values.size(); ++i) {
    values.values[i].preview = before.values[i].preview;
    values.values[i].previewCustom = std::move(before.values[i].previewCustom);
  }
}

}  // namespace

std::int32_t ShaderSettingsDialog(MapRecord& map) {
  if (!MapRecordIsShaderValueMap(map)) return 0;
  const Atlas::FS_Locator shader = map.imageFile.Locator();
  Atlas::FS_Locator resources;
  MakeResourceFileRef(shader, resources);
  try {
    // A pipe or device at the name would hold the program up: it does not open.
    std::unique_ptr<ResourceFileScope> scope;
    if (Atlas::FS_IsRegularFile(resources)) scope = std::make_unique<ResourceFileScope>(resources);
    // An unopened resource file gets its own alert with the file's name; later failures are thrown
    // and share the general one in the catch below.
    if (!scope || scope->ReferenceNumber() == 0) {
      Alert(kShaderResourcesMissing, &resources.Leaf());
      return 0;
    }
    OwnerChannels channels(map);
    ShaderDialogServices* dialogs = ShaderDialogs::Get();
    ShaderValueSet* values = nullptr;
    {
      // The enclosing braces end the busy cursor before the dialog opens.
      BusyCursorScope busy(60, 1);
      // A map read before its shader was at hand gets its values now.
      ShaderValueSet* held = nullptr;
      // A set the map already holds is taken as it is; loading is tried only when there is none.
      if (ResourceError() == 0 && (MapRecordGetShader(map) || MapRecordLoadShaderValues(map)))
        held = MapRecordGetShader(map);
      // Values of another layout than the shader's declarations (a project
      // saved with another version of the shader) would hand the shader's
      // entries a block it does not expect: no dialog, and nothing changes.
      ShaderTemplateServices* templates = ShaderTemplates::Get();
      // Stays empty unless the template is read, and `values` stays null unless the match
      // succeeds, which the test after this block relies on.
      ShaderParameterSet declarations;
      if (held && templates && templates->ReadShaderTemplate(shader, &declarations) &&
          ShaderValuesDeclarationMatch(*held, declarations))
        values = held;
    }
    if (!dialogs || !values) throw std::runtime_error("no shader dialog");
    // The preview values the dialog works in go back on Cancel.
    const std::unique_ptr<ShaderValueSet> before = ShaderValuesCopy(values);
    std::int32_t result = 0;
    {
      // The inner scope closes the undo step before a negative result throws, so a dialog that
      // failed still ends its step as unchanged.
      SceneUndoStep step;
      result = dialogs->EditShaderMapValues(*values, channels,
                                            std::make_unique<MapProceduralPreviewInterface>(shader, values));
      if (result <= 0) step.NothingChanged();
    }
    if (result < 0) throw std::runtime_error("no layout");
    if (result == 0 && before) RestorePreviewValues(*values, *before);
    return result;
  } catch (...) {
    Alert(kShaderLoadError);
    return 0;
  }
}

// The role is not tested here; ShaderSettingsDialog returns 0 for roles other than 1 and 2.
void MapRecordOpenShaderSettings(MapRecord& map) {
  if (map.projection == kProjectionShaderMap && IsClassicShaderPlugIn(map.imageFile.Locator()))
    ShaderSettingsDialog(map);
}
