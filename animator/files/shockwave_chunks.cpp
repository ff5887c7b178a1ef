/*
 * Saves the program's Shockwave export record as one FORM 'shwv' and loads it back chunk by chunk.
 * Registration ties both directions to the global record, while the write and read functions
 * themselves work on whatever record they are given. The two tables at the top are shared by
 * writer and reader, so a flag's bit and a pattern's chunk id are fixed in one place. Reading
 * changes just the fields whose chunks turn up, in whatever order they come.
 */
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

// Holds the 31 bytes a pattern may have and one byte more for the length in front.
constexpr std::uint32_t kNameField = 32;
// Bits 0-4 of 'flag'.
constexpr bool ShockWaveSettings::*kFlags[5] = {
    &ShockWaveSettings::exportActiveCamera, &ShockWaveSettings::exportLights,
    &ShockWaveSettings::exportAttachedGroups, &ShockWaveSettings::exportTextures,
    &ShockWaveSettings::exportAnimation};
// The patterns in the record's order; writeNameList has no chunk and keeps
// its value across a read.
constexpr FourCC kNames[kShockWavePatternCount] = {MakeFourCC("nnod"), MakeFourCC("nbon"), MakeFourCC("nviw"), MakeFourCC("nlit"),
                              MakeFourCC("nsty"), MakeFourCC("nshd"), MakeFourCC("nmot"), MakeFourCC("nmat")};

}  // namespace

void WriteShockwaveSettings(Strm_Stream& s, const ShockWaveSettings* w) {
  if (!w) return;
  FormScope form(s, MakeFourCC("shwv"));
  WriteChunkU32(s, MakeFourCC("nrmn"), std::uint32_t(w->normalsMode));
  WriteChunkDouble(s, MakeFourCC("hean"), w->creaseAngle);
  WriteChunkU32(s, MakeFourCC("qtex"), std::uint32_t(w->textureQuality));
  // The numbers in the member names run against the chunk order: quality2 goes to 'qgeo' and
  // quality1 to 'qani', and the reader pairs them the same way.
  WriteChunkU32(s, MakeFourCC("qgeo"), std::uint32_t(w->quality2));
  WriteChunkU32(s, MakeFourCC("qani"), std::uint32_t(w->quality1));
  std::uint32_t flags = 0;
  // The place in kFlags is the bit number, so reordering that table would change the meaning of
  // stored files. With the default record bits 0, 1, 3 and 4 are set, giving 1 + 2 + 8 + 16 = 27.
  for (int i = 0; i < 5; ++i)
    if (w->*kFlags[i]) flags |= 1u << i;
  WriteChunkU32(s, MakeFourCC("flag"), flags);
  WriteChunkU32(s, MakeFourCC("texs"), std::uint32_t(w->textureSizeChoice));
  WriteChunkU32(s, MakeFourCC("texc"), std::uint32_t(w->customTextureSize));
  WriteChunkU32(s, MakeFourCC("nuse"), w->useCustomNames ? 1u : 0u);
  for (int i = 0; i < kShockWavePatternCount; ++i) {
    ChunkWriteHeader(s, kNames[i], kNameField);
    Atlas::Strm_WritePString(s, w->patterns[i], kNameField);
  }
  form.Complete();
}

// A field without a chunk keeps the value it had, so a caller that wants defaults for the gaps
// must reset the record first.
void ReadShockwaveSettings(Strm_Stream& s, ShockWaveSettings* w, std::uint32_t size) {
  if (!w) return;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    for (int i = 0; i < kShockWavePatternCount; ++i)
      if (c.id == kNames[i]) {
        FWDynamicString name;
        Atlas::Strm_ReadPString(b, name, kNameField, c.size);
        // Stored through the setter so that a name from a file gets the same 31-byte limit as any
        // other.
        ShockWaveSetPattern(*w, i, name);
        return;
      }
    switch (c.id) {
      case MakeFourCC("nrmn"): w->normalsMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("hean"): w->creaseAngle = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("qtex"): w->textureQuality = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("qgeo"): w->quality2 = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("qani"): w->quality1 = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("flag"): {
        const std::uint32_t flags = Atlas::Strm_Read32(b);
        // All five switches are replaced together, set or cleared; higher bits of the word are
        // ignored.
        for (int i = 0; i < 5; ++i) w->*kFlags[i] = (flags >> i & 1u) != 0;
        return;
      }
      case MakeFourCC("texs"): w->textureSizeChoice = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("texc"): w->customTextureSize = std::int32_t(Atlas::Strm_Read32(b)); return;
      // Exactly 1 counts as on; any other number, 2 for example, reads as off.
      case MakeFourCC("nuse"): w->useCustomNames = Atlas::Strm_Read32(b) == 1; return;
      default: return;
    }
  });
}

void ShockwaveChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("shwv"), [](Strm_Stream& s) { WriteShockwaveSettings(s, &gShockWaveSettings); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadShockwaveSettings(s, &gShockWaveSettings, size);
      });
}
