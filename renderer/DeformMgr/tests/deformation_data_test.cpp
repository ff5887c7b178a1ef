// The deformation block: checks and byte-order conversion, the record walk
// with its references, and delta patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/DeformMgr/source/DeformationData.h"

namespace {

// A block as the file stores it, built record by record.  Every converted
// field written through I16/I32/F64 is remembered with its value, so a test
// can check the converted block against what the stored bytes held.
class BlockBuilder {
 public:
  struct Field {
    std::uint32_t at;
    int width;
    std::uint64_t value;
  };

  BlockBuilder() : bytes_(kDeformHeaderSize, 0) {}

  // A record without a body (its length word may still say something).
  std::uint32_t Mark(const char (&tag)[5], std::uint32_t length = 0) {
    const auto at = static_cast<std::uint32_t>(bytes_.size());
    bytes_.resize(at + 8);
    Put32(at, Atlas::MakeFourCC(tag), 0);
    Put32(at + 4, length, 0);
    return at;
  }
  // A record with a body of `size` bytes filled with `fill`; its body offset.
  std::uint32_t Record(const char (&tag)[5], std::uint32_t size, std::uint8_t fill = 0) {
    const std::uint32_t at = Mark(tag, size);
    bytes_.resize(bytes_.size() + size, fill);
    body_ = at + 8;
    return body_;
  }
  // Converted fields of the last record's body.
  void I16(std::uint32_t at, std::uint16_t v) { Put(body_ + at, 2, v); }
  void I32(std::uint32_t at, std::uint32_t v) { Put(body_ + at, 4, v); }
  void F64(std::uint32_t at, double v) { Put(body_ + at, 8, std::bit_cast<std::uint64_t>(v)); }
  // `count` doubles from `at`, each a value of its own.
  void Doubles(std::uint32_t at, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) F64(at + 8 * i, 1000.0 + double(fields_.size()) + 0.25);
  }
  void Byte(std::uint32_t at, std::uint8_t v) { bytes_[body_ + at] = v; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }

  // The block in an allocation of exactly `allocated` bytes (its size when 0).
  std::unique_ptr<std::uint8_t[]> Finish(std::uint32_t version = 4, std::uint32_t allocated = 0,
                                         std::int64_t statedSize = -1) {
    Atlas::StoreBE32(bytes_.data() + kDeformVersionAt, version);
    Atlas::StoreBE32(bytes_.data() + kDeformSizeAt, statedSize < 0 ? size() : std::uint32_t(statedSize));
    allocated_ = allocated ? allocated : size();
    auto block = std::make_unique<std::uint8_t[]>(allocated_);
    std::memcpy(block.get(), bytes_.data(), std::min<std::size_t>(allocated_, bytes_.size()));
    return block;
  }
  std::uint32_t allocated() const { return allocated_; }
  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<std::uint8_t>& stored() const { return bytes_; }

 private:
  void Put32(std::uint32_t at, std::uint32_t v, int) { Atlas::StoreBE32(bytes_.data() + at, v); }
  void Put(std::uint32_t at, int width, std::uint64_t v) {
    for (int i = 0; i < width; ++i) bytes_[at + i] = std::uint8_t(v >> (8 * (width - 1 - i)));
    fields_.push_back({at, width, v});
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<Field> fields_;
  std::uint32_t body_ = 0;
  std::uint32_t allocated_ = 0;
};

std::uint64_t Native(const std::uint8_t* p, int width) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, width);
  return v;
}

// The records of a walk; the result that ended it in `end`.
std::vector<DeformRecord> Walk(std::uint8_t* block, std::uint64_t allocated, std::int32_t* end = nullptr) {
  std::vector<DeformRecord> out;
  DeformRecordCursor cursor(block, allocated);
  DeformRecord r;
  std::int32_t result;
  while ((result = cursor.Next(&r)) == 1) out.push_back(r);
  if (end) *end = result;
  return out;
}

