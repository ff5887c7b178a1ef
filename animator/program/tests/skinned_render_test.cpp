// A cylinder skinned to two bones along its axis in the started program:
// the group and the bones selected and bound through the skin dialog's
// Bind, the upper bone turned by 45 degrees at frame 2; the renderer
// process walks the program's streams to the program's skinned points at
// both frames, and the project saved and reopened skins to the same points.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/skin_dialog/skin_dialog.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/files/object_file_format.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/program/tests/deform_calls.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/selection.h"
#include "base/files/chunk_io.h"
#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;
using deform_calls::Bytes;
using deform_calls::Walked;
using Points = std::vector<std::array<double, 3>>;

constexpr int kRings = 8, kAround = 12;

// The cylinder of radius 1 from z = 0 to z = 7: 8 rings of 12 points as
// doubles, the sides as quads.
void WriteCylinderFile(const fs::path& path) {
  using namespace FactIds;
  using rendered_scene::WhiteFacet;
  Points points;
  for (int r = 0; r < kRings; ++r)
    for (int a = 0; a < kAround; ++a) {
      const double angle = 2 * M_PI * a / kAround;
      points.push_back({std::cos(angle), std::sin(angle), double(r)});
    }
  std::vector<ObjectPolygon> facets;
  for (int r = 0; r + 1 < kRings; ++r)
    for (int a = 0; a < kAround; ++a) {
      const std::int32_t p = r * kAround + a + 1, q = r * kAround + (a + 1) % kAround + 1;
      facets.push_back(WhiteFacet({p, q, q + kAround, p + kAround}));
    }
  const float box[6] = {-1, -1, 0, 1, 1, float(kRings - 1)};
  rendered_scene::WriteGroupObjectFile(path, box, std::int32_t(points.size()), facets, [&](Atlas::Strm_Stream& s) {
    ChunkScope c(s, kDCOR);
    for (const auto& p : points)
      for (double v : p) Atlas::Strm_WriteDouble(s, v);
    c.Complete();
  });
}

class SkinnedRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.outputFlags &= ~((1u << 6) | (1u << 5) | (1u << 3));  // no maps: the scene has none
  }
  void TearDown() override {
    // The fixture runs no start-up steps: the dialog made here goes here.
    if (madeDialog_) SkinDialogShutdown();
    RenderedSceneTest::TearDown();
  }
  static void GoTo(std::int32_t frame) {
    SceneEvaluation::Require("scene").Scene_EvaluateAt(Time_FrameToTime(frame), Time_FrameToTime(frame), false);
  }
  // A bone of length 3.5 at height z, deforming.
  Element* Bone(double z) {
    Element* bone = EffectorCreateFor(nullptr);
    EXPECT_NE(bone, nullptr);
    Element_ConvertSubtype(bone, kEffectorSubtypeBone);
    bone->kindData.optionWord |= 1;
    SetThree(bone, 1010, 0, 0, z);
    SetDouble(bone, 2010, 3.5);
    SetDouble(bone, 2020, 1);
    return bone;
  }
  // The cylinder and its bones, selected and bound as a user does: the
  // group's skin dialog opened, then its Bind.
  void BuildAndBind() {
    cylinder_ = Import("cylinder.fact", WriteCylinderFile);
    ASSERT_NE(cylinder_, nullptr);
    lower_ = Bone(0);
    upper_ = Bone(3.5);
    TurnUpperBone();
    GoTo(1);
    Selection_Reset();
    for (Element* e : {cylinder_, lower_, upper_}) Selection_Add(e);
    SkinCommandServices* skins = SkinCommands::Get();
    ASSERT_NE(skins, nullptr) << "the program installs the skin commands";
    if (!SkinDialog()) {
      ASSERT_TRUE(SkinDialogStartup());
      madeDialog_ = true;
    }
    skins->SkinDialog_Open(cylinder_);
    DFWDialogSkin* dialog = SkinDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsVisible());
    dialog->DoControl(dialog->ViewMngr().FindViewById(13));
    ASSERT_NE(Element_GetSkin(cylinder_), nullptr) << LastAlert();
    EXPECT_TRUE(EffectorFindSkinBinding(lower_, cylinder_));
    EXPECT_TRUE(EffectorFindSkinBinding(upper_, cylinder_));
  }
  // The upper bone's turn: still at frame 1, 45 degrees at frame 2.
  void TurnUpperBone() {
    Channel* turn = Channel_FindById(Element_GetChannels(upper_), 1130);
    ASSERT_NE(turn, nullptr);
    const double still = 0, turned = 45;
    Channel_SetKeyAtFrame(turn, 1, ValueTypeDouble, &still);
    Channel_SetKeyAtFrame(turn, 2, ValueTypeDouble, &turned);
  }
  // The program's skinned points at the frame, through the display meshes'
  // blend, the table the group follows.
  static Points SkinnedAt(Element* group, std::int32_t frame) {
    GoTo(frame);
    SkinServices& skins = Skins::Require("skins");
    skins.Skin_Prepare(group);
    const int table = group->attachments.empty() ? 1 : 2;  // as the display meshes choose
    Points out;
    for (int r = 0; r < kRings; ++r)
      for (int a = 0; a < kAround; ++a) {
        const double angle = 2 * M_PI * a / kAround;
        double p[3] = {std::cos(angle), std::sin(angle), double(r)};
        skins.BoneWeightTransform(group, table, std::int32_t(out.size()), p);
        out.push_back({p[0], p[1], p[2]});
      }
    return out;
  }
  static double Farthest(const Points& a, const Points& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      d = std::max(d, std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]));
    return d;
  }

  Element* cylinder_ = nullptr;
  Element* lower_ = nullptr;
  Element* upper_ = nullptr;
  bool madeDialog_ = false;
};

