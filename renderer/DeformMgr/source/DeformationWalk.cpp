// The deformation walk over a converted stream.
#include "renderer/DeformMgr/source/DeformationWalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "base/byte_order.h"
#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformSteps.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationData.h"

using Atlas::MatrixIsFinite;

namespace {

namespace T = DeformTag;

// Header byte 5 keeps the whole-stream check's verdict once made, so later
// walks of the converted stream do not repeat it.
constexpr std::uint32_t kVerdictAt = 5;
constexpr std::uint8_t kVerdictUnchecked = 0, kVerdictValid = 1;

// A fast bone's weight list when it lies in the stream holding its entries.
const std::uint8_t* FastSkinList(std::uint8_t* block, std::uint32_t size, std::uint32_t bone, std::int32_t entries) {
  std::uint32_t length = 0;
  const std::uint8_t* list = DeformBodyReference(block, size, bone + kFastWeightListAt, &length);
  if (!list || entries < 0 || std::uint64_t(entries) * kWeightEntrySize > length) return nullptr;
  return list;
}

// The skin's bones hold finite numbers, and each weight entry names a vertex
// an object can have (counts are 31-bit, so 2^31 - 1 is past every object).
bool SkinBonesUsable(std::uint8_t* block, std::uint32_t size, std::uint32_t body, std::int32_t count,
                     std::int32_t kind) {
  for (std::int32_t i = 0; kind == kSkinFast && i < count; ++i) {
    const std::uint32_t at = body + std::uint32_t(i) * kFastSkinBoneSize;
    FastSkinBone bone;
    ReadFastSkinBone(block, size, at, &bone);
    if (!MatrixIsFinite(bone.meshMatrix) || !MatrixIsFinite(bone.meshNormalMatrix) ||
        !MatrixIsFinite(bone.boneMatrix) || !MatrixIsFinite(bone.boneNormalMatrix))
      return false;
    const std::uint8_t* list = FastSkinList(block, size, at, bone.entryCount);
    for (std::int32_t e = 0; list && e < bone.entryCount; ++e) {
      const SkinWeightEntry entry = FastSkinEntry(list, e);
      if (entry.vertex < 0 || entry.vertex == INT32_MAX || !std::isfinite(entry.weight)) return false;
    }
  }
  for (std::int32_t i = 0; kind == kSkinSlow && i < count; ++i) {
    SlowSkinBone bone;
    ReadSlowSkinBone(block, size, body + std::uint32_t(i) * kSlowSkinBoneSize, &bone);
    for (double v : {bone.length, bone.strength, bone.threshold, bone.falloffRange, bone.innerLimit, bone.outerLimit})
      if (!std::isfinite(v)) return false;
    if (!MatrixIsFinite(bone.meshMatrix) || !MatrixIsFinite(bone.meshNormalMatrix) ||
        !MatrixIsFinite(bone.strengthMatrix) || !MatrixIsFinite(bone.boneMatrix) ||
        !MatrixIsFinite(bone.boneNormalMatrix))
      return false;
  }
  return true;
}

bool IsStepTag(std::uint32_t tag) { return tag == T::kHeadEnd || tag == T::kObjectEnd || tag == T::kRegionEnd; }
bool IsGroupTag(std::uint32_t tag) {
  return tag == T::kHead || tag == T::kObject || tag == T::kRegion || tag == T::kDeformer;
}

// Every record fits the stream and its own layout; step records carry no
// length; groups end within the stream; only kinds with a step here.
std::int32_t CheckWhole(std::uint8_t* block, std::uint64_t allocated) {
  DeformRecordCursor cursor(block, allocated);
  const std::uint32_t size = Atlas::LoadLE32(block + kDeformSizeAt);
  DeformRecord r;
  std::int32_t next;
  while ((next = cursor.Next(&r)) == 1) {
    const std::uint32_t length = Atlas::LoadLE32(block + r.offset + 4);
    if (r.tag == T::kSkinBones &&
        !SkinBonesUsable(block, size, r.bodyOffset, cursor.skinBoneCount(), cursor.skinKind()))
      return kDeformInvalid;
    if (IsStepTag(r.tag) && length != 0) return kDeformInvalid;
    if (IsGroupTag(r.tag) && length > size - r.bodyOffset) return kDeformInvalid;
    if (r.tag == T::kDeformerSettings) {
      const auto kind = static_cast<std::int16_t>(Atlas::LoadLE16(block + r.bodyOffset + kDeformTypeAt));
      if (!DeformKindHasStep(kind)) return kDeformInvalid;
      DeformerSettings settings;
      ReadDeformerBody(block + r.bodyOffset, &settings);
      if (!DeformParametersUsable(settings)) return kDeformInvalid;
    }
  }
  return next == 0 ? kDeformDone : kDeformInvalid;
}

std::int32_t Prepare(std::uint8_t* block, std::uint64_t allocated) {
  if (!block) return kDeformInvalid;
  const std::int32_t converted = ConvertDeformationData(block, allocated);
  if (converted != kDeformDone) return converted;
  if (block[kVerdictAt] == kVerdictValid) return kDeformDone;
  if (block[kVerdictAt] != kVerdictUnchecked) return kDeformInvalid;
  const std::int32_t verdict = CheckWhole(block, allocated);
  block[kVerdictAt] = verdict == kDeformDone ? kVerdictValid : std::uint8_t(verdict);
  return verdict;
}

// The records a walk decodes, kept per thread: every walk overwrites what
// it reads before it uses it, so they need no setting up per vertex.
struct Decoded {
  DeformerSettings deformer;
  DeformRegionBox region;
  Atlas::Matrix4 objectMatrix, objectInverse;
  std::vector<FastSkinBone> fastBones;  // grown to the largest skin met
  std::vector<SlowSkinBone> slowBones;
  std::vector<SkinWeightEntry> fastEntries;  // each fast bone's entry at its cursor
  std::vector<BoneRecord> bones;             // the current Bones deformer's
};

// The walk's state for one vertex.
class Walk {
 public:
  Walk(std::int32_t vertexIndex, double point[3], double normal[3], double (*frame)[3], Decoded& decoded)
      : point_(point), normal_(normal), frame_(frame), decoded_(decoded), vertexIndex_(vertexIndex),
        deformer_(decoded.deformer), region_(decoded.region),
        objectMatrix_(decoded.objectMatrix), objectInverse_(decoded.objectInverse) {
    call_.params = &deformer_;
    call_.region = &region_;
    call_.point = point;
    call_.vertexIndex = vertexIndex;
    for (int k = 0; k < 3; ++k) objectPoint_[k] = regionPoint_[k] = point[k];
  }

