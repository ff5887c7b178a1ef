/*
 * Moves big-endian values and raw blocks between memory and a host stream. The first error sticks:
 * later reads, writes and seeks do nothing, so callers can run a whole sequence and test error
 * once. CBakerStream adds a gather buffer, which lets count run ahead of the host's own position,
 * so the buffer must be flushed before the host stream is used directly. CBakeChunk and
 * CBakeRegion act through their destructors and must therefore end in reverse order of creation.
 */
#include "plugins/cloth/bake_stream.h"

#include <cstring>

#include "base/byte_order.h"

void CStreamTW::Seek(std::int32_t position) {
  if (error != 0) return;
  if (TW_SetStreamPosition(stream_, position) != 0) error = kBakeHostSeek;
  count = position;
}

std::int32_t CStreamTW::GetSize() const { return stream_ ? TW_GetStreamSize(stream_) : 0; }

void CStreamTW::ReadBlk(void* destination, std::int32_t n) {
  if (error != 0) return;
  std::int32_t moved = n;
  // The host takes the wanted byte count in moved and answers the real one there; a short transfer
  // is an error too.
  if (n < 0 || TW_ReadStream(stream_, destination, &moved) != 0 || moved != n) {
    error = kBakeHostTransfer;
    return;
  }
  count += n;
}

void CStreamTW::WriteBlk(const void* source, std::int32_t n) {
  if (error != 0) return;
  std::int32_t moved = n;
  if (n < 0 || TW_WriteStream(stream_, source, &moved) != 0 || moved != n) {
    error = kBakeHostTransfer;
    return;
  }
  count += n;
}

void CStreamTW::Read(void* destination, std::int32_t n) {
  ReadBlk(destination, n);
  if (error == 0) Atlas::ReverseBytes(destination, std::size_t(n));
}

void CStreamTW::Write(const void* source, std::int32_t n) {
  if (error != 0 || n < 0 || n > 8) {
    if (error == 0) error = kBakeHostTransfer;
    return;
  }
  // The caller's value is const, so the bytes are turned round in a copy; its 8 bytes are why n is
  // bounded above.
  std::uint8_t reversed[8];
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  for (std::int32_t i = 0; i < n; ++i) reversed[i] = bytes[i];
  Atlas::ReverseBytes(reversed, std::size_t(n));
  WriteBlk(reversed, n);
}

bool CStreamTW::NextTag(std::uint32_t tag) {
  if (error != 0 || GetSize() - GetPos() < 4) return false;
  std::uint32_t value = 0;
  Read(&value, 4);
  if (error != 0) return false;
  if (value == tag) return true;
  // Steps back over the tag so that the caller can try another one.
  Seek(GetPos() - 4);
  return false;
}

CBakerStream::~CBakerStream() {
  Flush();
  if (stream_) TW_CloseStream(stream_);
}

void CBakerStream::Flush() {
  if (pendingCount_ == 0) return;
  if (error == 0) {
    // The host stream still stands at the first gathered byte.
    std::int32_t moved = pendingCount_;
    if (TW_WriteStream(stream_, pending_, &moved) != 0 || moved != pendingCount_) error = kBakeHostTransfer;
  }
  // After an error the gathered bytes are dropped, not kept for another try.
  pendingCount_ = 0;
}

void CBakerStream::Seek(std::int32_t position) {
  Flush();
  CStreamTW::Seek(position);
}

std::int32_t CBakerStream::GetSize() const {
  const std::int32_t host = CStreamTW::GetSize();
  // With 100 bytes in the host's file and 12 gathered at offset 96, the size is 108; gathered
  // bytes inside the file leave it at 100.
  const std::int64_t gathered = pendingCount_ == 0 ? 0 : std::int64_t(pendingAt_) + pendingCount_;
  return gathered > host ? std::int32_t(gathered) : host;
}

void CBakerStream::ReadBlk(void* destination, std::int32_t n) {
  Flush();
  CStreamTW::ReadBlk(destination, n);
}

void CBakerStream::WriteBlk(const void* source, std::int32_t n) {
  if (error != 0) return;
  if (n < 0) {
    error = kBakeHostTransfer;
    return;
  }
  if (pendingCount_ + n > kGathered) Flush();
  // Such a block has just forced the flush above, so writing it directly keeps the byte order.
  if (n > kGathered) return CStreamTW::WriteBlk(source, n);
  if (pendingCount_ == 0) pendingAt_ = count;
  std::memcpy(pending_ + pendingCount_, source, std::size_t(n));
  pendingCount_ += n;
  count += n;
}

void CBakerStream::Read(void* destination, std::int32_t n) {
  if (error == 0 && std::int64_t(count) + n > limit) error = kBakeReadPastRegion;
  CStreamTW::Read(destination, n);
}

void CBakerStream::Write(const void* source, std::int32_t n) {
  if (error == 0 && std::int64_t(count) + n > limit)
    error = limit == kBakeNoLimit ? kBakeWritePastLimit : kBakeWritePastRegion;
  CStreamTW::Write(source, n);
}

CBakeChunk::CBakeChunk(CStream& stream, std::uint32_t id, std::uint32_t parent) : stream_(stream) {
  stream_.WriteU32(id);
  start_ = stream_.GetPos();
  stream_.WriteI32(0);
  stream_.WriteU32(parent);
}

CBakeChunk::~CBakeChunk() {
  if (stream_.error != 0) return;
  const std::int32_t end = stream_.GetPos();
  stream_.Seek(start_);
  // The size leaves out the id and the size field itself: with start_ 4 and end 28 it is 20.
  stream_.WriteI32(end - start_ - 4);
  stream_.Seek(end);
}

CBakeRegion::CBakeRegion(CBakerStream& stream, std::int32_t length) : stream_(stream), saved_(stream.limit) {
  const std::int64_t end = std::int64_t(stream.GetPos()) + length;
  if (length < 0 || end > saved_) {
    if (stream_.error == 0) stream_.error = kBakeCorrupted;
    return;
  }
  stream_.limit = std::int32_t(end);
}
