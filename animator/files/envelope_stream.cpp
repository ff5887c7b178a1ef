#include "animator/files/envelope_stream.h"

#include <cmath>

#include "animator/channels/curves/curve_block.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/portable_curve_forms.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace {
constexpr Atlas::FourCC kVersion = Atlas::MakeFourCC("vrsn");
constexpr Atlas::FourCC kEnvelope = Atlas::MakeFourCC("envl");

struct CurveBodyShape {
  bool counted = false;  // a key count
  bool data = false;     // the keys' fields
  bool packed = false;   // the project file's curve form ('tkey'), as
                         // envelopes were stored before the portable one
};

CurveBodyShape ShapeOf(Atlas::Strm_Stream& body, std::uint32_t size) {
  const std::uint32_t start = body.GetPosition();
  CurveBodyShape shape;
  WalkChunks(body, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream&) {
    if (chunk.id == Atlas::MakeFourCC("#key")) shape.counted = true;
    if (chunk.IsForm(Atlas::MakeFourCC("key!"))) shape.data = true;
    if (chunk.id == Atlas::MakeFourCC("tkey")) shape.packed = true;
  });
  body.SetPosition(start);
  return shape;
}

}  // namespace

void EnvelopeStream_Write(Atlas::Strm_Stream& s, const CurveBlock* curve) {
  ChunkResetStack();
  ChunkWriteHeader(s, kVersion, 4);
  Atlas::Strm_Write32(s, kEnvelopeVersion);
  WritePortableCurve(s, kEnvelope, curve);
}

bool EnvelopeStream_Read(Atlas::Strm_Stream& s, CurveBlock* curve) {
  CurveBlock loaded;
  bool found = false;
  WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
    if (found || !chunk.IsForm(kEnvelope)) return;
    // A key count whose keys carry no data would make that many keys at
    // time 0.
    const CurveBodyShape shape = ShapeOf(body, chunk.size);
    if (shape.counted && !shape.data) throw KeyIOException(1);
    if (shape.packed) ReadCurveForm(body, chunk.size, &loaded);
    else ReadPortableCurve(body, chunk.size, &loaded);
    found = true;
  });
  if (found) {
    RefuseNonFiniteKeys(loaded);
    // Envelopes come from files and the clipboard, and nothing mends them:
    // a constant or time range of no number is refused as a key would be.
    if (!std::isfinite(loaded.constant) || !std::isfinite(loaded.startTime) || !std::isfinite(loaded.endTime))
      throw KeyIOException(5);
  }
  if (found && curve) *curve = std::move(loaded);
  return found;
}