// A deformer of each kind with the fields its conversion covers.
void AddDeformer(BlockBuilder& b, std::int16_t type) {
  b.Mark("DFRM");
  b.Record("DCLS", kDeformSettingsSize, 0xA5);
  b.I32(0, 11);
  b.I32(4, 12);
  b.I16(8, std::uint16_t(type));
  b.F64(16, 0.5);
  b.I32(28, 0x3F);
  switch (type) {
    case kDeformLinearWave: b.Doubles(32, 2); b.I16(48, 1); break;
    case kDeformCircularWave: b.I16(32, 3); break;
    case kDeformStretch: b.Doubles(32, 39); break;
    case kDeformBezier: b.Doubles(32, 19); break;
    case kDeformBezier2: b.Doubles(32, 62); break;
    case kDeformBones:
      b.Doubles(32, 32);
      b.I32(kBonesCountAt, 2);
      b.I32(292, 7);
      b.I32(296, 1);
      b.I32(300, 2);
      break;
    case kDeformCircularWave2: b.I32(32, 4); b.Doubles(36, 5); break;
    case kDeformRunWave: b.Doubles(32, 1); b.I32(40, 3); b.Doubles(44, 7); break;
    default: break;
  }
  if (type == kDeformBezier) {
    b.Record("WORK", kBezierWorkSize);
    b.Doubles(0, 72);
  } else if (type == kDeformBezier2) {
    b.Record("WORK", kBezier2WorkSize);
    b.Doubles(0, 60);
    b.Doubles(560, 162);
  } else if (type == kDeformBones) {
    b.Record("WORK", 2 * kBoneSize, 0x5A);
    for (std::uint32_t bone = 0; bone < 2 * kBoneSize; bone += kBoneSize) {
      b.Doubles(bone, 38);
      b.I32(bone + 304, 1);
      b.I32(bone + 308, 2);
      b.Doubles(bone + 312, 5);
      b.I32(bone + kBoneWeightMapIndexAt, bone ? 2 : 1);  // the first and second 'WPRC'
      b.Doubles(bone + 376, 7);
      b.I32(bone + 432, 9);
    }
  }
  b.Record("DPRC", 4, 0xEE);
}

// Every kind of record: header, an object with a weight table and two maps,
// a region with one deformer of each kind, a fast skin and a slow skin.
BlockBuilder EveryRecord(std::uint32_t* bonesWork, std::uint32_t* fastBones, std::uint32_t* slowBones,
                         std::uint32_t maps[2], std::uint32_t lists[2], std::uint32_t userMaps[2]) {
  BlockBuilder b;
  b.Mark("HEAD");
  b.Record("HCLS", kHeadSettingsSize);
  b.I32(0, 1);
  b.I32(4, 2);
  b.Doubles(8, 3);
  b.Mark("OBCT");
  b.Record("OCLS", kObjectSettingsSize);
  b.Doubles(0, 32);
  b.Record("WCLS", 8);
  maps[0] = b.Record("WPRC", 5, 200);
  maps[1] = b.Record("WPRC", 5, 100);
  b.Mark("REGN");
  b.Record("RCLS", kRegionSettingsSize, 0x33);
  b.I32(0, 5);
  b.I32(36, 6);
  b.Doubles(40, 44);
  for (std::int16_t type = 0; type <= 13; ++type) {
    AddDeformer(b, type);
    if (type == kDeformBones) *bonesWork = b.size() - 12 - 2 * kBoneSize;  // the WORK body before the DPRC
  }
  b.Mark("RPRC");
  b.Mark("HPRC");
  b.Mark("OPRC");

  b.Mark("SKIN");
  b.Record("SKNT", kSkinTypeSize);
  b.I32(kSkinBoneCountAt, 2);
  b.I32(kSkinKindAt, kSkinFast);
  b.Record("SKBW", 8);
  for (int i = 0; i < 2; ++i) {
    lists[i] = b.Record("SKBP", 2 * kWeightEntrySize);
    for (std::uint32_t e = 0; e < 2; ++e) {
      b.I32(e * 16, e + 1);
      b.I32(e * 16 + 4, 0);
      b.F64(e * 16 + 8, 0.25 * (i + 1));
    }
  }
  b.Record("SKUW", 4);
  userMaps[0] = b.Record("SKUP", 5, 255);
  *fastBones = b.Record("SKND", 2 * kFastSkinBoneSize, 0x11);
  for (std::uint32_t bone = 0; bone < 2 * kFastSkinBoneSize; bone += kFastSkinBoneSize) {
    b.I32(bone + kFastEntryCountAt, 2);
    b.I32(bone + kFastWeightListIndexAt, bone ? 2 : 1);
    b.I32(bone + 16, 0);
    b.I32(bone + 28, 4);
    b.I32(bone + kFastUserMapIndexAt, bone ? 0 : 1);
    b.I32(bone + 36, 5);
    b.Doubles(bone + 40, 64);
  }
  b.Record("SKNP", 0);

  b.Mark("SKIN");
  b.Record("SKNT", kSkinTypeSize);
  b.I32(kSkinBoneCountAt, 1);
  b.I32(kSkinKindAt, kSkinSlow);
  b.Record("SKUW", 4);
  userMaps[1] = b.Record("SKUP", 5, 7);
  *slowBones = b.Record("SKND", kSlowSkinBoneSize, 0x22);
  b.I32(8, 1);
  b.I32(kSlowUserMapIndexAt, 1);
  b.I32(16, 2);
  b.F64(20, 1.5);
  b.F64(28, 2.5);
  b.F64(36, 0.1);
  for (std::uint32_t at : {52u, 56u, 60u, 64u, 72u}) b.I32(at, at);
  b.F64(76, 3.5);
  b.F64(92, 4.5);
  b.F64(100, 5.5);
  b.Doubles(108, 96);
  b.Record("SKNP", 0);
  return b;
}

