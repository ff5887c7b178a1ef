// Element conversions: the scene root's mirror, the local matrix against
// the parent, a plain node's hidden placeholder quad, and the light types.
#include "animator/interchange/shockwave/shockwave_element_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_services.h"
#include "animator/elements/light_services.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/handoff/light_render_services.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/light_display_services.h"
#include "animator/interchange/shockwave/shockwave_export.h"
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

// Small scenes are turned into Shockwave 3D data, written out and read back through the reference
// reader, and the checks look at the nodes, meshes, lights and views found in the result. Most
// tests call one conversion on a ShockWaveSceneBuilder and pass it to Written; one runs the whole
// export through a temporary file. The fixtures stack: the camera fixture adds the camera kind and
// a headless screen to this one, and the light fixture adds the light kind to that. Elements need
// their kind installed first, so each SetUp runs its base before its own additions.
class ShockWaveConversionTest : public ShockWaveSceneTest {
 protected:
  // Writes the stored world matrix directly, so a test can give parent and child unrelated world
  // matrices and the local one has to be derived from them.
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
  // An element without a parent has its world matrix as its local one; the root's mirror is not
  // worked into it.
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(ShockWaveLocalMatrix(parent), p));

  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  ShockWavePlainNode(b, parent, true);
  ShockWavePlainNode(b, child, true);
  const u3d_reference::File f = Written(b);
  // Only x is negated, so a point at x = 3 below the root ends up at -3. The nodes underneath keep
  // their unmirrored local matrices.
  const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<float>(f.Node("sw3d_root")->matrix, f.Node("sw3d_root")->matrix + 16),
            std::vector<float>(mirror, mirror + 16));
  const u3d_reference::NodeRecord* node = f.Node("Child_node");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent, "Parent_node");
  EXPECT_EQ(node->visibility, 0u);
  EXPECT_EQ(node->meta, (u3d_reference::Pairs{{"sw3d_visibility", "none"}}));
  // The file holds the matrix row by row as floats, so row r, column k is at 4 * r + k.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(node->matrix[4 * r + k], float(local.m[r][k]));
  // The mesh goes by the element's bare name, while its node adds _node and its material adds
  // _0_material.
  const u3d_reference::MeshRecord& quad = f.meshes.at("Child");
  ASSERT_EQ(quad.faces.size(), 2u);
  // A unit square round the origin in the plane z = 0, with its corners running round the edge
  // from the upper left.
  EXPECT_EQ(quad.positions, (std::vector<float>{-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, -0.5f, 0}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.normals[3 * i + 2], -1.0f);
  // The second triangle closes the square through corners 2, 3 and 0. Seen from +z it runs
  // clockwise, which agrees with the normals along -z.
  EXPECT_EQ(std::vector<std::uint32_t>(quad.faces[1].position, quad.faces[1].position + 3),
            (std::vector<std::uint32_t>{2, 3, 0}));
  EXPECT_EQ(f.materials.count("Child_0_material"), 1u);
  // In animated mode the node keeps the identity.
  ShockWaveSceneBuilder animated(settings);
  ShockWavePlainNode(animated, parent, false);
  // Element 12 is the x translation. The parent's world matrix has 1 there, so a 0 shows that its
  // matrix was left out.
  EXPECT_EQ(Written(animated).Node("Parent_node")->matrix[12], 0.0f);
}

TEST_F(ShockWaveConversionTest, LightTypesMapToTheU3DTypes) {
  const struct {
    std::int16_t type;
    bool set;
    std::uint8_t u3d;
  } cases[] = {{1, true, 2}, {2, true, 1}, {3, true, 2}, {4, true, 0}, {5, true, 3}, {6, true, 2}, {0, false, 0}, {7, false, 0}};
  for (const auto& c : cases) {
    // 99 is none of the expected results, so a call that reports success without writing its
    // output fails the check.
    std::uint8_t out = 99;
    EXPECT_EQ(ShockWaveLightType(c.type, &out), c.set) << c.type;
    if (c.set) EXPECT_EQ(out, c.u3d) << c.type;
  }
}

}  // namespace

