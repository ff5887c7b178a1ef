/*
 * Collects shareable record bodies in a temporary file, refers to them by negated offset, and
 * appends them as one block to the control file. WritePooledBody decides for each record between a
 * reference, a new pool entry and inline bytes, using the caller's cached word and the current
 * pool. For a further control file, WriteBlock must come before Reset, and the cached words must
 * return to 0, or they would point into the previous file's block. The frame index is separate
 * shared state, filled by paired begin and end calls around each frame.
 */
#include "animator/handoff/record_pool.h"

#include <stdexcept>

#include "animator/files/fact_record_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/control_words.h"
#include "base/files/strm_memory_stream.h"

RecordPool::RecordPool(const Atlas::FS_Locator& bodyFile)
    : locator_(bodyFile), body_(std::make_unique<Atlas::Strm_TempFileStream>(bodyFile, Atlas::kStrmReadWrite)) {}

void RecordPool::Reset() {
  // Only the position goes back; the file is not shortened, and new entries overwrite the old
  // ones.
  body_->SetPosition(0);
  count_ = 0;
  size_ = kHeaderSize;
}

// Writes the length word of a new entry; every offset and the block size
// must stay a positive 32-bit word, since references are negated offsets.
std::int32_t RecordPool::Begin(std::uint32_t n) {
  // The sum is taken in 64 bits so that the check sees the true size and not a wrapped one. It
  // comes before the file, count or size is touched.
  const std::uint64_t end = std::uint64_t(size_) + 4 + n;
  ControlWord(end, "the record pool's size");
  const std::int32_t offset = std::int32_t(size_);
  // Offsets include the 12-byte header, but the body file does not hold it. The first entry has
  // offset 12 and lies at file position 0; if it has 20 bytes, the size becomes 36 and the next
  // entry lies at position 24.
  body_->SetPosition(size_ - kHeaderSize);
  Atlas::Strm_Write32(*body_, n);
  ++count_;
  size_ = std::uint32_t(end);
  return offset;
}

std::int32_t RecordPool::AddBytes(std::uint32_t n, const void* bytes) {
  const std::int32_t offset = Begin(n);
  // An empty body still gets an entry, made of its length word alone.
  if (n != 0) body_->Write(bytes, n);
  return offset;
}

template <class Record, class Transfer>
std::int32_t RecordPool::AddRecord(std::uint32_t n, Record* record, Transfer transfer) {
  FactRecordServices& writers = FactRecords::Require("FACT record writers");
  const std::int32_t offset = Begin(n);
  // Begin leaves the stream just behind the length word, so the difference measured below covers
  // the body only.
  const std::uint32_t start = body_->GetPosition();
  (writers.*transfer)(*body_, record, std::int32_t(n), 1);
  // Records carry no length of their own: a body of another length would
  // shift every entry behind it.
  if (body_->GetPosition() - start != n) throw std::logic_error("a pooled record is not of its announced length");
  return offset;
}

std::int32_t RecordPool::AddGroupInfo(std::uint32_t n, GroupInfoRecord* r) {
  return AddRecord(n, r, &FactRecordServices::TransferGroupInfo);
}
std::int32_t RecordPool::AddMaterialAttributes(std::uint32_t n, MaterialAttributes* r) {
  return AddRecord(n, r, &FactRecordServices::TransferMaterialAttributes);
}
std::int32_t RecordPool::AddUnitColor(std::uint32_t n, UnitColorRecord* r) {
  return AddRecord(n, r, &FactRecordServices::TransferUnitColorRecord);
}
std::int32_t RecordPool::AddMatrixRecord(std::uint32_t n, MatrixRecord* r) {
  return AddRecord(n, r, &FactRecordServices::TransferMatrixRecord);
}
std::int32_t RecordPool::AddMapRecord(std::uint32_t n, MapRecordBody* r) {
  return AddRecord(n, r, &FactRecordServices::TransferMapRecord);
}
std::int32_t RecordPool::AddShaderRecord(std::uint32_t n, ShaderRecord* r) {
  return AddRecord(n, r, &FactRecordServices::TransferShaderRecord);
}

std::uint32_t RecordPool::WriteBlock(Atlas::Strm_Stream& stream) {
  // The block goes to the end of the stream, wherever its position was before.
  const std::uint32_t at = stream.GetSize();
  ControlWord(std::uint64_t(at) + size_, "the end of the record pool");
  stream.SetPosition(at);
  Atlas::Strm_Write32(stream, kVersion);
  Atlas::Strm_Write32(stream, std::uint32_t(count_));
  Atlas::Strm_Write32(stream, size_);
  // Only the entries of this file: after a Reset the body file may still
  // hold older bytes past them.
  body_->SetPosition(0);
  Atlas::Strm_CopyBytes(*body_, stream, size_ - kHeaderSize);
  // The old stream is released before the new one opens, because both use the same path. Assigning
  // directly would open the second while the first still existed, and the first's removal of its
  // file would come afterwards.
  body_.reset();
  body_ = std::make_unique<Atlas::Strm_TempFileStream>(locator_, Atlas::kStrmReadWrite);
  return at;
}

