// The skin of 100,000 vertices by 16 bones (the slow skin keeping 4, the fast
// skin with 4 listed bones per vertex), beside hand loops making the same
// matrix products, sorts and blends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

namespace {

constexpr int kVertices = 100000;
constexpr int kBones = 16;
// Both skins use this count, as the slow skin's influence limit and as the list entries per
// vertex, so each blends four bones.
constexpr int kKept = 4;

// The offset goes in the fourth row, as points are multiplied as row vectors. The other elements
// keep what Matrix4 starts with, which has to be the identity for this to be a pure translation.
Atlas::Matrix4 Translation(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A column of points along z through 16 bones of length 1, each posed a
// little aside.
struct Rig {
  std::vector<double> points;
  std::vector<SlowSkinBone> slow;
  std::vector<FastSkinBone> fast;
  // Owns the entries that the fast bones point to. A copied Rig would still point into the lists
  // of the original, so each benchmark builds its own.
  std::vector<std::vector<SkinWeightEntry>> lists;
  Rig() : points(3 * kVertices), slow(kBones), fast(kBones), lists(kBones) {
    for (int v = 0; v < kVertices; ++v) {
      points[3 * v] = std::cos(v * 0.5);
      points[3 * v + 1] = std::sin(v * 0.5);
      // The heights run from 0 to just under 16; vertex 50,000 lies at z = 8.
      points[3 * v + 2] = kBones * static_cast<double>(v) / kVertices;
    }
    for (int b = 0; b < kBones; ++b) {
      SlowSkinBone& bone = slow[b];
      bone.length = 1;
      bone.distancePower = 2;
      bone.maxInfluences = kKept;
      bone.threshold = 0.0001;
      bone.boneFlags = kSlowBoneUseFalloff;
      bone.falloffType = 3;
      // The hand loop compares these limits with squared distances. The range is outer minus
      // inner, 9 - 1 = 8, and has to change along with them.
      bone.innerLimit = 1, bone.outerLimit = 9, bone.falloffRange = 8;
      // Moves the start of bone b to the origin, so that each bone spans z from 0 to 1 in its own
      // space.
      bone.strengthMatrix = Translation(0, 0, -b);
      bone.boneMatrix = bone.boneNormalMatrix = Translation(0.01 * b, 0, 0);
      fast[b].boneMatrix = fast[b].boneNormalMatrix = bone.boneMatrix;
    }
    for (int v = 0; v < kVertices; ++v) {
      // At z = 8 the bones are 7 to 10. The clamp keeps four bones at the ends: 0 to 3 near z = 0
      // and 12 to 15 near z = 16. Vertices are added in rising order, which the fast hand loop's
      // cursors depend on.
      const int first = std::clamp(static_cast<int>(points[3 * v + 2]) - 1, 0, kBones - kKept);
      for (int b = first; b < first + kKept; ++b) lists[b].push_back({v, 0.25});
    }
    // The pointers are taken once the lists are complete, since a later push_back could move the
    // entries.
    for (int b = 0; b < kBones; ++b) fast[b].weightList = lists[b].data(), fast[b].entryCount = int(lists[b].size());
  }
};

void BM_SlowSkin(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    for (int v = 0; v < kVertices; ++v) {
      // The skin works in place, so each call gets a new copy; otherwise later passes would deform
      // points already deformed.
      double p[3] = {rig.points[3 * v], rig.points[3 * v + 1], rig.points[3 * v + 2]};
      DeformSkinVertexSlow(rig.slow.data(), kBones, v, p, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_SlowSkin)->Unit(benchmark::kMillisecond);

void BM_SlowSkinHandLoop(benchmark::State& state) {
  Rig rig;
  std::array<double, kBones> weight{}, d2{};
  std::array<int, kBones> order{};
  for (auto _ : state) {
    for (int v = 0; v < kVertices; ++v) {
      double p[3] = {rig.points[3 * v], rig.points[3 * v + 1], rig.points[3 * v + 2]};
      MatrixTransformPoint(rig.slow[0].meshMatrix, p);
      for (int b = 0; b < kBones; ++b) {
        const SlowSkinBone& bone = rig.slow[b];
        double x = p[0], y = p[1], z = p[2];
        TransformPointXYZ(x, y, z, bone.strengthMatrix);
        // Turns z into its signed distance from the bone's segment: 0.5 gives 0, 3 gives -2 and -2
        // gives 2. The sign vanishes in the square.
        z = std::clamp(z, 0.0, 1.0) - z;
        d2[b] = x * x + y * y + z * z;
        // Full weight up to 1, none beyond 9, and a fourth-power fade between: a squared distance
        // of 5 gives (1 - 4/8)^4 = 0.0625.
        weight[b] = d2[b] > 9 ? 0 : d2[b] > 1 ? std::pow(1 - (d2[b] - 1) / 8, 4) : 1;
        order[b] = b;
      }
      // Only the four nearest bones need ordering. The last of them supplies dmax, the scale for
      // the ratios below.
      std::partial_sort(order.begin(), order.begin() + kKept, order.end(),
                        [&](int a, int b) { return d2[a] < d2[b]; });
      const double dmax = d2[order[kKept - 1]];
      double a[3] = {0, 0, 0}, sum = 0;
      for (int k = 0; k < kKept; ++k) {
        const int b = order[k];
        const double r = dmax > 0 ? d2[b] / dmax : 1;
        // A bone at half of dmax has its weight multiplied by 4. The 1e100 cap stands in for the
        // division when a point lies on the bone, keeping the sum finite.
        const double w = std::min(weight[b] * (r > 0 ? 1 / (r * r) : 1e100), 1e100);
        double q[3] = {p[0], p[1], p[2]};
        MatrixTransformPoint(rig.slow[b].boneMatrix, q);
        for (int i = 0; i < 3; ++i) a[i] += w * q[i];
        sum += w;
      }
      // A vertex out of reach of its bones has a zero sum and keeps its position instead of being
      // divided by zero.
      if (sum > 0)
        for (int i = 0; i < 3; ++i) p[i] = a[i] / sum;
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_SlowSkinHandLoop)->Unit(benchmark::kMillisecond);

void BM_FastSkin(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    for (int v = 0; v < kVertices; ++v) {
      double p[3] = {rig.points[3 * v], rig.points[3 * v + 1], rig.points[3 * v + 2]};
      DeformSkinVertexFast(rig.fast.data(), kBones, v, p, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_FastSkin)->Unit(benchmark::kMillisecond);

void BM_FastSkinHandLoop(benchmark::State& state) {
  Rig rig;
  std::array<int, kBones> cursor{};
  for (auto _ : state) {
    // The cursors return to the start for each pass. Left at the list ends, they would make every
    // later pass skip all the blending.
    cursor.fill(0);
    for (int v = 0; v < kVertices; ++v) {
      double p[3] = {rig.points[3 * v], rig.points[3 * v + 1], rig.points[3 * v + 2]};
      MatrixTransformPoint(rig.fast[0].meshMatrix, p);
      double a[3] = {0, 0, 0}, sum = 0;
      for (int b = 0; b < kBones; ++b) {
        const std::vector<SkinWeightEntry>& list = rig.lists[b];
        // The size test comes first, as a finished list has no entry to read. A cursor moves on
        // only when its entry matches, so a bone waits until its next vertex comes up.
        if (cursor[b] >= static_cast<int>(list.size()) || list[cursor[b]].vertex != v) continue;
        const double w = list[cursor[b]++].weight;
        double q[3] = {p[0], p[1], p[2]};
        MatrixTransformPoint(rig.fast[b].boneMatrix, q);
        for (int i = 0; i < 3; ++i) a[i] += w * q[i];
        sum += w;
      }
      if (sum > 0)
        for (int i = 0; i < 3; ++i) p[i] = a[i] / sum;
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_FastSkinHandLoop)->Unit(benchmark::kMillisecond);

}  // namespace
