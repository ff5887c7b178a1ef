// Element conversions: the scene root's mirror, the local matrix against
// the parent, a plain node's hidden placeholder quad, and the light types.
#include "animator/interchange/shockwave/shockwave_element_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

class ShockWaveConversionTest : public ShockWaveSceneTest {
 protected:
  static void SetWorld(Element* e, const Atlas::Matrix4& m) { e->transform.m[kWorldMatrixIndex] = m; }
};

TEST_F(ShockWaveConversionTest, PlainNodesAreHiddenQuadsWithTheLocalMatrixBelowTheMirroredRoot) {
  Element* parent = Group("Parent");
  Element* child = Group("Child", parent);
  Atlas::Matrix4 p, c;
  Atlas::MatrixTranslate(p, 1, 2, 3);
  Atlas::MatrixScale(c, 2, 2, 2);
  Atlas::MatrixTranslate(c, 4, 0, 0);
  SetWorld(parent, p);
  SetWorld(child, c);
  // world(child) = local x world(parent).
  const Atlas::Matrix4 local = ShockWaveLocalMatrix(child);
  Atlas::Matrix4 back;
  Atlas::MatrixMultiply(local, p, back);
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(back, c));
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(ShockWaveLocalMatrix(parent), p));

  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  ShockWavePlainNode(b, parent, true);
  ShockWavePlainNode(b, child, true);
  const u3d_reference::File f = Written(b);
  const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<float>(f.Node("sw3d_root")->matrix, f.Node("sw3d_root")->matrix + 16),
            std::vector<float>(mirror, mirror + 16));
  const u3d_reference::NodeRecord* node = f.Node("Child_node");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent, "Parent_node");
  EXPECT_EQ(node->visibility, 0u);
  EXPECT_EQ(node->meta, (u3d_reference::Pairs{{"sw3d_visibility", "none"}}));
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(node->matrix[4 * r + k], float(local.m[r][k]));
  const u3d_reference::MeshRecord& quad = f.meshes.at("Child");
  ASSERT_EQ(quad.faces.size(), 2u);
  EXPECT_EQ(quad.positions, (std::vector<float>{-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, -0.5f, 0}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.normals[3 * i + 2], -1.0f);
  EXPECT_EQ(std::vector<std::uint32_t>(quad.faces[1].position, quad.faces[1].position + 3),
            (std::vector<std::uint32_t>{2, 3, 0}));
  EXPECT_EQ(f.materials.count("Child_0_material"), 1u);
  // In animated mode the node keeps the identity.
  ShockWaveSceneBuilder animated(settings);
  ShockWavePlainNode(animated, parent, false);
  EXPECT_EQ(Written(animated).Node("Parent_node")->matrix[12], 0.0f);
}

TEST_F(ShockWaveConversionTest, LightTypesMapToTheU3DTypes) {
  const struct {
    std::int16_t type;
    bool set;
    std::uint8_t u3d;
  } cases[] = {{1, true, 2}, {2, true, 1}, {3, true, 2}, {4, true, 0}, {5, true, 3}, {6, true, 2}, {0, false, 0}, {7, false, 0}};
  for (const auto& c : cases) {
    std::uint8_t out = 99;
    EXPECT_EQ(ShockWaveLightType(c.type, &out), c.set) << c.type;
    if (c.set) EXPECT_EQ(out, c.u3d) << c.type;
  }
}

}  // namespace
