// Skinned groups in animated exports: a cylinder bound to two bones goes
// out with its skeleton, its per-vertex weights as the skin blend weighs
// them and one track per bone keyed from the bone's move since the bind,
// all read back from the file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/interchange/shockwave/shockwave_export.h"
#include "animator/interchange/shockwave/shockwave_skin_bones.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/rigging/bone_weight_transform.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/math/matrix.h"

namespace {

using ::testing::_;

constexpr double kTurn = 0.3;  // radians per second of the keyed bone about x

Atlas::Matrix4 Translation(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// Bones hold bindings: the scene test's plain elements cannot.
class BoneRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override {
    auto* e = new EffectorElement;
    Element_InitFull(e, kKindEffector);
    if (name) Element_SetName(e, *name);
    return e;
  }
  void Copy(const Element* source, Element* target) override { Element_CopyCommon(source, target); }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<EffectorElement*>(element);
  }
};

// The hand bone turns about x round its root at (0, 0, 4), kTurn per
// second; the arm bone stands turned 0.4 about z, where it was bound.
class Evaluation final : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double, bool) override { Pose(time); }
  void Scene_RestoreCurrentTime() override { Pose(gProjectTime.currentTime); }
  void Pose(double time) {
    Atlas::Matrix4 a;
    Atlas::MatrixRotateZ(a, 0.4);
    Atlas::Matrix4 b;
    Atlas::MatrixRotateX(b, kTurn * time);
    Atlas::MatrixTranslate(b, 0, 0, 4);
    bones[0]->transform.m[kWorldMatrixIndex] = a;
    bones[1]->transform.m[kWorldMatrixIndex] = b;
  }
  Element* bones[2] = {};
};