TEST_F(SkinnedRenderTest, TheRendererSkinsTheBoundCylinderToTheProgramsPointsAtBothFrames) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "skinned.prj").c_str()))) << LastAlert();
  UseTestOutput();
  BuildAndBind();
  ASSERT_FALSE(HasFailure());
  const Points frames[2] = {SkinnedAt(cylinder_, 1), SkinnedAt(cylinder_, 2)};
  EXPECT_LT(Farthest(frames[0], SkinnedAt(cylinder_, 1)), 1e-12) << "the pose at the bind leaves the points";
  EXPECT_GT(Farthest(frames[0], frames[1]), 0.5) << "the turned bone takes the upper rings along";

  HandOffFramesOneAndTwo(DEFORM_CLIENT_PATH);
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(ControlBytes().find("SKND"), std::string::npos) << "the skin travels in the stream";
  fs::remove(Renderer() / "DeformCalls.txt");
  const std::string log = RunHost();
  EXPECT_TRUE(WIFEXITED(status_)) << status_;
  EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;
  EXPECT_EQ(log.find("RRTN"), std::string::npos) << log;

  const std::vector<Walked> walked = deform_calls::ReadCalls(Renderer() / "DeformCalls.txt");
  ASSERT_EQ(walked.size(), 2u) << "one stream a frame";
  for (std::size_t f = 0; f < walked.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    ASSERT_EQ(walked[f].calls.size(), std::size_t(kRings * kAround));
    for (const deform_calls::Call& c : walked[f].calls) {
      ASSERT_EQ(c.result, 0);
      ASSERT_GE(c.after.size(), 3u);
      const auto& expected = frames[f][std::size_t(c.vertex)];
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.after[std::size_t(k)], expected[std::size_t(k)], 1e-9) << "vertex " << c.vertex;
    }
  }
}

TEST_F(SkinnedRenderTest, TheSkinSavedAndReopenedSkinsToTheSamePoints) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "skinned.prj").c_str()))) << LastAlert();
  BuildAndBind();
  ASSERT_FALSE(HasFailure());
  SkinData* skin = Element_GetSkin(cylinder_);
  skin->thresholdOn = 0;
  skin->maxInfluences = 3;
  SkinData_Invalidate(skin);
  const Points before = SkinnedAt(cylinder_, 2);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  SkinData* reopened = Element_GetSkin(group);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->thresholdOn, 0);
  EXPECT_EQ(reopened->maxInfluences, 3);
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 2);
  for (std::int32_t n : {1, 2}) EXPECT_TRUE(EffectorFindSkinBinding(Element_NthOfKind(kKindEffector, n), group));
  EXPECT_LT(Farthest(before, SkinnedAt(group, 2)), 1e-9);
}

