// The deformation block: checks, byte-order conversion, the record walk with
// its references, and delta patches.
#include "renderer/DeformMgr/source/DeformationData.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "base/byte_order.h"

namespace {

namespace T = DeformTag;

// A tag outside this list and outside the bodiless ones makes Check reject the record, which ends
// the walk there. kApply and kSkinApply stand here because their length word is honoured when
// stepping on.
bool IsKnown(std::uint32_t tag) {
  switch (tag) {
    case T::kHeadSettings:
    case T::kObjectSettings:
    case T::kRegionSettings:
    case T::kDeformerSettings:
    case T::kWorking:
    case T::kApply:
    case T::kWeightTable:
    case T::kWeightMap:
    case T::kSkinType:
    case T::kBoneListTable:
    case T::kBoneList:
    case T::kSkinMapTable:
    case T::kSkinMap:
    case T::kSkinBones:
    case T::kSkinApply:
      return true;
    default:
      return DeformRecordHasNoBody(tag);
  }
}

// The smallest body of the fixed-layout records.
std::uint32_t MinimumBody(std::uint32_t tag) {
  // ConvertBody flips fixed offsets without looking at the length, so it relies on these minimums.
  // A 0 means that only the fit in the block, and for counted runs the item count, is checked.
  switch (tag) {
    case T::kHeadSettings: return kHeadSettingsSize;
    case T::kObjectSettings: return kObjectSettingsSize;
    case T::kRegionSettings: return kRegionSettingsSize;
    case T::kDeformerSettings: return kDeformSettingsSize;
    case T::kSkinType: return kSkinTypeSize;
    default: return 0;
  }
}

// Byte reversal of stored values, in place.
void Flip(std::uint8_t* p, unsigned width) { std::reverse(p, p + width); }
void Flip16(std::uint8_t* body, std::uint32_t at) { Flip(body + at, 2); }
void Flip32(std::uint8_t* body, std::initializer_list<std::uint32_t> at) {
  for (std::uint32_t a : at) Flip(body + a, 4);
}
void FlipDoubles(std::uint8_t* body, std::uint32_t at, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) Flip(body + at + 8 * i, 8);
}

// The fields up to 32 are common to all kinds; from 32 on the layout depends on the type. The
// longest run, 62 doubles for kDeformBezier2, ends at 32 + 62 * 8 = 528, short of the reference
// slot at 540.
void ConvertDeformSettings(std::uint8_t* b) {
  Flip32(b, {0, 4});
  // The type must be native before the memcpy below reads it to choose the layout.
  Flip16(b, kDeformTypeAt);
  FlipDoubles(b, 16, 1);
  Flip32(b, {28});
  std::int16_t type;
  std::memcpy(&type, b + kDeformTypeAt, 2);
  switch (type) {
    case kDeformLinearWave: FlipDoubles(b, 32, 2); Flip16(b, 48); break;
    case kDeformCircularWave: Flip16(b, 32); break;
    case kDeformStretch: FlipDoubles(b, 32, 39); break;
    case kDeformBezier: FlipDoubles(b, 32, 19); break;
    case kDeformBezier2: FlipDoubles(b, 32, 62); break;
    case kDeformBones: FlipDoubles(b, 32, 32); Flip32(b, {288, 292, 296, 300}); break;
    case kDeformCircularWave2: Flip32(b, {32}); FlipDoubles(b, 36, 5); break;
    case kDeformRunWave: FlipDoubles(b, 32, 1); Flip32(b, {40}); FlipDoubles(b, 44, 7); break;
    default: break;
  }
}

// Bytes 352 to 371 are passed over. They include the reference slot at 360, which Act writes in
// native order itself.
void ConvertBone(std::uint8_t* b) {
  FlipDoubles(b, 0, 38);
  Flip32(b, {304, 308});
  FlipDoubles(b, 312, 5);
  Flip32(b, {372});
  FlipDoubles(b, 376, 7);
  Flip32(b, {432});
}

// The gaps at 0 and 20 are the two reference slots that Act fills. The matrices end at 40 + 64 * 8
// = 552, the whole bone.
void ConvertFastSkinBone(std::uint8_t* b) {
  Flip32(b, {8, 12, 16, 28, 32, 36});
  FlipDoubles(b, 40, 64);
}

