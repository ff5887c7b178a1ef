// The Bones deformer's step: the carry and push rules and the blend.
#include "renderer/DeformMgr/source/DeformBones.h"

#include <algorithm>
#include <cmath>

#include "renderer/DeformMgr/source/DeformGeometry.h"

namespace {

// 1/255 in single precision, as the carry rule has always weighed map bytes.
constexpr double kCarryByteWeight = 0.003921568859368563;

// With no map, a vertex of -1 or an index past the map's end, both rules leave the bone's hold
// unscaled.
bool MapHas(const SkinUserMap& map, std::int32_t vertex) {
  return map.bytes && vertex >= 0 && static_cast<std::size_t>(vertex) < map.length;
}

// The hold between the radii: g the distance past the inner radius, over the
// width when there is one.
double Falloff(const BoneRecord& bone, double d, bool widthPositive) {
  double g = d - bone.innerRadius;
  // Push divides only by a positive width, carry by any width that is not 0. With inner radius 2
  // and width 4, a distance of 3 gives g = 0.25; a width of 0 passes the raw distance on.
  if (widthPositive ? bone.falloffRange > 0 : bone.falloffRange != 0) g /= bone.falloffRange;
  return SkinFalloff(bone.falloffType, g);
}

// f / e^n, or f times the largest weight where e^n is 0 (the point on the
// bone, or a distance so small its power underflows); never past the
// largest weight either way, so no sum reaches infinity.
double Scaled(double f, double e, double n) {
  const double power = e > 0 ? std::pow(e, n) : 0.0;
  const double w = power > 0 ? f / power : f * kSkinMaximumWeight;
  return std::clamp(w, -kSkinMaximumWeight, kSkinMaximumWeight);
}

}  // namespace

void knochen_Compute_Vertex(std::int32_t vertex, const double p[3], BoneRecord& bone) {
  if (bone.boneFlags & kBoneOff) {
    bone.weight = bone.distance = 0;
    std::copy(p, p + 3, bone.result);
    return;
  }
  double q[3] = {p[0], p[1], p[2]};
  MatrixTransformPoint(bone.restMatrix, q);
  if (bone.length > 0) {
    // e picks the nearest place on the bone's segment. For length 10 and z = 12 it is 1 and dz is
    // -2, so the overshoot of 2 is all that z adds to the distance.
    const double e = std::clamp(q[2] / bone.length, 0.0, 1.0);
    const double dz = e * bone.length - q[2];
    bone.distance = std::sqrt(q[0] * q[0] + q[1] * q[1] + dz * dz);
  } else {
    bone.distance = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  }
  // q still holds the rest-space point here; the distance had to be taken before this line moves
  // it with the pose.
  MatrixTransformPoint(bone.poseMatrix, q);
  const double d = bone.distance;
  double h = 1;
  if ((bone.boneFlags & kBoneUseFalloff) && d > bone.innerRadius) {
    if (d > bone.outerRadius) {
      h = 0;  // q stays the fully carried point
    } else {
      h = Falloff(bone, d, false);
      // The falloff counts twice: it shortens the move here and also lowers the bone's weight in
      // the blend.
      for (int k = 0; k < 3; ++k) q[k] = p[k] + h * (q[k] - p[k]);
    }
  }
  bone.weight = h;
  if (MapHas(bone.weightMap, vertex)) {
    // With h = 0.5 and a map byte of 51, w is about 0.2: the point ends 0.1 of the way to its
    // carried place, with weight 0.1.
    const double w = bone.weightMap.bytes[vertex] * kCarryByteWeight;
    bone.weight = h * w;
    for (int k = 0; k < 3; ++k) q[k] = p[k] + w * (q[k] - p[k]);
  }
  std::copy(q, q + 3, bone.result);
}

