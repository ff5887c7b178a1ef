/*
 * Blends one vertex and its normal by weighted bone matrices, in two variants that share the start
 * transform and the Blend sums. The fast variant reads prepared weights through a cursor in each
 * bone. The slow variant derives them from squared distances: strength, nearest bones, inverse
 * distance, then threshold, each step narrowing what the one before left in the bone records.
 * Those records therefore carry working state, so a set of bones can serve just one vertex at a
 * time.
 */
#include "renderer/DeformMgr/source/DeformSkin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/DeformMgr/source/DeformGeometry.h"

namespace {

constexpr double kByteWeight = 0.00392156862745098;  // 1/255

// The start shared by both kinds: the point and the normal into skin space,
// the normal as a point (translation included), as the skin data expects.
void StartTransform(const Atlas::Matrix4& mesh, const Atlas::Matrix4& meshNormal, double point[3], double normal[3]) {
  if (point) MatrixTransformPoint(mesh, point);
  if (normal) MatrixTransformPoint(meshNormal, normal);
}

// Running sums for one vertex: a gathers weighted points, b weighted normals. The weights need not
// add up to 1, because Finish divides the point by their sum.
struct Blend {
  double a[3] = {0, 0, 0};
  double b[3] = {0, 0, 0};
  double sum = 0;

  void Add(double w, const Atlas::Matrix4& bone, const Atlas::Matrix4& boneNormal, const double* point,
           const double* normal) {
    if (point) {
      // Works on a copy, since every bone must transform the same start point and not the previous
      // bone's result.
      double p[3] = {point[0], point[1], point[2]};
      MatrixTransformPoint(bone, p);
      for (int i = 0; i < 3; ++i) a[i] += w * p[i];
    }
    if (normal) {
      double n[3] = {normal[0], normal[1], normal[2]};
      MatrixTransformDirection(boneNormal, n);
      for (int i = 0; i < 3; ++i) b[i] += w * n[i];
    }
    sum += w;
  }

  void Finish(double point[3], double normal[3]) const {
    // Without any weight the point and normal keep their start transform. Otherwise weights 1 and
    // 3 with x at 10 and 20 give 70 / 4 = 17.5.
    if (sum > 0) {
      if (point)
        for (int i = 0; i < 3; ++i) point[i] = a[i] * (1.0 / sum);
      if (normal)
        for (int i = 0; i < 3; ++i) normal[i] = b[i];
    }
    // This also runs when no bone weighed in. The blended normal was not divided by the sum
    // because its length is set to 1 here; a zero normal stays zero.
    if (normal) {
      const double length = VectorLength(normal);
      if (length != 0) VectorScale(normal, 1.0 / length);
    }
  }
};

}  // namespace

double SkinUserMapFactor(const SkinUserMap& map, std::int32_t vertex) {
  if (!map.bytes || vertex < 0 || static_cast<std::size_t>(vertex) >= map.length) return 1.0;
  return map.bytes[vertex] * kByteWeight;
}

double SkinFalloff(std::int32_t falloffType, double h) {
  // Every curve gives 1 at h = 0 and 0 at h = 1, so the weight joins both limits without a jump.
  // At h = 0.5, code 2 gives 0.25 and the cosine ease 0.5.
  const double u = 1.0 - h;
  switch (falloffType) {
    case 1: return u;
    case 2: return u * u;
    case 3: return std::pow(u, 4);
    case 4: return std::pow(u, 8);
    case 5: return std::pow(u, 16);
    default: return std::cos(h * std::numbers::pi) * 0.5 + 0.5;
  }
}

double SkinDistanceExponent(std::int32_t distancePower) {
  switch (distancePower) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 16;
    case 6: return 32;
    default: return 1;
  }
}

