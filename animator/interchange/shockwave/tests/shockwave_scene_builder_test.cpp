// The scene builder: every name the export gives (patterns, wildcard,
// unique element names, counters in the file), its recipes as the file
// shows them through the tests' own reader, and its failures as the
// engine's codes and texts.
#include "animator/interchange/shockwave/shockwave_scene_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "base/env_exception.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

namespace {

// Runs the builder on scene elements and reads the result back from the written file. Plain()
// gives an element the full chain of entries that a node needs, so a test can look at names and
// parents without a real mesh.
class ShockWaveBuilderTest : public ShockWaveSceneTest {
 protected:
  // A plain node's recipe: the placeholder quad, one material and shader.
  static std::uint32_t Plain(ShockWaveSceneBuilder& b, const Element* e) {
    // Each step needs the ids of earlier ones: the shader takes the material, the style takes the
    // model and the shader, and the node takes the model and the style. The node's id is returned
    // for calls such as HideNode and SetNodeMatrix.
    auto group = b.MakeMeshGroup(1);
    U3D::MeshDescription d;
    // Only the sizes are given; the tests using this recipe look at names, parents and node
    // settings, not at the geometry.
    d.faces = 2, d.positions = 4, d.normals = 4;
    EXPECT_EQ(group->Mesh(0)->Allocate(d), U3D::kOk);
    const std::uint32_t model = b.CompileModel(e, *group, nullptr);
    const std::uint32_t material = b.AddMaterial(e, 0, nullptr);
    const std::uint32_t shader = b.AddShader(e, material, nullptr);
    const std::uint32_t style = b.AddStyle(e, model, {shader});
    return b.AddModelNode(e, model, style);
  }
};

TEST_F(ShockWaveBuilderTest, NamesFollowThePatternsAndTheElementNamingTable) {
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  Element* cube = Group("Cube");
  Element* body = Group("Body");
  Element* arm = Group("Arm", body);
  Element* cam = Group("Cam");
  // A second element with a name already in use. It is asked for after the first, so it becomes
  // Cube_1 in names built from it.
  Element* second = Group("Cube");
  // A reference into the builder, so setting `lookupOnly` further down changes how `b` itself
  // names things.
  ShockWaveNaming& n = b.naming;
  const struct {
    std::string got, expected;
  } cases[] = {
      {n.NodeName(cube), "Cube_node"},          {n.LightName(cube), "Cube_light"},
      {n.StyleName(cube), "Cube_style"},        {n.ShaderName(cube), "Cube_shader"},
      {n.MotionName(cube), "Cube_motion"},      {n.MaterialName(cube, 0), "Cube_0_material"},
      {n.MaterialName(cube, 1), "Cube_1_material"}, {b.ElementName(cube), "Cube"},
      {n.BoneName(body, arm), "Body_Arm_bone"}, {n.ViewName(cam), "DefaultView"},
      {n.NodeName(second), "Cube_1_node"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  // A custom view pattern with the wildcard names the camera.
  settings.patterns[kShockWaveViewPattern] = "*_cam";
  // A new builder is made to take up the changed pattern. The wildcard stands for the element's
  // name, so "*_cam" gives "Cam_cam" for Cam.
  ShockWaveSceneBuilder custom(settings);
  EXPECT_EQ(custom.naming.ViewName(cam), "Cam_cam");
  // Without useCustomNames the record's patterns are not taken.
  settings.useCustomNames = false;
  // The view pattern is still "*_cam" in the settings here, so the default name shows that the
  // flag alone decides.
  EXPECT_EQ(ShockWaveSceneBuilder(settings).naming.ViewName(cam), "DefaultView");
  // Looking up only: an element never registered gives the pattern alone.
  n.lookupOnly = true;
  EXPECT_EQ(n.NodeName(Group("Never")), "_node");
  // An element registered earlier keeps its full name in this mode.
  EXPECT_EQ(n.NodeName(cube), "Cube_node");
}

TEST_F(ShockWaveBuilderTest, APatternWithoutWildcardGivesEntriesOfOneNameMadeUniqueInTheFile) {
  ShockWaveSettings settings;
  settings.patterns[kShockWaveNodePattern] = "N";
  ShockWaveSceneBuilder b(settings);
  Element* a = Group("A");
  Element* c = Group("C");
  // The order decides who gets the plain name: A's node is written as N, and C's, coming second,
  // as N_1.
  Plain(b, a);
  Plain(b, c);
  const u3d_reference::File f = Written(b);
  ASSERT_NE(f.Node("N"), nullptr);
  ASSERT_NE(f.Node("N_1"), nullptr);
  // The node's own name no longer tells whose it is, so the model it refers to is checked instead.
  EXPECT_EQ(f.Node("N_1")->resource, "C");
  // Both shaders of one name, both found under their file names.
  EXPECT_EQ(f.shaders.count("A_shader"), 1u);
}

TEST_F(ShockWaveBuilderTest, NodesHangBelowTheirParentsAndLightsAndViewsBelowTheirCarriers) {
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  Element* parent = Group("Parent");
  Element* child = Group("Child", parent);
  // The parent's node has to be there before the child's is added; its id is kept for the two
  // calls below.
  const std::uint32_t p = Plain(b, parent);
  Plain(b, child);
  b.HideNode(p);
  Atlas::Matrix4 m;
  // Row 3 holds the translation, so this moves the node 2.5 along x. In the flat matrix read from
  // the file that is element 3 * 4 + 0 = 12.
  m.m[3][0] = 2.5;
  b.SetNodeMatrix(p, m);
  // AddLight and AddView return references into the builder, so values set after the call still
  // reach the file, which is written later.
  U3D::LightResource& light = b.AddLight(child);
  light.type = 3;
  U3D::Node& view = b.AddView(child);
  view.fieldOfView = 40;
  const u3d_reference::File f = Written(b);
  const u3d_reference::NodeRecord* parentNode = f.Node("Parent_node");
  ASSERT_NE(parentNode, nullptr);
  // An element without a parent in the scene is placed below the export's root node.
  EXPECT_EQ(parentNode->parent, "sw3d_root");
  EXPECT_EQ(parentNode->visibility, 0u);
  // Hiding shows up twice in the file: as visibility 0 and as a metadata entry.
  EXPECT_EQ(parentNode->meta, (u3d_reference::Pairs{{"sw3d_visibility", "none"}}));
  EXPECT_EQ(parentNode->matrix[12], 2.5f);
  EXPECT_EQ(f.Node("Child_node")->parent, "Parent_node");
  EXPECT_EQ(f.Node("Child_node")->visibility, 3u);
  EXPECT_EQ(f.Node("Child_light")->parent, "Child_node");
  EXPECT_EQ(f.lights.at("Child").type, 3);
  EXPECT_EQ(f.Node("DefaultView")->parent, "Child_node");
  // The view's node hangs below its carrier, while the view itself names the root node.
  EXPECT_EQ(f.views.at("DefaultView"), "sw3d_root");
}

TEST_F(ShockWaveBuilderTest, AMissingNameIsResourceNotFoundAndCodesCarryTheirTexts) {
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  Element* orphan = Group("Orphan");
  try {
    // The element exists in the scene but was never given a node. The failure line after the call
    // is reached only if nothing is thrown.
    b.NodeOf(orphan);
    ADD_FAILURE() << "no node yet";
  } catch (const ShockWaveEngineX& x) {
    EXPECT_EQ(x.Code(), 13);
    EXPECT_STREQ(x.what(), "Resource not found");
  }
  EXPECT_THROW(b.MotionOf(orphan), ShockWaveEngineX);
  // No element at all is not an error, unlike an element without a node: it gives id 0.
  EXPECT_EQ(b.NodeOf(nullptr), 0u) << "the scene root";
  const struct {
    // Codes without a text of their own, here 16 and 0, fall back to "Undefined".
    std::int32_t code;
    const char* text;
  } texts[] = {{2, "Out of memory"}, {11, "File write failed"}, {12, "File read failed"}, {14, "Subsystem (video card or other device) out of memory"}, {16, "Undefined"}, {0, "Undefined"}};
  for (const auto& t : texts) EXPECT_STREQ(ShockWaveEngineX(t.code).what(), t.text) << t.code;
  // A failed result's low 16 bits.
  EXPECT_EQ(ShockWaveEngineX(U3D::Failure(U3D::kCodeWriteFailed)).Code(), 11);
}

// The cancel key pressed after a number of polls.
class CancelAfter final : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  // Counts first and then compares, so with a limit of 2 the first two polls pass and the third
  // throws.
  void User_CheckCancel() override {
    if (++polls > pollsBeforeCancel) throw User_KeyCancelX();
  }
  // The default limit of 1 << 30 polls is far beyond what a test reaches, so nothing is cancelled
  // until a test lowers it.
  int polls = 0, pollsBeforeCancel = 1 << 30;
};

// The same mesh is compiled twice, first to the end and then with a cancel on the third poll. The
// counts after the second run show what a compile leaves behind when an exception passes through
// it.
TEST_F(ShockWaveBuilderTest, ALongCompileReportsItsProgressAndTheCancelKeyStopsIt) {
  CancelAfter cancel;
  RecordingFeedback feedback;
  BusyCursor::Install(&cancel);
  UserFeedback::Install(&feedback);
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  Element* e = Group("Big");
  auto group = b.MakeMeshGroup(1);
  U3D::MeshDescription d;
  // Enough faces for three progress reports, 100 apart, in the phase of 250 expected below.
  d.faces = 350, d.positions = 3, d.normals = 3;
  ASSERT_EQ(group->Mesh(0)->Allocate(d), U3D::kOk);
  b.CompileModel(e, *group, nullptr);
  EXPECT_EQ(feedback.phases, (std::vector<std::int32_t>{250}));
  EXPECT_EQ(feedback.progress, (std::vector<std::int32_t>{0, 100, 200}));
  EXPECT_EQ(feedback.pops, 1);
  // The first compile has already used up polls, so the counter starts again before the limit is
  // lowered.
  cancel.polls = 0;
  cancel.pollsBeforeCancel = 2;
  EXPECT_THROW(b.CompileModel(e, *group, nullptr), User_KeyCancelX);
  // The second compile had opened its phase before it was stopped, so there are two phases, and
  // each must have been popped.
  EXPECT_EQ(feedback.phases.size(), 2u);
  EXPECT_EQ(feedback.pops, 2) << "the phase goes with the compile";
  // The one model is from the first compile.
  EXPECT_EQ(b.Scene().Count(U3D::kModelPalette), 1u) << "a cancelled compile enters nothing";
  // Both services are locals of this test, so they are removed before they go out of scope.
  BusyCursor::Install(nullptr);
  UserFeedback::Install(nullptr);
}

}  // namespace
