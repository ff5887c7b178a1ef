// Animated exports: one motion per element with a key per output frame of
// the render range, read back from the file within the motion's
// quantisation; shared motion names; the scene back at the current time.
#include "animator/interchange/shockwave/shockwave_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdexcept>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_export.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/env_exception.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"
#include "base/math/matrix.h"

namespace {

// The scene at a time: every element moves to x = 10 t (its parent's
// transform included), turned 0.5 t about z.
class Evaluation final : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double, bool) override {
    if (!failure.empty()) throw std::runtime_error(failure);
    if (cancelAfter) *cancelAfter = true;
    times.push_back(time);
    constraintTimes.push_back(ConstraintCurrentTime());
    for (Element* e : elements) {
      Atlas::Matrix4 m;
      Atlas::MatrixRotateZ(m, 0.5 * time);
      Atlas::MatrixTranslate(m, 10 * time, 0, 0);
      m.m[3][1] = far;
      e->transform.m[kWorldMatrixIndex] = m;
    }
  }
  void Scene_RestoreCurrentTime() override { ++restored; }
  std::vector<Element*> elements;
  std::vector<double> times, constraintTimes;
  int restored = 0;
  std::string failure;
  bool* cancelAfter = nullptr;  // set once the scene has been at a frame
  double far = 0;  // y of every position
};

