// A group's materials from its surface channels at time 0, and a group's
// mesh conversion (a group without a countable triangle kept as a plain
// node with its children below it).
#include "animator/interchange/shockwave/shockwave_materials.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_group_mesh.h"
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/materials/material_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

namespace {

// The luminance mode of the group's surface.
class Surfaces final : public MaterialRecordServices {
 public:
  // Gives each record the default values, so the fields this stub never sets keep their defaults
  // whatever the element is.
  void MaterialInit(MaterialRecord* record) override { *record = MaterialRecord{}; }
  // Element and time are ignored: each read reports the mode the test stored in `luminance`, and
  // no other field is touched.
  void Surface_ReadRecord(MaterialRecord* record, const Element*, double) override { record->ltpe = luminance; }
  void Surface_WriteRecord(const MaterialRecord&, Element*, std::int32_t) override {}
  void MaterialRecordToFactRecords(const MaterialRecord&, MaterialAttributes*, UnitColorRecord*) override {}
  void MaterialRecordFromFactRecords(MaterialRecord*, const MaterialAttributes*, const UnitColorRecord*,
                                     std::int32_t) override {}
  // Set it before the materials are built. The first test uses 1 and expects a white emissive
  // colour.
  std::int32_t luminance = 0;
};

class ShockWaveGroupTest : public ShockWaveSceneTest {
 protected:
  // A test installs a pointer to its own local Surfaces, which is gone by the time this runs. The
  // pointer is cleared before the base class tears down the scene, so nothing there can call
  // through it.
  void TearDown() override {
    MaterialRecords::Install(nullptr);
    ShockWaveSceneTest::TearDown();
  }
};

// Two table colours and one texture layer go in, and two material and shader pairs are read back
// from the written file. The factors are chosen so that each result shows a different case:
// scaling down, a factor above 1, a factor of 0 and a value taken unchanged.
TEST_F(ShockWaveGroupTest, MaterialColoursComeFromTheSurfaceChannelsScaledByTheirFactors) {
  Surfaces surfaces;
  surfaces.luminance = 1;
  MaterialRecords::Install(&surfaces);
  Element* g = Group("Body");
  // The factor on the diffuse colour, which itself comes from the colour table: 255 * 0.5 = 127.5,
  // cut to 127 in the expectation below.
  WithValue(ChannelOf(g, 2210), 0.5);
  WithValue(ChannelOf(g, 2330), 0.8);
  // A factor above 1 must not brighten the specular colour: blue 30 is expected back as 30, not as
  // 60.
  WithValue(ChannelOf(g, 2410), 2.0);
  WithValue(ChannelOf(g, 2270), 0);
  WithValue(ChannelOf(g, 2090), 0.25);
  // The specular colour while bit 31 is clear. It differs from the colour of 2010 in each
  // component, so the result tells which channel was read.
  Colour(g, 2040, 10, 20, 30);
  // Not black, so that the black ambient colour below has to come from the factor of 0 and not
  // from an unset colour.
  Colour(g, 2030, 200, 200, 200);
  Colour(g, 2010, 40, 50, 60);
  // Bit 31 of the surface option word takes the specular colour from 2010.
  Group_Record(g)->material.optionWord &= ~(1u << 31);
  // One material is made per table entry, numbered by its index: red becomes Body_0_material and
  // green Body_1_material.
  ShockWaveColourTable table;
  table.Add({255, 0, 0});
  table.Add({0, 255, 0});
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  ShockWaveTextureLayer layer;
  // Refers to the texture by its position in the builder: the one added just below is the first,
  // hence 0.
  layer.textureId = 0;
  // One pixel of three bytes. The vector is a temporary, so its bytes are gone once this statement
  // ends.
  b.AddTexture("tex.png", 1, 1, 3, std::vector<std::uint8_t>{1, 2, 3}.data());
  const std::vector<std::uint32_t> shaders = ShockWaveMaterials(b, g, table, {layer});
  ASSERT_EQ(shaders.size(), 2u);
  const u3d_reference::File f = Written(b);
  const u3d_reference::MaterialRecord& red = f.materials.at("Body_0_material");
  EXPECT_FLOAT_EQ(red.diffuse[0], 127 / 255.0f);
  EXPECT_EQ(red.diffuse[1], 0.0f);
  EXPECT_FLOAT_EQ(red.opacity, 0.8f);
  EXPECT_FLOAT_EQ(red.specular[2], 30 / 255.0f) << "a factor of 2 leaves the colour";
  EXPECT_EQ(red.ambient[0], 0.0f) << "a factor of 0 makes it black";
  EXPECT_FLOAT_EQ(red.reflectivity, 0.25f);
  EXPECT_EQ(red.emissive[0], 1.0f) << "luminance mode 1: white";
  EXPECT_FLOAT_EQ(f.materials.at("Body_1_material").diffuse[1], 127 / 255.0f);
  // The same group is built again with the bit set. A fresh builder keeps the first run's entries
  // out of the second file, so the material is again named Body_0_material; blue is now 60, from
  // channel 2010.
  Group_Record(g)->material.optionWord |= 1u << 31;
  ShockWaveSceneBuilder again(settings);
  ShockWaveMaterials(again, g, table, {});
  EXPECT_FLOAT_EQ(Written(again).materials.at("Body_0_material").specular[2], 60 / 255.0f);
  ASSERT_EQ(f.shaders.size(), 2u);
  // The shader name has no index of its own, so the second shader of the group is told apart by
  // the counter _1. It must point to the second material, not the first.
  const u3d_reference::ShaderRecord& s = f.shaders.at("Body_shader_1");
  EXPECT_EQ(s.material, "Body_1_material");
  ASSERT_EQ(s.layers.size(), 1u);
  EXPECT_EQ(s.layers[0].texture, "tex.png");
  EXPECT_EQ(s.layers[0].blendFunction, 1);
  EXPECT_EQ(s.meta, (u3d_reference::Pairs{{"sw3d_flags", "0x10003"}}));
}

// An empty group is a hidden plain node; the cube below it keeps it as its
// parent.  A cube with a display mesh is a mesh of its quads.
TEST_F(ShockWaveGroupTest, AnEmptyGroupIsAPlainNodeAndItsChildCubeHangsBelowIt) {
  Element* empty = Group("Empty");
  Element* cube = Group("Cube", empty);
  // The test keeps ownership of the quad and the group only gets the raw pointer, so `owned` has
  // to outlive the conversion.
  const std::unique_ptr<GroupDisplayMesh> owned = UnitQuad();
  Group_SetModel(cube, owned.get());
  ShockWaveSettings settings;
  settings.normalsMode = 1;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  // The parent goes in before the child, so that its node exists when the cube is hung below it.
  ShockWaveGroupMesh(b, empty, true);
  ShockWaveGroupMesh(b, cube, true);
  const u3d_reference::File f = Written(b);
  ASSERT_NE(f.Node("Empty_node"), nullptr);
  EXPECT_EQ(f.Node("Empty_node")->visibility, 0u);
  EXPECT_EQ(f.Node("Cube_node")->parent, "Empty_node");
  EXPECT_EQ(f.Node("Cube_node")->visibility, 3u);
  // The quad is split into 2 triangles, and with a normal for each corner that makes 2 * 3 = 6
  // normals.
  EXPECT_EQ(f.meshes.at("Cube").faces.size(), 2u);
  EXPECT_EQ(f.meshes.at("Cube").normalCount, 6u) << "crease mode: one normal per corner";
  // Detached because `owned` frees the mesh at the end of the test body, before the fixture tears
  // down the scene that holds the group.
  Group_SetModel(cube, nullptr);
}

// A static export shows a skinned group as its skin has it now: the
// deformed cache's positions, the faces counted on the display mesh.
TEST_F(ShockWaveGroupTest, AStaticExportWritesADeformedGroupsCurrentPositions) {
  Element* body = Group("Body");
  auto owned = std::make_unique<GroupDisplayMesh>();
  owned->vertices = VertexList_New(12, 0);
  for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
    owned->vertices->PushBack(p.data());
  owned->faceSet = std::make_unique<PolygonSet>();
  owned->faceSet->Add({0, 1, 2}, {255, 255, 0, 0}, 0, Fxyz{});
  Group_SetModel(body, owned.get());
  // The display triangle made three times as large and lifted to z = 2. Its second point is (3, 0,
  // 2) instead of (1, 0, 0), so the exported positions show which list they came from.
  std::unique_ptr<VertexList> deformed(VertexList_New(12, 0));
  for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 2}, {3, 0, 2}, {0, 3, 2}}) deformed->PushBack(p.data());
  // The skin has no bones: it only marks the group as skinned. The deformed positions are put into
  // the cache by hand below, without running a deformation.
  SkinData skin;
  Element_SetSkin(body, &skin);
  Group_Record(body)->vertexCache.list = deformed.get();
  Group_Record(body)->vertexCache.state = 1;
  ShockWaveSettings settings;
  settings.normalsMode = 1;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  ShockWaveGroupMesh(b, body, true);
  // Unhooks the locals before they go out of scope. It is done before the file is written, so the
  // positions expected below must already have been taken in by the conversion.
  Group_Record(body)->vertexCache.list = nullptr;
  Element_SetSkin(body, nullptr);
  Group_SetModel(body, nullptr);
  const u3d_reference::File f = Written(b);
  const u3d_reference::MeshRecord& m = f.meshes.at("Body");
  ASSERT_EQ(m.faces.size(), 1u);
  EXPECT_EQ(m.positions, (std::vector<float>{0, 0, 2, 3, 0, 2, 0, 3, 2}));
}

}  // namespace