void DeformSkinVertexFast(FastSkinBone* bones, std::int32_t boneCount, std::int32_t vertex, double point[3],
                          double normal[3]) {
  if (!bones || boneCount <= 0) return;
  StartTransform(bones[0].meshMatrix, bones[0].meshNormalMatrix, point, normal);
  Blend blend;
  for (std::int32_t i = 0; i < boneCount; ++i) {
    FastSkinBone& bone = bones[i];
    if (vertex == 0) bone.cursor = 0;
    // A list the bone does not hold is absent data, never read.
    if (!bone.weightList || bone.cursor < 0 || bone.cursor >= bone.entryCount) continue;
    const SkinWeightEntry& entry = bone.weightList[bone.cursor];
    // The cursor moves on a match alone. With entries for vertices 0, 3 and 5, vertices 1 and 2
    // leave it waiting at 3; if vertex 3 were never asked for, it would stay there and 5 would go
    // unweighted.
    if (entry.vertex != vertex) continue;
    ++bone.cursor;
    const double w = std::min(entry.weight * SkinUserMapFactor(bone.userMap, vertex), kSkinMaximumWeight);
    blend.Add(w, bone.boneMatrix, bone.boneNormalMatrix, point, normal);
  }
  blend.Finish(point, normal);
}

void ComputeBoneStrength(SlowSkinBone* bones, std::int32_t boneCount, const double point[3]) {
  for (std::int32_t i = 0; i < boneCount; ++i) {
    SlowSkinBone& bone = bones[i];
    double x = point[0], y = point[1], z = point[2];
    TransformPointXYZ(x, y, z, bone.strengthMatrix);
    // Along the bone, measure to the nearest point of its segment.
    if (bone.length > 0) z = bone.length * std::clamp(z / bone.length, 0.0, 1.0) - z;
    // z now holds only the overshoot past the segment: for length 10, z = 4 became 0, 13 became -3
    // and -2 became 2, and squaring drops the sign. A bone without length is measured from its
    // origin.
    bone.distanceSquared = x * x + y * y + z * z;
    double w = 1;
    if ((bone.boneFlags & kSlowBoneUseFalloff) && bone.distanceSquared > bone.innerLimit) {
      if (bone.distanceSquared > bone.outerLimit) {
        w = 0;
      } else {
        // The falloff is linear in the squared distance: with innerLimit 4, falloffRange 12 and
        // distanceSquared 10, h is 0.5.
        double h = bone.distanceSquared - bone.innerLimit;
        if (bone.falloffRange > 0) h /= bone.falloffRange;
        w = SkinFalloff(bone.falloffType, h);
      }
    }
    w *= bone.strength;
    if (bone.boneFlags & kSlowBoneWeightByLength) w *= bone.length;
    bone.weight = w;
    // Set even at weight 0, so a bone past its outer limit still competes for a place among the
    // nearest. It also undoes an exclusion made for the previous vertex.
    bone.boneFlags |= kSlowBoneTakesPart;
  }
}

namespace {

// Out of this vertex's blend; the bone's settings stay for the next.
void Exclude(SlowSkinBone& bone) {
  bone.boneFlags &= ~kSlowBoneTakesPart;
  bone.weight = 0;
}

bool TakesPart(const SlowSkinBone& bone) { return bone.boneFlags & kSlowBoneTakesPart; }

}  // namespace

double BoneSelectNearest(SlowSkinBone* bones, std::int32_t boneCount) {
  // Reads the first bone unchecked, so boneCount must be at least 1.
  const std::int32_t maxInfluences = bones[0].maxInfluences;
  double dmax = 0;
  if (maxInfluences >= boneCount) {
    for (std::int32_t i = 0; i < boneCount; ++i) dmax = std::max(dmax, bones[i].distanceSquared);
    return dmax;
  }
  // Ascending distance; a bone goes before the first of equal or greater
  // distance, so among equals the later bone leads.  Only the nearest few
  // are kept in order, which picks the same bones as ordering them all while
  // every distance is a number.
  constexpr std::int32_t kNearestHeld = 8;
  bool numbers = maxInfluences <= kNearestHeld;
  for (std::int32_t i = 0; numbers && i < boneCount; ++i) numbers = !std::isnan(bones[i].distanceSquared);
  if (numbers) {
    std::int32_t nearest[kNearestHeld];
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < boneCount; ++i) {
      const double d = bones[i].distanceSquared;
      std::int32_t at = 0;
      while (at < held && bones[nearest[at]].distanceSquared < d) ++at;
      // With maxInfluences at 0 or below, this excludes every bone and the answer is 0.
      if (at >= maxInfluences) {
        Exclude(bones[i]);
        continue;
      }
      // A full list gives up its farthest bone to make room. For squared distances 9, 4, 1, 4 and
      // two influences, the list ends as bones 2 and 3, and dmax is 4.
      if (held == maxInfluences) Exclude(bones[nearest[--held]]);
      for (std::int32_t k = held; k > at; --k) nearest[k] = nearest[k - 1];
      nearest[at] = i;
      ++held;
    }
    for (std::int32_t k = 0; k < held; ++k) dmax = std::max(dmax, bones[nearest[k]].distanceSquared);
    return dmax;
  }
  // Ascending distance through `next`, for many influences or distances that
  // are not numbers.
  std::int32_t head = -1;
  for (std::int32_t i = 0; i < boneCount; ++i) {
    // Walking by the address of the link makes inserting at the head and in the middle the same
    // step.
    std::int32_t* link = &head;
    while (*link >= 0 && bones[*link].distanceSquared < bones[i].distanceSquared) link = &bones[*link].next;
    bones[i].next = *link;
    *link = i;
  }
  std::int32_t kept = 0;
  for (std::int32_t i = head; i >= 0; i = bones[i].next, ++kept) {
    if (kept < maxInfluences)
      dmax = std::max(dmax, bones[i].distanceSquared);
    else
      Exclude(bones[i]);
  }
  return dmax;
}