class ShockWaveAnimationTest : public ShockWaveSceneTest {
 protected:
  void SetUp() override {
    ShockWaveSceneTest::SetUp();
    saved_ = AnimateFramesOneToThree(7.5);
    SceneEvaluation::Install(&evaluation_);
    folder_ = std::filesystem::temp_directory_path() / ("shockwave_motion_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SceneEvaluation::Install(nullptr);
    gProjectTime = saved_;
    std::filesystem::remove_all(folder_);
    ShockWaveSceneTest::TearDown();
  }
  u3d_reference::File Export(const ShockWaveSettings& settings) {
    const std::filesystem::path path = folder_ / "motion.w3d";
    ShockWaveExport(nullptr, settings, Atlas::FS_Locator(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return Checked(bytes);
  }
  Evaluation evaluation_;
  ProjectTime saved_;
  std::filesystem::path folder_;
};

TEST_F(ShockWaveAnimationTest, EveryElementHasAMotionWithAKeyPerFrameWithinHalfItsFactor) {
  evaluation_.elements = {Group("Cube")};
  for (const std::int32_t quality : {1000, 0}) {
    ShockWaveSettings settings;
    settings.writeNameList = false;
    settings.quality1 = quality;
    evaluation_.times.clear();
    const u3d_reference::File f = Export(settings);
    const u3d_reference::MotionRecord& m = f.motions.at("Cube_motion");
    ASSERT_EQ(m.tracks.size(), 1u);
    const u3d_reference::TrackRecord& t = m.tracks[0];
    EXPECT_EQ(t.name, "Cube_node");
    ASSERT_EQ(t.keys.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      const double time = Time_FrameToTime(k + 1);
      EXPECT_NEAR(evaluation_.times[k], time, 1e-12);
      EXPECT_NEAR(evaluation_.constraintTimes[k], time, 1e-12) << "constraints evaluate at the frame";
      const double half = (k == 1) ? t.displacementFactor / 2 + 1e-6 : 1e-6;
      EXPECT_NEAR(t.keys[k].time, time, k == 1 ? m.timeFactor / 2 + 1e-6 : 1e-6) << k;
      EXPECT_NEAR(t.keys[k].displacement[0], 10 * time, half) << k;
      EXPECT_NEAR(t.keys[k].rotation[0], std::cos(0.25 * time), k == 1 ? m.rotationFactor + 1e-6 : 1e-6) << k;
    }
    if (quality == 0) EXPECT_LE(t.displacementFactor / 2, std::exp2(-3));
    // The node plays it; the node itself carries no transform.
    bool plays = false;
    for (const u3d_reference::ModifierRecord& r : f.modifiers)
      if (r.type == 0xFFFFFF43 && r.chain == "Cube_node") plays = r.names == std::vector<std::string>{"Cube_motion"};
    EXPECT_TRUE(plays);
    EXPECT_EQ(f.Node("Cube_node")->matrix[12], 0.0f);
  }
  EXPECT_EQ(evaluation_.restored, 2) << "the scene is put back at the current time";
  EXPECT_EQ(ConstraintCurrentTime(), 7.5) << "the constraints' override is cleared";
}

TEST_F(ShockWaveAnimationTest, OneFrameGivesOneKeyAndASharedMotionNameTakesEveryTrack) {
  gProjectTime.rangeLast = 1;
  evaluation_.elements = {Group("A"), Group("B")};
  ShockWaveSettings settings;
  settings.writeNameList = false;
  settings.patterns[kShockWaveMotionPattern] = "M";
  const u3d_reference::File f = Export(settings);
  ASSERT_EQ(f.motions.size(), 1u);
  const u3d_reference::MotionRecord& m = f.motions.at("M");
  ASSERT_EQ(m.tracks.size(), 2u);
  EXPECT_EQ(m.tracks[0].name, "A_node");
  EXPECT_EQ(m.tracks[1].name, "B_node");
  for (const auto& t : m.tracks) EXPECT_EQ(t.keys.size(), 1u);
}

TEST_F(ShockWaveAnimationTest, AMotionIsMadeOnceWithOneMixerAndAModelWithoutSkeletonIsNotFound) {
  Element* a = Group("A");
  Element* b = Group("B");
  ShockWaveSettings settings;
  settings.patterns[kShockWaveMotionPattern] = "M";
  ShockWaveSceneBuilder builder(settings);
  ShockWavePlainNode(builder, a, false);
  ShockWavePlainNode(builder, b, false);
  ShockWaveMakeMotion(builder, a);
  ShockWaveMakeMotion(builder, b);
  EXPECT_EQ(builder.Scene().Count(U3D::kMotionPalette), 1u);
  EXPECT_EQ(builder.Scene().Count(U3D::kMixerPalette), 1u);
  EXPECT_EQ(builder.MotionOf(b).Tracks().size(), 2u);
  Element* c = Group("C");
  ShockWavePlainNode(builder, c, false);
  try {
    ShockWaveSkeletonParameter(builder, c);
    ADD_FAILURE() << "no skeleton";
  } catch (const ShockWaveEngineX& x) {
    EXPECT_EQ(x.Code(), 13);
  }
}

// A failure of another kind than the export's own is shown too, with its
// text: a run that ends silently would look like success.
TEST_F(ShockWaveAnimationTest, AnyOtherFailureIsShownWithItsMessageAndNoFileIsWritten) {
  RecordingFeedback feedback;
  UserFeedback::Install(&feedback);
  evaluation_.elements = {Group("Cube")};
  evaluation_.failure = "boom";
  ShockWaveSettings settings;
  ShockWaveExport(nullptr, settings, Atlas::FS_Locator((folder_ / "motion.w3d").c_str()));
  UserFeedback::Install(nullptr);
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_NE(feedback.alerts[0].find("boom"), std::string::npos) << feedback.alerts[0];
  EXPECT_FALSE(std::filesystem::exists(folder_ / "motion.w3d"));
  EXPECT_EQ(evaluation_.restored, 1) << "the scene is back at the current time";
  EXPECT_EQ(ConstraintCurrentTime(), 7.5) << "and the constraints with it";
}

// Cancelled while the frames are sampled: nothing is shown, the earlier
// file and name list stay as they were, the scene and the constraints are
// back at the current time and no element keeps the export's mark.
TEST_F(ShockWaveAnimationTest, TheCancelKeyWhileSamplingFramesLeavesTheEarlierFilesAndTheScene) {
  RecordingFeedback feedback;
  ShockWaveCancelKey cancel;
  UserFeedback::Install(&feedback);
  BusyCursor::Install(&cancel);
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TEXT"), "txt", 0);
  struct Uninstall {
    ~Uninstall() {
      BusyCursor::Install(nullptr);
      UserFeedback::Install(nullptr);
      Atlas::FS_ClearFileTypes();
    }
  } uninstall;
  evaluation_.elements = {Group("Cube")};
  ShockWaveSettings settings;
  const std::filesystem::path path = folder_ / "motion.w3d", list = folder_ / "motion.txt";
  ShockWaveExport(nullptr, settings, Atlas::FS_Locator(path.c_str()));
  const auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string file = read(path), names = read(list);
  ASSERT_FALSE(file.empty());
  ASSERT_FALSE(names.empty());

  Group("Second");
  evaluation_.times.clear();
  evaluation_.restored = 0;
  evaluation_.cancelAfter = &cancel.pressed;
  ShockWaveExport(nullptr, settings, Atlas::FS_Locator(path.c_str()));
  evaluation_.cancelAfter = nullptr;
  EXPECT_EQ(evaluation_.times.size(), 1u) << "stopped at the second frame";
  EXPECT_TRUE(feedback.alerts.empty()) << "a cancel shows nothing";
  EXPECT_EQ(read(path), file);
  EXPECT_EQ(read(list), names);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2) << "no temporary file";
  EXPECT_EQ(evaluation_.restored, 1);
  EXPECT_EQ(ConstraintCurrentTime(), 7.5);
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) EXPECT_FALSE(Element_FlagBit16(e));
}

// A transform that is not finite (a broken rig, a value typed far out of
// float range) cannot go into the file: the export stops with the range
// alert and writes nothing, static or animated.
TEST_F(ShockWaveAnimationTest, ATransformThatIsNotFiniteStopsTheExportAndWritesNothing) {
  RecordingFeedback feedback;
  UserFeedback::Install(&feedback);
  Element* cube = Group("Cube");
  evaluation_.elements = {cube};
  for (const double far : {std::nan(""), 1e300}) {
    for (const bool animated : {false, true}) {
      evaluation_.far = far;
      evaluation_.Scene_EvaluateAt(0, 0, false);
      ShockWaveSettings settings;
      settings.exportAnimation = animated;
      feedback.alerts.clear();
      ShockWaveExport(nullptr, settings, Atlas::FS_Locator((folder_ / "far.w3d").c_str()));
      ASSERT_EQ(feedback.alerts.size(), 1u) << far << " " << animated;
      EXPECT_NE(feedback.alerts[0].find("Invalid range specified"), std::string::npos) << feedback.alerts[0];
      EXPECT_FALSE(std::filesystem::exists(folder_ / "far.w3d"));
    }
  }
  UserFeedback::Install(nullptr);
}

}  // namespace