namespace {

// A borrowed pointer: nothing here deletes the pool, so whoever sets it must clear it before the
// pool goes.
RecordPool* gCurrentPool = nullptr;

struct FrameIndexState {
  std::vector<FrameIndexEntry> entries;
  std::int32_t nextOrdinal = 0;
};

FrameIndexState& TheFrameIndex() {
  static FrameIndexState index;
  return index;
}

}  // namespace

RecordPool* CurrentRecordPool() { return gCurrentPool; }
void SetCurrentRecordPool(RecordPool* pool) { gCurrentPool = pool; }

void WritePooledRecord(Atlas::Strm_Stream& stream, std::uint32_t code, std::int32_t* cached, bool shareable,
                       const std::function<void(Atlas::Strm_Stream&)>& body) {
  Atlas::Strm_Write32(stream, code);
  WritePooledBody(stream, cached, shareable, body);
}

void WritePooledBody(Atlas::Strm_Stream& stream, std::int32_t* cached, bool shareable,
                     const std::function<void(Atlas::Strm_Stream&)>& body) {
  // The value -1 rules out both the reference and the pooling branch. It also stays in the
  // caller's word, so the record remains inline until the word is set back to 0.
  if (!shareable) *cached = -1;
  // A positive word is the offset of an earlier entry: 12 is written as -12, and the body function
  // is not called at all.
  if (*cached > 0) {
    Atlas::Strm_Write32(stream, std::uint32_t(-*cached));
    return;
  }
  // The body is produced in memory first because its length has to be written ahead of its bytes.
  Atlas::Strm_MemoryStream bytes;
  body(bytes);
  RecordPool* pool = CurrentRecordPool();
  // Without a pool the cached word stays 0, so the record can still be pooled later.
  if (*cached == 0 && pool) {
    *cached = pool->AddBytes(bytes.Size(), bytes.Data());
    Atlas::Strm_Write32(stream, std::uint32_t(-*cached));
    return;
  }
  Atlas::Strm_Write32(stream, std::uint32_t(ControlWord(bytes.Size(), "a record's length")));
  if (bytes.Size() != 0) stream.Write(bytes.Data(), bytes.Size());
}

void WriteMatrixPair(Atlas::Strm_Stream& stream, const Atlas::Matrix4& m0, const Atlas::Matrix4& m1) {
  WriteMatrix16(stream, m0);
  WriteMatrix16(stream, m1);
}

void WriteMatrix(Atlas::Strm_Stream& stream, const Atlas::Matrix4& m) { WriteMatrixPair(stream, m, m); }

// The capacity only reserves memory; more frames may follow, and zero or less just clears the
// index.
void FrameIndex_Reset(std::int32_t capacity) {
  FrameIndex_Clear();
  if (capacity > 0) TheFrameIndex().entries.reserve(std::size_t(capacity));
}

void FrameIndex_Clear() {
  TheFrameIndex().entries.clear();
  TheFrameIndex().nextOrdinal = 0;
}

void FrameIndex_BeginFrame(Atlas::Strm_Stream& stream) {
  FrameIndexState& index = TheFrameIndex();
  // The length stays 0 until FrameIndex_EndFrame fills it in.
  index.entries.push_back({index.nextOrdinal++, 0, stream.GetPosition()});
}

void FrameIndex_EndFrame(Atlas::Strm_Stream& stream) {
  FrameIndexState& index = TheFrameIndex();
  if (index.entries.empty()) return;
  FrameIndexEntry& last = index.entries.back();
  // Only the newest entry is closed, so each frame must end before the next begins. A frame
  // started at 100 and ended at 340 gets length 240.
  last.length = stream.GetPosition() - last.start;
}

std::uint32_t FrameIndex_Write(Atlas::Strm_Stream& stream) {
  const std::uint32_t at = stream.GetPosition();
  const auto& entries = TheFrameIndex().entries;
  // Each entry takes three 4-byte words, so 3 entries written at 1000 end at 1036. The end is
  // checked before the first word goes out.
  ControlWord(std::uint64_t(at) + 12 * std::uint64_t(entries.size()), "the end of the frame index");
  for (const FrameIndexEntry& e : entries) {
    Atlas::Strm_Write32(stream, std::uint32_t(ControlWord(std::uint32_t(e.ordinal), "a frame ordinal")));
    Atlas::Strm_Write32(stream, std::uint32_t(ControlWord(e.length, "a frame's length")));
    Atlas::Strm_Write32(stream, std::uint32_t(ControlWord(e.start, "a frame's start")));
  }
  return at;
}

const std::vector<FrameIndexEntry>& FrameIndex_Entries() { return TheFrameIndex().entries; }
