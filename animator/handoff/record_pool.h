#pragma once
// Unchanging record bodies of a control file, held once in a block at the end
// of the file and referred to by offset, and the index of the frames written.
//
// Pool block: version 1000, entry count, block size (header included), then
// the entries, each a length word n and n bytes.  An entry's offset counts
// from the block's first byte, so the first is 12.  A frame record refers to
// an entry as -offset; a positive value n means n bytes follow inline.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/math/matrix4.h"

struct GroupInfoRecord;
struct MaterialAttributes;
struct UnitColorRecord;
struct MatrixRecord;
struct MapRecordBody;
struct ShaderRecord;

class RecordPool {
 public:
  static constexpr std::int32_t kVersion = 1000;
  static constexpr std::uint32_t kHeaderSize = 12;

  // The entries are collected in a temporary file at `bodyFile`, removed
  // when the pool goes.
  explicit RecordPool(const Atlas::FS_Locator& bodyFile);

  // Starts the pool of a further control file.
  void Reset();
  // Each adds one entry and returns its offset.
  std::int32_t AddBytes(std::uint32_t n, const void* bytes);
  std::int32_t AddGroupInfo(std::uint32_t n, GroupInfoRecord* record);
  std::int32_t AddMaterialAttributes(std::uint32_t n, MaterialAttributes* record);
  std::int32_t AddUnitColor(std::uint32_t n, UnitColorRecord* record);
  std::int32_t AddMatrixRecord(std::uint32_t n, MatrixRecord* record);
  std::int32_t AddMapRecord(std::uint32_t n, MapRecordBody* record);
  std::int32_t AddShaderRecord(std::uint32_t n, ShaderRecord* record);
  // Appends the block at the stream's end and returns its offset; the
  // entries then start afresh in a new temporary file (count and size stay
  // until Reset).
  std::uint32_t WriteBlock(Atlas::Strm_Stream& stream);

  std::int32_t Count() const { return count_; }
  std::uint32_t Size() const { return size_; }

 private:
  template <class Record, class Transfer>
  std::int32_t AddRecord(std::uint32_t n, Record* record, Transfer transfer);
  std::int32_t Begin(std::uint32_t n);

  Atlas::FS_Locator locator_;
  std::unique_ptr<Atlas::Strm_TempFileStream> body_;
  std::int32_t count_ = 0;
  std::uint32_t size_ = kHeaderSize;
};

// The pool of the control file being written (installed by the render
// driver for one render); null while none is.
RecordPool* CurrentRecordPool();
void SetCurrentRecordPool(RecordPool* pool);

// Writes a record whose body can be pooled: its code, then -offset of the
// pooled body, or the body's length and the body inline.  `cached` is the
// record's reference word, 0 at the start of each control file: a shareable
// body is pooled on its first appearance and referred to afterwards; a body
// that is not (animated, or taken from another element per frame) is written
// inline every time.  Without a pool the body goes inline.
void WritePooledRecord(Atlas::Strm_Stream& stream, std::uint32_t code, std::int32_t* cached, bool shareable,
                       const std::function<void(Atlas::Strm_Stream&)>& body);
// The same without the code.
void WritePooledBody(Atlas::Strm_Stream& stream, std::int32_t* cached, bool shareable,
                     const std::function<void(Atlas::Strm_Stream&)>& body);

// A view matrix at the frame time and at the blur time: two matrices of 16
// big-endian doubles, the frame-time one first.
void WriteMatrixPair(Atlas::Strm_Stream& stream, const Atlas::Matrix4& m0, const Atlas::Matrix4& m1);
void WriteMatrix(Atlas::Strm_Stream& stream, const Atlas::Matrix4& m);

// The frame index: for every frame written, its ordinal (from 0 in each
// file), its byte length and its start offset.
struct FrameIndexEntry {
  std::int32_t ordinal;
  std::uint32_t length;
  std::uint32_t start;
};

void FrameIndex_Reset(std::int32_t capacity);
void FrameIndex_Clear();
void FrameIndex_BeginFrame(Atlas::Strm_Stream& stream);
void FrameIndex_EndFrame(Atlas::Strm_Stream& stream);
// Writes the entries at the stream's position and returns that position.
std::uint32_t FrameIndex_Write(Atlas::Strm_Stream& stream);
const std::vector<FrameIndexEntry>& FrameIndex_Entries();
