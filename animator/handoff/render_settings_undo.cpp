#include "animator/handoff/render_settings_undo.h"

#include "animator/files/project_state.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

namespace {

const Atlas::FourCC kForm = Atlas::MakeFourCC("rndr");

class RenderSettingsRecord : public UndoSerializable {
 public:
  void Serialize(Atlas::Strm_Stream& s, bool writing) override {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    if (writing) {
      WriteRenderSettings(s, spec, kForm);
      return;
    }
    ChunkReader header(s, Atlas::Strm_BytesLeft(s));
    if (!header.Next() || header.Id() != kChunkForm || header.FormType() != kForm)
      throw Atlas::Strm_FormatErrorX();
    const std::uint32_t end = s.GetPosition() + header.Size();
    const NetworkRenderSettings network = NetworkRendering();
    ReadRenderSettings(s, spec, nullptr, header.Size(), kProjectFileVersion);
    NetworkRendering() = network;
    SetDefaultImageOutputSpec(spec);
    s.SetPosition(end);
  }
};

RenderSettingsRecord& Record() {
  static RenderSettingsRecord record;
  return record;
}

}  // namespace

void RecordRenderSettingsForUndo() {
  if (UndoServices* u = Undo::Get()) u->Undo_RecordLayerSets(Record());
}

void RenderSettingsUndo_Install() { Undo_SetLayerSets(&Record()); }
