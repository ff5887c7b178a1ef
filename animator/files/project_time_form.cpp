/*
 * Writes the global ProjectTime as small tagged chunks inside FORM 'time' and reads them back. The
 * reader walks the chunks in whatever order they come, then repairs the values in a fixed order
 * that depends on the file's version. ReadOldTimeChunk handles five of the ids for ReadTimeForm
 * and can also be called alone. A value whose chunk is absent keeps what ProjectTime held before
 * the read.
 */
#include "animator/files/project_time_form.h"

#include "animator/channels/curves/project_time.h"
#include "animator/files/chunk_body.h"
#include "animator/scene/project_time_ops.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

void Word32(Strm_Stream& s, const char (&id)[5], std::int32_t v) {
  ChunkWriteHeader(s, MakeFourCC(id), 4);
  Atlas::Strm_Write32(s, std::uint32_t(v));
}
void Word16(Strm_Stream& s, const char (&id)[5], std::int32_t v) {
  ChunkWriteHeader(s, MakeFourCC(id), 2);
  Atlas::Strm_Write16(s, std::uint16_t(v));
}
void Real(Strm_Stream& s, const char (&id)[5], double v) {
  ChunkWriteHeader(s, MakeFourCC(id), 8);
  Atlas::Strm_WriteDouble(s, v);
}
// Stores 1 for any nonzero value, so the byte in the file is 0 or 1.
void Flag(Strm_Stream& s, const char (&id)[5], std::uint8_t v) {
  ChunkWriteHeader(s, MakeFourCC(id), 1);
  Atlas::Strm_Write8(s, v ? 1 : 0);
}

// A 16- or 32-bit integer by the chunk's size (files before version 112
// kept some as 16-bit).
std::int32_t ReadInteger(Strm_Stream& s, std::uint32_t size) {
  // The cast to 16 bits keeps the sign: a stored 0xFFFF reads as -1, not 65535.
  if (size == 2) return std::int16_t(Atlas::Strm_Read16(s));
  return std::int32_t(Atlas::Strm_Read32(s));
}

double ReadRealChunk(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  // Four bytes are a float. Other sizes go to ChunkReadReal, which is told of a 10-byte real only
  // for versions before 210.
  if (size == 4) return Atlas::Strm_ReadFloat(s);
  return ChunkReadReal(s, version < 210 && size == 10);
}

}  // namespace

void WriteTimeForm(Strm_Stream& s) {
  const ProjectTime& t = gProjectTime;
  FormScope form(s, MakeFourCC("time"));
  Word32(s, "gfrm", t.currentFrame);
  Word32(s, "tfrm", t.frameCount);
  Word32(s, "sfrm", t.rangeFirst);
  Word32(s, "efrm", t.rangeLast);
  Word32(s, "gkey", t.currentKeyNumber);
  Word32(s, "skip", t.frameStep);
  Real(s, "stme", t.startTime);
  Real(s, "etme", t.endTime);
  Word16(s, "unis", Time_FrameRatePreset());
  Word16(s, "rrsl", t.rangeMode);
  Word16(s, "nfsl", t.stepMode);
  Real(s, "unit", t.framesPerSecond);
  Real(s, "cunt", t.timecodeRate);
  Flag(s, "rvrs", t.reverse);
  Flag(s, "intl", t.fields);
  Flag(s, "cntl", t.timecodeFlag);
  Real(s, "gtme", t.currentTime);
  Real(s, "gttl", t.timeTolerance);
  form.Complete();
}

// For an id that is not one of the five it returns false without touching the stream, so the
// caller can still read the body.
bool ReadOldTimeChunk(Strm_Stream& s, std::uint32_t id, std::uint32_t size, std::int16_t version) {
  ProjectTime& t = gProjectTime;
  if (id == MakeFourCC("sfrm")) t.rangeFirst = ReadInteger(s, size);
  else if (id == MakeFourCC("efrm")) t.rangeLast = ReadInteger(s, size);
  else if (id == MakeFourCC("tfrm")) t.frameCount = ReadInteger(s, size);
  else if (id == MakeFourCC("stme")) t.startTime = ReadRealChunk(s, size, version);
  else if (id == MakeFourCC("etme")) t.endTime = ReadRealChunk(s, size, version);
  else return false;
  return true;
}