  // The work body the current deformer's step reads whole.
  std::uint32_t WorkNeeded() const {
    if (!hasDeformer_) return 0;
    if (deformer_.kind == kDeformBones)
      return deformer_.bones.boneCount > 0 ? std::uint32_t(std::min<std::uint64_t>(
                                                 std::uint64_t(deformer_.bones.boneCount) * kBoneSize, UINT32_MAX))
                                           : 0;
    return deformer_.kind == 9 ? kBezierWorkSize : deformer_.kind == 10 ? kBezier2WorkSize : 0;
  }

  void Act(std::uint8_t* block, std::uint32_t size, const DeformRecord& r) {
    const std::uint8_t* body = block + r.bodyOffset;
    switch (r.tag) {
      case T::kHead: hasHeader_ = hasRegion_ = hasDeformer_ = false; break;
      case T::kHeadSettings: hasHeader_ = true; break;
      case T::kHeadEnd:
        if (frame_ && gapComputed_ && gap_ != 0.0)
          for (int v = 0; v < 3; ++v) VectorScale(frame_[v], 1.0 / gap_);
        break;
      case T::kObject:
        hasObject_ = hasHeader_ = hasRegion_ = hasDeformer_ = gapComputed_ = false;
        // Without an 'OCLS' the object's space is the vertex's own.
        for (int k = 0; k < 3; ++k) objectPoint_[k] = point_[k];
        break;
      case T::kObjectSettings:
        hasObject_ = true;
        ReadObjectBody(body, &objectMatrix_, &objectInverse_);
        MatrixTransformPoint(objectMatrix_, point_);
        for (int k = 0; k < 3; ++k) objectPoint_[k] = point_[k];
        Directions(objectMatrix_);
        break;
      case T::kObjectEnd:
        if (!hasObject_) break;
        MatrixTransformPoint(objectInverse_, point_);
        Directions(objectInverse_);
        break;
      case T::kRegion: hasRegion_ = hasDeformer_ = false; break;
      case T::kRegionSettings:
        if (!hasHeader_) break;
        EnterRegion(body);
        break;
      case T::kRegionEnd:
        if (!hasHeader_ || !hasRegion_) break;
        MatrixTransformPoint(region_.toObject, point_);
        MatrixTransformPoint(region_.toObject, objectPoint_);
        Directions(region_.toObject);
        break;
      case T::kDeformer:
        hasDeformer_ = false;
        call_.work = nullptr;
        break;
      case T::kDeformerSettings:
        hasDeformer_ = true;
        call_.work = nullptr;
        ReadDeformerBody(body, &deformer_);
        break;
      // A kind's work body, converted in place (the Bezier's lattice); the
      // bones decoded into native records.
      case T::kWorking:
        call_.work = body;
        if (hasDeformer_ && deformer_.kind == kDeformBones) DecodeBones(block, size, r.bodyOffset);
        break;
      case T::kApply: Apply(); break;
      case T::kSkin: skinBones_ = skinKind_ = 0, skinData_ = skinDataLength_ = 0; break;
      case T::kSkinType:
        skinBones_ = static_cast<std::int32_t>(Atlas::LoadLE32(body + kSkinBoneCountAt));
        skinKind_ = static_cast<std::int32_t>(Atlas::LoadLE32(body + kSkinKindAt));
        break;
      case T::kSkinBones: skinData_ = r.bodyOffset, skinDataLength_ = r.length; break;
      case T::kSkinApply: Skin(block, size); break;
      default: break;  // tables: the cursor keeps them
    }
  }

