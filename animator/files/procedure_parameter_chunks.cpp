#include "animator/files/procedure_parameter_chunks.h"

#include "animator/files/chunk_body.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kEntryVersion = 1;
constexpr std::uint32_t kNameField = 32;
// The smallest parameter chunk: its header, version, the second field and
// the name.
constexpr std::uint32_t kSmallestEntry = 8 + 4 + 4 + kNameField;

void WriteName(Strm_Stream& s, const PStr* name) {
  std::uint8_t field[kNameField] = {};
  const std::uint8_t length = name[0] < kNameField ? name[0] : kNameField - 1;
  field[0] = length;
  for (std::uint8_t i = 1; i <= length; ++i) field[i] = name[i];
  ChunkWriteBytes(s, field, kNameField);
}

void WriteValue(Strm_Stream& s, const ProcedureParameter& p) {
  switch (p.type) {
    case MakeFourCC("ARGB"):
    case MakeFourCC("CRGB"): ChunkWriteBytes(s, p.bytes, 4); return;
    case MakeFourCC("BOOL"): Atlas::Strm_Write32(s, p.truths[0] ? 1u : 0u); return;
    case MakeFourCC("CUST"):
      if (p.custom) const_cast<OwnTransferRecord&>(*p.custom).Transfer(s, 1);
      return;
    case MakeFourCC("REAL"):
    case MakeFourCC("UREL"):
      for (int i = 0; i < 4; ++i) Atlas::Strm_WriteDouble(s, double(p.reals[i]));
      return;
    case MakeFourCC("SINT"):
    case MakeFourCC("UINT"):
      for (int i = 0; i < 4; ++i) Atlas::Strm_Write32(s, std::uint32_t(p.words[i]));
      return;
    case MakeFourCC("POPU"):
      for (int i = 0; i < 2; ++i) Atlas::Strm_Write32(s, std::uint32_t(p.words[i]));
      return;
    default: return;
  }
}

void ReadValue(Strm_Stream& s, ProcedureParameter& p) {
  switch (p.type) {
    case MakeFourCC("ARGB"):
    case MakeFourCC("CRGB"): s.Read(p.bytes, 4); return;
    case MakeFourCC("BOOL"): p.truths[0] = Atlas::Strm_Read32(s) == 1; return;
    case MakeFourCC("CUST"):
      if (MapPartServices* parts = MapPartSlot::Get()) {
        p.custom = parts->NewCustomData();
        if (p.custom) p.custom->Transfer(s, 0);
      }
      return;
    case MakeFourCC("REAL"):
    case MakeFourCC("UREL"):
      for (int i = 0; i < 4; ++i) p.reals[i] = float(Atlas::Strm_ReadDouble(s));
      return;
    case MakeFourCC("SINT"):
    case MakeFourCC("UINT"):
      for (int i = 0; i < 4; ++i) p.words[i] = std::int32_t(Atlas::Strm_Read32(s));
      return;
    case MakeFourCC("POPU"):
      for (int i = 0; i < 2; ++i) p.words[i] = std::int32_t(Atlas::Strm_Read32(s));
      return;
    default: return;
  }
}

}  // namespace

void WriteProcedureParameters(Strm_Stream& s, const ProcedureParameters* set) {
  if (!set) return;
  FormScope form(s, MakeFourCC("TPRO"));
  ChunkWriteHeader(s, MakeFourCC("HEAD"), 12);
  Atlas::Strm_Write32(s, std::uint32_t(set->head[0]));
  Atlas::Strm_Write32(s, std::uint32_t(set->head[1]));
  Atlas::Strm_Write32(s, std::uint32_t(set->parameters.size()));
  for (const ProcedureParameter& p : set->parameters) {
    ChunkScope entry(s, FourCC(p.type));
    Atlas::Strm_Write32(s, kEntryVersion);
    Atlas::Strm_Write32(s, std::uint32_t(p.value));
    Atlas::Strm_Write32(s, std::uint32_t(p.id));
    WriteName(s, p.name);
    WriteValue(s, p);
    entry.Complete();
  }
  form.Complete();
}

std::unique_ptr<ProcedureParameters> ReadProcedureParameters(Strm_Stream& s, std::uint32_t size,
                                                            bool withFirstField) {
  std::unique_ptr<ProcedureParameters> set;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("HEAD")) {
      auto fresh = std::make_unique<ProcedureParameters>();
      fresh->head[0] = std::int32_t(Atlas::Strm_Read32(b));
      fresh->head[1] = std::int32_t(Atlas::Strm_Read32(b));
      const std::uint32_t count = Atlas::Strm_Read32(b);
      // Room is reserved only for entries the body can hold.
      if (std::uint64_t(count) * kSmallestEntry > size) throw Atlas::Strm_FormatErrorX();
      fresh->parameters.reserve(count);
      set = std::move(fresh);
      return;
    }
    if (!set || c.IsForm()) return;  // an entry before 'HEAD' has no set to join
    ProcedureParameter p;
    p.type = c.id;
    Atlas::Strm_Read32(b);  // entry version
    p.value = std::int32_t(Atlas::Strm_Read32(b));
    p.id = withFirstField ? std::int32_t(Atlas::Strm_Read32(b)) : 0;
    ChunkReadPString(b, p.name, kNameField, kNameField);
    ReadValue(b, p);
    set->parameters.push_back(std::move(p));
  });
  return set;
}
