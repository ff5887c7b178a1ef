#include "animator/files/envelope_stream.h"

#include "animator/channels/curves/curve_block.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace {
constexpr Atlas::FourCC kVersion = Atlas::MakeFourCC("vrsn");
constexpr Atlas::FourCC kEnvelope = Atlas::MakeFourCC("envl");
}  // namespace

void EnvelopeStream_Write(Atlas::Strm_Stream& s, const CurveBlock* curve) {
  ChunkResetStack();
  ChunkWriteHeader(s, kVersion, 4);
  Atlas::Strm_Write32(s, kEnvelopeVersion);
  WriteCurveForm(s, kEnvelope, curve);
}

bool EnvelopeStream_Read(Atlas::Strm_Stream& s, CurveBlock* curve) {
  CurveBlock loaded;
  bool found = false;
  WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
    if (found || !chunk.IsForm(kEnvelope)) return;
    ReadCurveForm(body, chunk.size, &loaded);
    found = true;
  });
  if (found && curve) *curve = std::move(loaded);
  return found;
}
