// The Bones deformer: moves its region's points with the bone effectors
// below the deformed group, fetched from the host through the bone
// services; the step itself is the shared library's.
#include <algorithm>
#include <cmath>
#include <utility>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_requests.h"
#include "base/files/strm_stream.h"
#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

namespace M = DeformMessage;
namespace S = DeformService;

std::int32_t Ask(DeformerMessageHeader& block, Atlas::FourCC service, DeformerBoneRequest& bone) {
  // The renderer has no callback, nor has a block built without one: the
  // bones then stay the ones fetched last.
  if (!block.callback) return kDeformerRefused;
  DeformerServiceRequest q;
  q.context = block.context;
  q.bone = &bone;
  return block.callback(service, std::int32_t(sizeof q), &q);
}

// The host's answer about a bone into its record.
void TakeInfo(BoneRecord& bone, const BoneRecord& v) {
  bone.boneFlags = v.boneFlags;
  bone.falloffType = v.falloffType;
  bone.length = v.length;
  bone.strength = v.strength;
  bone.innerRadius = v.innerRadius;
  bone.outerRadius = v.outerRadius;
  bone.inflate = v.inflate;
  bone.restMatrix = v.restMatrix;
  bone.poseMatrix = v.poseMatrix;
}

void ClearScratch(BoneRecord& bone) {
  std::fill(std::begin(bone.result), std::end(bone.result), 0.0);
  bone.weight = bone.distance = 0;
}

// Fetches the bones of the element (none inside a deformation): the list,
// the skeleton matrix, then each bone's settings.  The list's answer, or
// the first failing one; nothing changes when the list cannot be had.
std::int32_t FetchBones(DeformerMessageHeader& block, DeformerRecord& r, Element* element) {
  DeformerBoneRequest list;
  if (std::int32_t e = Ask(block, S::kBoneListBegin, list)) return e;
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, std::min<std::int32_t>(
      list.count, std::int32_t(list.list.size()))));
  BonesParameters& p = r.settings.bones;
  r.bones.assign(count, BoneRecord{});
  r.boneElements.assign(list.list.begin(), list.list.begin() + std::ptrdiff_t(count));
  p.boneCount = std::int32_t(count);
  p.intoBones = list.matrix;
  if (!Atlas::MatrixInvert(list.matrix, p.outOfBones)) Atlas::MatrixSetIdentity(p.outOfBones);
  std::int32_t failed = 0;
  for (std::size_t i = 0; i < count && !failed; ++i) {
    DeformerBoneRequest info;
    info.bone = r.boneElements[i];
    info.element = element;
    failed = Ask(block, S::kBoneInfo, info);
    BoneRecord& bone = r.bones[i];
    if (!failed) {
      TakeInfo(bone, info.values);
      bone.weightMap = info.values.weightMap;
      bone.falloffRange = std::fabs(bone.outerRadius - bone.innerRadius);
    }
    ClearScratch(bone);
  }
  const std::int32_t released = Ask(block, S::kBoneListRelease, list);
  return failed ? failed : released;
}

// Each bone's current state and whether it holds the element, from the host.
void UpdateBones(DeformerMessageHeader& block, DeformerRecord& r, Element* element) {
  for (std::size_t i = 0; i < r.bones.size() && i < r.boneElements.size(); ++i) {
    BoneRecord& bone = r.bones[i];
    DeformerBoneRequest q;
    q.element = element;
    q.bone = r.boneElements[i];
    q.values = bone;
    if (Ask(block, S::kBoneActive, q) != 0) return;
    TakeInfo(bone, q.values);
    if (bone.innerRadius > bone.outerRadius) std::swap(bone.innerRadius, bone.outerRadius);
    bone.falloffRange = bone.outerRadius - bone.innerRadius;
  }
}

// A refetch asked for, done first; the fetch's answer when it failed.
std::int32_t RefetchIfAsked(DeformerMessageHeader& block, DeformerRecord& r, Element* element) {
  BonesParameters& p = r.settings.bones;
  if (!(p.refetchFlags & kBonesRefetch) || !block.callback) return 0;
  const std::int32_t e = FetchBones(block, r, element);
  p.refetchFlags = 0;
  return e;
}

// A new Bones: the Linear Wave's axis flags, a refetch, one blend, power 3.
void BonesInitialise(DeformerInitBlock& b) {
  if (!b.deformer || b.isNew != 1) return;
  DeformerSettings& d = b.deformer->settings;
  DeformerSetSidewaysAxes(d);
  d.bones.refetchFlags = kBonesRefetch;
  d.bones.blendMode = 1;
  d.bones.boneCount = 0;
  d.bones.blendPower = 3;
}