double BoneWeightsInverseDistance(SlowSkinBone* bones, std::int32_t boneCount, double dmax) {
  double total = 0;
  for (std::int32_t i = 0; i < boneCount; ++i) {
    SlowSkinBone& bone = bones[i];
    if (!TakesPart(bone)) continue;
    // Distances are taken relative to the farthest kept bone, whose factor is 1. With exponent 2,
    // squared distances 1 and 4 give factors 16 and 1. When dmax is 0, the bones keep their
    // strength weights.
    const double r = dmax > 0 ? bone.distanceSquared / dmax : 1.0;
    // 1/r^k reaches infinity for a denormal r: such a point is on the bone.
    double factor = kSkinMaximumWeight;
    if (r > 0) {
      const double e = SkinDistanceExponent(bone.distancePower);
      const double rk = e == 2 ? r * r : e == 1 ? r : std::pow(r, e);
      if (rk > 0) factor = std::min(1.0 / rk, kSkinMaximumWeight);
    }
    bone.weight = std::min(bone.weight * factor, kSkinMaximumWeight);
    total += bone.weight;
  }
  return total;
}

double BoneWeightsThreshold(SlowSkinBone* bones, std::int32_t boneCount, double total) {
  double kept = 0;
  if (!(total > 0)) return 0;
  for (std::int32_t i = 0; i < boneCount; ++i) {
    SlowSkinBone& bone = bones[i];
    if (!TakesPart(bone)) continue;
    // Shares are measured against the full total, so the order of bones does not matter. Weights
    // 16 and 1 give shares of about 0.94 and 0.06; a threshold of 0.1 drops the second and 16
    // remains.
    if (bone.threshold > bone.weight / total)
      Exclude(bone);
    else
      kept += bone.weight;
  }
  return kept;
}

void DeformSkinVertexSlow(SlowSkinBone* bones, std::int32_t boneCount, std::int32_t vertex, double point[3],
                          double normal[3]) {
  if (!bones || boneCount <= 0) return;
  StartTransform(bones[0].meshMatrix, bones[0].meshNormalMatrix, point, normal);
  // With a null point, the bones are weighed as for a vertex at the skin space origin.
  double skinPoint[3] = {0, 0, 0};
  if (point) skinPoint[0] = point[0], skinPoint[1] = point[1], skinPoint[2] = point[2];
  ComputeBoneStrength(bones, boneCount, skinPoint);

  const double dmax = BoneSelectNearest(bones, boneCount);
  const double total = BoneWeightsInverseDistance(bones, boneCount, dmax);
  const double kept = BoneWeightsThreshold(bones, boneCount, total);
  Blend blend;
  if (kept > 0) {
    for (std::int32_t i = 0; i < boneCount; ++i) {
      const SlowSkinBone& bone = bones[i];
      // Excluded bones have weight 0, so this test skips them too. The user map enters only now
      // and has no say in which bones were selected.
      if (!(bone.weight > 0)) continue;
      blend.Add(bone.weight * SkinUserMapFactor(bone.userMap, vertex), bone.boneMatrix, bone.boneNormalMatrix, point, normal);
    }
  }
  blend.Finish(point, normal);
}
