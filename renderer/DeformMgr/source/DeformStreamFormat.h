#pragma once
// The deformer stream as written: a growable big-endian buffer with nested
// chunks, the encodings of the settings records ('HCLS', 'OCLS', 'RCLS',
// 'DCLS'), the writer of one object section, the decoders the walk uses on
// a converted stream, and the byte differences between two streams.
#include <cstdint>
#include <vector>

#include "base/env_exception.h"
#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformSettings.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

// More chunks open at once than the format allows.
class GeometryBufferNestingX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "GeometryBufferNestingX"; }
};

class GeometryBuffer {
 public:
  static constexpr std::size_t kMaxOpenChunks = 100;
  static constexpr std::size_t kDefaultCapacity = 32768;

  // Starts a stream: the 16-byte header (version 4, the rest 0).
  explicit GeometryBuffer(std::size_t capacity = kDefaultCapacity);

  void Write8(std::uint8_t v);
  void Write16(std::uint16_t v);
  void Write32(std::uint32_t v);
  void WriteDouble(double v);
  void WriteVector(const DeformPoint& v);
  void WriteMatrix(const Atlas::Matrix4& m);
  void WriteZeros(std::size_t n);
  void WriteBytes(const std::uint8_t* bytes, std::size_t n);
  // Opens a chunk (its tag and a size to patch); a 101st open chunk raises
  // GeometryBufferNestingX.
  void BeginChunk(std::uint32_t tag);
  // Closes the innermost chunk: its size is what follows the size field.
  void EndChunk();
  // Stores the total length in the header.
  void PatchTotal();

  std::size_t depth() const { return open_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> open_;
};

// Body sizes of the settings records.
constexpr std::size_t kHeadBodySize = 32, kObjectBodySize = 256, kRegionBodySize = 392, kDeformerBodySize = 548;

void WriteHeadBody(GeometryBuffer& b, std::uint32_t contextFlags, const DeformPoint& origin);
void WriteObjectBody(GeometryBuffer& b, const Atlas::Matrix4& matrix, const Atlas::Matrix4& inverse);
void WriteRegionBody(GeometryBuffer& b, const DeformRegionSettings& region);
void WriteDeformerBody(GeometryBuffer& b, const DeformerSettings& deformer);

// One region of a section, with its deformers in order.
struct DeformStreamRegion {
  const DeformRegionSettings* region = nullptr;
  std::vector<const DeformerSettings*> deformers;
  // Each deformer's work block (native), where it ships one; may be short.
  std::vector<const std::uint8_t*> work;
  // Each Bones deformer's fetched bones (none for the other kinds); may be
  // short.  Their weight maps go once each into the section's 'WCLS' table.
  std::vector<BonesWork> bones;
};

// Writes one 'OBCT' section: 'OCLS' when a matrix is given (the element's
// points into the context's space), the 'HEAD' section with the regions
// and deformers that are not switched off, 'OPRC'; then patches the total.
void WriteObjectSection(GeometryBuffer& b, const Atlas::Matrix4* matrix, std::uint32_t contextFlags,
                        const DeformPoint& origin, const std::vector<DeformStreamRegion>& regions);

// A skin as the stream carries it.  Each bone names its weight list (fast
// skin) and its user map by 1-based position in `lists` and `maps` (0:
// none); the bones' own list and map pointers are not written.
struct DeformSkinSection {
  struct Fast {
    FastSkinBone bone;
    std::int32_t list = 0, map = 0;
  };
  struct Slow {
    SlowSkinBone bone;
    std::int32_t map = 0;
  };
  std::int32_t kind = 1;  // 1 fast, 2 slow
  std::vector<Fast> fast;
  std::vector<Slow> slow;
  std::vector<std::vector<SkinWeightEntry>> lists;
  std::vector<std::vector<std::uint8_t>> maps;
};

// Writes one 'SKIN' section: the weight lists with their table (fast skin
// only), the user maps with theirs, 'SKNT', 'SKND' and 'SKNP'; then patches
// the total.
void WriteSkinSection(GeometryBuffer& b, const DeformSkinSection& skin);

// The skin bone records of a converted stream's 'SKND' body, their
// references as the walk filled them.  A fast bone's list is not decoded:
// its entries are read where they lie (FastSkinEntry).
// References are followed only to bodies that lie whole inside the
// stream's `size` bytes: a stored stream may claim to be converted.
void ReadFastSkinBone(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, FastSkinBone* out);
void ReadSlowSkinBone(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, SlowSkinBone* out);
// One bone record as the Bones kind's 'WORK' body holds it (436 bytes,
// big-endian): its map by 1-based position among the section's 'WPRC'
// records (0: none); the run-time fields and references written 0.
void EncodeBoneRecord(const BoneRecord& bone, std::uint32_t map, std::uint8_t out[436]);
// A Bones 'WORK' body's bone record of a converted stream, its weight map
// as the walk resolved it (none when it does not lie inside the stream).
void ReadBoneRecord(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, BoneRecord* out);
// The body a reference slot names and its length, or null when it names
// none or one that does not lie inside the stream.
const std::uint8_t* DeformBodyReference(std::uint8_t* block, std::uint32_t size, std::uint32_t slot,
                                        std::uint32_t* length);
// Entry i of a converted 'SKBP' body.
SkinWeightEntry FastSkinEntry(const std::uint8_t* list, std::int32_t i);

// Decoders of a converted (native) stream's bodies; each reads only the
// bytes of its record's fixed size.
void ReadDeformerBody(const std::uint8_t* body, DeformerSettings* out);
void ReadRegionBox(const std::uint8_t* body, DeformRegionBox* out);
void ReadObjectBody(const std::uint8_t* body, Atlas::Matrix4* matrix, Atlas::Matrix4* inverse);

// The byte differences of two streams of one element, as the control file
// ships them: per run of differing bytes its offset, its length, the new
// bytes and zeros up to 8 + 8·floor(n / 8) bytes.
enum class StreamDiff {
  kSame,          // nothing differs, or there is no old stream: no record
  kDifferent,     // a record was built
  kLengthsDiffer, // the new stream must go whole
  kConverted,     // a stream converted in place is no longer the shipped bytes
};
StreamDiff GeometryBufferDiff(const std::vector<std::uint8_t>& previous, const std::vector<std::uint8_t>& current,
                              std::vector<std::uint8_t>* record);