void knochen_Compute_Vertex_ii(std::int32_t vertex, const double p[3], BoneRecord& bone) {
  // Set first, so that the early returns below leave the point unmoved with weight 0.
  bone.weight = bone.distance = 0;
  std::copy(p, p + 3, bone.result);
  if (bone.boneFlags & kBoneOff) return;
  const Atlas::Matrix4& m = bone.poseMatrix;
  double r[3] = {p[0] - m.m[3][0], p[1] - m.m[3][1], p[2] - m.m[3][2]};
  if (bone.length > 0) {
    const double a[3] = {m.m[2][0], m.m[2][1], m.m[2][2]};
    const double la = VectorLength(a);
    if (la > 0) {
      // c is the distance along the posed z axis, whose row may be scaled, hence the limit of
      // length times la. With a = (0, 0, 2), length 5 and r = (1, 0, 4), c is 4 and r becomes (1,
      // 0, 0).
      const double c = std::clamp((r[0] * a[0] + r[1] * a[1] + r[2] * a[2]) / la, 0.0, bone.length * la);
      for (int k = 0; k < 3; ++k) r[k] -= c * a[k] / la;
    }
  }
  const double d = VectorLength(r);
  bone.distance = d;
  double h = 1;
  if (bone.boneFlags & kBoneUseFalloff) {
    // The distance is already stored, so a bone out of reach can still be the farthest one in the
    // blend.
    if (d >= bone.outerRadius) return;
    h = d < bone.innerRadius ? 1.0 : Falloff(bone, d, true);
  }
  bone.weight = h;
  if (h > 0 && MapHas(bone.weightMap, vertex)) bone.weight = bone.weightMap.bytes[vertex] / 255.0 * h;
  if (bone.weight != 0)
    for (int k = 0; k < 3; ++k) bone.result[k] = p[k] + bone.weight * bone.inflate * r[k];
}

void knochen_Compute_WeightedAverage(double point[3], std::int32_t blendMode, std::int32_t blendPower,
                                     const BoneRecord* bones, std::int32_t count) {
  double farthest = 0;
  for (std::int32_t i = 0; i < count; ++i) farthest = std::max(farthest, bones[i].distance);
  const double n = SkinDistanceExponent(blendPower);
  double sum[3] = {0, 0, 0}, total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const BoneRecord& bone = bones[i];
    // Written as a negation so that a NaN weight is skipped too.
    if (!(bone.weight > 0)) continue;
    double f = bone.strength * bone.weight;
    if (bone.boneFlags & kBoneWeightByLength) f *= bone.length;
    const double e = farthest > 0 ? bone.distance / farthest : 1.0;
    if (blendMode == 3) {
      // Here f is inside the power as well: f = 0.5, e = 0.5, n = 2 gives 0.5 / 0.0625 = 8, where
      // the default mode gives 0.5 / 0.25 = 2.
      if (f > 0) f = Scaled(f, e * f, n);
    } else if (blendMode != 2) {
      f = Scaled(f, e, n);
    }
    f = std::clamp(f, -kSkinMaximumWeight, kSkinMaximumWeight);
    for (int k = 0; k < 3; ++k) sum[k] += f * bone.result[k];
    total += f;
  }
  if (total > 0)
    for (int k = 0; k < 3; ++k) point[k] = sum[k] / total;
}

std::int32_t bones_deform(const DeformCall& c) {
  const auto* work = static_cast<const BonesWork*>(c.work);
  if (!work || !work->bones || work->count <= 0 || !c.params || !c.region || !c.point) return 0;
  const BonesParameters& s = c.params->bones;
  double* p = c.point;
  MatrixTransformPoint(c.region->toObject, p);
  MatrixTransformPoint(s.intoBones, p);
  for (std::int32_t i = 0; i < work->count; ++i) {
    // The records double as scratch space for the current point, so one work block can serve only
    // one point at a time.
    BoneRecord& bone = work->bones[i];
    if (bone.boneFlags & kBonePush)
      knochen_Compute_Vertex_ii(c.vertexIndex, p, bone);
    else
      knochen_Compute_Vertex(c.vertexIndex, p, bone);
  }
  knochen_Compute_WeightedAverage(p, s.blendMode, s.blendPower, work->bones, work->count);
  MatrixTransformPoint(s.outOfBones, p);
  MatrixTransformPoint(c.region->fromObject, p);
  return 0;
}

std::int32_t knochen_deform(std::int32_t length, const DeformCall* call) {
  if (!call || length != static_cast<std::int32_t>(sizeof(DeformCall))) return 1;
  return bones_deform(*call);
}