void ConvertSlowSkinBone(std::uint8_t* b) {
  Flip32(b, {8, 12, 16});
  FlipDoubles(b, 20, 1);
  FlipDoubles(b, 28, 1);
  FlipDoubles(b, 36, 1);
  Flip32(b, {52, 56, 60, 64, 72});
  FlipDoubles(b, 76, 1);
  FlipDoubles(b, 92, 2);
  FlipDoubles(b, 108, 96);  // six matrices
}

// For a kind that is neither fast nor slow the 0 makes Check skip the bone run, and the loops over
// bones do nothing.
std::uint32_t SkinBoneSize(std::int32_t kind) {
  return kind == kSkinFast ? kFastSkinBoneSize : kind == kSkinSlow ? kSlowSkinBoneSize : 0;
}

// Items of `itemSize` bytes that a count promises and a body of `length`
// bytes holds; -1 when the count is negative or asks for more.
std::int64_t CountedItems(std::int32_t count, std::uint32_t itemSize, std::uint32_t length) {
  // The product is taken in 64 bits: 10,000,000 items of 436 bytes would wrap to 65,032,704 in 32
  // bits and could pass as fitting.
  if (count < 0 || std::uint64_t(count) * itemSize > length) return -1;
  return count;
}

}  // namespace

// Offset 0 is the block header, never a body, so it can stand for none. The offset is not compared
// with the block's size here.
std::uint8_t* DeformReference(std::uint8_t* block, std::uint32_t slotOffset) {
  std::uint64_t at;
  std::memcpy(&at, block + slotOffset, 8);
  return at ? block + at : nullptr;
}

void SetDeformReference(std::uint8_t* block, std::uint32_t slotOffset, std::uint32_t bodyOffset) {
  const std::uint64_t at = bodyOffset;
  std::memcpy(block + slotOffset, &at, 8);
}

// Reads the length word that ends the record header, just before the body. The block must be
// native already.
std::uint32_t DeformBodyLength(const std::uint8_t* block, std::uint32_t bodyOffset) {
  return Atlas::LoadLE32(block + bodyOffset - 4);
}

DeformRecordCursor::DeformRecordCursor(std::uint8_t* block, std::uint64_t allocated, Order order, std::uint32_t stopAt,
                                       bool convertStopBody)
    : block_(block), order_(order), stopAt_(stopAt), convertStopBody_(convertStopBody) {
  // The header is native before any cursor runs.
  if (allocated < kDeformHeaderSize || Atlas::LoadLE32(block + kDeformSizeAt) > allocated) {
    // size_ stays 0, but invalid_ is tested first, so Next answers 7 and not the end of the block.
    invalid_ = true;
    return;
  }
  size_ = Atlas::LoadLE32(block + kDeformSizeAt);
}

// A converting cursor reads native words, so whatever it asks for must have been flipped before.
std::uint32_t DeformRecordCursor::Word(std::uint32_t at) const {
  return order_ == Order::kStored ? Atlas::LoadBE32(block_ + at) : Atlas::LoadLE32(block_ + at);
}

// position_ moves only after a record passed and was acted on, so after a failure position() still
// names the failing record.
std::int32_t DeformRecordCursor::Next(DeformRecord* r) {
  if (invalid_) return kDeformInvalid;
  if (position_ >= size_) return 0;
  // One to seven bytes left over cannot hold a record header.
  if (size_ - position_ < kDeformRecordHeaderSize) {
    invalid_ = true;
    return kDeformInvalid;
  }
  std::uint8_t* head = block_ + position_;
  if (order_ == Order::kConverting) {
    Flip(head, 4);
    Flip(head + 4, 4);
  }
  r->offset = position_;
  r->bodyOffset = position_ + kDeformRecordHeaderSize;
  r->tag = Word(position_);
  // The length word of a bodiless record is ignored, so the records inside a group are walked one
  // by one instead of being skipped.
  r->length = DeformRecordHasNoBody(r->tag) ? 0 : Word(position_ + 4);
  if (order_ == Order::kConverting && position_ >= stopAt_) {
    // The record the check found invalid: a later walk must find it so again.
    invalid_ = true;
    // The flag comes from failedBodyFits(), which is set only for a skin bone run that lies within
    // its body.
    if (convertStopBody_) ConvertBody(*r);
    return kDeformInvalid;
  }
  // Conversion comes before Check because Check reads counts and indices through Word, which
  // expects them native here. The stored pass has already accepted the records before stopAt_.
  if (order_ == Order::kConverting) ConvertBody(*r);
  if (Check(*r) != 0) {
    invalid_ = true;
    return kDeformInvalid;
  }
  Act(*r);
  position_ = r->bodyOffset + r->length;
  return 1;
}

