#pragma once
// The deformation block: one self-describing run of tagged records carrying a
// group's deformers, regions, lattices, bones and skins with their working
// data.  The control file stores it big-endian; it is converted in place to
// native order once, after every record, body and counted run has been
// checked against the block, and then walked record by record.  A walk fills
// the references the format reserves inside the block (a deformer's working
// data, the bones' and skin bones' weight maps and lists, the table slots).
//
// References sit in unaligned 8-byte slots.  They hold the referenced body's
// offset from the block's start (0: none), read and written with memcpy, so
// a byte copy of a block never points into another block.
#include <cstdint>

#include "base/fourcc.h"

// Results of the conversion and the walk.
constexpr std::int32_t kDeformDone = 0;
constexpr std::int32_t kDeformInvalid = 7;     // unknown tag, or a record that does not fit the block
constexpr std::int32_t kDeformBadVersion = 8;

// Block header.
constexpr std::uint32_t kDeformHeaderSize = 16;
constexpr std::uint32_t kDeformVersionAt = 0;    // 32-bit, must be 4
constexpr std::uint32_t kDeformConvertedAt = 4;  // byte: 0 as stored, 1 once native
constexpr std::uint32_t kDeformSizeAt = 8;       // 32-bit: the whole block, header included
constexpr std::uint32_t kDeformVersion = 4;
constexpr std::uint32_t kDeformRecordHeaderSize = 8;  // tag and length

// Record tags.
namespace DeformTag {
using Atlas::MakeFourCC;
constexpr std::uint32_t kHead = MakeFourCC("HEAD"), kHeadSettings = MakeFourCC("HCLS"),
                        kHeadEnd = MakeFourCC("HPRC"), kObject = MakeFourCC("OBCT"),
                        kObjectSettings = MakeFourCC("OCLS"), kObjectEnd = MakeFourCC("OPRC"),
                        kRegion = MakeFourCC("REGN"), kRegionSettings = MakeFourCC("RCLS"),
                        kRegionEnd = MakeFourCC("RPRC"), kDeformer = MakeFourCC("DFRM"),
                        kDeformerSettings = MakeFourCC("DCLS"), kWorking = MakeFourCC("WORK"),
                        kApply = MakeFourCC("DPRC"), kWeightTable = MakeFourCC("WCLS"),
                        kWeightMap = MakeFourCC("WPRC"), kSkin = MakeFourCC("SKIN"),
                        kSkinType = MakeFourCC("SKNT"), kBoneListTable = MakeFourCC("SKBW"),
                        kBoneList = MakeFourCC("SKBP"), kSkinMapTable = MakeFourCC("SKUW"),
                        kSkinMap = MakeFourCC("SKUP"), kSkinBones = MakeFourCC("SKND"),
                        kSkinApply = MakeFourCC("SKNP");
}  // namespace DeformTag

// Body sizes of the fixed records, and of the per-item records of the
// counted runs.
constexpr std::uint32_t kHeadSettingsSize = 32;
constexpr std::uint32_t kObjectSettingsSize = 256;
constexpr std::uint32_t kRegionSettingsSize = 392;
constexpr std::uint32_t kDeformSettingsSize = 548;
constexpr std::uint32_t kSkinTypeSize = 8;
constexpr std::uint32_t kBezierWorkSize = 576;
constexpr std::uint32_t kBezier2WorkSize = 1856;
constexpr std::uint32_t kBoneSize = 436;
constexpr std::uint32_t kFastSkinBoneSize = 552;
constexpr std::uint32_t kSlowSkinBoneSize = 876;
constexpr std::uint32_t kWeightEntrySize = 16;

// Deformer kinds (the 16-bit `type` of a 'DCLS' body).
enum DeformType : std::int32_t {
  kDeformScale = 0, kDeformShear, kDeformTwist, kDeformTaper, kDeformBend, kDeformBulge,
  kDeformLinearWave, kDeformCircularWave, kDeformStretch, kDeformBezier, kDeformBezier2,
  kDeformBones, kDeformCircularWave2, kDeformRunWave,
};

// Field offsets inside bodies that the walk and the deformers read.
constexpr std::uint32_t kDeformTypeAt = 8;          // 'DCLS': int16
constexpr std::uint32_t kDeformWorkingAt = 540;     // 'DCLS': reference to the 'WORK' body
constexpr std::uint32_t kBonesCountAt = 288;        // 'DCLS' of Bones: int32
constexpr std::uint32_t kBoneWeightMapAt = 360;     // bone: reference to its 'WPRC' body
constexpr std::uint32_t kBoneWeightMapIndexAt = 372;
constexpr std::uint32_t kSkinBoneCountAt = 0;       // 'SKNT'
constexpr std::uint32_t kSkinKindAt = 4;            // 'SKNT': 1 fast, 2 slow
constexpr std::uint32_t kFastWeightListAt = 0;      // fast skin bone: reference to its 'SKBP' body
constexpr std::uint32_t kFastEntryCountAt = 8;
constexpr std::uint32_t kFastWeightListIndexAt = 12;
constexpr std::uint32_t kFastUserMapAt = 20;        // reference to its 'SKUP' body
constexpr std::uint32_t kFastUserMapIndexAt = 32;
constexpr std::uint32_t kSlowUserMapAt = 0;
constexpr std::uint32_t kSlowUserMapIndexAt = 12;
constexpr std::int32_t kSkinFast = 1;
constexpr std::int32_t kSkinSlow = 2;