class ShockWaveSkinTest : public ShockWaveSceneTest {
 protected:
  void SetUp() override {
    ShockWaveSceneTest::SetUp();
    Element_SetKindRoutines(kKindEffector, &boneRoutines_);
    saved_ = AnimateFramesOneToThree(0);
    Skins::Install(&BoneWeightSkinServices());
    SkinRecords::Install(&SkinBoneRecordServices());
    ON_CALL(deformers_, Skin_CollectBones(_)).WillByDefault([](SkinData* skin) { return skin->deformingBones; });
    Deformers::Install(&deformers_);
    SceneEvaluation::Install(&evaluation_);
    folder_ = std::filesystem::temp_directory_path() / ("shockwave_skin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    MakeCylinder();
  }
  void TearDown() override {
    Element_SetSkin(body_, nullptr);
    body_->kindData.vertexList = nullptr;
    Group_SetModel(body_, nullptr);
    SceneEvaluation::Install(nullptr);
    Deformers::Install(nullptr);
    SkinRecords::Install(nullptr);
    Skins::Install(nullptr);
    gProjectTime = saved_;
    std::filesystem::remove_all(folder_);
    ShockWaveSceneTest::TearDown();
  }

  // Rings of four points at z = 0, 4 and 8 joined by quads, and a stray
  // point at z = 20 that no face and no bone reaches.  The arm bone runs
  // from the origin to z = 4, the hand (its child) from z = 4 to 8; each
  // weighs points within 3 units.
  void MakeCylinder() {
    body_ = Group("Body");
    mesh_ = std::make_unique<GroupDisplayMesh>();
    mesh_->vertices = VertexList_New(12, 0);
    for (const double z : {0.0, 4.0, 8.0})
      for (const auto& xy : std::vector<std::array<double, 2>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
        const double p[3] = {xy[0], xy[1], z};
        mesh_->vertices->PushBack(p);
      }
    const double stray[3] = {0, 0, 20};
    mesh_->vertices->PushBack(stray);
    mesh_->faceSet = std::make_unique<PolygonSet>();
    for (std::int32_t ring = 0; ring < 2; ++ring)
      for (std::int32_t k = 0; k < 4; ++k)
        mesh_->faceSet->Add({4 * ring + k, 4 * ring + (k + 1) % 4, 4 * ring + 4 + (k + 1) % 4, 4 * ring + 4 + k},
                            {255, 200, 200, 200}, 0, Fxyz{});
    Group_SetModel(body_, mesh_.get());
    body_->kindData.vertexList = mesh_->vertices.get();

    Element* a = Bone("Arm", nullptr);
    Element* b = Bone("Hand", a);
    evaluation_.bones[0] = a, evaluation_.bones[1] = b;
    skin_.owner = body_;
    Element_SetSkin(body_, &skin_);
    // Bound where they stand at time 0: each rest matrix is the inverse of
    // the bone's matrix then.
    evaluation_.Pose(0);
    for (Element* bone : {a, b}) {
      Atlas::Matrix4 now;
      Element_GetPivotFrame(bone, &now);
      ASSERT_TRUE(Atlas::MatrixInvert(now, static_cast<EffectorElement*>(bone)->skinBindings[0].matrices[0]));
    }
  }
  EffectorElement* Bone(const char* name, Element* parent) {
    auto* bone = static_cast<EffectorElement*>(Add(kKindEffector));
    Element_SetName(bone, FWStr<63>(name));
    if (parent) Atlas::ObjectNodeSetParent(bone, parent);
    bone->kindData.subtype = 4;
    bone->kindData.optionWord = 1 | 2;  // deforms, with falloff
    for (const auto& [id, value] : std::vector<std::pair<std::int32_t, double>>{{2010, 4}, {2020, 1}, {2040, 0}, {2050, 3}}) {
      Channel* c = AddChannelOfKind(bone, id, ChannelScalar);
      Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
      Channel_StoreCurrent(c, ValueTypeDouble, &value);
    }
    EXPECT_TRUE(EffectorAddSkinBinding(bone, body_));
    return bone;
  }
  u3d_reference::File Export() {
    const std::filesystem::path path = folder_ / "skin.w3d";
    ShockWaveSettings settings;
    settings.writeNameList = false;
    ShockWaveExport(nullptr, settings, Atlas::FS_Locator(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_FALSE(bytes.empty());
    return Checked(bytes);
  }

  BoneRoutines boneRoutines_;
  scene_test::NiceMockDeformers deformers_;
  Evaluation evaluation_;
  ProjectTime saved_;
  std::filesystem::path folder_;
  Element* body_ = nullptr;
  std::unique_ptr<GroupDisplayMesh> mesh_;
  SkinData skin_;
};

TEST_F(ShockWaveSkinTest, TheSkeletonWeightsAndTheKeyedBonesTrackReadBackAsTheProgramHasThem) {
  const u3d_reference::File f = Export();
  const u3d_reference::MeshRecord& mesh = f.meshes.at("Body");

  // The skeleton: names, parents, the bones' length channel, the rest
  // rotations (the arm bound turned 0.4 about z, the hand unturned).
  ASSERT_EQ(mesh.bones.size(), 2u);
  EXPECT_EQ(mesh.bones[0].name, "Body_Arm_bone");
  EXPECT_EQ(mesh.bones[0].parent, "");
  EXPECT_EQ(mesh.bones[1].name, "Body_Hand_bone");
  EXPECT_EQ(mesh.bones[1].parent, "Body_Arm_bone");
  for (const u3d_reference::BoneRecord& b : mesh.bones) {
    EXPECT_FLOAT_EQ(b.length, 4) << b.name;
    EXPECT_EQ(b.displacement[0] * b.displacement[0] + b.displacement[1] * b.displacement[1] +
                  b.displacement[2] * b.displacement[2],
              0.0f);
  }
  EXPECT_NEAR(std::abs(mesh.bones[0].rotation[0]), std::cos(0.2), 1e-6);
  EXPECT_NEAR(std::abs(mesh.bones[0].rotation[3]), std::sin(0.2), 1e-6);
  EXPECT_NEAR(std::abs(mesh.bones[1].rotation[0]), 1, 1e-6);

  // The weights: the skin's own lists, each vertex's divided by their sum.
  ASSERT_EQ(mesh.weights.size(), 13u);
  ASSERT_EQ(skin_.weightLists.size(), 2u);
  for (std::int32_t v = 0; v < 13; ++v) {
    std::map<std::uint32_t, double> expected;
    double sum = 0;
    for (std::uint32_t b = 0; b < 2; ++b)
      for (const SkinWeightEntry& e : skin_.weightLists[b])
        if (e.vertex == v) expected[b] = e.weight, sum += e.weight;
    const auto& got = mesh.weights[v];
    ASSERT_EQ(got.size(), expected.size()) << "vertex " << v;
    double total = 0;
    for (const auto& [bone, weight] : got) {
      ASSERT_TRUE(expected.count(bone)) << "vertex " << v << " bone " << bone;
      EXPECT_NEAR(weight, expected[bone] / sum, 2e-5) << "vertex " << v << " bone " << bone;
      total += weight;
    }
    if (!got.empty()) EXPECT_NEAR(total, 1, 1e-9) << "vertex " << v;
  }
  // The rings: the bottom one on the arm alone, the top one on the hand
  // alone, the middle on both; the stray point on none.
  for (std::int32_t v = 0; v < 12; ++v) EXPECT_EQ(mesh.weights[v].size(), v / 4 == 1 ? 2u : 1u) << v;
  EXPECT_EQ(mesh.weights[0][0].first, 0u);
  EXPECT_EQ(mesh.weights[8][0].first, 1u);
  EXPECT_TRUE(mesh.weights[12].empty());

  // One motion with a track per bone; the keyed bone's keys are its move
  // since the bind at each frame, and the point it alone carries lands
  // where that move takes it in the program's own blend.
  const u3d_reference::MotionRecord& motion = f.motions.at("Body_motion");
  ASSERT_EQ(motion.tracks.size(), 2u);
  EXPECT_EQ(motion.tracks[0].name, "Body_Arm_bone");
  const u3d_reference::TrackRecord& track = motion.tracks[1];
  EXPECT_EQ(track.name, "Body_Hand_bone");
  ASSERT_EQ(track.keys.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const double time = Time_FrameToTime(k + 1);
    const double slack = k == 1 ? track.displacementFactor / 2 + 1e-6 : 1e-6;
    // T(0, 0, -4) · Rx(kTurn t) · T(0, 0, 4): the root stays put, so the
    // displacement is (0, 4 sin, 4 - 4 cos) for row vectors.
    const double angle = kTurn * time;
    EXPECT_NEAR(track.keys[k].time, time, k == 1 ? motion.timeFactor / 2 + 1e-6 : 1e-6);
    EXPECT_NEAR(track.keys[k].displacement[0], 0, slack) << k;
    EXPECT_NEAR(track.keys[k].displacement[1], 4 * std::sin(angle), slack) << k;
    EXPECT_NEAR(track.keys[k].displacement[2], 4 - 4 * std::cos(angle), slack) << k;
    EXPECT_NEAR(std::abs(track.keys[k].rotation[0]), std::cos(angle / 2), k == 1 ? motion.rotationFactor + 1e-6 : 1e-6);
    EXPECT_NEAR(std::abs(track.keys[k].rotation[1]), std::sin(angle / 2), k == 1 ? motion.rotationFactor + 1e-6 : 1e-6);
    // The unkeyed bone does not move.
    EXPECT_NEAR(std::abs(motion.tracks[0].keys[k].rotation[0]), 1, 1e-6);

    evaluation_.Pose(time);
    BoneWeightSkinServices().Skin_Prepare(body_);
    // The blend walks the weight lists from vertex 0 on.
    double point[4];
    for (std::int32_t v = 0; v <= 8; ++v) {
      mesh_->vertices->Get(v, point);
      BoneWeightSkinServices().BoneWeightTransform(body_, 1, v, point);
    }
    // Vertex 8, (1, 0, 8), turned by the key's rotation and moved by its
    // displacement.
    EXPECT_NEAR(point[0], 1, 1e-9);
    EXPECT_NEAR(point[1], -8 * std::sin(angle) + track.keys[k].displacement[1], slack) << k;
    EXPECT_NEAR(point[2], 8 * std::cos(angle) + track.keys[k].displacement[2], slack) << k;
  }
  // The skinned group's node carries no transform of its own: it is
  // played through its skeleton.
  bool plays = false;
  for (const u3d_reference::ModifierRecord& r : f.modifiers)
    if (r.type == 0xFFFFFF43 && r.chain == "Body_node") plays = r.names == std::vector<std::string>{"Body_motion"};
  EXPECT_TRUE(plays);
}

// A skin whose bones have all been unbound goes out as any other element:
// no skeleton, one track named by its node with a key per frame.
TEST_F(ShockWaveSkinTest, ASkinWithoutBonesIsKeyedLikeAnyOtherElement) {
  for (Element* bone : evaluation_.bones) static_cast<EffectorElement*>(bone)->skinBindings.clear();
  const u3d_reference::File f = Export();
  EXPECT_TRUE(f.meshes.at("Body").bones.empty());
  EXPECT_TRUE(f.meshes.at("Body").weights.empty());
  const u3d_reference::MotionRecord& motion = f.motions.at("Body_motion");
  ASSERT_EQ(motion.tracks.size(), 1u);
  EXPECT_EQ(motion.tracks[0].name, "Body_node");
  EXPECT_EQ(motion.tracks[0].keys.size(), 3u);
}

// The weights as the skin blend takes them: a strength byte scales a
// bone's weight, and a vertex whose weights come to nothing gets none
// (dividing by their sum would write NaN weights).
TEST(ShockWaveBoneWeights, StrengthBytesScaleAndAVertexOfNoWeightGetsNone) {
  const std::uint8_t bytes[3] = {255, 51, 0};
  std::vector<ShockWaveSkinBone> bones(2);
  bones[0].weights = {{0, 1}, {1, 1}, {2, 1}};
  bones[0].strength = {bytes, 3};
  bones[1].weights = {{1, 1}, {3, 1e100}};
  U3D::AuthorMesh mesh;
  U3D::MeshDescription d;
  d.positions = 4;
  d.weights = true;
  ASSERT_FALSE(U3D::Failed(mesh.Allocate(d)));
  ShockWaveSetBoneWeights(bones, mesh);
  const auto& w = mesh.Weights();
  ASSERT_EQ(w.size(), 4u);
  struct Case {
    std::vector<std::pair<std::uint32_t, float>> expected;
  } cases[] = {
      {{{0, 1.0f}}},                          // strength 255: the bone's weight
      {{{0, 0.2f / 1.2f}, {1, 1.0f / 1.2f}}},  // strength 51 = 0.2 against 1
      {{}},                                    // strength 0 and no other bone
      {{{1, 1.0f}}},                           // the largest weight, alone
  };
  for (std::size_t v = 0; v < 4; ++v) {
    ASSERT_EQ(w[v].size(), cases[v].expected.size()) << v;
    for (std::size_t k = 0; k < w[v].size(); ++k) {
      EXPECT_EQ(w[v][k].bone, cases[v].expected[k].first) << v;
      EXPECT_NEAR(w[v][k].weight, cases[v].expected[k].second, 1e-6) << v;
      EXPECT_TRUE(std::isfinite(w[v][k].weight)) << v;
    }
  }
}

}  // namespace
