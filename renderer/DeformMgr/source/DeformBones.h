#pragma once
// The Bones deformer's step: every bone proposes where it would carry (or
// push) the point and how strongly it holds it, and the proposals are
// blended.  One code for the program's live deformer and the renderer's
// walk: the walk decodes the stream's bone records into these native
// records (no pointer is ever written into a stream body).
#include <cstdint>

#include "renderer/DeformMgr/source/DeformSkin.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

inline constexpr std::int32_t kBoneOff = 1 << 0;          // holds nothing
inline constexpr std::int32_t kBoneUseFalloff = 1 << 1;   // hold falls off between the radii
inline constexpr std::int32_t kBoneWeightByLength = 1 << 2;
inline constexpr std::int32_t kBonePush = 1 << 3;         // pushes the point away from the bone

struct BoneRecord {
  // Run time, rewritten for every point.
  double result[3] = {0, 0, 0};  // the point as this bone places it
  double weight = 0;             // how strongly it holds the point
  double distance = 0;
  double falloffRange = 0;       // outer radius minus inner radius
  Atlas::Matrix4 restMatrix;     // the element's space (as the bones see it) into the bone's rest space
  Atlas::Matrix4 poseMatrix;     // the bone's space into the element's space as the bone is now
  std::int32_t boneFlags = 0;
  std::int32_t falloffType = 0;  // the skin's falloff codes (SkinFalloff)
  double length = 0;             // along the bone's z; 0 a point bone
  double strength = 0;
  double innerRadius = 0, outerRadius = 0;
  double inflate = 0;            // push factor
  SkinUserMap weightMap;         // one byte per vertex of the deformed element, or none
};

// The call's work for the Bones kind.
struct BonesWork {
  BoneRecord* bones = nullptr;
  std::int32_t count = 0;
};

// The carry rule: the bone's result, weight and distance for the point (in
// the bones' space) and the vertex (-1: no weight map applies).
void knochen_Compute_Vertex(std::int32_t vertex, const double point[3], BoneRecord& bone);
// The push rule.
void knochen_Compute_Vertex_ii(std::int32_t vertex, const double point[3], BoneRecord& bone);
// The blend of the bones' results into the point: mode 2 the weighted mean,
// 3 and any other mode weighted by the distance relative to the farthest
// bone to the power the code gives (SkinDistanceExponent).  No weight
// exceeds kSkinMaximumWeight, so a point on a bone stays finite.
void knochen_Compute_WeightedAverage(double point[3], std::int32_t blendMode, std::int32_t blendPower,
                                     const BoneRecord* bones, std::int32_t count);
// The step: the call's work is a BonesWork; the point goes through the
// region's and the skeleton's matrices, the bones and back.  0; nothing
// moves without bones.
std::int32_t bones_deform(const DeformCall& call);
// The stream's entry: the same step for a call block of `length` bytes (1,
// nothing moved, for a block of another size).
std::int32_t knochen_deform(std::int32_t length, const DeformCall* call);