TEST(DeformationDataTest, EveryRecordKindConvertsToTheValuesItsStoredBytesHoldAndOnlyOnce) {
  std::uint32_t bones, fast, slow, maps[2], lists[2], userMaps[2];
  BlockBuilder b = EveryRecord(&bones, &fast, &slow, maps, lists, userMaps);
  auto block = b.Finish();
  ASSERT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  EXPECT_EQ(block[kDeformConvertedAt], 1);
  EXPECT_EQ(Native(block.get() + kDeformVersionAt, 4), 4u);
  EXPECT_EQ(Native(block.get() + kDeformSizeAt, 4), b.size());
  for (const BlockBuilder::Field& f : b.fields())
    EXPECT_EQ(Native(block.get() + f.at, f.width), f.value) << "field at " << f.at;
  // What the format leaves as stored: flag bytes, the unused bytes of a
  // deformer's settings and bone records, the run-time words of slow bones,
  // the weight maps.
  EXPECT_EQ(block[maps[0]], 200);
  EXPECT_EQ(block[bones + 352], 0x5A);
  EXPECT_EQ(block[bones + 368], 0x5A);
  EXPECT_EQ(block[slow + 44], 0x22);
  EXPECT_EQ(block[slow + 68], 0x22);
  EXPECT_EQ(block[slow + 84], 0x22);

  // A second conversion changes nothing, and two walks see the same records.
  std::vector<std::uint8_t> once(block.get(), block.get() + b.allocated());
  EXPECT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  std::int32_t end1, end2;
  const auto first = Walk(block.get(), b.allocated(), &end1);
  const auto second = Walk(block.get(), b.allocated(), &end2);
  EXPECT_EQ(std::vector<std::uint8_t>(block.get(), block.get() + b.allocated()), once);
  EXPECT_EQ(end1, 0);
  EXPECT_EQ(end2, 0);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_GT(first.size(), 60u);
}