std::int32_t DeformRecordCursor::Check(const DeformRecord& r) {
  // Next made sure that eight header bytes remain, so the subtraction cannot wrap.
  if (!IsKnown(r.tag) || r.length > size_ - r.bodyOffset || r.length < MinimumBody(r.tag)) return kDeformInvalid;
  // Working data without a current deformer is accepted at whatever length fits, and is neither
  // converted nor referenced.
  if (r.tag == T::kWorking && deformer_) {
    std::uint64_t need = 0;
    if (deformerType_ == kDeformBezier) need = kBezierWorkSize;
    if (deformerType_ == kDeformBezier2) need = kBezier2WorkSize;
    if (deformerType_ == kDeformBones) {
      const auto bones = static_cast<std::int32_t>(Word(deformer_ + kBonesCountAt));
      if (CountedItems(bones, kBoneSize, r.length) < 0) return kDeformInvalid;
    }
    if (r.length < need) return kDeformInvalid;
  }
  if (r.tag == T::kSkinBones && SkinBoneSize(skinKind_)) {
    if (CountedItems(skinBones_, SkinBoneSize(skinKind_), r.length) < 0) return kDeformInvalid;
    // The body holds its bones; what remains is whether each bone's weight
    // list holds the entries it counts.
    failedBodyFits_ = true;
    // Only a return from inside this loop leaves failedBodyFits_ set. A bone whose index resolves
    // to no list passes, whatever its entry count.
    for (std::int32_t i = 0; skinKind_ == kSkinFast && i < skinBones_; ++i) {
      const std::uint32_t bone = r.bodyOffset + std::uint32_t(i) * kFastSkinBoneSize;
      const std::uint32_t list = Resolve(boneLists_, Word(bone + kFastWeightListIndexAt));
      const auto entries = static_cast<std::int32_t>(Word(bone + kFastEntryCountAt));
      // Resolve yields only lists already passed, so the length word before the body is in the
      // order Word expects in both passes. Three entries need 3 * 16 = 48 bytes.
      if (list && CountedItems(entries, kWeightEntrySize, Word(list - 4)) < 0) return kDeformInvalid;
    }
    failedBodyFits_ = false;
  }
  return 0;
}

void DeformRecordCursor::ConvertBody(const DeformRecord& r) {
  std::uint8_t* b = block_ + r.bodyOffset;
  switch (r.tag) {
    case T::kHeadSettings:
      Flip32(b, {0, 4});
      FlipDoubles(b, 8, 3);
      break;
    case T::kObjectSettings:
      FlipDoubles(b, 0, 32);
      break;
    case T::kRegionSettings:
      Flip32(b, {0, 36});
      FlipDoubles(b, 40, 44);
      break;
    case T::kDeformerSettings:
      ConvertDeformSettings(b);
      break;
    case T::kWorking:
      if (!deformer_) break;
      if (deformerType_ == kDeformBezier && r.length >= kBezierWorkSize) FlipDoubles(b, 0, 72);
      if (deformerType_ == kDeformBezier2 && r.length >= kBezier2WorkSize) {
        // The two runs cover bytes 0 to 479 and 560 to 1855; the 80 bytes between them stay as
        // stored.
        FlipDoubles(b, 0, 60);
        FlipDoubles(b, 560, 162);
      }
      if (deformerType_ == kDeformBones) {
        const auto bones = static_cast<std::int32_t>(Word(deformer_ + kBonesCountAt));
        // A count that does not fit gives -1, and the loop does not run.
        for (std::int64_t i = 0; i < CountedItems(bones, kBoneSize, r.length); ++i) ConvertBone(b + i * kBoneSize);
      }
      break;
    case T::kSkinType:
      Flip32(b, {0, 4});
      break;
    case T::kBoneList:
      // The division drops a partial entry: a body of 40 bytes has two entries converted and its
      // last 8 bytes left alone.
      for (std::uint32_t i = 0; i < r.length / kWeightEntrySize; ++i) {
        Flip32(b + i * kWeightEntrySize, {0, 4});
        FlipDoubles(b + i * kWeightEntrySize, 8, 1);
      }
      break;
    case T::kSkinBones: {
      const std::int64_t bones = CountedItems(skinBones_, std::max(SkinBoneSize(skinKind_), 1u), r.length);
      for (std::int64_t i = 0; skinKind_ == kSkinFast && i < bones; ++i) ConvertFastSkinBone(b + i * kFastSkinBoneSize);
      for (std::int64_t i = 0; skinKind_ == kSkinSlow && i < bones; ++i) ConvertSlowSkinBone(b + i * kSlowSkinBoneSize);
      break;
    }
    default:  // tables, weight maps and the process records hold nothing to convert
      break;
  }
}

