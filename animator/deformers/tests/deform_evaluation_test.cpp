// The direct evaluator against the stream walk, the suspension flag, and
// the stream the writer makes of a live context.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "base/byte_order.h"
#include "base/math/matrix4.h"

namespace {

using deformers_test::DeformersTest;

class DeformEvaluationTest : public DeformersTest {
 protected:
  // One region (y 0 to 10) holding a 90° Bend and a Taper of 50.
  DeformerContext* BendAndTaper(DeformPoint rotation = {0, 0, 0}) {
    DeformerContext* c = NewDeformerContext(nullptr);
    contexts_.push_back(c);
    DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, "R", {0.5, 0, 0}, rotation, {-1, 0, -1}, {1, 10, 1});
    DeformRegionUpdateMatrices(r->record, &c->origin);
    DeformerNode* bend = DeformerNodeNew(c, r, nullptr, 4);
    bend->record.settings.amount = 90;
    DeformerNode* taper = DeformerNodeNew(c, r, nullptr, 3);
    taper->record.settings.amount = 50;
    taper->record.settings.taper = {1, 0};
    taper->record.settings.deformed[2] = 1;
    return c;
  }
  static std::vector<std::uint8_t> StreamOf(const DeformerContext& c) {
    GeometryBuffer b;
    DeformerObjectPass(b, c, nullptr);
    return b.Take();
  }
};

TEST_F(DeformEvaluationTest, DirectAndStreamEvaluatorsAgree) {
  DeformerContext* c = BendAndTaper();
  std::vector<std::uint8_t> stream = StreamOf(*c);
  const double points[][3] = {{0, 5, 0}, {0.3, 9.5, -0.2}, {0.5, 12, 0.5}, {0, -3, 0}, {2, 4, 0.1}};
  for (const auto& p : points) {
    double direct[3] = {p[0], p[1], p[2]}, walked[3] = {p[0], p[1], p[2]};
    ASSERT_EQ(DeformPointDirect(c, -1, direct, nullptr, nullptr), 0);
    ASSERT_EQ(DeformElementIfEnabled(&stream, -1, walked, nullptr, nullptr), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(direct[k], walked[k], 1e-9) << p[1] << " axis " << k;
  }
  // Normals: the two methods differ in their steps, not in where they point.
  double point[3] = {0.2, 5, 0}, n1[3] = {1, 0, 0}, q[3] = {0.2, 5, 0}, n2[3] = {1, 0, 0};
  DeformPointDirect(c, 0, point, nullptr, n1);
  DeformElementIfEnabled(&stream, 0, q, n2, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(n1[k], n2[k], 1e-3) << k;
}

TEST_F(DeformEvaluationTest, TurnedRegionsTurnNormalsToo) {
  // A region turned 90° about z: the direct evaluator must bend the normal
  // in region space, as the stream walk does.
  DeformerContext* c = BendAndTaper({0, 0, 90});
  std::vector<std::uint8_t> stream = StreamOf(*c);
  double p[3] = {-5, 0.5, 0}, n1[3] = {0, 1, 0}, q[3] = {-5, 0.5, 0}, n2[3] = {0, 1, 0};
  DeformPointDirect(c, 0, p, nullptr, n1);
  DeformElementIfEnabled(&stream, 0, q, n2, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(n1[k], n2[k], 1e-3) << k;
}

TEST_F(DeformEvaluationTest, SuspensionOffRegionsAndFlatBoxes) {
  DeformerContext* c = BendAndTaper();
  std::vector<std::uint8_t> stream = StreamOf(*c);
  SetDeformationSuspended(true);
  double p[3] = {0, 10, 0}, n[3] = {1, 0, 0};
  Atlas::Matrix4 frame;
  frame.m[0][1] = 7;
  EXPECT_EQ(DeformPointDirect(c, 0, p, &frame, n), 0);
  EXPECT_EQ(DeformElementIfEnabled(&stream, 0, p, n, nullptr), 0);
  EXPECT_EQ(p[1], 10);
  EXPECT_EQ(n[0], 1);
  EXPECT_TRUE(frame.Equals(Atlas::Matrix4{}));
  SetDeformationSuspended(false);
  EXPECT_EQ(stream[4], 0);  // not converted while suspended

  c->firstRegion->record.settings.flags = kRegionOff;
  DeformPointDirect(c, 0, p, nullptr, nullptr);
  EXPECT_EQ(p[1], 10);
  // The writer leaves the switched-off region out of the stream.
  EXPECT_EQ(StreamOf(*c).size(), 88u);

  // A flat box gives no step for normals: they keep their value.
  c->firstRegion->record.settings.flags = 0;
  c->firstRegion->record.settings.box.minimum = c->firstRegion->record.settings.box.maximum = {0, 0, 0};
  double q[3] = {0.5, 3, 0}, m[3] = {0.6, 0.8, 0};
  DeformPointDirect(c, 0, q, &frame, m);
  EXPECT_EQ(m[0], 0.6);
  EXPECT_EQ(m[1], 0.8);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(frame.m[0][k]));
}

TEST_F(DeformEvaluationTest, FramesComeBackSquareAndOfUnitLength) {
  DeformerContext* c = BendAndTaper();
  c->firstRegion->firstDeformer->next->record.settings.amount = 0;  // the bend alone
  double p[3] = {0.5, 5, 0};
  Atlas::Matrix4 frame;
  ASSERT_EQ(DeformPointDirect(c, 0, p, &frame, nullptr), 0);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(std::hypot(frame.m[a][0], frame.m[a][1], frame.m[a][2]), 1.0, 1e-9);
    for (int b = a + 1; b < 3; ++b) {
      const double dot = frame.m[a][0] * frame.m[b][0] + frame.m[a][1] * frame.m[b][1] + frame.m[a][2] * frame.m[b][2];
      EXPECT_NEAR(dot, 0.0, 1e-9) << a << b;
    }
  }
  // The most deformed axis (y, along the arc) keeps its direction: 45° up.
  EXPECT_NEAR(frame.m[1][0], std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(frame.m[1][1], std::sqrt(0.5), 1e-3);
}

TEST_F(DeformEvaluationTest, TheWriterShipsTheContextAsTheGoldenLayout) {
  DeformerContext* c = NewContext();
  DeformerNode* n = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("BEND"), "Region name", {-1, 0, -1}, {1, 10, 1});
  ASSERT_NE(n, nullptr);
  n->record.settings.amount = 90;
  std::vector<std::uint8_t> s = StreamOf(*c);
  ASSERT_EQ(s.size(), 1076u);
  EXPECT_EQ(Atlas::LoadBE32(s.data() + 8), 1076u);
  for (std::size_t i = 92; i < 124; ++i) EXPECT_EQ(s[i], 0) << "the region's name is not shipped";
  EXPECT_EQ(s[496 + 24], 1);
  EXPECT_EQ(s[496 + 25], 1);
  double p[3] = {0, 10, 0};
  ASSERT_EQ(DeformElementIfEnabled(&s, 0, p, nullptr, nullptr), 0);
  EXPECT_NEAR(p[0], 1800.0 / (90.0 * 3.141592653589793), 1e-9);
}

}  // namespace