TEST(DeformationDataTest, TheWalkFillsTheReferencesAsOffsetsIntoTheBlock) {
  std::uint32_t bones, fast, slow, maps[2], lists[2], userMaps[2];
  BlockBuilder b = EveryRecord(&bones, &fast, &slow, maps, lists, userMaps);
  auto block = b.Finish();
  ASSERT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  std::uint8_t* p = block.get();
  std::memset(p + bones + kBoneWeightMapAt, 0x77, 8);  // file values are ignored
  Walk(p, b.allocated());
  EXPECT_EQ(DeformReference(p, bones + kBoneWeightMapAt), p + maps[0]);
  EXPECT_EQ(DeformReference(p, bones + kBoneSize + kBoneWeightMapAt), p + maps[1]);
  EXPECT_EQ(DeformReference(p, fast + kFastWeightListAt), p + lists[0]);
  EXPECT_EQ(DeformReference(p, fast + kFastSkinBoneSize + kFastWeightListAt), p + lists[1]);
  EXPECT_EQ(DeformReference(p, fast + kFastUserMapAt), p + userMaps[0]);
  EXPECT_EQ(DeformReference(p, fast + kFastSkinBoneSize + kFastUserMapAt), nullptr);  // index 0
  EXPECT_EQ(DeformReference(p, slow + kSlowUserMapAt), p + userMaps[1]);
  EXPECT_EQ(DeformBodyLength(p, lists[1]), 2 * kWeightEntrySize);
  // Table slots: distances from the first entry's body.
  EXPECT_EQ(Atlas::LoadLE32(p + maps[0] - 8 - 8), 0u);
  EXPECT_EQ(Atlas::LoadLE32(p + maps[0] - 8 - 8 + 4), maps[1] - maps[0]);

  // A copy of the block (as a group copy makes) resolves into itself.
  std::vector<std::uint8_t> copy(p, p + b.allocated());
  EXPECT_EQ(DeformReference(copy.data(), fast + kFastWeightListAt), copy.data() + lists[0]);
}

TEST(DeformationDataTest, AReferenceToASlotOrEntryThatIsNotThereIsNull) {
  BlockBuilder b;
  b.Mark("OBCT");
  b.Record("WCLS", 4);  // one slot
  const std::uint32_t map = b.Record("WPRC", 3, 1);
  b.Record("WPRC", 3, 2);  // an entry without a slot
  b.Mark("DFRM");
  b.Record("DCLS", kDeformSettingsSize);
  b.I16(kDeformTypeAt, kDeformBones);
  b.I32(kBonesCountAt, 3);
  const std::uint32_t work = b.Record("WORK", 3 * kBoneSize);
  b.I32(kBoneWeightMapIndexAt, 1);
  b.I32(kBoneSize + kBoneWeightMapIndexAt, 2);      // past the table's one slot
  b.I32(2 * kBoneSize + kBoneWeightMapIndexAt, 9);  // past the entries
  auto block = b.Finish();
  ASSERT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  Walk(block.get(), b.allocated());
  EXPECT_EQ(DeformReference(block.get(), work + kBoneWeightMapAt), block.get() + map);
  EXPECT_EQ(DeformReference(block.get(), work + kBoneSize + kBoneWeightMapAt), nullptr);
  EXPECT_EQ(DeformReference(block.get(), work + 2 * kBoneSize + kBoneWeightMapAt), nullptr);
}

TEST(DeformationDataTest, RecordsWithoutABodyIgnoreTheirLengthAndOthersSkipTheirs) {
  BlockBuilder b;
  b.Mark("HPRC", 8);  // its "length" covers the next record, which is read all the same
  b.Mark("HEAD");
  b.Record("DPRC", 12, 0xFF);  // skipped whatever it holds
  b.Mark("OPRC");
  auto block = b.Finish();
  ASSERT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  std::int32_t end;
  const auto records = Walk(block.get(), b.allocated(), &end);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].tag, DeformTag::kHead);
  EXPECT_EQ(records[2].length, 12u);
  EXPECT_EQ(records[3].tag, DeformTag::kObjectEnd);
  EXPECT_EQ(end, 0);
}

TEST(DeformationDataTest, ABlockOfSixteenBytesHoldsNoRecords) {
  BlockBuilder b;
  auto block = b.Finish();
  EXPECT_EQ(ConvertDeformationData(block.get(), 16), kDeformDone);
  std::int32_t end;
  EXPECT_TRUE(Walk(block.get(), 16, &end).empty());
  EXPECT_EQ(end, 0);
  EXPECT_EQ(Native(block.get() + kDeformSizeAt, 4), 16u);
}

TEST(DeformationDataTest, AnotherVersionConvertsTheHeaderOnly) {
  BlockBuilder b;
  b.Record("HCLS", kHeadSettingsSize);
  b.I32(0, 1);
  auto block = b.Finish(5);
  EXPECT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformBadVersion);
  EXPECT_EQ(Native(block.get() + kDeformVersionAt, 4), 5u);
  EXPECT_EQ(Atlas::LoadBE32(block.get() + 24), 1u);  // the record stays as stored
  EXPECT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformBadVersion);
}

