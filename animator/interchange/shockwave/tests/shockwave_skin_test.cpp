// Skinned groups in animated exports: a cylinder bound to two bones goes
// out with its skeleton, its per-vertex weights as the skin blend weighs
// them and one track per bone keyed from the bone's move since the bind,
// all read back from the file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/files/tests/recording_feedback.h"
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
  void Scene_EvaluateAt(double time, double, bool) override {
    Pose(time);
    if (spoil) spoil(time);
  }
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
  // A broken rig: run after the pose at each sampled frame.
  std::function<void(double)> spoil;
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
    UserFeedback::Install(&feedback_);
    folder_ = std::filesystem::temp_directory_path() / ("shockwave_skin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    MakeCylinder();
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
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
  u3d_reference::File Export(ShockWaveSettings settings = {}) {
    const std::vector<std::uint8_t> bytes = ExportBytes(settings);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts.front();
    return Checked(bytes);
  }
  // What the file holds after the run (nothing when none was written).
  std::vector<std::uint8_t> ExportBytes(ShockWaveSettings settings = {}) {
    const std::filesystem::path path = folder_ / "skin.w3d";
    settings.writeNameList = false;
    ShockWaveExport(nullptr, settings, Atlas::FS_Locator(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static EffectorElement* AsBone(Element* e) { return static_cast<EffectorElement*>(e); }
  static void SetChannel(Element* e, std::int32_t id, double value) {
    Channel* c = Channel_FindById(e->channels, id);
    ASSERT_NE(c, nullptr);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    Channel_StoreCurrent(c, ValueTypeDouble, &value);
  }

  RecordingFeedback feedback_;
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

// Bones whose names come out alike (a bone pattern without wildcard) or
// are not UTF-8 (an old project's names) still get one name each in the
// file, and each bone's track, named as its bone, holds that bone's keys.
TEST_F(ShockWaveSkinTest, EachBoneHasAFileNameOfItsOwnAndItsTrackHoldsItsKeys) {
  const struct {
    const char* pattern;
    const char* body;
    const char* arm;
    std::vector<std::string> bones;
  } cases[] = {
      {"B", "Body", "Arm", {"B", "B_1"}},
      {"*_bone", "Body\xc3", "\xff" "Arm", {"Body\xef\xbf\xbd_\xef\xbf\xbd" "Arm_bone", "Body\xef\xbf\xbd_Hand_bone"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Element_SetName(body_, FWStr<63>(c.body));
    Element_SetName(evaluation_.bones[0], FWStr<63>(c.arm));
    ShockWaveSettings settings;
    settings.useCustomNames = true;
    settings.patterns[kShockWaveBonePattern] = c.pattern;
    const u3d_reference::File f = Export(settings);
    const u3d_reference::MeshRecord* mesh = nullptr;
    for (const auto& [name, m] : f.meshes)
      if (!m.bones.empty()) mesh = &m;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->bones.size(), 2u);
    EXPECT_EQ(mesh->bones[0].name, c.bones[0]);
    EXPECT_EQ(mesh->bones[1].name, c.bones[1]);
    EXPECT_EQ(mesh->bones[1].parent, c.bones[0]);
    for (const auto& [name, motion] : f.motions) {
      if (motion.tracks.size() == 1) {
        // An element's own track names its node as the file has it.
        EXPECT_NE(f.Node(motion.tracks[0].name), nullptr) << motion.tracks[0].name;
        continue;
      }
      ASSERT_EQ(motion.tracks.size(), 2u) << name;
      for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(motion.tracks[t].name, c.bones[t]);
        ASSERT_EQ(motion.tracks[t].keys.size(), 3u) << t;
      }
      // The arm stands where it was bound; the hand has turned at the last frame.
      const double angle = kTurn * Time_FrameToTime(3);
      EXPECT_NEAR(std::abs(motion.tracks[0].keys[2].rotation[0]), 1, 1e-6);
      EXPECT_NEAR(std::abs(motion.tracks[1].keys[2].rotation[1]), std::sin(angle / 2), 1e-6);
    }
  }
}

// A broken rig cannot go into the file: a bind or a pose that is not finite
// or whose keys differ by more than the float range holds, or a bone length
// that is not a number, stops the export with the range alert, and the
// earlier file stays.
TEST_F(ShockWaveSkinTest, ABrokenRigStopsTheExportWithTheRangeAlertAndTheEarlierFileStays) {
  const std::vector<std::uint8_t> earlier = ExportBytes();
  ASSERT_FALSE(earlier.empty());
  Atlas::Matrix4& rest = AsBone(evaluation_.bones[0])->skinBindings[0].matrices[0];
  const Atlas::Matrix4 bound = rest;
  const auto handAt = [this](double value, int row, int column) {
    evaluation_.spoil = [this, value, row, column](double time) {
      // Alternate signs from frame to frame for the far values.
      const double sign = std::lround(time * 24) % 2 ? 1 : -1;
      evaluation_.bones[1]->transform.m[kWorldMatrixIndex].m[row][column] = sign * value;
    };
  };
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"bind NaN", [&] { rest.m[0][0] = std::nan(""); }},
      {"bind 1e300", [&] { rest.m[1][1] = 1e300; }},
      {"length NaN", [&] { SetChannel(evaluation_.bones[1], 2010, std::nan("")); }},
      {"pose NaN", [&] { handAt(std::nan(""), 2, 2); }},
      {"pose 1e300", [&] { handAt(1e300, 3, 2); }},
      {"pose 3e38 then -3e38", [&] { handAt(3e38, 3, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    feedback_.alerts.clear();
    EXPECT_EQ(ExportBytes(), earlier);
    ASSERT_EQ(feedback_.alerts.size(), 1u);
    EXPECT_NE(feedback_.alerts[0].find("Invalid range specified"), std::string::npos) << feedback_.alerts[0];
    rest = bound;
    SetChannel(evaluation_.bones[1], 2010, 4);
    evaluation_.spoil = nullptr;
  }
}

// A bone scaled to nothing, in its bind or at a frame, has no rotation of
// its own: its rest rotation and its keys go out as the unit quaternion of
// no turn, with the scale 0 in its keys.
TEST_F(ShockWaveSkinTest, ABoneScaledToNothingGoesOutWithUnitRotations) {
  for (const bool atBind : {true, false}) {
    SCOPED_TRACE(atBind ? "bind" : "frames");
    Atlas::Matrix4& rest = AsBone(evaluation_.bones[0])->skinBindings[0].matrices[0];
    const Atlas::Matrix4 bound = rest;
    const auto flatten = [](Atlas::Matrix4& m) {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = 0;
    };
    if (atBind)
      flatten(rest);
    else
      evaluation_.spoil = [&](double) { flatten(evaluation_.bones[0]->transform.m[kWorldMatrixIndex]); };
    const u3d_reference::File f = Export();
    rest = bound;
    evaluation_.spoil = nullptr;
    const auto unit = [](const auto& q) { return q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]; };
    const u3d_reference::MeshRecord& mesh = f.meshes.at("Body");
    ASSERT_EQ(mesh.bones.size(), 2u);
    for (const u3d_reference::BoneRecord& b : mesh.bones) EXPECT_NEAR(unit(b.rotation), 1, 1e-6) << b.name;
    if (atBind) EXPECT_EQ(mesh.bones[0].rotation[0], 1.0f);
    for (const auto& [name, motion] : f.motions)
      for (const u3d_reference::TrackRecord& t : motion.tracks)
        for (const u3d_reference::KeyRecord& k : t.keys) EXPECT_NEAR(unit(k.rotation), 1, 1e-6) << t.name;
    const u3d_reference::TrackRecord& arm = f.motions.at("Body_motion").tracks.at(0);
    ASSERT_EQ(arm.keys.size(), 3u);
    for (const u3d_reference::KeyRecord& k : arm.keys) {
      EXPECT_NEAR(std::abs(k.rotation[0]), 1, 1e-6);
      EXPECT_NEAR(k.scale[0], 0, 1e-6);
    }
  }
}

// Thousands of bones on one group: one name each, a track each with a key
// per frame, and a vertex they all weigh keeps weights that are none
// negative and sum to 1.
TEST_F(ShockWaveSkinTest, ThousandsOfBonesOnOneGroupGoOutWhole) {
  constexpr int kMore = 2000;
  skin_.maxInfluences = kMore + 2;  // every bone keeps its weight on a vertex
  Element* parent = evaluation_.bones[1];
  for (int i = 0; i < kMore; ++i) {
    EffectorElement* bone = Bone(("b" + std::to_string(i)).c_str(), parent);
    Atlas::Matrix4 now;
    Element_GetPivotFrame(bone, &now);
    ASSERT_TRUE(Atlas::MatrixInvert(now, bone->skinBindings[0].matrices[0]));
    parent = bone;
  }
  const u3d_reference::File f = Export();
  const u3d_reference::MeshRecord& mesh = f.meshes.at("Body");
  ASSERT_EQ(mesh.bones.size(), std::size_t(kMore + 2));
  EXPECT_EQ(mesh.bones.back().parent, mesh.bones[kMore].name);
  // The new bones stand at the origin with the arm: the bottom ring is theirs.
  EXPECT_GT(mesh.weights.at(0).size(), std::size_t(kMore));
  double sum = 0;
  for (const auto& [bone, weight] : mesh.weights[0]) sum += weight;
  EXPECT_NEAR(sum, 1, 1e-9);
  const u3d_reference::MotionRecord& motion = f.motions.at("Body_motion");
  ASSERT_EQ(motion.tracks.size(), std::size_t(kMore + 2));
  for (const u3d_reference::TrackRecord& t : motion.tracks) ASSERT_EQ(t.keys.size(), 3u) << t.name;
}

// A skin that lost its data between the bind and the export, or whose
// weight lists a project file filled with nonsense, still exports: the
// file is sound and holds what is left.
class ShockWaveDamagedSkinTest : public ShockWaveSkinTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShockWaveDamagedSkinTest, ExportsWhatIsLeft) {
  Element* arm = evaluation_.bones[0];
  Element* hand = evaluation_.bones[1];
  switch (GetParam()) {
    case 0: {  // the skin removed
      Element_SetSkin(body_, nullptr);
      const u3d_reference::File f = Export();
      EXPECT_TRUE(f.meshes.at("Body").bones.empty());
      EXPECT_EQ(f.motions.at("Body_motion").tracks.at(0).name, "Body_node");
      EXPECT_EQ(f.motions.at("Body_motion").tracks.at(0).keys.size(), 3u);
      break;
    }
    case 1: {  // skin data, but no mesh
      Group_SetModel(body_, nullptr);
      body_->kindData.vertexList = nullptr;
      const u3d_reference::File f = Export();
      ASSERT_NE(f.Node("Body_node"), nullptr);
      EXPECT_EQ(f.Node("Body_node")->visibility, 0u) << "a plain node";
      EXPECT_TRUE(f.meshes.at("Body").bones.empty());
      EXPECT_EQ(f.motions.at("Body_motion").tracks.at(0).keys.size(), 3u);
      break;
    }
    case 2: {  // the hand unbound: the arm alone is left
      AsBone(hand)->skinBindings.clear();
      const u3d_reference::File f = Export();
      const u3d_reference::MeshRecord& mesh = f.meshes.at("Body");
      ASSERT_EQ(mesh.bones.size(), 1u);
      EXPECT_EQ(mesh.bones[0].name, "Body_Arm_bone");
      for (const auto& w : mesh.weights)
        for (const auto& [bone, weight] : w) EXPECT_EQ(bone, 0u);
      EXPECT_EQ(f.motions.at("Body_motion").tracks.size(), 1u);
      break;
    }
    case 3: {  // the arm's list: vertices before 0 and past the mesh, out of order, weights NaN, infinite, negative
      BoneWeightSkinServices().Skin_Prepare(body_);
      AsBone(arm)->skinBindings[0].weights = {{-5, 0, 1},      {0, 0, std::nan("")}, {1, 0, INFINITY}, {2, 0, -1},
                                              {3, 0, 1},       {2, 0, 1},            {500, 0, 1},      {1 << 30, 0, 1}};
      const u3d_reference::File f = Export();
      const u3d_reference::MeshRecord& mesh = f.meshes.at("Body");
      ASSERT_EQ(mesh.weights.size(), 13u);
      EXPECT_TRUE(mesh.weights[0].empty()) << "NaN weighs nothing";
      EXPECT_EQ(mesh.weights[1], (std::vector<std::pair<std::uint32_t, double>>{{0, 1.0}})) << "infinite: the largest";
      EXPECT_TRUE(mesh.weights[2].empty()) << "negative weighs nothing";
      EXPECT_EQ(mesh.weights[3], (std::vector<std::pair<std::uint32_t, double>>{{0, 1.0}}));
      for (std::size_t v = 4; v < 13; ++v)
        for (const auto& [bone, weight] : mesh.weights[v]) EXPECT_EQ(bone, 1u) << v;
      break;
    }
  }
  EXPECT_TRUE(feedback_.alerts.empty());
}
INSTANTIATE_TEST_SUITE_P(Damage, ShockWaveDamagedSkinTest, ::testing::Range(0, 4));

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
