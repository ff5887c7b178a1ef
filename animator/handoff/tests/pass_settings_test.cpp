// Render option words, output folders, temporary names and mirror views.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/mirror_view.h"
#include "animator/handoff/option_words.h"
#include "animator/handoff/output_folders.h"
#include "animator/handoff/render_pass.h"
#include "animator/handoff/scene_tests.h"
#include "animator/handoff/temporary_names.h"
#include "base/files/resource_file.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"
#include "base/tests/resource_test_files.h"
#include "handoff_test_support.h"
#include "scene_doubles.h"
#include "renderer/services/files/UFile.h"

namespace {

using namespace handoff_test;

// One number drives both stereo answers: a negative stereoMode means off, and any other value is
// also the output mode handed back. The element argument is ignored.
class CameraDouble : public CameraServicesDouble {
 public:
  bool CameraStereoOn(const Element*) override { return stereoMode >= 0; }
  std::int32_t CameraStereoOutput(const Element*) override { return stereoMode; }
  bool CameraRenderBackgroundMaps(const Element*) override { return imageMaps; }
  std::int32_t CameraCountBackgroundMaps(const Element*) override { return imageMaps ? 1 : 0; }
  std::int32_t stereoMode = -1;  // -1: stereo off
  bool imageMaps = false;
};

// The fixture puts one double behind both the camera and the light services, and keeps the global
// field setting at 0 so that a test sees stereo bits unless it turns fields on itself. The old
// value returns in TearDown, because gProjectTime outlives the test.
class PassSettingsTest : public HandOffTest {
 protected:
  void SetUp() override {
    HandOffTest::SetUp();
    CameraRender::Install(&cameras_);
    LightRender::Install(&cameras_);
    RenderPreferenceSource::Install(&prefs_);
    savedFields_ = gProjectTime.fields;
    gProjectTime.fields = 0;
  }
  void TearDown() override {
    gProjectTime.fields = savedFields_;
    HandOffTest::TearDown();
  }
  // A stand-in camera: the doubles answer for any element.
  Element* Camera() { return reinterpret_cast<Element*>(&cameraBytes_); }