// Damaged blocks: each is refused with 7 at one record, the records before it
// are converted, and every later walk stops at the same record, reading and
// writing nothing outside the block (the allocations are exact, so the
// address sanitizer sees any stray access).
TEST(DeformationDataTest, ADamagedBlockIsRefusedAtTheSameRecordEveryTime) {
  struct Case {
    std::string name;
    std::function<void(BlockBuilder&)> build;
    int records;                   // records before the refused one, the prefix's two included
    std::uint32_t allocatedExtra = 0;
    std::int64_t statedSize = -1;  // -1: the true size
  };
  // Every case follows a 'HEAD' and a 'HCLS', which end here.
  constexpr std::uint32_t kPrefixEnd = kDeformHeaderSize + 8 + 8 + kHeadSettingsSize;
  auto deformer = [](BlockBuilder& b, std::uint32_t length) {
    b.Mark("DFRM");
    b.Record("DCLS", length);
    b.I16(kDeformTypeAt, kDeformBones);
    b.I32(kBonesCountAt, 2);
  };
  const Case cases[] = {
      {"unknown tag", [](BlockBuilder& b) { b.Record("JUNK", 4); }, 2},
      {"stored tag reversed", [](BlockBuilder& b) { b.Record("DAEH", 0); }, 2},
      {"short settings", [&](BlockBuilder& b) { deformer(b, kDeformSettingsSize - 1); }, 3},
      {"bones beyond their work body",
       [&](BlockBuilder& b) {
         deformer(b, kDeformSettingsSize);
         b.Record("WORK", 2 * kBoneSize - 1);
       },
       4},
      {"negative bone count",
       [&](BlockBuilder& b) {
         deformer(b, kDeformSettingsSize);
         b.I32(kBonesCountAt, 0xFFFFFFFF);
         b.Record("WORK", kBoneSize);
       },
       4},
      {"body past the block",
       [](BlockBuilder& b) {
         b.Record("DPRC", 4);
         b.Mark("HEAD");
       },
       2, 0, kPrefixEnd + 8 + 3},
      {"header cut by the size", [](BlockBuilder& b) { b.Mark("HEAD"); }, 2, 0, kPrefixEnd + 6},
      {"skin bones beyond their body",
       [](BlockBuilder& b) {
         b.Mark("SKIN");
         b.Record("SKNT", 8);
         b.I32(kSkinBoneCountAt, 2);
         b.I32(kSkinKindAt, kSkinSlow);
         b.Record("SKND", kSlowSkinBoneSize);
       },
       4},
      {"weight list shorter than its count",
       [](BlockBuilder& b) {
         b.Mark("SKIN");
         b.Record("SKNT", 8);
         b.I32(kSkinBoneCountAt, 1);
         b.I32(kSkinKindAt, kSkinFast);
         b.Record("SKBW", 4);
         b.Record("SKBP", 2 * kWeightEntrySize);
         b.Record("SKND", kFastSkinBoneSize);
         b.I32(kFastEntryCountAt, 3);
         b.I32(kFastWeightListIndexAt, 1);
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockBuilder b;
    b.Mark("HEAD");
    b.Record("HCLS", kHeadSettingsSize);
    b.I32(0, 0x01020304);
    const std::uint32_t bad = b.size();
    ASSERT_EQ(bad, kPrefixEnd);
    c.build(b);
    auto block = b.Finish(4, b.size() + c.allocatedExtra, c.statedSize);
    EXPECT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformInvalid);
    EXPECT_EQ(Native(block.get() + kPrefixEnd - kHeadSettingsSize, 4), 0x01020304u);  // the records before are converted
    for (int walk = 0; walk < 2; ++walk) {
      DeformRecordCursor cursor(block.get(), b.allocated());
      DeformRecord r;
      std::int32_t result;
      int records = 0;
      while ((result = cursor.Next(&r)) == 1) ++records;
      EXPECT_EQ(result, kDeformInvalid);
      EXPECT_GE(cursor.position(), bad);
      EXPECT_EQ(records, c.records);
    }
  }
}

TEST(DeformationDataTest, ASizeBeyondTheAllocationIsRefusedBeforeAnyRecord) {
  BlockBuilder b;
  b.Record("HCLS", kHeadSettingsSize);
  b.I32(0, 1);
  auto block = b.Finish(4, 0, 4096);
  EXPECT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformInvalid);
  EXPECT_EQ(Atlas::LoadBE32(block.get() + 24), 1u);
  std::int32_t end;
  EXPECT_TRUE(Walk(block.get(), b.allocated(), &end).empty());
  EXPECT_EQ(end, kDeformInvalid);
  EXPECT_EQ(ConvertDeformationData(block.get(), 8), kDeformInvalid);  // not even a header
}