// Converts a stored block to native order once: checks the block (its
// `size` against `allocated`, every record, body and counted run) and
// converts the header and the records before the first that fails.  A block
// already converted is left alone.  0; 8 when the version is not 4 (the
// header converted, nothing else); 7 when the block or a record is invalid
// (a walk then stops at that same record, converted or not).
std::int32_t ConvertDeformationData(std::uint8_t* block, std::uint64_t allocated);

// Whether the records of the tag are groups or steps: no body of their
// own, the next record follows their header whatever their length says.
constexpr bool DeformRecordHasNoBody(std::uint32_t tag) {
  using namespace DeformTag;
  return tag == kHead || tag == kObject || tag == kDeformer || tag == kRegion || tag == kSkin || tag == kHeadEnd ||
         tag == kObjectEnd || tag == kRegionEnd;
}

// One record as a walk meets it.
struct DeformRecord {
  std::uint32_t tag;
  std::uint32_t offset;      // of its header from the block's start
  std::uint32_t bodyOffset;  // offset + 8
  std::uint32_t length;      // bytes of its body (0 for records without one)
};

// The walk over a block: yields the records in order and keeps the state
// the format's references need (the tables with their entries, the current
// deformer and skin), filling the references of each record as it passes it.
// Every record is checked against the block before it is yielded.
class DeformRecordCursor {
 public:
  // kNative walks a converted block.  The conversion itself runs a cursor
  // over the stored bytes (kStored, which only checks) and then one that
  // converts each record as it reaches it (kConverting) up to the record at
  // `stopAt`, which it treats as invalid: its header is converted, and its
  // body too when `convertStopBody`.
  enum class Order { kNative, kStored, kConverting };
  DeformRecordCursor(std::uint8_t* block, std::uint64_t allocated, Order order = Order::kNative,
                     std::uint32_t stopAt = 0xFFFFFFFFu, bool convertStopBody = false);
  // 1 with the next record; 0 at the end; 7 at a record that is not valid
  // (and at every call after it).
  std::int32_t Next(DeformRecord* record);
  // Offset of the record the next call reads (the failing one after a 7).
  std::uint32_t position() const { return position_; }
  // After a 7: the failing record's body fits its own layout (only a run it
  // counts in another record does not), so it may be converted.
  bool failedBodyFits() const { return failedBodyFits_; }

  // The current deformer's 'DCLS' body offset (0: none) and kind.
  std::uint32_t deformer() const { return deformer_; }
  std::int32_t deformerType() const { return deformerType_; }
  // The current skin: bone count and kind from its 'SKNT'.
  std::int32_t skinBoneCount() const { return skinBones_; }
  std::int32_t skinKind() const { return skinKind_; }

 private:
  // A table ('WCLS', 'SKBW', 'SKUW') and the entry records after it.
  struct Table {
    std::uint32_t body = 0;     // the table's body offset; 0: none
    std::uint32_t slots = 0;    // its 4-byte slots
    std::uint32_t entries = 0;  // entry records met since the table
    std::uint32_t base = 0;     // the body the slots count from; 0: none yet
  };

  std::uint32_t Word(std::uint32_t at) const;
  std::int32_t Check(const DeformRecord& r);
  void ConvertBody(const DeformRecord& r);
  void Act(const DeformRecord& r);
  std::uint32_t Resolve(const Table& table, std::uint32_t index) const;
  void NoteEntry(Table& table, std::uint32_t body);

  std::uint8_t* block_;
  std::uint32_t size_ = 0;
  std::uint32_t position_ = kDeformHeaderSize;
  Order order_;
  std::uint32_t stopAt_;
  bool convertStopBody_;
  bool invalid_ = false;
  bool failedBodyFits_ = false;
  std::uint32_t deformer_ = 0;
  std::int32_t deformerType_ = -1;
  std::int32_t skinBones_ = 0;
  std::int32_t skinKind_ = 0;
  Table weightMaps_, boneLists_, skinMaps_;  // 'WCLS'/'WPRC', 'SKBW'/'SKBP', 'SKUW'/'SKUP'
};

// The referenced body (null for none) and the length of a record's body.
std::uint8_t* DeformReference(std::uint8_t* block, std::uint32_t slotOffset);
void SetDeformReference(std::uint8_t* block, std::uint32_t slotOffset, std::uint32_t bodyOffset);
std::uint32_t DeformBodyLength(const std::uint8_t* block, std::uint32_t bodyOffset);

// Applies a delta patch (entries of a 32-bit offset, a 32-bit count and
// `count` bytes, padded to the next multiple of 8, all stored big-endian) to
// a block that is not converted yet.  0 when every entry applied; 7 when the
// block is converted or an entry reaches past the block or the patch (the
// entries before it stay applied).
std::int32_t DeltaDeformationData(std::uint8_t* block, std::uint64_t blockSize, const std::uint8_t* patch,
                                  std::uint64_t patchLength);
