/*
 * Stores the render settings and effect settings as two FORMs in one undo record and puts them
 * back on replay. One shared record object serves both recording and replay. Reading checks the
 * headers of both FORMs before it changes any setting, so a damaged record is refused with the
 * current settings intact.
 */
#include "animator/handoff/render_settings_undo.h"

#include "animator/files/project_state.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

namespace {

const Atlas::FourCC kForm = Atlas::MakeFourCC("rndr");
const Atlas::FourCC kEffectForm = Atlas::MakeFourCC("gcfx");
constexpr std::uint32_t kEffectBody = 40;  // the version and nine words

class RenderSettingsRecord : public UndoSerializable {
 public:
  void Serialize(Atlas::Strm_Stream& s, bool writing) override {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    if (writing) {
      WriteRenderSettings(s, spec, kForm);
      EffectSettingsWrite(s);
      return;
    }
    ChunkReader header(s, Atlas::Strm_BytesLeft(s));
    if (!header.Next() || header.Id() != kChunkForm || header.FormType() != kForm)
      throw Atlas::Strm_FormatErrorX();
    // Both body positions are noted during the check, so the stream can go back to the first FORM
    // once the second has passed.
    const std::uint32_t start = s.GetPosition();
    const std::uint32_t end = start + header.Size();
    // Both FORMs whole, or neither is taken.
    s.SetPosition(end);
    ChunkReader effects(s, Atlas::Strm_BytesLeft(s));
    if (!effects.Next() || effects.Id() != kChunkForm || effects.FormType() != kEffectForm ||
        effects.Size() < kEffectBody || Atlas::Strm_BytesLeft(s) < effects.Size())
      throw Atlas::Strm_FormatErrorX();
    const std::uint32_t effectsStart = s.GetPosition();
    s.SetPosition(start);
    // ReadRenderSettings also brings in the stored farm switch and job name; the copy puts the
    // current ones back.
    const NetworkRenderSettings network = NetworkRendering();
    ReadRenderSettings(s, spec, nullptr, header.Size(), kProjectFileVersion);
    NetworkRendering() = network;
    SetDefaultImageOutputSpec(spec);
    s.SetPosition(effectsStart);
    EffectSettingsRead(s);
    // Leaves the stream at the end of the second FORM, however much of it EffectSettingsRead
    // consumed.
    s.SetPosition(effectsStart + effects.Size());
  }
};

RenderSettingsRecord& Record() {
  static RenderSettingsRecord record;
  return record;
}

}  // namespace

void RecordRenderSettingsForUndo() {
  // Without an undo service nothing is recorded, and the caller's edit still goes ahead.
  if (UndoServices* u = Undo::Get()) u->Undo_RecordLayerSets(Record());
}

void RenderSettingsUndo_Install() { Undo_SetLayerSets(&Record()); }
