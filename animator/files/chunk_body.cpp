#include "animator/files/chunk_body.h"

#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/user_hooks.h"

using Atlas::Strm_Stream;

ChunkBodyStream::ChunkBodyStream(Strm_Stream& parent, std::uint32_t size)
    : parent_(parent), start_(parent.GetPosition()), end_(start_ + size) {
  if (end_ < start_) throw Atlas::FS_EndOfDataX();
}

void ChunkBodyStream::Read(void* buffer, std::uint32_t count) {
  const std::uint32_t position = parent_.GetPosition();
  if (position > end_ || count > end_ - position) throw Atlas::FS_EndOfDataX();
  parent_.Read(buffer, count);
}

void ChunkBodyStream::Write(const void*, std::uint32_t) { throw Atlas::FS_WriteErrorX(); }

void ChunkBodyStream::SetPosition(std::uint32_t position) {
  if (position > end_ || position < start_) throw Atlas::FS_EndOfDataX();
  parent_.SetPosition(position);
}

bool ProjectChunk::IsForm() const { return id == kChunkForm; }

namespace {

// Chunk ids are four printable characters.  Anything else is no chunk: a
// zeroed or overwritten stretch of a file, whose 8-byte "chunks" of nothing
// would otherwise be walked one by one to its end (a minute for 2 GB) and
// could read as a record of defaults.
bool IsChunkId(Atlas::FourCC id) {
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t c = id >> shift & 0xFFu;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

void WalkChunks(Strm_Stream& s, std::uint32_t size, const ChunkHandler& handle, bool progress) {
  const std::uint64_t end =
      size == ChunkWalkToEnd ? std::uint64_t(s.GetSize()) : std::uint64_t(s.GetPosition()) + size;
  std::uint8_t cancelled = 0;
  for (;;) {
    const std::uint64_t position = s.GetPosition();
    if (position >= end) return;
    AnimateBusyCursor();
    if (progress) User_SetProgress(std::int32_t(position));
    User_PollCancelKey(cancelled);
    if (cancelled) throw User_KeyCancelX();
    if (end - position < 8) throw Atlas::FS_EndOfDataX();
    ProjectChunk chunk;
    chunk.id = Atlas::Strm_Read32(s);
    chunk.size = Atlas::Strm_Read32(s);
    if (!IsChunkId(chunk.id)) throw Atlas::FS_EndOfDataX();
    std::uint64_t left = end - position - 8;
    if (chunk.IsForm()) {
      if (chunk.size < 4 || left < 4) throw Atlas::FS_EndOfDataX();
      chunk.formType = Atlas::Strm_Read32(s);
      chunk.size -= 4;
      left -= 4;
    }
    if (chunk.size > left) throw Atlas::FS_EndOfDataX();
    ChunkBodyStream body(s, chunk.size);
    handle(chunk, body);
    body.Finish();
  }
}
