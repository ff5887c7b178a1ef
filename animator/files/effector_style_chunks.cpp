/*
 * Writes and reads the one chunk that holds an effector's style settings. The style has no field
 * of its own: writing turns it into the chunk id, and reading turns the id back and lets the
 * result choose the fields. Both directions go through StyleFields, so the layout is set down
 * once.
 */
#include "animator/files/effector_style_chunks.h"

#include "animator/files/fact_fields.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

namespace {

constexpr std::int32_t kStyleVersion = 1000;

// The fields after the version, in the order written.
void StyleFields(FactFields& f, EffectorStyleRecord& r) {
  switch (r.style) {
    case kEffectorBox:
      f.Word(&r.boxFlag);
      f.Doubles(r.corners, 6);
      break;
    case kEffectorJoint:
      f.Doubles(r.joint, 3);
      break;
    case kEffectorBone:
      f.Doubles(r.boneStart, 3);
      f.Word(&r.boneFlags);
      f.Word(&r.boneWord);
      f.Doubles(r.boneEnd, 3);
      f.Bytes(r.boneOptions, 8);
      f.Word(&r.boneWord2);
      f.Doubles(r.boneValues, 6);
      break;
    // The cross style lands here, so its chunk holds only the version word.
    default:
      break;
  }
}

}  // namespace

FourCC EffectorStyleChunkId(std::int32_t style) {
  switch (style) {
    case kEffectorBox: return MakeFourCC("TBOX");
    case kEffectorCross: return MakeFourCC("TCRX");
    case kEffectorJoint: return MakeFourCC("TJNT");
    case kEffectorBone: return MakeFourCC("TBNE");
    default: return 0;
  }
}

std::int32_t EffectorStyleOfChunk(FourCC id) {
  for (std::int32_t style = kEffectorBox; style <= kEffectorBone; ++style)
    if (EffectorStyleChunkId(style) == id) return style;
  return kEffectorNone;
}

void WriteEffectorStyleChunk(Atlas::Strm_Stream& s, const EffectorStyleRecord& record) {
  const FourCC id = EffectorStyleChunkId(record.style);
  if (!id) return;
  ChunkScope chunk(s, id);
  std::int32_t version = kStyleVersion;
  // StyleFields takes a record it can also read into, so the const one is copied.
  EffectorStyleRecord copy = record;
  FactFields f(s, -1, 1);
  f.Word(&version);
  StyleFields(f, copy);
  chunk.Complete();
}

void ReadEffectorStyleChunk(Atlas::Strm_Stream& s, FourCC id, std::uint32_t size, EffectorStyleRecord& record) {
  // Must come before StyleFields, which switches on it; an unknown id leaves only the version to
  // read.
  record.style = EffectorStyleOfChunk(id);
  FactFields f(s, std::int32_t(size), 0);
  std::int32_t version = 0;
  f.Word(&version);
  StyleFields(f, record);
  f.Finish();
}