std::int32_t Deform(DeformerMessageHeader& block, DeformerDeformBlock& b) {
  if (!b.deformer || !b.region || !b.point) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  if (std::int32_t e = RefetchIfAsked(block, r, nullptr)) return e;
  BonesWork work{r.bones.data(), std::min(r.settings.bones.boneCount, std::int32_t(r.bones.size()))};
  return bones_deform(DeformCall{&r.settings, &b.region->settings.box, b.point, b.vertexIndex, &work});
}

void Duplicate(DeformerRecord& target, const DeformerRecord& source) {
  const BonesParameters& s = source.settings.bones;
  BonesParameters& t = target.settings.bones;
  t.intoBones = s.intoBones;
  t.outOfBones = s.outOfBones;
  t.boneCount = s.boneCount;
  t.refetchFlags = s.refetchFlags;
  t.blendMode = s.blendMode;
  t.blendPower = s.blendPower;
}

void WriteMatrix(Atlas::Strm_Stream& s, const Atlas::Matrix4& m) {
  for (const auto& row : m.m)
    for (double x : row) Atlas::Strm_WriteDouble(s, x);
}

bool ReadMatrix(Atlas::Strm_Stream& s, Atlas::Matrix4& m) {
  bool finite = true;
  for (auto& row : m.m)
    for (double& x : row) finite = std::isfinite(x = Atlas::Strm_ReadDouble(s)) && finite;
  return finite;
}

}  // namespace

std::int32_t DeformBonesHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind bones{8109, bones_deform, RunBonesOptionsDialog, Duplicate, 2};
  switch (message) {
    case M::kInitialise:
      if (auto* b = DeformerBlockAs<DeformerInitBlock>(size, block)) BonesInitialise(*b);
      return kDeformerHandled;
    case M::kDeform:
      if (auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block)) return Deform(*block, *b);
      return kDeformerHandled;
    case M::kLoadChannels:
      if (auto* b = DeformerBlockAs<DeformerChannelsBlock>(size, block); b && b->deformer)
        b->deformer->settings.bones.refetchFlags |= kBonesRefetch;
      return kDeformerHandled;
    case M::kGetBones:
      if (auto* b = DeformerBlockAs<DeformerBonesBlock>(size, block); b && b->deformer)
        if (FetchBones(*block, *b->deformer, b->element) == 0) b->deformer->settings.bones.refetchFlags = 0;
      return kDeformerHandled;
    case M::kApplyBones: {
      auto* b = DeformerBlockAs<DeformerBonesBlock>(size, block);
      if (!b || !b->deformer) return kDeformerHandled;
      if (std::int32_t e = RefetchIfAsked(*block, *b->deformer, b->element)) return e;
      UpdateBones(*block, *b->deformer, b->element);
      return kDeformerHandled;
    }
    default: return DeformerHandleOptionsKind(bones, message, size, block);
  }
}

void BonesPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  BonesParameters& p = record.settings.bones;
  if (operation == M::kWriteParameters) {
    WriteMatrix(s, p.intoBones);
    WriteMatrix(s, p.outOfBones);
    for (std::int32_t v : {p.boneCount, p.refetchFlags, p.blendMode, p.blendPower})
      Atlas::Strm_Write32(s, std::uint32_t(v));
  } else if (operation == M::kReadParameters) {
    // Read whole before anything is kept: a cut or damaged block changes
    // nothing.  The bones themselves are fetched again.
    BonesParameters read = p;
    bool finite = ReadMatrix(s, read.intoBones);
    finite = ReadMatrix(s, read.outOfBones) && finite;
    for (std::int32_t* v : {&read.boneCount, &read.refetchFlags, &read.blendMode, &read.blendPower})
      *v = std::int32_t(Atlas::Strm_Read32(s));
    if (finite) p = read;
  } else if (operation == M::kWriteWork) {
    // The bone array in the stream's layout; no map numbers outside it.
    for (std::size_t i = 0; i < record.bones.size() && i < std::size_t(std::max(p.boneCount, 0)); ++i) {
      std::uint8_t bytes[436];
      EncodeBoneRecord(record.bones[i], 0, bytes);
      for (std::uint8_t byte : bytes) Atlas::Strm_Write8(s, byte);
    }
  }
}
