/*
 * Weighs the points one at a time, with the bone array as shared scratch: strengths, nearest
 * bones, inverse-distance weights and the threshold follow in that order for a point, and what
 * remains is copied out before the next point overwrites it.
 */
#include "animator/deformers/skin_weights.h"

#include "renderer/DeformMgr/source/DeformGeometry.h"

std::vector<std::vector<SkinWeightEntry>> SkinEnvelopeWeights(std::vector<SlowSkinBone>& bones,
                                                              const VertexList& points) {
  std::vector<std::vector<SkinWeightEntry>> lists(bones.size());
  // The first bone's matrix is read below, so an empty set returns here.
  if (bones.empty()) return lists;
  SlowSkinBone* b = bones.data();
  const std::int32_t count = std::int32_t(bones.size());
  for (std::int32_t v = 0; v < points.Count(); ++v) {
    double p[4];
    points.Get(v, p);
    TransformPointXYZ(p[0], p[1], p[2], b[0].meshMatrix);
    ComputeBoneStrength(b, count, p);
    const double total = BoneWeightsInverseDistance(b, count, BoneSelectNearest(b, count));
    BoneWeightsThreshold(b, count, total);
    // Weights are kept as they are: the blend divides by their sum.
    for (std::int32_t i = 0; i < count; ++i)
      if (b[i].weight > 0) lists[std::size_t(i)].push_back({v, b[i].weight});
  }
  return lists;
}
