// A triangle's model file morphed by a set of two records, towards the
// triangle written moved along x and along y by the program's own writer,
// each at an amount of 0.5: the renderer process morphs the group to the
// points the program shows, and the project saved and reopened keeps the
// set, its records, targets and amount channels and morphs the same.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "deform_calls.h"
#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/project_operations.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/transform_access.h"
#include "base/files/fs_locator.h"

namespace {

namespace fs = std::filesystem;
using deform_calls::Walked;
using Points = std::vector<std::array<double, 3>>;

// The undeformed corners in vertex order. Both the fresh list in ShownAt and the expected values
// index into this, so its order and size must match the vertices of the imported triangle.
const Points kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Build makes the scene that both tests share, and ShownAt gives the points each test compares
// against: the first with what the renderer process logged, the second with the same call after a
// reopen. The match mode outlives a single test, so SetUp keeps the value it finds and TearDown
// puts it back, even after a fatal assertion.
class MorphedRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.outputFlags &= ~((1u << 6) | (1u << 5) | (1u << 3));  // no maps: the scene has none
  }
  void SetUp() override {
    RenderedSceneTest::SetUp();
    mode_ = MorphMatchMode();
  }
  void TearDown() override {
    MorphMatchMode() = mode_;
    RenderedSceneTest::TearDown();
  }
  static void GoTo(std::int32_t frame) {
    SceneEvaluation::Require("scene").Scene_EvaluateAt(Time_FrameToTime(frame), Time_FrameToTime(frame), false);
  }
  // Sets the x and y of the translation row outright rather than adding to them, and leaves z and
  // the rest of the matrix as they were. A second call with 0, 0 therefore undoes a move only for
  // a group that stood at x = y = 0.
  static void MoveWorld(Element* group, double x, double y) {
    TransformRecord moved;
    Element_CopyMatrixCache(group, &moved);
    moved.m[kWorldMatrixIndex].m[3][0] = x;
    moved.m[kWorldMatrixIndex].m[3][1] = y;
    Element_SetMatrixCache(group, moved);
  }
  // The triangle written where the move puts it, as an export does.
  Atlas::FS_Locator Target(const char* name, double x, double y) {
    MoveWorld(triangle_, x, y);
    const fs::path file = folder_ / name;
    // The world-space export bakes the moved matrix into the written points, so the move has to
    // come before the write. A non-fatal check is used because a fatal one cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(WriteObjectFile(Atlas::FS_Locator(file.c_str()), {triangle_}, kObjectListGiven, kExportWorldSpace));
    MoveWorld(triangle_, 0, 0);
    // By now the triangle is back at the origin, so the next target is offset from there and not
    // from the previous target.
    return Atlas::FS_Locator(file.c_str());
  }
  // The triangle, its model file's set of two records at 0.5 each, and a
  // Taper of amount 0 over it, so that the renderer's walk shows the
  // points it morphed.
  void Build() {
    triangle_ = ImportTriangle("triangle.fact");
    ASSERT_NE(triangle_, nullptr);
    Element* model = triangle_->modelFile;
    ASSERT_NE(model, nullptr);
    const Atlas::FS_Locator right = Target("right.fact", 2, 0), up = Target("up.fact", 0, 2);
    // Set before any record is added, since the records are read from their files under this mode;
    // the targets hold the same triangle, so its vertices pair up by order.
    MorphMatchMode() = kMatchOrder;
    const FWStr<15> name("Grow");
    MorphSet* set = NewMorphSet(&name, model, true);
    Element_SetDeformations(model, set);
    for (const Atlas::FS_Locator* file : {&right, &up}) {
      MorphRecord* record = MorphSetAddRecordFromFile(set, file, true);
      ASSERT_NE(record, nullptr) << LastAlert();
      ASSERT_NE(record->amountChannel, 0);
      // The amount goes into a channel of the model file, not into the record, which is why the
      // reopened project is checked for that channel as well.
      SetDouble(model, record->amountChannel, 0.5);
    }
    // A context the group already has is kept; a new one is made only when there is none.
    if (!Element_GetDeformerData(triangle_)) Element_SetDeformerData(triangle_, NewDeformerContext(triangle_));
    DeformerNode* still = DeformRegionAddWithDeformer(Element_GetDeformerData(triangle_), Atlas::MakeFourCC("TAPR"),
                                                      "Still", {-1, -1, -1}, {2, 2, 1});
    ASSERT_NE(still, nullptr);
    still->record.settings.amount = 0;
    DeformerStoreAmount(Element_GetDeformerData(triangle_), still, 1, false);
  }
  // The program's morphed points at the frame, through the display meshes'
  // morph of a group's positions.
  static Points ShownAt(Element* group, std::int32_t frame) {
    // The scene is evaluated at the frame before the morph is asked for. The list starts from the
    // unmorphed corners on each call and is changed in place, so repeated calls do not pile up
    // offsets.
    GoTo(frame);
    auto list = std::make_unique<CVertexListVec<Cxyz>>();
    for (const auto& p : kTriangle) list->PushBack(p.data());
    DisplayMeshServices& meshes = DisplayMeshes::Require("display meshes");
    EXPECT_TRUE(meshes.MeshApplyMorphPoints(group, group->modelFile, 2, nullptr, list.get()));
    Points out;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      double v[4];
      list->Get(i, v);
      out.push_back({v[0], v[1], v[2]});
    }
    return out;
  }

  Element* triangle_ = nullptr;
  // Only a starting value: SetUp overwrites it before a test body runs.
  std::int32_t mode_ = 1;
};