namespace {

// The active camera's view: below its plain node, turned half round y,
// with the field of view of its lens (180 for a lens of 0) and the
// background switched on.
// The camera kind installed, on the headless screen its records need.
class ShockWaveCameraTest : public ShockWaveConversionTest {
 protected:
  void SetUp() override {
    ShockWaveConversionTest::SetUp();
    screen_.Start();
    Cameras_Install();
  }
  // The scene is torn down first, while the camera kind and the screen are still there.
  void TearDown() override {
    ShockWaveConversionTest::TearDown();
    Cameras_Uninstall();
    screen_.Stop();
  }
  HeadlessDialogScreen screen_;
};

TEST_F(ShockWaveCameraTest, TheActiveCamerasViewHangsBelowItsPlainNodeTurnedHalfRound) {
  Element* camera = Add(kKindCamera);
  Element_SetName(camera, FWStr<63>("Cam"));
  ASSERT_NE(Camera_Record(camera), nullptr);
  WithValue(ChannelOf(camera, 2000), 0);
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  // This one call makes both the plain node Cam_node and the view below it.
  ShockWaveCameraView(b, camera, true);
  const u3d_reference::File f = Written(b);
  const u3d_reference::NodeRecord* view = f.Node("DefaultView");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent, "Cam_node");
  EXPECT_EQ(f.Node("Cam_node")->visibility, 0u);
  // Half a turn round y flips x and z and leaves y alone, so the diagonal is -1, 1, -1.
  EXPECT_NEAR(view->matrix[0], -1, 1e-6);
  EXPECT_NEAR(view->matrix[10], -1, 1e-6);
  EXPECT_EQ(view->matrix[5], 1.0f);
  EXPECT_EQ(view->fieldOfView, 180.0f) << "a lens of 0";
  // The pairs are compared in order, so a change in the order in which they are written fails here
  // too.
  EXPECT_EQ(view->meta, (u3d_reference::Pairs{{"sw3d_setting", "-1"}, {"sw3d_attribute_4000", "1"},
                                              {"sw3d_background", "0 0 0 0"}}));
}