  CameraDouble cameras_;
  RenderPreferenceDouble prefs_;
  std::uint8_t savedFields_ = 0;
  // Raw storage that only lends its address to Camera(). No Element is ever built here, so a test
  // may pass the pointer to code that asks the doubles, but nothing may read through it.
  alignas(16) std::uint8_t cameraBytes_[16] = {};
};

TEST_F(PassSettingsTest, OptionWord3StartsFromTheQualityAndMapQuality) {
  // The default flags set bits 17, 19 and 25, which show as bits 5, 18, 23.
  constexpr std::uint32_t kDefaultFlags = 0x036FDF79, kFromFlags = 1u << 5 | 1u << 18 | 1u << 23;
  // These three bits are reached in two ways, both covered below: a quality of 3 or less sets them
  // whatever the flags, and a higher quality sets them when output flags 0, 5 and 6 are clear. In
  // the third case mapQuality 4 therefore still gives its 4 - 1 = 3 beside them.
  constexpr std::uint32_t kLowQuality = 1u << 4 | 1u << 11 | 1u << 12;
  const struct Case {
    std::int16_t quality, mapQuality;
    std::uint32_t flags;
    std::uint32_t expected;  // main pass, no camera, no world
  } cases[] = {
      {8, 0, kDefaultFlags, 15 | kFromFlags},                 // above 3, no maps: 15
      {4, 3, kDefaultFlags, 2 | kFromFlags},                  // above 3: mapQuality - 1
      {8, 4, 0, 3 | kLowQuality},                             // flags 0, 5, 6 clear
      {3, 4, kDefaultFlags, kLowQuality | kFromFlags},        // 3 or below: 0 and bits 4, 11, 12
      {0, 0, 1u << 17, kLowQuality | 1u << 5},
  };
  for (const Case& c : cases) {
    ImageOutputSpec spec;
    spec.qualityLevel = c.quality;
    spec.mapQuality = c.mapQuality;
    spec.outputFlags = c.flags;
    EXPECT_EQ(ComposeOptionWord3(kPassRecordMain, &spec, nullptr), c.expected) << c.quality << " " << c.mapQuality;
  }
}

// Bit 6 announces the camera's map list. It needs the main pass as well as a camera with maps, and
// the six-view format suppresses it even there.
TEST_F(PassSettingsTest, ShadowPassesNeverAnnounceTheCamerasImageMapLists) {
  cameras_.imageMaps = true;
  ImageOutputSpec spec;
  EXPECT_TRUE(ComposeOptionWord3(kPassRecordMain, &spec, Camera()) & 1u << 6);
  EXPECT_FALSE(ComposeOptionWord3(kPassRecordShadow, &spec, Camera()) & 1u << 6);
  EXPECT_FALSE(ComposeOptionWord3(kPassRecordReflection, &spec, Camera()) & 1u << 6);
  spec.formatCode = kOutputSixViews;
  EXPECT_FALSE(ComposeOptionWord3(kPassRecordMain, &spec, Camera()) & 1u << 6);
}

TEST_F(PassSettingsTest, StereoFieldsBlurAndPreferencesFillTheirBits) {
  ImageOutputSpec spec;
  spec.outputFlags2 = 3;
  prefs_.prefs.optionWord = 2;
  prefs_.prefs.renderValue = 0xA5;
  cameras_.stereoMode = 4;
  std::uint32_t w = ComposeOptionWord3(kPassRecordMain, &spec, Camera());
  // Stereo output 4 sets bits 8 and 9 together, while output 5 further down leaves only bit 9.
  EXPECT_EQ(w & (3u << 8), 3u << 8);
  EXPECT_EQ(w >> 24, 0xA5u);
  // The mask spans bits 19 to 22, so the comparison also requires bit 21 to stay clear.
  EXPECT_EQ(w & (0xFu << 19), 1u << 19 | 1u << 20 | 1u << 22);
  cameras_.stereoMode = 5;
  EXPECT_EQ(ComposeOptionWord3(kPassRecordMain, &spec, Camera()) & (3u << 8), 1u << 9);
  // Reflection passes drop the stereo split but keep the blur bits.
  w = ComposeOptionWord3(kPassRecordReflection, &spec, Camera());
  EXPECT_EQ(w & (3u << 8), 0u);
  EXPECT_EQ(w & (3u << 19), 3u << 19);
  // Fields take precedence over stereo; bit 8 follows the field order.
  gProjectTime.fields = 1;
  // The camera is still in stereo mode 5, which by itself gives bit 9 alone. Seeing bit 8 as well
  // therefore shows that the fields decided, with output flag 14 as the field order.
  spec.outputFlags |= 1u << 14;
  EXPECT_EQ(ComposeOptionWord3(kPassRecordMain, &spec, Camera()) & (3u << 8), 3u << 8);
  spec.outputFlags &= ~(1u << 14);
  EXPECT_EQ(ComposeOptionWord3(kPassRecordMain, &spec, Camera()) & (3u << 8), 1u << 9);
}

TEST_F(PassSettingsTest, OptionWords1And2AndTheMapSwitches) {
  ImageOutputSpec spec;  // flags 0x036FDF79: 15 set, 8, 9, 10, 11, 16, 18, 21, 22 set
  EXPECT_EQ(ComposeOptionWord1(kPassRecordMain, spec), 4u);
  EXPECT_EQ(ComposeOptionWord1(kPassRecordShadow, spec), 1u);
  spec.outputFlags = 0;
  // With every output flag clear, bits 22 to 31 come on, so this word reports features that are
  // switched off rather than on. Bit 2 is separate: it disappears in the next check, when the
  // quality drops to 2.
  EXPECT_EQ(ComposeOptionWord1(kPassRecordReflection, spec), 0xFFC00004u);
  spec.qualityLevel = 2;
  EXPECT_EQ(ComposeOptionWord1(kPassRecordMain, spec), 0xFFC00000u);

  spec.qualityLevel = 6;
  spec.renderOption1 = 2;
  spec.renderOption2 = 5;
  spec.renderOption3 = 1;
  // Options 2 and 3 are packed side by side: the 5 takes bits 8 and 10, and the 1 sits directly
  // above at bit 11. They stay put in the next case, while the low bits and the pair at bit 14
  // change with the quality, renderOption1 and the pass.
  EXPECT_EQ(ComposeOptionWord2(kPassRecordMain, spec), 3u | 3u << 3 | 5u << 8 | 1u << 11 | 2u << 14);
  spec.qualityLevel = 5;
  spec.renderOption1 = 1;
  EXPECT_EQ(ComposeOptionWord2(kPassRecordReflection, spec), 0u | 1u << 2 | 5u << 8 | 1u << 11 | 3u << 14);
  // A shadow pass gets an empty word, although the same options are still set in the spec.
  EXPECT_EQ(ComposeOptionWord2(kPassRecordShadow, spec), 0u);

  // Flag 6 becomes bit 0, flag 5 bit 1 and flag 3 bit 2, so all flags together give 1 + 2 + 4 = 7.
  // A mapQuality of 0 turns the three off even with every flag set.
  const struct {
    std::uint32_t flags;
    std::int16_t mapQuality;
    std::uint32_t expected;
  } maps[] = {{0xFFFFFFFF, 4, 7}, {1u << 6, 4, 1}, {1u << 5, 1, 2}, {1u << 3, 2, 4}, {0xFFFFFFFF, 0, 0}, {0, 0, 0}};
  for (const auto& m : maps) {
    spec.outputFlags = m.flags;
    spec.mapQuality = m.mapQuality;
    EXPECT_EQ(ComposeMapSwitches(spec), m.expected) << std::hex << m.flags << " " << m.mapQuality;
  }
}

TEST_F(PassSettingsTest, OutputFoldersFollowTheLocationModes) {
  HandOffJobState& job = HandOffJob();
  job.jobFolder = Loc(Scratch() + "job");
  job.tempFolder = Loc(Scratch() + "temp");
  job.projectFolder = Loc(Scratch() + "project");
  // Only the first user folder is created. In mode 4 the second chooser thus meets a folder that
  // does not exist and has to fall back to the temporary one.
  std::filesystem::create_directories(Scratch() + "user");
  prefs_.prefs.userFolder1 = Loc(Scratch() + "user");
  prefs_.prefs.userFolder2 = Loc(Scratch() + "removed");
  const struct Case {
    std::int32_t kind;
    std::int16_t mode;
    std::string first, second;
  } cases[] = {
      {kRenderLocal, 1, "job", "job"},       {kRenderLocal, 2, "temp", "temp"},
      {kRenderLocal, 3, "project", "project"}, {kRenderLocal, 4, "user", "temp"},  // a folder gone: temp
      {kRenderViewPreview, 1, "job", "job"}, {kRenderLocal, 7, "temp", "temp"},
      {kRenderFarm, 1, "temp", "job"},       {kRenderFarm, 3, "temp", "temp"},
      {kRenderFarm, 4, "temp", "temp"},
  };
  for (const Case& c : cases) {
    job.renderKind = c.kind;
    // Both choosers get the same mode, so a differing pair in the table comes from the choosers
    // themselves. For a farm render in mode 1 the first goes to the temporary folder and the
    // second to the job folder. An unlisted mode such as 7 ends in the temporary folder.
    prefs_.prefs.locationMode1 = prefs_.prefs.locationMode2 = c.mode;
    Atlas::FS_Locator one, two;
    ChooseOutputFolder1(&one);
    ChooseOutputFolder2(&two);
    EXPECT_EQ(one.PathString(), Scratch() + c.first) << c.kind << " " << c.mode;
    EXPECT_EQ(two.PathString(), Scratch() + c.second) << c.kind << " " << c.mode;
  }
}

TEST_F(PassSettingsTest, PassFoldersFillTheirSlots) {
  RenderPass pass;
  Atlas::FS_Locator l[8];
  for (int i = 0; i < 8; ++i) l[i] = Loc("/f" + std::to_string(i + 1));
  SetPassFolders(&pass, &l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7]);
  // The slots do not follow the argument order: the second and third arguments swap places, and
  // the sixth fills slots 3, 8 and 9. Distinct paths for the eight arguments make any mix-up
  // visible.
  const char* expected[10] = {"/f1", "/f3", "/f2", "/f6", "/f4", "/f5", "/f7", "/f8", "/f6", "/f6"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pass.locators[std::size_t(i)].PathString(), expected[i]) << i;
  // Only the sixth argument is given; five are null and the last two are left to their defaults.
  // The slots it feeds take /f1, and the others keep what the first call wrote.
  SetPassFolders(&pass, nullptr, nullptr, nullptr, nullptr, nullptr, &l[0]);
  EXPECT_EQ(pass.locators[kPassOutput].PathString(), "/f1");
  EXPECT_EQ(pass.locators[kPassGlowImage].PathString(), "/f1");
  EXPECT_EQ(pass.locators[kPassTempFolder].PathString(), "/f2") << "absent folders change nothing";
}