TEST_F(MorphedRenderTest, TheRendererMorphsTheGroupToTheProgramsPoints) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "morphed.prj").c_str()))) << LastAlert();
  UseTestOutput();
  Build();
  ASSERT_FALSE(HasFailure());
  const Points shown = ShownAt(triangle_, 1);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Each target lies 2 away along one axis and counts half, so the two records add up to 0.5 * 2
    // = 1 in x and 1 in y. Corner (1, 0, 0) is shown at (2, 1, 0).
    EXPECT_NEAR(shown[i][0], kTriangle[i][0] + 1, 1e-9) << i;
    EXPECT_NEAR(shown[i][1], kTriangle[i][1] + 1, 1e-9) << i;
  }

  HandOffFramesOneAndTwo(DEFORM_CLIENT_PATH);
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(ControlBytes().find("MORF"), std::string::npos) << "the targets travel to the renderer";
  // Clears any earlier log, so the calls read below can only come from this run.
  fs::remove(Renderer() / "DeformCalls.txt");
  const std::string log = RunHost();
  EXPECT_TRUE(WIFEXITED(status_)) << status_;
  EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;

  const std::vector<Walked> walked = deform_calls::ReadCalls(Renderer() / "DeformCalls.txt");
  ASSERT_FALSE(walked.empty());
  ASSERT_EQ(walked[0].calls.size(), kTriangle.size());
  // The point before the taper is the one the morph produced. Calls are matched by their vertex
  // number, not by their place in the log.
  for (const deform_calls::Call& c : walked[0].calls) {
    ASSERT_GE(c.before.size(), 3u);
    const auto& expected = shown[std::size_t(c.vertex)];
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(c.before[std::size_t(k)], expected[std::size_t(k)], 1e-6) << "vertex " << c.vertex;
  }
}

TEST_F(MorphedRenderTest, TheSetSavedAndReopenedMorphsToTheSamePoints) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "morphed.prj").c_str()))) << LastAlert();
  Build();
  ASSERT_FALSE(HasFailure());
  const Points before = ShownAt(triangle_, 1);
  auto* set = static_cast<MorphSet*>(Element_GetDeformations(triangle_->modelFile));
  // The folder and channel ids are copied out as plain numbers because the set goes away with the
  // scene; after FreeScene neither set nor triangle_ may be used, and the group is looked up
  // afresh.
  const std::int32_t folder = set->channelFolder;
  std::vector<std::int32_t> channels;
  for (Atlas::ObjectNode* r = set->records; r; r = r->next) channels.push_back(static_cast<MorphRecord*>(r)->amountChannel);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();

  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(group->modelFile, nullptr);
  auto* back = static_cast<MorphSet*>(Element_GetDeformations(group->modelFile));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back->name.CString()), "Grow");
  EXPECT_EQ(back->channelFolder, folder);
  EXPECT_EQ(back->owner, group->modelFile);
  ASSERT_EQ(MorphSetRecordCount(back), 2);
  for (std::int32_t n = 1; n <= 2; ++n) {
    // Records are counted from 1 and the saved ids from 0, hence n - 1; this also checks that the
    // records kept their order.
    MorphRecord* r = MorphSetRecordAt(back, n);
    EXPECT_EQ(r->amountChannel, channels[std::size_t(n - 1)]);
    EXPECT_NE(Channel_FindById(Element_GetChannels(group->modelFile), r->amountChannel), nullptr);
    ASSERT_EQ(Atlas::ObjectNodeCount(r->targets), 1);
    // The target must point at the group of the reopened scene, so the link was made again on
    // loading.
    EXPECT_EQ(static_cast<MorphTarget*>(r->targets)->group, group);
  }
  const Points after = ShownAt(group, 1);
  for (std::size_t i = 0; i < before.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i][std::size_t(k)], before[i][std::size_t(k)], 1e-9) << i;
}

}  // namespace