 private:
  void Directions(const Atlas::Matrix4& m) {
    if (normal_) MatrixTransformDirection(m, normal_);
    if (frame_)
      for (int v = 0; v < 3; ++v) MatrixTransformDirection(m, frame_[v]);
  }

  void EnterRegion(const std::uint8_t* body) {
    hasRegion_ = true;
    ReadRegionBox(body, &region_);
    if ((normal_ || frame_) && !gapComputed_) {
      gap_ = RegionTolerance(region_.minimum.data(), region_.maximum.data());
      gapComputed_ = true;
      if (frame_ && gap_ != 0.0)
        for (int v = 0; v < 3; ++v) VectorSetLength(frame_[v], gap_);
    }
    MatrixTransformPoint(region_.fromObject, point_);
    MatrixTransformPoint(region_.fromObject, objectPoint_);
    for (int k = 0; k < 3; ++k) regionPoint_[k] = objectPoint_[k];
    Directions(region_.fromObject);
  }

  void DecodeBones(std::uint8_t* block, std::uint32_t size, std::uint32_t body) {
    const auto count = static_cast<std::size_t>(std::max(deformer_.bones.boneCount, 0));
    std::vector<BoneRecord>& bones = decoded_.bones;
    bones.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      ReadBoneRecord(block, size, body + std::uint32_t(i) * kBoneSize, &bones[i]);
    bonesWork_ = {bones.data(), static_cast<std::int32_t>(count)};
    call_.work = &bonesWork_;
  }

  void Apply() {
    if (!hasHeader_ || !hasRegion_ || !hasDeformer_) return;
    if (!CoordInBounds(regionPoint_, region_.minimum.data(), region_.maximum.data(), deformer_.flags & kDeformerBoxTests))
      return;
    const double base[3] = {point_[0], point_[1], point_[2]};
    if (DMDeformDeform(deformer_.kind, call_) != 0) return;
    // A box without extent gives no step to carry normals and frames by.
    if (gap_ == 0.0) return;
    if (normal_) DMDeformVector(call_, base, point_, normal_, gap_);
    if (!frame_) return;
    for (int v = 0; v < 3; ++v) {
      double q[3] = {base[0] + frame_[v][0], base[1] + frame_[v][1], base[2] + frame_[v][2]};
      call_.point = q;
      DMDeformDeform(deformer_.kind, call_);
      for (int k = 0; k < 3; ++k) frame_[v][k] = q[k] - point_[k];
    }
    call_.point = point_;
  }

  // The skin of the current 'SKND' on the point and the normal.  The fast
  // skin's cursors live in the stream, so that they carry over from vertex
  // to vertex; each bone sees only its entry at the cursor.
  void Skin(std::uint8_t* block, std::uint32_t size) {
    if (!skinData_ || skinBones_ <= 0) return;
    const auto count = static_cast<std::size_t>(skinBones_);
    const std::uint32_t boneSize = skinKind_ == kSkinFast ? kFastSkinBoneSize : kSlowSkinBoneSize;
    if (std::uint64_t(count) * boneSize > skinDataLength_) return;
    if (skinKind_ == kSkinFast) {
      std::vector<FastSkinBone>& bones = decoded_.fastBones;
      std::vector<SkinWeightEntry>& entries = decoded_.fastEntries;
      if (bones.size() < count) bones.resize(count), entries.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t at = skinData_ + std::uint32_t(i) * kFastSkinBoneSize;
        FastSkinBone& bone = bones[i];
        ReadFastSkinBone(block, size, at, &bone);
        if (vertexIndex_ == 0) bone.cursor = 0;
        const std::uint8_t* list = FastSkinList(block, size, at, bone.entryCount);
        const bool has = list && bone.cursor >= 0 && bone.cursor < bone.entryCount;
        if (has) entries[i] = FastSkinEntry(list, bone.cursor);
        Atlas::StoreLE32(block + at + 16, static_cast<std::uint32_t>(bone.cursor));
        bone.weightList = has ? &entries[i] : nullptr;
        bone.entryCount = has ? 1 : 0;
        bone.cursor = 0;
      }
      DeformSkinVertexFast(bones.data(), skinBones_, vertexIndex_, point_, normal_);
      for (std::size_t i = 0; i < count; ++i) {
        if (bones[i].cursor != 1) continue;
        const std::uint32_t at = skinData_ + std::uint32_t(i) * kFastSkinBoneSize + 16;
        Atlas::StoreLE32(block + at, Atlas::LoadLE32(block + at) + 1);
      }
    } else if (skinKind_ == kSkinSlow) {
      std::vector<SlowSkinBone>& bones = decoded_.slowBones;
      if (bones.size() < count) bones.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        ReadSlowSkinBone(block, size, skinData_ + std::uint32_t(i) * kSlowSkinBoneSize, &bones[i]);
      DeformSkinVertexSlow(bones.data(), skinBones_, vertexIndex_, point_, normal_);
    }
  }