TEST(HandOffNames, TheNamesComeFromTheProgramsResources) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  // Stop here if the resource file did not open, since every name below is read from it.
  ASSERT_NE(file, 0);
  auto item = [](int i) {
    FWStr<255> s;
    s.SetFromStringList(kHandOffNames, i);
    return std::string(s.CString());
  };
  EXPECT_EQ(item(kNameControlFile), "Radeda.ccn");
  EXPECT_EQ(item(kNameLeftEye), "L");
  EXPECT_EQ(item(kNameRightEye), "R");
  const int worded[] = {3, 11, 14, 15, 16, 17, 18, 19, 20, 21, 32, 36, 37};
  std::set<std::string> seen;
  // Each worded name has to be distinct, because two kinds of file with one name in the same
  // folder would share a path. The insert reports false on a repeat.
  for (int i : worded) {
    EXPECT_FALSE(item(i).empty()) << i;
    EXPECT_TRUE(seen.insert(item(i)).second) << "item " << i << " repeats another";
  }
  // Temporary images carry names the renderer clears at the end of a job.
  for (int i : {14, 15, 16, 17, 18, 19, 20, 21, 36, 37}) {
    const std::string name = item(i);
    // IsCameraTempName takes a counted string: one length byte, then the characters with no
    // terminator. The length fits the byte because item() reads through a string of at most 255
    // characters.
    std::vector<unsigned char> counted{static_cast<unsigned char>(name.size())};
    counted.insert(counted.end(), name.begin(), name.end());
    EXPECT_TRUE(IsCameraTempName(counted.data())) << name;
  }
  // Only the two markers are checked, not the wording around them, so the text may change as long
  // as both stay in it.
  EXPECT_NE(item(kNameNumberedFrame).find("^0"), std::string::npos);
  EXPECT_NE(item(kNameNumberedFrame).find("^1"), std::string::npos);

  Atlas::FS_Locator stage, light;
  MakeTemporaryImageName(Loc("/tmp/job"), 3, &stage, kNameStageShadowPerFrame);
  EXPECT_EQ(stage.Kind(), Atlas::MakeFourCC("TWDI"));
  // The light's name is built on the stage's name, so the numbers stack up: 3 from the first call,
  // then 2 from this one, giving _3_2. The file kind has to carry over as well.
  MakeNumberedName(stage, 2, &light);
  EXPECT_EQ(light.PathString(), "/tmp/job/StageShadowFrameTMP_3_2");
  EXPECT_EQ(light.Kind(), Atlas::MakeFourCC("TWDI"));
  CloseResourceFile(file);
}

