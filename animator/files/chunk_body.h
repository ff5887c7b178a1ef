#pragma once
// Reading the chunks of a project file so that no handler can wander into
// its neighbours: each body is handed out as a stream bounded to its
// payload.  Reading past the payload raises Atlas::FS_EndOfDataX; bytes a
// handler leaves are skipped when it returns.
#include <cstdint>
#include <functional>

#include "base/files/strm_stream.h"
#include "base/fourcc.h"

// A window of a parent stream from its position to position + size.
// Positions are the parent's; the window ends at GetSize().
class ChunkBodyStream : public Atlas::Strm_Stream {
 public:
  ChunkBodyStream(Atlas::Strm_Stream& parent, std::uint32_t size);
  void Read(void* buffer, std::uint32_t count) override;
  // Writing into a body being read is a program error; it raises
  // FS_WriteErrorX.
  void Write(const void* buffer, std::uint32_t count) override;
  void SetPosition(std::uint32_t position) override;
  std::uint32_t GetPosition() override { return parent_.GetPosition(); }
  std::uint32_t GetSize() override { return end_; }
  void Reserve(std::uint32_t) override {}
  // Moves the parent to the end of the window.
  void Finish() { parent_.SetPosition(end_); }
  std::uint32_t Start() const { return start_; }

 private:
  Atlas::Strm_Stream& parent_;
  std::uint32_t start_;
  std::uint32_t end_;
};

struct ProjectChunk {
  Atlas::FourCC id = 0;
  Atlas::FourCC formType = 0;  // for a 'FORM'
  std::uint32_t size = 0;      // payload bytes; for a FORM those after its type
  bool IsForm() const;
  bool IsForm(Atlas::FourCC type) const { return IsForm() && formType == type; }
};

// Calls `handle` for each chunk of the next `size` bytes of the stream (to
// the stream's end with ChunkWalkToEnd) with a stream bounded to the chunk's
// payload; the parent stream then stands after the chunk.  Before each chunk
// the cancel key is polled (User_KeyCancelX) and, with `progress`, the
// progress set to the stream position.  A header cut short, one whose id is
// not four printable characters, or a chunk that runs past its container
// raises FS_EndOfDataX.
constexpr std::uint32_t ChunkWalkToEnd = 0xFFFFFFFFu;
using ChunkHandler = std::function<void(const ProjectChunk& chunk, Atlas::Strm_Stream& body)>;
void WalkChunks(Atlas::Strm_Stream& s, std::uint32_t size, const ChunkHandler& handle, bool progress = false);
