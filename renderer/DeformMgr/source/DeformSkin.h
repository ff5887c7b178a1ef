#pragma once
// The skin blend: a vertex and its normal move by a weighted blend of bone
// matrices.  One code for the renderer's walk, the program's group skinning
// and the rigging's bone-weighted transform, so that what the program shows
// is what the renderer draws.  The records are native; the walk decodes the
// stream's bone records into them (no pointers are ever written into stream
// bodies).
#include <cstddef>
#include <cstdint>

#include "base/math/matrix4.h"

// One entry of a bone's weight list; a list is in ascending vertex order.
struct SkinWeightEntry {
  std::int32_t vertex = 0;
  double weight = 0;
};

// Byte-per-vertex weights (w/255); a vertex past `length` is not weighted by
// the map.
struct SkinUserMap {
  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
};

// A bone of the fast skin: weights come from a list prepared beforehand.
struct FastSkinBone {
  const SkinWeightEntry* weightList = nullptr;
  std::int32_t entryCount = 0;
  std::int32_t cursor = 0;  // run time: the next entry of the list
  SkinUserMap userMap;
  Atlas::Matrix4 meshMatrix;  // only the first bone's mesh matrices are read
  Atlas::Matrix4 meshNormalMatrix;
  Atlas::Matrix4 boneMatrix;
  Atlas::Matrix4 boneNormalMatrix;
};

inline constexpr std::int32_t kSlowBoneUseFalloff = 1 << 0;
inline constexpr std::int32_t kSlowBoneWeightByLength = 1 << 1;
inline constexpr std::int32_t kSlowBoneTakesPart = 1 << 16;  // run time

// A bone of the slow skin: weights come from the vertex's distance to it.
struct SlowSkinBone {
  SkinUserMap userMap;
  double length = 0;
  double strength = 1;
  double threshold = 0;  // smallest share of the total weight the bone may keep
  std::int32_t boneFlags = 0;
  std::int32_t falloffType = 0;
  std::int32_t distancePower = 0;
  std::int32_t maxInfluences = 0;  // only the first bone's is read
  double falloffRange = 0;
  double innerLimit = 0;  // both limits are squared distances
  double outerLimit = 0;
  Atlas::Matrix4 meshMatrix;  // only the first bone's mesh matrices are read
  Atlas::Matrix4 meshNormalMatrix;
  Atlas::Matrix4 strengthMatrix;  // skin space into the bone's space
  Atlas::Matrix4 boneMatrix;
  Atlas::Matrix4 boneNormalMatrix;
  // Run time, rewritten for each vertex.
  double weight = 0;
  double distanceSquared = 0;
  std::int32_t next = -1;
};

// The largest weight a bone may take: a point on the bone takes it, and no
// sum of weights can reach infinity (which would give NaN points).
inline constexpr double kSkinMaximumWeight = 1e100;

// The map's byte for the vertex as a factor (1 where the map has none).
double SkinUserMapFactor(const SkinUserMap& map, std::int32_t vertex);
// f(h) for the falloff codes: 1 to 5 give (1 - h)^1, 2, 4, 8, 16, others the
// cosine ease.
double SkinFalloff(std::int32_t falloffType, double h);
// k for the distance power codes: 2 to 6 give 2 to 32, others 1.
double SkinDistanceExponent(std::int32_t distancePower);

// Move the point and the normal in place; either may be null.  Vertices of a
// group come in ascending order from vertex 0, which resets the cursors;
// vertex -1 matches no entry and keeps the start transform.
void DeformSkinVertexFast(FastSkinBone* bones, std::int32_t boneCount, std::int32_t vertex, double point[3],
                          double normal[3]);
void DeformSkinVertexSlow(SlowSkinBone* bones, std::int32_t boneCount, std::int32_t vertex, double point[3],
                          double normal[3]);
// Fills each bone's distanceSquared and weight for the point (already in
// skin space) and marks it as taking part.
void ComputeBoneStrength(SlowSkinBone* bones, std::int32_t boneCount, const double point[3]);
// The slow skin's steps after ComputeBoneStrength, in this order.  Keeps
// the first bone's maxInfluences nearest bones and answers the largest
// distance squared among them; weighs each bone taking part by
// 1/(distanceSquared/dmax)^k and answers the sum; drops the bones whose
// share of that sum is below their threshold and answers what remains.
double BoneSelectNearest(SlowSkinBone* bones, std::int32_t boneCount);
double BoneWeightsInverseDistance(SlowSkinBone* bones, std::int32_t boneCount, double dmax);
double BoneWeightsThreshold(SlowSkinBone* bones, std::int32_t boneCount, double total);