// The plane of a mirror map through a translation and rotation.
Atlas::Matrix4 PlaneMatrix(double ax, double ay, double tz) {
  // Points are row vectors here: rows 0 to 2 hold the images of the x, y and z axes, and row 3
  // holds the translation. That is why tz goes into m[3][2], and why the tests read the plane's
  // normal from row 2.
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, Atlas::kRotateXYZ, ax, ay, 0);
  m.m[3][2] = tz;
  return m;
}

TEST(MirrorView, TheMirrorReflectsAcrossThePlaneAndGivesItsClipPlane) {
  const Atlas::Matrix4 plane = PlaneMatrix(0.3, -0.7, 2.0), view;
  Atlas::Matrix4 mirror;
  double clip[3] = {};
  ASSERT_TRUE(ComputeMirrorViewFromPlane(plane, view, &mirror, clip));
  // The plane's normal is the image of z; it turns into its opposite, and a
  // direction inside the plane stays.
  Atlas::Vector3 n(plane.m[2][0], plane.m[2][1], plane.m[2][2]), inPlane(plane.m[0][0], plane.m[0][1], plane.m[0][2]);
  // The normal must come out as exactly its opposite, with no offset, even though the plane passes
  // through z = 2. The plane's position is tested through the clip coefficients instead.
  Atlas::Vector3 rn, rp;
  Atlas::Vector3TransformedPoint(rn, n, mirror);
  Atlas::Vector3TransformedPoint(rp, inPlane, mirror);
  EXPECT_NEAR(rn.x, -n.x, 1e-12);
  EXPECT_NEAR(rn.y, -n.y, 1e-12);
  EXPECT_NEAR(rn.z, -n.z, 1e-12);
  EXPECT_NEAR(rp.x, inPlane.x, 1e-12);
  EXPECT_NEAR(rp.z, inPlane.z, 1e-12);
  // Points of the plane satisfy z = a x + b y + c.
  for (const auto& uv : {std::pair{0.0, 0.0}, std::pair{2.0, -1.0}, std::pair{-3.0, 4.0}}) {
    // The three uv pairs do not lie on one line, so together they pin down the whole plane. At (0,
    // 0) the point is the plane's origin (0, 0, 2), which requires clip[2] to be 2.
    Atlas::Vector3 p;
    Atlas::Vector3TransformedPoint(p, Atlas::Vector3(uv.first, uv.second, 0), plane);
    EXPECT_NEAR(p.z, clip[0] * p.x + clip[1] * p.y + clip[2], 1e-9);
  }
}