// A lens above 0 gives the camera's own angle of view; with option bit 0
// the background is channel 3070's colour; a camera that is not the active
// one goes out as a plain node with no view.
TEST_F(ShockWaveCameraTest, TheViewTakesTheLensAngleAndBackgroundAndOtherCamerasArePlainNodes) {
  Element* camera = Add(kKindCamera);
  Element_SetName(camera, FWStr<63>("Cam"));
  WithValue(ChannelOf(camera, 2000), 50);
  // Sets bit 0 and keeps the camera's other options.
  Camera_Record(camera)->renderOptionBits |= 1u;
  // The camera kind makes its background channel.
  Channel* background = Channel_FindById(Element_GetChannels(camera), 3070);
  ASSERT_NE(background, nullptr);
  // Alpha comes first; the other three bytes are 51/255 = 0.2, 102/255 = 0.4 and 204/255 = 0.8,
  // the numbers expected in the view's background.
  const std::uint8_t argb[4] = {255, 51, 102, 204};
  // Both the keyed and the current value are set, so the result does not depend on which of them
  // the export reads.
  Channel_StoreValue(background, KeyAll, ValueTypeColour, argb);
  Channel_StoreCurrent(background, ValueTypeColour, argb);
  Element* other = Add(kKindCamera);
  Element_SetName(other, FWStr<63>("Other"));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("shockwave_camera_" + std::to_string(::getpid()) + ".w3d");
  ShockWaveSettings settings;
  // Without a name list the run leaves one file to remove.
  settings.writeNameList = false;
  settings.exportAnimation = false;
  // The whole export is run because it is what tells the active camera, passed first, from the
  // others in the scene.
  ShockWaveExport(camera, settings, Atlas::FS_Locator(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  const u3d_reference::File f = Checked({std::istreambuf_iterator<char>(in), {}});
  // Removed before the first ASSERT, so a failed check leaves no file behind.
  std::filesystem::remove(path);
  const u3d_reference::NodeRecord* view = f.Node("DefaultView");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent, "Cam_node");
  // The expected angle comes from the camera's own functions. The bounds below make sure that it
  // is a real angle and not the 180 of a lens of 0.
  const double angle = CameraFieldOfView(camera, CameraLensToDisplay(camera, 50));
  EXPECT_GT(angle, 0);
  EXPECT_LT(angle, 180);
  EXPECT_FLOAT_EQ(view->fieldOfView, float(angle));
  EXPECT_EQ(view->meta.back(), (std::pair<std::string, std::string>{"sw3d_background", "0.2 0.4 0.8 1"}));
  ASSERT_NE(f.Node("Other_node"), nullptr);
  EXPECT_EQ(f.Node("Other_node")->type, 0xFFFFFF22u);
  EXPECT_EQ(f.Node("Other_node")->visibility, 0u);
  // Exactly one view in the file means that the second camera did not add its own.
  int views = 0;
  for (const u3d_reference::NodeRecord& n : f.nodes) views += n.type == 0xFFFFFF24;
  EXPECT_EQ(views, 1);
}

// The light kind installed beside the camera kind.
class ShockWaveLightTest : public ShockWaveCameraTest {
 protected:
  void SetUp() override {
    ShockWaveCameraTest::SetUp();
    Lights_Install();
  }
  // The elements are deleted while the light kind is still installed, so no light outlives its
  // kind. The two service slots are cleared before the camera fixture takes down the rest.
  void TearDown() override {
    ElementList_DeleteAll();
    Lights_Uninstall();
    LightRender::Install(nullptr);
    LightDisplays::Install(nullptr);
    ShockWaveCameraTest::TearDown();
  }
};

// Each light type as its U3D type, below the light's plain node, with the
// colour of channel 2050 and, for a spot, the angle of channel 2010.
TEST_F(ShockWaveLightTest, LightsCarryTheirTypeColourAndSpotAngle) {
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  // Indexed by type - 1, since the light types start at 1.
  const std::uint8_t expected[6] = {2, 1, 2, 0, 3, 2};
  for (std::int16_t type = 1; type <= 6; ++type) {
    Element* light = Add(kKindLight);
    Element_SetName(light, FWStr<63>(("L" + std::to_string(type)).c_str()));
    static_cast<LightElement*>(light)->type = type;
    Channel* colour = Channel_FindById(Element_GetChannels(light), 2050);
    ASSERT_NE(colour, nullptr);
    const std::uint8_t argb[4] = {255, 51, 102, 204};
    Channel_StoreValue(colour, KeyAll, ValueTypeColour, argb);
    Channel_StoreCurrent(colour, ValueTypeColour, argb);
    // Each light gets the angle 30, spot or not, so the 0 expected from the other types shows that
    // the angle is written for spots alone.
    WithValue(ChannelOf(light, 2010), 30);
    ShockWaveLight(b, light, true);
  }
  const u3d_reference::File f = Written(b);
  for (int type = 1; type <= 6; ++type) {
    const std::string name = "L" + std::to_string(type);
    SCOPED_TRACE(name);
    // Three names belong to one light: for type 5 the resource is L5, the node that uses it
    // L5_light, and the plain node above that L5_node.
    const u3d_reference::LightRecord& l = f.lights.at(name);
    EXPECT_EQ(l.type, expected[type - 1]);
    EXPECT_FLOAT_EQ(l.colour[0], 0.2f);
    EXPECT_FLOAT_EQ(l.colour[1], 0.4f);
    EXPECT_FLOAT_EQ(l.colour[2], 0.8f);
    EXPECT_EQ(l.spotAngle, type == 5 ? 30.0f : 0.0f);
    ASSERT_NE(f.Node(name + "_light"), nullptr);
    EXPECT_EQ(f.Node(name + "_light")->parent, name + "_node");
    EXPECT_EQ(f.Node(name + "_light")->resource, name);
  }
}

}  // namespace