void ReadTimeForm(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ProjectTime& t = gProjectTime;
  // Starts from the current preset for files without 'unis', and is held back until the end
  // because the repairs below may replace it.
  std::int32_t preset = Time_FrameRatePreset();
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm() || ReadOldTimeChunk(b, c.id, c.size, version)) return;
    switch (c.id) {
      case MakeFourCC("gfrm"): t.currentFrame = ReadInteger(b, c.size); break;
      case MakeFourCC("gkey"): t.currentKeyNumber = ReadInteger(b, c.size); break;
      case MakeFourCC("skip"): t.frameStep = ReadInteger(b, c.size); break;
      case MakeFourCC("unis"): preset = ReadInteger(b, c.size); break;
      case MakeFourCC("rrsl"): t.rangeMode = std::int16_t(ReadInteger(b, c.size)); break;
      case MakeFourCC("nfsl"): t.stepMode = std::int16_t(ReadInteger(b, c.size)); break;
      case MakeFourCC("unit"): t.framesPerSecond = ReadRealChunk(b, c.size, version); break;
      case MakeFourCC("cunt"): t.timecodeRate = ReadRealChunk(b, c.size, version); break;
      case MakeFourCC("gtme"): t.currentTime = ReadRealChunk(b, c.size, version); break;
      case MakeFourCC("gttl"): t.timeTolerance = ReadRealChunk(b, c.size, version); break;
      case MakeFourCC("rvrs"): t.reverse = ChunkReadFlag(b, int(c.size)); break;
      case MakeFourCC("intl"): t.fields = ChunkReadFlag(b, int(c.size)); break;
      case MakeFourCC("cntl"): t.timecodeFlag = ChunkReadFlag(b, int(c.size)); break;
      default: break;
    }
  });
  // Must come before the frame rate is derived, so that the span below cannot be negative because
  // of swapped ends.
  if (t.startTime > t.endTime) {
    std::swap(t.startTime, t.endTime);
    t.reverse = 1;
  }
  if (version > 112) {
    if (t.frameCount < t.currentFrame) t.currentFrame = t.frameCount;
  } else {
    const double span = t.endTime - t.startTime;
    // Up to version 112 the rate is worked out from the length: 91 frames over 3 seconds give 90 /
    // 3 = 30. A zero span falls back to 30 rather than dividing by it.
    t.framesPerSecond = span != 0 ? (double(t.frameCount) - 1) / span : 30.0;
    t.timecodeRate = t.framesPerSecond;
    preset = 0;
  }
  if (version <= 114) t.timecodeRate = t.framesPerSecond;
  if (version <= 115) {
    // Renumbers the modes of older files. Old 3 becomes 1 if the range covers the frame count (1
    // to 100 of 100), else 2; old 4 becomes 3. The else keeps a new 3 from being converted again,
    // and the 64-bit sum keeps extreme values in a damaged file from overflowing.
    if (t.rangeMode == 3) {
      t.rangeMode = std::int64_t(t.rangeLast) - t.rangeFirst + 1 == t.frameCount ? 1 : 2;
      t.stepMode = 1;
    } else if (t.rangeMode == 4) {
      t.rangeMode = 3;
    }
  }
  // Half a frame, so 1/60 second at 30 frames per second; it uses the rate as repaired above.
  if (t.timeTolerance == 0) t.timeTolerance = t.framesPerSecond != 0 ? 1.0 / (2 * t.framesPerSecond) : 0.1;
  Time_RestoreFrameRatePreset(preset);
}