TEST(MirrorView, DegenerateAndEdgeOnPlanesAreRefused) {
  Atlas::Matrix4 mirror, view;
  // The sevens are a marker: a refused call must leave them as they are, which the checks at the
  // end look at after all three refusals.
  double clip[3] = {7, 7, 7};
  Atlas::Matrix4 flat;  // every point of the plane on one line
  // Row 1 becomes (1, 0, 0), the same as row 0, so the plane's x and y axes coincide and span no
  // area from which a normal could be taken.
  flat.m[1][0] = 1, flat.m[1][1] = 0;
  EXPECT_FALSE(ComputeMirrorViewFromPlane(flat, view, &mirror, clip));
  // A plane containing the view direction (its normal has no z): edge-on,
  // exactly and after rounding.
  Atlas::Matrix4 edgeOn;
  // The plane's y axis now points along z and its normal along y. Writing the plane as z = a x + b
  // y + c divides by the normal's z, which is 0 here, so no coefficients exist.
  edgeOn.m[1][1] = 0, edgeOn.m[1][2] = 1, edgeOn.m[2][1] = 1, edgeOn.m[2][2] = 0;
  EXPECT_FALSE(ComputeMirrorViewFromPlane(edgeOn, view, &mirror, clip));
  // Half of pi is not exact in a double, so the cosine comes out as a tiny number instead of 0. A
  // plain comparison with zero would let this plane through and give huge coefficients, so the
  // refusal needs a tolerance.
  EXPECT_FALSE(ComputeMirrorViewFromPlane(PlaneMatrix(std::acos(-1.0) / 2, 0, 0), view, &mirror, clip));
  EXPECT_EQ(clip[0], 7) << "nothing written";
  EXPECT_TRUE(std::isfinite(clip[1]));
}

// A negative exponent gives the reciprocal, 1 / 8 for 2 to the power -3, and an exponent of 0
// gives 1.
TEST(SceneHelpers, PowIntAndClampInPlace) {
  EXPECT_FLOAT_EQ(PowInt(2.0f, 10), 1024.0f);
  EXPECT_FLOAT_EQ(PowInt(2.0f, -3), 0.125f);
  EXPECT_FLOAT_EQ(PowInt(-3.0f, 3), -27.0f);
  EXPECT_FLOAT_EQ(PowInt(5.0f, 0), 1.0f);
  double v = 5;
  // The result tells whether the value was already in range, bounds included: 5 within 0 to 5 is
  // true. False means it was moved to the nearer bound, 5 to 1 and -2 to 0.
  EXPECT_TRUE(ClampInPlace(&v, 0, 5));
  EXPECT_FALSE(ClampInPlace(&v, 0, 1));
  EXPECT_EQ(v, 1);
  v = -2;
  EXPECT_FALSE(ClampInPlace(&v, 0, 1));
  EXPECT_EQ(v, 0);
}

}  // namespace
