/*
 * Writes the 'layr' blocks that describe the rendered layer sets of a frame and the sets that
 * apply to a group. WriteLayerOutput turns the kind of the last command into mode_ and previous_,
 * which WriteGroupLayers and the next glow end then read, so the calls must come in stream order.
 * Both sides count sets by the same IsRendered test, because a group names its sets only by
 * position.
 */
#include "animator/handoff/render_layer_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "animator/channels/curves/project_time.h"
#include "animator/files/fact_record_services.h"
#include "animator/scene/fact_records.h"
#include "animator/files/project_render_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/media/image_output_spec.h"
#include "animator/handoff/layer_sets.h"
#include "base/files/strm_memory_stream.h"

namespace {

constexpr std::uint32_t kNamePart = 64;

void Word(Atlas::Strm_Stream& s, std::uint32_t v) { Atlas::Strm_Write32(s, v); }

// The shader's record: its library's leaf as the name part, then the fields
// the renderer's shader records carry.
void WriteShaderRecord(Atlas::Strm_Stream& s, const LayerShader& shader) {
  // Built in memory first, because the record's byte length goes into the stream ahead of the
  // record itself.
  Atlas::Strm_MemoryStream record;
  char name[kNamePart] = {};
  if (!shader.file.IsEmpty()) {
    const FWString& leaf = shader.file.Leaf();
    // At most 63 bytes go into the zero-filled array, so the name part stays zero-terminated; an
    // empty file leaves it all zero.
    std::memcpy(name, leaf.Data(), std::min<std::uint32_t>(leaf.Length(), kNamePart - 1));
  }
  record.Write(name, kNamePart);
  Atlas::Strm_WriteFloat(record, 1.0f);
  Atlas::Strm_WriteFloat(record, 1.0f);
  Word(record, 0);
  Word(record, std::uint32_t(ControlFileNames().FileTableAdd(shader.file, kUsageShaderData)));
  // The parameter bytes are kept twice: joined in values for the 'SHAD' record, and one by one
  // with their kind in list for 'SHA2'.
  Atlas::Strm_MemoryStream values;
  std::vector<ShaderParameterEntry> list;
  for (const ShaderParameter& p : shader.parameters.entries) {
    Atlas::Strm_MemoryStream value;
    p.WriteValue(value);
    values.Write(value.Data(), value.Size());
    list.push_back({p.kind, std::vector<std::uint8_t>(value.Data(), value.Data() + value.Size())});
  }
  Word(record, values.Size());
  if (values.Size() != 0) record.Write(values.Data(), values.Size());
  Atlas::WriteFourCC(s, Atlas::MakeFourCC("SHAD"));
  Word(s, record.Size());
  s.Write(record.Data(), record.Size());
  if (list.empty()) return;
  Atlas::WriteFourCC(s, Atlas::MakeFourCC("SHA2"));
  FactRecords::Require("FACT record writers").WriteShaderParameterList(s, list);
}

}  // namespace

// Holds the sets by reference, so the list must outlive this object. The output current until now
// is kept in outer_ and put back by the destructor, so nested states must end in reverse order.
RenderLayerState::RenderLayerState(const LayerSetList& sets, Atlas::FS_Locator folder)
    : sets_(sets), folder_(std::move(folder)), outer_(CurrentRenderLayerOutput()) {
  SetRenderLayerOutput(this);
}

RenderLayerState::~RenderLayerState() { SetRenderLayerOutput(outer_); }

bool RenderLayerState::Active() const { return sets_.RenderingOn() && sets_.AnyEnabledShader(); }

Atlas::FS_Locator RenderLayerState::LayerFile(std::int32_t frameNumber) const {
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  std::string name(spec.name.Data(), spec.name.Length());
  // Only the last dot cuts: "shot.v2.tif" at frame 7 gives "shot.v2_0007.psd", or
  // "shot.v2_0007_a.psd" with fields on and bit 14 clear.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  char number[24];
  std::snprintf(number, sizeof number, "_%04ld", long(frameNumber));
  name += number;
  if (gProjectTime.fields) {
    ProjectRenderServices* project = ProjectRender::Get();
    name += project && (project->ProjectRenderSettingsWord() & (1u << 14)) ? "_b" : "_a";
  }
  name += ".psd";
  Atlas::FS_Locator file = folder_;
  file.Append(name.c_str());
  file.SetKind(Atlas::MakeFourCC("PSD "));
  return file;
}

void RenderLayerState::WriteSets(Atlas::Strm_Stream& s) const {
  Word(s, std::uint32_t(sets_.CountRenderedSets()));
  for (const LayerSet& set : sets_.sets) {
    if (!set.IsRendered()) continue;
    FWStr<255> name;
    set.GetName(name);
    Atlas::Strm_Write8(s, std::uint8_t(name.Length()));
    if (name.Length()) s.Write(name.Data(), name.Length());
    Word(s, std::uint32_t(set.EnabledShaderCount()));
    for (const LayerShader& shader : set.shaders)
      if (shader.Enabled()) WriteShaderRecord(s, shader);
  }
}

void RenderLayerState::WriteLayerOutput(Atlas::Strm_Stream& s, LayerBlockKind kind, std::int32_t frameNumber) {
  switch (kind) {
    case LayerBlockKind::kMain:
      mode_ = 3;
      previous_ = Previous::kEnd;
      break;
    case LayerBlockKind::kBTmp:
      mode_ = 2;
      previous_ = Previous::kBTmp;
      break;
    case LayerBlockKind::kGlowEnd:
      // A glow end counts only while 'BTMP' is the last kind noted; kOther does not disturb that.
      // After 'MAIN' or an earlier glow end it writes nothing and leaves mode_ alone.
      if (previous_ != Previous::kBTmp) return;
      mode_ = 1;
      previous_ = Previous::kEnd;
      break;
    case LayerBlockKind::kOther:
      return;
  }
  // Without a shader to run there is no layered file to start or to end.
  if (!Active()) return;
  Atlas::WriteFourCC(s, Atlas::MakeFourCC("layr"));
  Word(s, std::uint32_t(mode_));
  WriteFileIndex(s, LayerFile(frameNumber), kUsageLayerFile);
  if (mode_ == 2 || mode_ == 3) WriteSets(s);
}

void RenderLayerState::WriteGroupLayers(Atlas::Strm_Stream& s, const Element* group) {
  // Bit 1 is set in modes 2 and 3 and clear in 0 and 1, so this one test covers both modes that
  // list sets.
  if (!(mode_ & 2) || !Active()) return;
  std::vector<std::uint32_t> ordinals;
  bool withoutShaders = false;
  std::uint32_t ordinal = 0;
  for (const LayerSet& set : sets_.sets) {
    const bool applies = set.AppliesTo(group);
    // Tested before the IsRendered skip, so a set left out of the numbering can still raise the
    // flag.
    if (applies && !(set.flags & kLayerOff) && (set.flags & kLayerWithoutShaders)) withoutShaders = true;
    if (!set.IsRendered()) continue;
    // The ordinal advances for a rendered set whether or not it applies. With sets A, B and C,
    // where B is not rendered, a group in A and C gets 0 and 1, the positions WriteSets gave them.
    if (applies) ordinals.push_back(ordinal);
    ++ordinal;
  }
  if (ordinals.empty()) return;
  Atlas::WriteFourCC(s, Atlas::MakeFourCC("layr"));
  Word(s, withoutShaders ? 1 : 0);
  Word(s, std::uint32_t(ordinals.size()));
  for (std::uint32_t o : ordinals) Word(s, o);
}
