/*
 * Runs the mesh passes on one- to three-vertex lists, with doubles installed as the global deform
 * and skin services in place of the real ones. Each double changes a point by a fixed, easily
 * recognised amount, so an expected value shows which service ran, in which mode, and whether a
 * matrix was applied before it. The fixture installs the deform double before a test and removes
 * it afterwards; the skin test does the same for its own double. Lists are edited in place, so
 * consecutive calls on one list add up.
 */
#include "animator/files/display_mesh_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/deformers/mesh_deform_services.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/element.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"

namespace {

// The size is the byte size of one stored element (12, 16 or 24 here), while values go in and come
// out as four doubles whatever that size is.
std::unique_ptr<VertexList> List(std::int32_t size, std::vector<std::array<double, 4>> values) {
  auto list = VertexList_New(size, std::int32_t(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) list->Set(std::int32_t(i), values[i].data());
  return list;
}

std::array<double, 4> At(const VertexList& list, std::int32_t i) {
  std::array<double, 4> v;
  list.Get(i, v.data());
  return v;
}

// Morphs add (1, 2, 3) times the weight and record what they saw; the
// deformers add 10 to x and fail at a chosen vertex.
class DeformDouble : public MeshDeformServices, public MorphPointEvaluator {
 public:
  double Morph_CurrentWeight(Element*) override { return weight; }
  double Morph_WeightAt(Element*, double time) override { return time; }
  std::unique_ptr<MorphPointEvaluator> Morph_NewEvaluator(Element*, Element*, std::int32_t mode, const VertexList*,
                                                          double w) override {
    // The mode is recorded when an evaluator is made, not per point, so modes holds one entry for
    // each evaluator requested, in the order requested.
    modes.push_back(mode);
    struct Forward : MorphPointEvaluator {
      DeformDouble* d;
      double w;
      void Evaluate(std::int32_t i, double v[4]) override {
        // Recorded before the point changes, so seen holds the fourth component exactly as the
        // pass handed it over.
        d->seen.push_back(v[3]);
        v[0] += w, v[1] += 2 * w, v[2] += 3 * w;
        (void)i;
      }
    };
    auto e = std::make_unique<Forward>();
    e->d = this;
    e->w = w;
    return e;
  }
  void Evaluate(std::int32_t, double[4]) override {}
  bool Deformers_HasEntries(const DeformerContext*) override { return true; }
  // Mode 1 moves the point and leaves the normal alone; another mode flips the normal's z and
  // leaves the point alone. A failing vertex returns before either is changed.
  bool DeformPointDirect(DeformerContext*, DeformerContext*, Element*, std::int32_t mode, std::int32_t vertex,
                             double point[3], double normal[3]) override {
    if (vertex == failAt) return false;
    if (mode == 1) point[0] += 10;
    else normal[2] = -normal[2];
    return true;
  }
  // Adds 1 to y and ignores the last argument, so the per-point passes can be told apart from the
  // morphs and from DeformPointDirect.
  void DeformElementIfEnabled(DeformerContext*, double value[3], const double*) override { value[1] += 1; }

  double weight = 0;
  // No vertex has index -1, so by default none fails.
  std::int32_t failAt = -1;
  std::vector<std::int32_t> modes;
  std::vector<double> seen;
};

class MeshPassTest : public ::testing::Test {
 protected:
  void SetUp() override { MeshDeforms::Install(&deforms_); }
  // The double is a member of the fixture and dies with it, so the global service pointer has to
  // be reset first.
  void TearDown() override { MeshDeforms::Install(nullptr); }
  DeformDouble deforms_;
  Element element_;
};

TEST_F(MeshPassTest, AMorphOfWeightZeroLeavesTheListAlone) {
  auto list = List(24, {{1, 1, 1, 1}});
  Atlas::Matrix4 move;
  Atlas::MatrixTranslate(move, 5, 0, 0);
  // The weight is still 0, so the call reports false and skips the matrix as well: the point stays
  // at 1 instead of moving by 5.
  EXPECT_FALSE(MeshApplyMorphPoints(&element_, &element_, 2, &move, list.get()));
  EXPECT_EQ(At(*list, 0), (std::array<double, 4>{1, 1, 1, 1}));

  deforms_.weight = 0.5;
  auto four = List(16, {{0, 0, 0, 0.25}});
  EXPECT_TRUE(MeshApplyMorphPoints(&element_, &element_, 2, &move, four.get()));
  // The point goes 0 + 5 through the matrix, then 0.5 times (1, 2, 3) is added. Unlike the
  // deformer pass below, this one leaves its result in the matrix's space.
  EXPECT_EQ(At(*four, 0), (std::array<double, 4>{5.5, 1, 1.5, 0.25}));
  EXPECT_EQ(deforms_.seen, (std::vector<double>{0.25}));  // four floats pass their w
}

TEST_F(MeshPassTest, MorphsTakeVerticesAndNormalsInTheirModes) {
  deforms_.weight = 1;
  auto vertices = List(12, {{0, 0, 0, 1}});
  auto normals = List(12, {{0, 0, 1, 1}});
  EXPECT_TRUE(MeshApplyMorph(&element_, &element_, true, nullptr, vertices.get(), normals.get()));
  // One evaluator in mode 2 for the vertices, then one in mode 4 for the normals.
  EXPECT_EQ(deforms_.modes, (std::vector<std::int32_t>{2, 4}));
  Atlas::Extent bounds(3);
  auto v2 = List(24, {{0, 0, 0, 1}, {1, 1, 1, 1}});
  auto n2 = List(24, {{0, 0, 1, 1}, {0, 0, 1, 1}});
  // The double returns the time itself as the weight, so passing a time gives weight 2 here even
  // though deforms_.weight is 1.
  const double time = 2.0;
  EXPECT_TRUE(MeshApplyMorphNormalized(&element_, &element_, false, &time, nullptr, v2.get(), n2.get(), &bounds));
  const auto n = At(*n2, 0);
  // Weight 2 turns (0, 0, 1) into (2, 4, 7), whose squared length is 69, so a length of 1 shows
  // the normals were rescaled after the morph.
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
  // z is 1 + 3 * 2.
  EXPECT_EQ(At(*v2, 1)[2], 7.0);
}

TEST_F(MeshPassTest, DeformersRunInTheMatrixSpaceAndStopAtAFailure) {
  auto vertices = List(24, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
  Atlas::Matrix4 scale;
  Atlas::MatrixScale(scale, 2, 2, 2);
  EXPECT_TRUE(MeshApplyDeformers(nullptr, 1, nullptr, &element_, &scale, vertices.get(), nullptr));
  // Scaled by 2, moved by 10, scaled back: + 5.
  EXPECT_EQ(At(*vertices, 2)[0], 7.0);

  deforms_.failAt = 1;
  auto again = List(24, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
  EXPECT_FALSE(MeshApplyDeformers(nullptr, 1, nullptr, &element_, nullptr, again.get(), nullptr));
  // Vertices before the failing one keep their change and later ones are not visited: 0 has become
  // 10, while vertex 2 is still at 2. The pass does not roll back.
  EXPECT_EQ(At(*again, 0)[0], 10.0);
  EXPECT_EQ(At(*again, 2)[0], 2.0);

  auto normals = List(12, {{0, 0, 1, 1}});
  auto points = List(12, {{0, 0, 0, 1}});
  deforms_.failAt = -1;
  // In mode 2 the double flips the normal only, so the point must come back at 0.
  EXPECT_TRUE(MeshApplyDeformers(nullptr, 2, nullptr, &element_, nullptr, points.get(), normals.get()));
  EXPECT_EQ(At(*normals, 0)[2], -1.0);
  EXPECT_EQ(At(*points, 0)[0], 0.0);
}

class SkinDouble : public SkinServices {
 public:
  bool Skin_HasBoneTable(Element*, int table) override { return table <= tables; }
  void Skin_Prepare(Element*) override { ++prepared; }
  void BoneWeightTransform(Element*, int table, std::int32_t, double point[3]) override {
    // The shift depends on the table, so z tells which table was used: 100 for the first, 200 for
    // the second.
    point[2] += 100 * table;
  }
  void BoneWeightTransformNormals(Element*, int, std::int32_t, double point[3], double normal[3]) override {
    point[2] += 1000;
    normal[0] = 1;
  }
  int tables = 2;
  int prepared = 0;
};

TEST_F(MeshPassTest, SkinsMoveVerticesByTheirBoneTable) {
  SkinDouble skins;
  Skins::Install(&skins);
  auto vertices = List(24, {{1, 2, 3, 1}});
  // Without an element the pass reports false and leaves the list alone; the next call still
  // starts from (1, 2, 3).
  EXPECT_FALSE(MeshApplySkin(nullptr, nullptr, vertices.get(), nullptr));
  Atlas::Matrix4 move;
  Atlas::MatrixTranslate(move, 1, 0, 0);
  EXPECT_TRUE(MeshApplySkin(&element_, &move, vertices.get(), nullptr));
  // x is 1 + 1 from the matrix and z is 3 + 100 from table 1.
  EXPECT_EQ(At(*vertices, 0), (std::array<double, 4>{2, 2, 103, 1}));
  EXPECT_TRUE(MeshApplySkinPoints(&element_, nullptr, vertices.get()));
  // MeshApplySkinPoints goes through table 2: 103 + 200.
  EXPECT_EQ(At(*vertices, 0)[2], 303);
  skins.tables = 1;  // no second table: points stay
  EXPECT_TRUE(MeshApplySkinPoints(&element_, nullptr, vertices.get()));
  EXPECT_EQ(At(*vertices, 0)[2], 303);
  // Three calls returned true but Skin_Prepare ran twice, so a successful call does not by itself
  // mean that it ran.
  EXPECT_EQ(skins.prepared, 2);
  // The double is local to this test and TearDown resets only the deform services, so it is
  // uninstalled before it goes out of scope.
  Skins::Install(nullptr);
}

TEST_F(MeshPassTest, PerPointDeformation) {
  auto vertices = List(12, {{0, 0, 0, 1}});
  auto normals = List(12, {{0, 0, 1, 1}});
  MeshDeformPoints(nullptr, vertices.get());
  MeshDeformNormals(nullptr, vertices.get(), normals.get());
  // Read after both calls: the normals pass is given the vertices too but must not move them a
  // second time.
  EXPECT_EQ(At(*vertices, 0)[1], 1.0);
  EXPECT_EQ(At(*normals, 0)[1], 1.0);
}

}  // namespace