// Indices count from 1, and 0 means none. With base 100 and slot 2 holding 48, index 2 gives body
// 148. An index beyond the entries met so far gives 0, so references point only backwards.
std::uint32_t DeformRecordCursor::Resolve(const Table& t, std::uint32_t index) const {
  if (index < 1 || !t.body || index > t.entries || index > t.slots) return 0;
  const std::uint64_t body = std::uint64_t(t.base) + Atlas::LoadLE32(block_ + t.body + 4 * (index - 1));
  return body < size_ ? static_cast<std::uint32_t>(body) : 0;
}

// Slots hold distances from the first entry: bodies at 40 and 80 store 0 and 40. An entry beyond
// the slots is counted but gets no slot, and Resolve then answers 0 for it.
void DeformRecordCursor::NoteEntry(Table& t, std::uint32_t body) {
  ++t.entries;
  if (!t.base) t.base = body;
  // Slots are written little-endian even during the stored pass, which is why Resolve reads them
  // so in every order and ConvertBody leaves tables alone.
  if (t.body && t.entries <= t.slots) Atlas::StoreLE32(block_ + t.body + 4 * (t.entries - 1), body - t.base);
}

// Runs in all three orders, after Check has passed the record. The stored pass therefore also
// writes references and slots into the block, and the converting pass writes them again.
void DeformRecordCursor::Act(const DeformRecord& r) {
  const std::uint32_t b = r.bodyOffset;
  switch (r.tag) {
    case T::kHead:
    case T::kRegion:
    case T::kDeformer:
      deformer_ = 0;
      break;
    case T::kObject:
      deformer_ = 0;
      // Weight maps last for one object; its regions and deformers share them.
      weightMaps_ = Table{};
      break;
    case T::kDeformerSettings: {
      deformer_ = b;
      const std::uint16_t type = order_ == Order::kStored ? Atlas::LoadBE16(block_ + b + kDeformTypeAt)
                                                          : Atlas::LoadLE16(block_ + b + kDeformTypeAt);
      deformerType_ = static_cast<std::int16_t>(type);
      // Clears what the stored bytes held, so a deformer without working data refers to none.
      SetDeformReference(block_, b + kDeformWorkingAt, 0);
      break;
    }
    case T::kWorking:
      if (!deformer_) break;
      SetDeformReference(block_, deformer_ + kDeformWorkingAt, b);
      if (deformerType_ == kDeformBones) {
        const auto bones = static_cast<std::int32_t>(Word(deformer_ + kBonesCountAt));
        for (std::int32_t i = 0; i < bones; ++i) {
          const std::uint32_t bone = b + std::uint32_t(i) * kBoneSize;
          SetDeformReference(block_, bone + kBoneWeightMapAt, Resolve(weightMaps_, Word(bone + kBoneWeightMapIndexAt)));
        }
      }
      break;
    case T::kWeightTable:
      // The base restarts with the table, unlike the skin tables below, which keep the base of
      // entries met earlier in the same skin.
      weightMaps_ = Table{b, r.length / 4, 0, 0};
      break;
    case T::kWeightMap:
      NoteEntry(weightMaps_, b);
      break;
    case T::kSkin:
      // Until its type record arrives, a skin has no bones and no kind, so a bone run met before
      // it is left untouched.
      skinBones_ = skinKind_ = 0;
      boneLists_ = skinMaps_ = Table{};
      break;
    case T::kSkinType:
      skinBones_ = static_cast<std::int32_t>(Word(b + kSkinBoneCountAt));
      skinKind_ = static_cast<std::int32_t>(Word(b + kSkinKindAt));
      break;
    case T::kBoneListTable:
      boneLists_ = Table{b, r.length / 4, 0, boneLists_.base};
      break;
    case T::kBoneList:
      NoteEntry(boneLists_, b);
      break;
    case T::kSkinMapTable:
      skinMaps_ = Table{b, r.length / 4, 0, skinMaps_.base};
      break;
    case T::kSkinMap:
      NoteEntry(skinMaps_, b);
      break;
    case T::kSkinBones:
      for (std::int32_t i = 0; skinKind_ == kSkinFast && i < skinBones_; ++i) {
        const std::uint32_t bone = b + std::uint32_t(i) * kFastSkinBoneSize;
        SetDeformReference(block_, bone + kFastWeightListAt, Resolve(boneLists_, Word(bone + kFastWeightListIndexAt)));
        SetDeformReference(block_, bone + kFastUserMapAt, Resolve(skinMaps_, Word(bone + kFastUserMapIndexAt)));
      }
      for (std::int32_t i = 0; skinKind_ == kSkinSlow && i < skinBones_; ++i) {
        const std::uint32_t bone = b + std::uint32_t(i) * kSlowSkinBoneSize;
        SetDeformReference(block_, bone + kSlowUserMapAt, Resolve(skinMaps_, Word(bone + kSlowUserMapIndexAt)));
      }
      break;
    default:
      break;
  }
}