  double* point_;
  double* normal_;
  double (*frame_)[3];
  Decoded& decoded_;
  std::int32_t vertexIndex_;
  std::int32_t skinBones_ = 0, skinKind_ = 0;
  std::uint32_t skinData_ = 0, skinDataLength_ = 0;
  DeformCall call_;
  BonesWork bonesWork_;
  DeformerSettings& deformer_;
  DeformRegionBox& region_;
  Atlas::Matrix4 &objectMatrix_, &objectInverse_;
  double objectPoint_[3], regionPoint_[3];
  double gap_ = 0.0;
  bool gapComputed_ = false, hasHeader_ = false, hasObject_ = false, hasRegion_ = false, hasDeformer_ = false;
};

// The body the walk decodes from a record, at least; 0 for the others.
std::uint32_t DecodedSize(std::uint32_t tag) {
  switch (tag) {
    case T::kObjectSettings: return kObjectSettingsSize;
    case T::kRegionSettings: return kRegionSettingsSize;
    case T::kDeformerSettings: return kDeformSettingsSize;
    case T::kSkinType: return kSkinTypeSize;
    default: return 0;
  }
}

// What the caller passed, put back when a walk finds the stream damaged.
struct Passed {
  double point[3], normal[3] = {}, frame[3][3] = {};
  Passed(const double* p, const double* n, const double (*f)[3]) {
    std::copy(p, p + 3, point);
    if (n) std::copy(n, n + 3, normal);
    if (f)
      for (int v = 0; v < 3; ++v) std::copy(f[v], f[v] + 3, frame[v]);
  }
  std::int32_t Restore(double* p, double* n, double (*f)[3]) const {
    std::copy(point, point + 3, p);
    if (n) std::copy(normal, normal + 3, n);
    if (f)
      for (int v = 0; v < 3; ++v) std::copy(frame[v], frame[v] + 3, f[v]);
    return kDeformInvalid;
  }
};

}  // namespace

std::int32_t ParseDeformationData(void* data, std::uint64_t allocated, std::int32_t vertexIndex, double point[3],
                                  double normal[3], double (*frame)[3]) {
  auto* block = static_cast<std::uint8_t*>(data);
  const std::int32_t ready = Prepare(block, allocated);
  if (ready != kDeformDone) return ready;
  const Passed passed(point, normal, frame);
  if (frame)
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) frame[v][k] = v == k ? 1.0 : 0.0;
  static thread_local Decoded decoded;
  Walk walk(vertexIndex, point, normal, frame, decoded);
  // The stream was checked whole, so the walk only steps, keeping inside
  // it still: a stored stream can claim to be converted and checked.
  const std::uint32_t size = Atlas::LoadLE32(block + kDeformSizeAt);
  for (std::uint32_t at = kDeformHeaderSize; at < size;) {
    if (size - at < kDeformRecordHeaderSize) return passed.Restore(point, normal, frame);
    DeformRecord r;
    r.tag = Atlas::LoadLE32(block + at);
    r.offset = at;
    r.bodyOffset = at + kDeformRecordHeaderSize;
    r.length = DeformRecordHasNoBody(r.tag) ? 0 : Atlas::LoadLE32(block + at + 4);
    if (r.length > size - r.bodyOffset || r.length < DecodedSize(r.tag)) return passed.Restore(point, normal, frame);
    // A stream claiming to be checked may have had its lattice cut since.
    if (r.tag == T::kWorking && r.length < walk.WorkNeeded()) return passed.Restore(point, normal, frame);
    walk.Act(block, size, r);
    at = r.bodyOffset + r.length;
  }
  return kDeformDone;
}
