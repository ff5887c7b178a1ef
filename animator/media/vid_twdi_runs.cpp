/*
 * Decodes and encodes run-length packets of units, and unpacks float rows packed byte by byte. The
 * decoder keeps its place in a packet between calls to Next. The encoder counts equal units in
 * Put; EndRun turns the count into a run packet or pending literals, and with run lengths on,
 * Finish must follow the last Put or the tail is never written. Both keep a pointer to the stream
 * passed to Start, so it has to outlive their use.
 */
#include "animator/media/vid_twdi_runs.h"

#include <cstring>

#include "animator/media/vid_exceptions.h"
#include "base/files/strm_stream.h"

namespace VideoImage {

void Vid_TWDIRunDecoder::Start(Atlas::Strm_Stream& stream, std::int32_t unitBytes, std::uint8_t compression) {
  stream_ = &stream;
  unitBytes_ = unitBytes;
  compression_ = compression;
  left_ = 0;
  repeating_ = false;
}

std::uint32_t Vid_TWDIRunDecoder::ReadUnit() {
  std::uint8_t b[4];
  stream_->Read(b, std::uint32_t(unitBytes_));
  switch (unitBytes_) {
    case 1:
      return b[0];
    case 2:
      return std::uint32_t(b[0]) << 8 | b[1];
    case 3:
      return 0xFF000000u | std::uint32_t(b[0]) << 16 | std::uint32_t(b[1]) << 8 | b[2];
    default:
      return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  }
}

std::uint32_t Vid_TWDIRunDecoder::Next() {
  if (compression_ == 0) return ReadUnit();
  if (left_ == 0) {
    const std::uint8_t n = Atlas::Strm_Read8(*stream_);
    repeating_ = n <= 127;
    // A count byte of 4 reads one unit now and hands it out five times; 130 hands out three units,
    // each read only when asked for.
    if (repeating_) {
      repeated_ = ReadUnit();
      left_ = n + 1u;
    } else {
      left_ = n - 127u;
    }
  }
  --left_;
  return repeating_ ? repeated_ : ReadUnit();
}

void Vid_TWDIRunEncoder::Start(Atlas::Strm_Stream& stream, std::int32_t unitBytes, bool runLength) {
  stream_ = &stream;
  unitBytes_ = unitBytes;
  runLength_ = runLength;
  literals_.clear();
  runValue_ = 0;
  runCount_ = 0;
  written_ = 0;
}

void Vid_TWDIRunEncoder::WriteByte(std::uint8_t byte) {
  stream_->Write(&byte, 1);
  ++written_;
}

void Vid_TWDIRunEncoder::WriteUnit(std::uint32_t unit) {
  std::uint8_t b[4];
  for (std::int32_t i = 0; i < unitBytes_; ++i) b[i] = std::uint8_t(unit >> (8 * (unitBytes_ - 1 - i)));
  stream_->Write(b, std::uint32_t(unitBytes_));
  written_ += std::uint32_t(unitBytes_);
}

void Vid_TWDIRunEncoder::FlushLiterals() {
  if (literals_.empty()) return;
  // EndRun flushes at 128 literals, so the count byte stays within 128 to 255.
  WriteByte(std::uint8_t(127 + literals_.size()));
  for (std::uint32_t unit : literals_) WriteUnit(unit);
  literals_.clear();
}

void Vid_TWDIRunEncoder::EndRun() {
  std::uint32_t r = runCount_;
  runCount_ = 0;
  if (r == 0) return;
  // Two equal bytes cost two bytes as a run or as literals, but a run here would split the
  // literals and cost another count byte.
  if (r == 1 || (r == 2 && !literals_.empty() && unitBytes_ == 1)) {
    for (std::uint32_t i = 0; i < r; ++i) {
      literals_.push_back(runValue_);
      if (literals_.size() == 128) FlushLiterals();
    }
    return;
  }
  // Pending literals came before the run, so they go out first.
  FlushLiterals();
  // A run of 300 becomes count bytes 127, 127 and 43: 128 + 128 + 44 units.
  while (r > 128) {
    WriteByte(127);
    WriteUnit(runValue_);
    r -= 128;
  }
  WriteByte(std::uint8_t(r - 1));
  WriteUnit(runValue_);
}

void Vid_TWDIRunEncoder::Put(std::uint32_t unit) {
  if (!runLength_) {
    WriteUnit(unit);
    return;
  }
  if (unit != runValue_) EndRun();
  runValue_ = unit;
  ++runCount_;
}

void Vid_TWDIRunEncoder::Finish() {
  if (!runLength_) return;
  // EndRun may add to the literals, so they are flushed after it.
  EndRun();
  FlushLiterals();
}

void Vid_TWDIDecodeChannelRow(Atlas::Strm_Stream& stream, float* out, std::int32_t width,
                              std::vector<std::uint8_t>& scratch) {
  const std::size_t total = std::size_t(width) * 4;
  scratch.resize(total);
  std::size_t at = 0;
  while (at < total) {
    const auto c = std::int8_t(Atlas::Strm_Read8(stream));
    if (c >= 0) {
      const std::size_t n = std::size_t(c) + 1;
      // Checked before the read, so no packet writes past the scratch row.
      if (n > total - at) throw Vid_ParsingX();
      stream.Read(scratch.data() + at, std::uint32_t(n));
      at += n;
    } else {
      const std::size_t n = c == -128 ? 129 : std::size_t(1 - c);
      if (n > total - at) throw Vid_ParsingX();
      std::memset(scratch.data() + at, Atlas::Strm_Read8(stream), n);
      at += n;
    }
  }
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* b = scratch.data() + std::size_t(x) * 4;
    // Floats are built only after the whole row is unpacked, as a packet may end in the middle of
    // one.
    const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                               std::uint32_t(b[3]) << 24;
    std::memcpy(out + x, &bits, 4);
  }
}

}  // namespace VideoImage
