#include "animator/files/shockwave_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/shockwave_settings.h"
#include "base/files/chunk_io.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kNameField = 32;
constexpr FourCC kNames[8] = {MakeFourCC("nnod"), MakeFourCC("nbon"), MakeFourCC("nviw"), MakeFourCC("nlit"),
                              MakeFourCC("nsty"), MakeFourCC("nshd"), MakeFourCC("nmot"), MakeFourCC("nmat")};

}  // namespace

void WriteShockwaveSettings(Strm_Stream& s, const ShockwaveSettings* w) {
  if (!w) return;
  FormScope form(s, MakeFourCC("shwv"));
  WriteChunkU32(s, MakeFourCC("nrmn"), std::uint32_t(w->format));
  WriteChunkDouble(s, MakeFourCC("hean"), w->quality);
  WriteChunkU32(s, MakeFourCC("qtex"), std::uint32_t(w->words[0]));
  WriteChunkU32(s, MakeFourCC("qgeo"), std::uint32_t(w->words[1]));
  WriteChunkU32(s, MakeFourCC("qani"), std::uint32_t(w->words[2]));
  std::uint32_t flags = 0;
  for (int i = 0; i < 5; ++i)
    if (w->switches[i]) flags |= 1u << i;
  WriteChunkU32(s, MakeFourCC("flag"), flags);
  WriteChunkU32(s, MakeFourCC("texs"), std::uint32_t(w->limits[0]));
  WriteChunkU32(s, MakeFourCC("texc"), std::uint32_t(w->limits[1]));
  WriteChunkU32(s, MakeFourCC("nuse"), w->compress ? 1u : 0u);
  for (int i = 0; i < 8; ++i) {
    ChunkWriteHeader(s, kNames[i], kNameField);
    Atlas::Strm_WritePString(s, w->names[i], kNameField);
  }
  form.Complete();
}

void ReadShockwaveSettings(Strm_Stream& s, ShockwaveSettings* w, std::uint32_t size) {
  if (!w) return;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    for (int i = 0; i < 8; ++i)
      if (c.id == kNames[i]) {
        FWDynamicString name;
        Atlas::Strm_ReadPString(b, name, kNameField, c.size);
        w->names[i].Set(name.CString());
        return;
      }
    switch (c.id) {
      case MakeFourCC("nrmn"): w->format = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("hean"): w->quality = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("qtex"): w->words[0] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("qgeo"): w->words[1] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("qani"): w->words[2] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("flag"): {
        const std::uint32_t flags = Atlas::Strm_Read32(b);
        for (int i = 0; i < 5; ++i) w->switches[i] = (flags >> i & 1u) ? 1 : 0;
        return;
      }
      case MakeFourCC("texs"): w->limits[0] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("texc"): w->limits[1] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("nuse"): w->compress = Atlas::Strm_Read32(b) == 1 ? 1 : 0; return;
      default: return;
    }
  });
}

void ShockwaveChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("shwv"), [](Strm_Stream& s) { WriteShockwaveSettings(s, &gShockwaveSettings); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadShockwaveSettings(s, &gShockwaveSettings, size);
      });
}