// A patch: entries of offset, count and data padded past the next multiple of 8.
std::vector<std::uint8_t> Patch(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
  std::vector<std::uint8_t> out;
  for (const auto& [offset, data] : entries) {
    std::uint8_t head[8];
    Atlas::StoreBE32(head, offset);
    Atlas::StoreBE32(head + 4, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), data.begin(), data.end());
    out.resize(out.size() + 8 - data.size() % 8, 0xCC);
  }
  return out;
}

TEST(DeformationDataTest, PatchEntriesAreSpacedByTheirPaddedCount) {
  const auto patch = Patch({{20, "ABCDEFGH"}, {30, "IJKLM"}, {40, ""}, {41, "Z"}});
  EXPECT_EQ(patch.size(), 24u + 16 + 16 + 16);
  std::vector<std::uint8_t> block(64, '.');
  block[kDeformConvertedAt] = 0;
  EXPECT_EQ(DeltaDeformationData(block.data(), block.size(), patch.data(), patch.size()), kDeformDone);
  EXPECT_EQ(std::string(block.begin() + 20, block.begin() + 28), "ABCDEFGH");
  EXPECT_EQ(std::string(block.begin() + 30, block.begin() + 35), "IJKLM");
  EXPECT_EQ(block[41], 'Z');
  EXPECT_EQ(block[40], '.');
}

TEST(DeformationDataTest, APatchMayEndAtTheBlocksEndButNotPastIt) {
  auto block = std::make_unique<std::uint8_t[]>(32);
  std::memset(block.get(), 0, 32);
  const auto fits = Patch({{8, "ab"}, {28, "wxyz"}});
  EXPECT_EQ(DeltaDeformationData(block.get(), 32, fits.data(), fits.size()), kDeformDone);
  EXPECT_EQ(block[31], 'z');
  const auto past = Patch({{8, "cd"}, {29, "wxyz"}});
  EXPECT_EQ(DeltaDeformationData(block.get(), 32, past.data(), past.size()), kDeformInvalid);
  EXPECT_EQ(block[8], 'c');  // the entry before stays applied
  const auto huge = Patch({{0xFFFFFFFF, "a"}});
  EXPECT_EQ(DeltaDeformationData(block.get(), 32, huge.data(), huge.size()), kDeformInvalid);
}

TEST(DeformationDataTest, AnEntryCutByThePatchsEndIsRefused) {
  // Exact allocations: an entry whose data or header runs past the patch
  // would be read outside it.
  auto block = std::make_unique<std::uint8_t[]>(64);
  std::memset(block.get(), 0, 64);
  auto whole = Patch({{0, "12345678"}});
  for (std::size_t cut : {std::size_t(12), std::size_t(5)}) {
    auto patch = std::make_unique<std::uint8_t[]>(cut);
    std::memcpy(patch.get(), whole.data(), cut);
    EXPECT_EQ(DeltaDeformationData(block.get(), 64, patch.get(), cut), kDeformInvalid) << cut;
  }
  EXPECT_EQ(block[0], 0);
}

TEST(DeformationDataTest, AConvertedBlockTakesNoPatch) {
  BlockBuilder b;
  b.Record("DPRC", 8);
  auto block = b.Finish();
  ASSERT_EQ(ConvertDeformationData(block.get(), b.allocated()), kDeformDone);
  const auto patch = Patch({{24, "x"}});
  EXPECT_EQ(DeltaDeformationData(block.get(), b.allocated(), patch.data(), patch.size()), kDeformInvalid);
  EXPECT_EQ(block[24], 0);
}

}  // namespace