// A motion-blurred frame carries the skin twice: its frame stream with the
// bones at the frame, its blur stream with them where the frame's
// evaluation left them at the blur sample.  The walk of each gives the
// program's skinned points at that time.
TEST_F(SkinnedRenderTest, TheBlurStreamSkinsTheCylinderWithTheBonesAtTheBlurSample) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "blurred.prj").c_str()))) << LastAlert();
  BuildAndBind();
  ASSERT_FALSE(HasFailure());
  const Points frames[2] = {SkinnedAt(cylinder_, 1), SkinnedAt(cylinder_, 2)};
  ASSERT_GT(Farthest(frames[0], frames[1]), 0.5);
  DeformRenderServices& render = DeformRender::Require("deformer streams");
  // Frame 2 and its blur sample at frame 1, then frame 1 and its sample at
  // frame 2 (the first frame looks ahead).
  for (const auto& [frame, sample] : {std::pair{2, 1}, std::pair{1, 2}}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const double time = Time_FrameToTime(frame), blurTime = Time_FrameToTime(sample);
    SceneEvaluation::Require("scene").Scene_EvaluateAt(time, blurTime, true);
    render.RebuildGroupGeometry(cylinder_, time, blurTime);
    for (const bool blur : {false, true}) {
      std::vector<std::uint8_t> bytes;
      ASSERT_TRUE(render.GeometryBufferBuildForElement(cylinder_, blur, 0, &bytes));
      const Points& expected = frames[(blur ? sample : frame) - 1];
      for (int r = 0; r < kRings; ++r)
        for (int a = 0; a < kAround; ++a) {
          const std::int32_t v = r * kAround + a;
          const double angle = 2 * M_PI * a / kAround;
          double p[3] = {std::cos(angle), std::sin(angle), double(r)};
          ASSERT_EQ(ParseDeformationData(bytes.data(), bytes.size(), v, p, nullptr, nullptr), 0);
          for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(p[k], expected[std::size_t(v)][std::size_t(k)], 1e-9)
                << (blur ? "blur" : "frame") << " stream, vertex " << v << " axis " << k;
        }
    }
  }
}

// The same cylinder with its bones below it, deformed by a Bones region
// instead of a skin: the renderer walks each frame's stream to the points
// the program's own deformation gives.
TEST_F(SkinnedRenderTest, ABonesRegionRendersTheCylinderAsTheProgramDeformsItAtBothFrames) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "bones.prj").c_str()))) << LastAlert();
  UseTestOutput();
  cylinder_ = Import("cylinder.fact", WriteCylinderFile);
  ASSERT_NE(cylinder_, nullptr);
  lower_ = Bone(0);
  upper_ = Bone(3.5);
  for (Element* bone : {lower_, upper_}) Element_AttachToParent(bone, cylinder_, false);
  Element_RenumberHierarchy();
  TurnUpperBone();
  if (!Element_GetDeformerData(cylinder_)) Element_SetDeformerData(cylinder_, NewDeformerContext(cylinder_));
  DeformerContext* context = Element_GetDeformerData(cylinder_);
  ASSERT_NE(DeformRegionAddWithDeformer(context, Atlas::MakeFourCC("KNTB"), "Bones", {-2, -2, -1}, {2, 2, 8}),
            nullptr);

  HandOffFramesOneAndTwo(DEFORM_CLIENT_PATH);
  ASSERT_FALSE(HasFailure());
  fs::remove(Renderer() / "DeformCalls.txt");
  const std::string log = RunHost();
  EXPECT_TRUE(WIFEXITED(status_)) << status_;
  EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;

  const std::vector<Walked> walked = deform_calls::ReadCalls(Renderer() / "DeformCalls.txt");
  ASSERT_EQ(walked.size(), 2u) << "one stream a frame";
  Atlas::Matrix4 into, back;
  Element_GetCachedMatrix0(cylinder_, &into);
  ASSERT_TRUE(Atlas::MatrixInvert(into, back));
  Points frames[2];
  for (std::size_t f = 0; f < walked.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    GoTo(std::int32_t(f + 1));
    DeformersLoadChannels(context);
    DeformersGetBones(context, cylinder_);
    ASSERT_EQ(walked[f].calls.size(), std::size_t(kRings * kAround));
    frames[f].assign(walked[f].calls.size(), {});
    for (const deform_calls::Call& c : walked[f].calls) {
      ASSERT_EQ(c.result, 0);
      ASSERT_GE(c.after.size(), 3u);
      ASSERT_GE(c.vertex, 0);
      ASSERT_LT(std::size_t(c.vertex), frames[f].size());
      double direct[3] = {c.before[0], c.before[1], c.before[2]};
      Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], into);
      ASSERT_EQ(DeformPointDirect(context, c.vertex, direct, nullptr, nullptr), 0);
      Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], back);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.after[std::size_t(k)], direct[k], 1e-9) << "vertex " << c.vertex << " axis " << k;
        frames[f][std::size_t(c.vertex)][std::size_t(k)] = c.after[std::size_t(k)];
      }
    }
  }
  EXPECT_GT(Farthest(frames[0], frames[1]), 0.5) << "the turned bone takes the upper rings along";
}

}  // namespace
