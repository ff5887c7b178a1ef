// Displacement by a shader: each vertex moved by the vector the shader
// answers, and an answer that is no number leaving the vertex in place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/Source/Displacement.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "shader_fixture.h"

namespace {

class ShaderDisplacementTest : public ShaderTest {
 protected:
  // The record sizes must be set before the first Add, since GetNewCoord makes its vertices in
  // this group. Both vertices start at whole coordinates, so any later offset comes from the
  // shader alone.
  void SetUp() override {
    ShaderTest::SetUp();
    file_ = ShaderFile("probe");
    group_ = Group();
    SetRecordSizes(group_, kFacetBaseSize, kCoordBaseSize);
    a_ = Add(0, 0, 5);
    b_ = Add(1, 2, 6);
  }
  Coord* Add(double x, double y, double z) {
    Coord* c = GetNewCoord(group_);
    c->position[0] = x, c->position[1] = y, c->position[2] = z;
    return c;
  }
  std::int32_t file_ = 0;
  GroupRec* group_ = nullptr;
  Coord* a_ = nullptr;
  Coord* b_ = nullptr;
};

TEST_F(ShaderDisplacementTest, EachVertexMovesByTheShadersVector) {
  ProbeParameters p = Probed(kShaderDisplaces);
  p.displacement[0] = 0.5f, p.displacement[2] = -1;
  Override o;
  o.amount = 0.5f;
  ASSERT_NE(Open(group_, file_, p, o), nullptr);
  EXPECT_EQ(DisplaceVertices(group_), 0u);
  EXPECT_EQ(probe_.shadeCalls, 2) << "once per vertex";
  EXPECT_DOUBLE_EQ(a_->position[0], 0.25);
  EXPECT_DOUBLE_EQ(a_->position[2], 4.5);
  EXPECT_DOUBLE_EQ(b_->position[0], 1.25);
  EXPECT_DOUBLE_EQ(b_->position[1], 2);
  EXPECT_DOUBLE_EQ(b_->position[2], 5.5);
}

TEST_F(ShaderDisplacementTest, AnAnswerThatIsNoNumberLeavesTheVertexWhereItWas) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    ProbeParameters p = Probed(kShaderDisplaces);
    p.displacement[1] = bad;
    ShaderInstance* s = Open(group_, file_, p, Override{});
    ASSERT_NE(s, nullptr);
    // The result counts the vertices whose answer was refused: both here, none in the test above.
    EXPECT_EQ(DisplaceVertices(group_), 2u);
    EXPECT_DOUBLE_EQ(a_->position[1], 0);
    EXPECT_DOUBLE_EQ(b_->position[1], 2);
    // The whole vector is dropped, not just its bad component.
    for (double x : b_->position) EXPECT_TRUE(std::isfinite(x));
    group_->attachments = group_->lastAttachment = nullptr;  // the next shader alone
  }
}

}  // namespace