std::int32_t ConvertDeformationData(std::uint8_t* block, std::uint64_t allocated) {
  if (allocated < kDeformHeaderSize) return kDeformInvalid;
  const bool stored = block[kDeformConvertedAt] == 0;
  if (stored) {
    Flip(block + kDeformVersionAt, 4);
    Flip(block + kDeformSizeAt, 4);
    // Marked before the checks below, so a call repeated after a failure does not flip the header
    // back.
    block[kDeformConvertedAt] = 1;
  }
  if (Atlas::LoadLE32(block + kDeformVersionAt) != kDeformVersion) return kDeformBadVersion;
  if (Atlas::LoadLE32(block + kDeformSizeAt) > allocated) return kDeformInvalid;
  // Records of a block already converted are not checked here; a later walk finds the bad ones.
  if (!stored) return kDeformDone;

  // Check every record as stored; then convert the records before the first
  // that fails, and that one as far as it can be.
  DeformRecord r;
  DeformRecordCursor check(block, allocated, DeformRecordCursor::Order::kStored);
  std::int32_t result;
  while ((result = check.Next(&r)) == 1) {
  }
  // With no failing record the limit lies beyond every offset a record can have.
  const std::uint32_t stopAt = result == kDeformInvalid ? check.position() : 0xFFFFFFFFu;
  DeformRecordCursor convert(block, allocated, DeformRecordCursor::Order::kConverting, stopAt,
                             result == kDeformInvalid && check.failedBodyFits());
  while (convert.Next(&r) == 1) {
  }
  return result == kDeformInvalid ? kDeformInvalid : kDeformDone;
}

std::int32_t DeltaDeformationData(std::uint8_t* block, std::uint64_t blockSize, const std::uint8_t* patch,
                                  std::uint64_t patchLength) {
  // The patch bytes are in stored order: a converted block would be corrupted.
  if (blockSize > kDeformConvertedAt && block[kDeformConvertedAt] != 0) return kDeformInvalid;
  for (std::uint64_t at = 0; at < patchLength;) {
    const std::uint64_t rest = patchLength - at;
    if (rest < 8) return kDeformInvalid;
    const std::uint64_t offset = Atlas::LoadBE32(patch + at);
    // Both values are widened to 64 bits, so offset + count cannot wrap in the test below.
    const std::uint64_t count = Atlas::LoadBE32(patch + at + 4);
    if (count > rest - 8 || offset + count > blockSize) return kDeformInvalid;
    std::memcpy(block + offset, patch + at + 8, count);
    // The padding is 1 to 8 bytes, never 0: a count of 5 advances 8 + 5 + 3 = 16, a count of 8
    // advances 24. The last entry's padding may be absent, since passing the patch's end just ends
    // the loop.
    at += 8 + count + (8 - count % 8);
  }
  return kDeformDone;
}
