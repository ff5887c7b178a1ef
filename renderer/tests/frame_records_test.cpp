// The records of a frame (camera, lights, background) and the frame's
// switches, sizes and gamma tables from its render options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlHeader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/lights/LightCustomCurve.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

constexpr std::uint32_t kEnd = 0x454E4453;  // 'ENDS' after the records read

// Fixture for tests that write records into a scratch control file and run the real readers on it.
// A test calls Open, then the readers in the order in which the records were written, then
// AllRead. AllRead consumes the end word, so it can succeed just once for each Open. The results
// lie in globals such as gRenderScene, so a check has to come before the next Open.
class FrameRecordTest : public RendererTest {
 protected:
  // The base fixture comes up first. The byte-to-unit table has to be filled before the gamma
  // tests, which expect the scene to point at that very table when the input gamma is 1.
  void SetUp() override {
    RendererTest::SetUp();
    GetCameraPreferences(64u << 20);
    ResetControlJob();
    FillByteToUnitTable();
  }
  // Teardown runs against the order of set-up: the control file is closed first, while the host
  // and the base fixture still stand.
  void TearDown() override {
    Close();
    FinishCameraHost();
    RendererTest::TearDown();
  }

  // Opens a control file whose first command bytes are the records, and
  // sets the frame up with the render options.
  void Open(const std::vector<std::uint8_t>& records, const RenderOptionsFields& options = {},
            std::uint32_t headerFlags = 0) {
    // Many tests call Open in a loop, so the file of the previous case is released before
    // gControlFile is overwritten.
    Close();
    ControlJobFile file;
    file.flags = headerFlags;
    file.table = {PathEntry(Scratch(), true), PathEntry(Scratch() + "shadow.map")};
    file.frameData.assign(64, 0);
    // The end word directly follows the records. A reader that takes two bytes too few or too many
    // leaves the position beside it, and AllRead then reads some other value.
    file.commands.Append(records).BE32(kEnd);
    const std::string path = Scratch() + "records.ccn";
    WriteBytes(path, file.Bytes());
    UEInitialize();
    // A fatal assertion in this helper ends Open alone. The calling test runs on and fails again
    // at its own checks.
    ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
    ASSERT_TRUE(UFSetupControlFile(gControlFile));
    ASSERT_TRUE(OpenInFile(gControlFile));
    SetInFileShortError(gControlFile, Atlas::MakeFourCC("CTRL"), 55);
    // The header is read here, so the next byte in the file is the first byte of the records.
    ReadControlHeader();
    ASSERT_FALSE(UEAborted()) << ErrorId();
    // The frame is initialised before the options are applied. The readers run after both and
    // depend on them: ReadCamera, for one, scales by the oversampling factor that SetupScreen
    // leaves in the scene.
    InitFrame();
    SetupScreen(options.mode, options.output, options.flags, options.width, options.height, options.low,
                options.high, options.filter);
  }
  void Close() {
    // A null handle makes Close harmless to repeat. Open calls it before the first file exists,
    // and TearDown calls it after the test.
    if (!gControlFile) return;
    CloseInFile(gControlFile);
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
  }
  // Every byte of the records was read, and no more.
  static bool AllRead() { return !UEAborted() && ReadUnsignedLong(gControlFile) == kEnd; }

  // Reads a status text back from the host record. The text is a Pascal string, with its length in
  // the first byte and the characters after it: "None" is stored as 4, N, o, n, e.
  static std::string Item(int k) {
    const unsigned char* t = HostRecordField(StatusItemTextOffset(k));
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
};

// Bytes of a camera record alone, for tests in which ReadCamera is the only reader that runs.
std::vector<std::uint8_t> CameraBytes(const CameraFields& c) {
  ByteWriter w;
  AddCamera(w, c);
  return w.Bytes();
}

// Covers how the hither value and the eye distance decide the near distance and the projection. A
// hither of 0 becomes 0.1, -2 becomes 2 and brings the cut plane with it, and an eye distance of 0
// gives a parallel camera whose near distance is -1e99.
TEST_F(FrameRecordTest, CameraRecords) {
  struct Case {
    const char* name;
    CameraFields camera;
    double nearDistance;
    bool perspective;
  };
  CameraFields plain, cut, parallel;
  plain.hither = 0;
  cut.hither = -2;
  cut.clip[0] = 0.5;
  cut.clip[1] = 0.25;
  cut.clip[2] = -3;
  parallel.distance = 0;
  const Case cases[] = {{"hither 0", plain, 0.1, true}, {"hither -2", cut, 2, true}, {"parallel", parallel, -1e99, false}};
  for (const Case& c : cases) {
    Open(CameraBytes(c.camera));
    ReadCamera();
    EXPECT_TRUE(AllRead()) << c.name << ErrorId();
    const CameraRec& cam = gRenderScene.camera;
    // The comparison is exact, so the default must be the double 0.1. The float 0.1f widened to
    // double is about 0.1000000015 and would fail.
    EXPECT_EQ(cam.nearDistance, c.nearDistance) << c.name;
    EXPECT_EQ(cam.projection.perspective, c.perspective) << c.name;
    // Perspective: -1 / 0.1 for the first case and -1 / 2 = -0.5 for the second. A parallel camera
    // has the fixed value -1e99 instead of a quotient.
    EXPECT_EQ(cam.inverseNear, c.perspective ? -1 / c.nearDistance : -1e99) << c.name;
  }
  // The cut plane: its constant moved a little to the kept side.
  Open(CameraBytes(cut));
  // The loop ended with the parallel camera in gRenderScene, so the cut camera is read once more
  // before its plane is checked.
  ReadCamera();
  const CameraRec& cam = gRenderScene.camera;
  EXPECT_TRUE(cam.obliqueOn);
  EXPECT_TRUE(cam.obliqueSide);
  EXPECT_EQ(cam.obliqueA, 0.5);
  EXPECT_EQ(cam.obliqueB, 0.25);
  // The result is about -2.99999. The small step is written as a float widened to double because
  // the comparison is exact, and the double literal 5e-6 has other low digits.
  EXPECT_EQ(cam.obliqueC, -3 + static_cast<double>(5e-6f) * 2);
}

// Follows one camera through the projection constants. The focal length is scale 100 times factor
// 2 times aspect x 2 times distance 1.5, which is 600, and the aspect is 1 / 2. The offset of 3 is
// counted in samples, so factor 2 makes it 6.
TEST_F(FrameRecordTest, ProjectionConstantsTakeTheOversamplingAndTheAspect) {
  CameraFields c;
  c.distance = 1.5;
  c.scale = 100;
  c.aspectX = 2;
  c.aspectY = 1;
  c.offsetX = 3;
  RenderOptionsFields o;
  o.output = 3 | (1u << 8);  // antialiasing with factor 2
  Open(CameraBytes(c), o);
  ReadCamera();
  ASSERT_TRUE(AllRead()) << ErrorId();
  const CameraProjection& p = gRenderScene.camera.projection;
  EXPECT_EQ(gRenderScene.SubsampleCount, 2);
  EXPECT_DOUBLE_EQ(p.focal, 100 * 2 * 2 * 1.5);
  EXPECT_DOUBLE_EQ(p.aspect, 0.5);
  EXPECT_DOUBLE_EQ(p.offsetX, 6);
  EXPECT_TRUE(p.offsetOn);
  // The last factor of 2 is the inverse of the aspect 0.5. The same holds for inverseFocalAspect,
  // which is 2 / 600.
  EXPECT_DOUBLE_EQ(p.farScaleAspect, 1e100 / 600 * 2);
  EXPECT_DOUBLE_EQ(gRenderScene.camera.inverseFocalAspect, 1.0 / 600 * 2);
}

// Each case spoils one field of a valid camera and expects the error of that field, with the bad
// value in the message.
TEST_F(FrameRecordTest, CameraChecks) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(CameraFields&);
    const char* id;
    const char* value;
  } cases[] = {
      {"distance", [](CameraFields& c) { c.distance = -2.5; }, "CTRL 31", "-3"},
      {"scale", [](CameraFields& c) { c.scale = -1e300; }, "CTRL 32", "-2147483648"},
      {"aspect x", [](CameraFields& c) { c.aspectX = 0; }, "CTRL 33", "0"},
      {"second aspect y", [](CameraFields& c) { c.aspectY2 = 0; }, "CTRL 38", "0"},
      {"matrix offset", [](CameraFields& c) { c.matrixOffset = 64; }, "CTRL 1", "64"},
  };
  for (const Case& c : cases) {
    // A fresh camera for each case keeps the spoiled field the only wrong one, so the error found
    // belongs to it.
    CameraFields camera;
    c.change(camera);
    Open(CameraBytes(camera));
    ReadCamera();
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    // The value is reported as a 32-bit integer: -2.5 appears as -3, so it is rounded and not cut
    // towards zero, and -1e300 is held at -2147483648.
    EXPECT_NE(ErrorText().find(std::string("Error value: ") + c.value), std::string::npos) << c.name << ErrorText();
  }
}

// A gamma of 0 or below counts as 1, and gamma 1 needs no correction. All three switches stay off,
// and users of the tables must be ready for null pointers.
TEST_F(FrameRecordTest, GammasNotAbove0AreOneAndBuildNoTables) {
  CameraFields c;
  c.gammaIn = 0;
  c.gammaOut = -1;
  Open(CameraBytes(c));
  ReadCamera();
  // The tables are built from the gammas that ReadCamera stored, so this call must follow it.
  SetupGammaTables();
  const RenderScene& s = gRenderScene;
  EXPECT_EQ(s.camera.inputGamma, 1.0f);
  EXPECT_EQ(s.camera.outputGamma, 1.0f);
  EXPECT_FALSE(s.gamma.inputOn || s.gamma.outputOn || s.gamma.remapOn);
  EXPECT_EQ(s.gamma.inputExpansion, nullptr);
  EXPECT_EQ(s.gamma.composed, nullptr);
  // This compares pointers, not contents: without an input gamma the scene shares the common
  // byte-to-unit table.
  EXPECT_EQ(s.gamma.inputFloat, ByteToUnitTable);
}

// Checks the tables of an input gamma of 2.2 with the output gamma left as it is. Both ends of the
// range stay in place, and the values between them get darker.
TEST_F(FrameRecordTest, GammaTables) {
  CameraFields c;
  c.gammaIn = 2.2f;
  Open(CameraBytes(c));
  ReadCamera();
  SetupGammaTables();
  const GammaTables& g = gRenderScene.gamma;
  ASSERT_TRUE(g.inputOn);
  EXPECT_FALSE(g.outputOn);
  // The expansion runs up to 4080, which is 255 * 16. For 128 the value is 4080 * (128 / 255)^2.2,
  // about 895.6, and it rounds to 896.
  EXPECT_EQ(g.inputExpansion[128], 896);
  EXPECT_EQ(g.inputExpansion[255], 4080);
  EXPECT_EQ(g.inputExpansion[1], 1);  // never below the byte itself
  // The reduction leads back from the expanded range: its top entry 4080 gives 255, and 0 stays 0.
  EXPECT_EQ(g.inputReduction[4080], 255);
  EXPECT_EQ(g.inputReduction[0], 0);
  // The exponent is stored divided by the natural logarithm of 10, about 0.9554 here. The
  // tolerance covers the rounding of 2.2 as a float.
  EXPECT_NEAR(g.inputGammaExponent, 2.2 / std::log(10.0), 1e-6);
  // Only the input gamma differs from 1: the two are remapped into each other.
  ASSERT_NE(g.composed, nullptr);
  EXPECT_EQ(g.composed[0], 0);
  EXPECT_EQ(g.composed[255], 255);
  // 255 * (128 / 255)^2.2 is about 56, well below the byte itself, while the two ends checked
  // before map to themselves.
  EXPECT_LT(g.composed[128], 128);
}

std::vector<std::uint8_t> BackgroundBytes(const BackgroundFields& b) {
  ByteWriter w;
  AddBackground(w, b);
  return w.Bytes();
}

// The record has its fog distances the wrong way round, 10 before 2. They are exchanged together
// with their amounts, so the fog still has 0.8 at distance 2 and 0.2 at distance 10.
TEST_F(FrameRecordTest, FogAndBackgroundScale) {
  BackgroundFields b;
  b.fogKind = 1;
  b.fogStart = 10;
  b.fogEnd = 2;
  b.amountStart = 0.2f;
  b.amountEnd = 0.8f;
  b.scale = 0.5f;
  Open(BackgroundBytes(b));
  ReadBackgroundColor();
  ASSERT_TRUE(AllRead()) << ErrorId();
  const BackgroundRec& r = gRenderScene.background;
  EXPECT_EQ(r.fogStart, 2);
  // The range is stored inverted, 1 / (10 - 2), so that an amount needs no division.
  EXPECT_FLOAT_EQ(r.fogInverseRange, 1.0f / 8);
  EXPECT_FLOAT_EQ(r.fogStartAmount, 0.8f);
  EXPECT_FLOAT_EQ(r.fogAmountRange, -0.6f);
  // Traced: (10 - 2) / 8 = 1, and 0.8 + 1 * -0.6 = 0.2, the amount the record gave for distance
  // 10.
  EXPECT_FLOAT_EQ(FogAmount(10), 0.2f);
  EXPECT_EQ(r.scale, 1.0f);
  EXPECT_EQ(r.colour.alpha, 255);
}

// With both distances at 5 the range is 0 and has no inverse. The fog is then a step: the start
// amount below 5, the end amount from 5 on.
TEST_F(FrameRecordTest, EqualFogDistancesAreAStep) {
  BackgroundFields b;
  b.fogKind = 1;
  b.fogStart = b.fogEnd = 5;
  b.amountStart = 0.3f;
  b.amountEnd = 0.9f;
  Open(BackgroundBytes(b));
  ReadBackgroundColor();
  ASSERT_TRUE(AllRead()) << ErrorId();
  EXPECT_FLOAT_EQ(FogAmount(4.9f), 0.3f);
  EXPECT_FLOAT_EQ(FogAmount(5), 0.9f);
  EXPECT_FLOAT_EQ(FogAmount(50), 0.9f);
}

// Runs the same background behind a perspective and a parallel camera. Distance 0 makes the camera
// parallel, and the gradients and the per-pixel background are then off.
TEST_F(FrameRecordTest, GradientsNeedAPerspectiveCamera) {
  for (double distance : {1.0, 0.0}) {
    ByteWriter w;
    CameraFields c;
    c.distance = distance;
    // The camera is written and read before the background, because the background reader decides
    // about the gradients from the projection already in the scene.
    AddCamera(w, c);
    BackgroundFields b;
    b.top = b.bottom = true;
    b.topGradient.colour1 = {255, 200, 100, 0};
    b.topGradient.colour2 = {255, 0, 100, 200};
    AddBackground(w, b);
    RenderOptionsFields o;
    o.flags = 1 | (1u << 7) | (1u << 13);
    Open(w.Bytes(), o);
    ReadCamera();
    ReadBackgroundColor();
    ASSERT_TRUE(AllRead()) << ErrorId();
    const RenderScene& s = gRenderScene;
    EXPECT_EQ(s.background.top.on, distance > 0);
    EXPECT_EQ(s.background.bottom.on, distance > 0);
    EXPECT_EQ(s.perPixelBackground, distance > 0);
    // Colours are written as alpha, red, green, blue, while index 0 in the scene is red. Index 2
    // of the second colour is therefore its blue, 200. The colours are filled in even when the
    // gradient is off.
    EXPECT_FLOAT_EQ(s.background.top.colour2[2], 200 / 255.0f);
    // The difference is the first colour minus the second: red 200 - 0, as a share of 255.
    EXPECT_FLOAT_EQ(s.background.top.difference[0], 200 / 255.0f);
  }
}

// With different input and output gammas the background colour goes through the composed table
// while it is read. The table must exist by then, so SetupGammaTables stands between the camera
// and the background.
TEST_F(FrameRecordTest, TheBackgroundIsRemappedBetweenTwoGammas) {
  ByteWriter w;
  CameraFields c;
  c.gammaIn = 2.2f;
  AddCamera(w, c);
  BackgroundFields b;
  b.colour = {0, 128, 128, 128};
  AddBackground(w, b);
  Open(w.Bytes());
  ReadCamera();
  SetupGammaTables();
  ReadBackgroundColor();
  const BackgroundRec& r = gRenderScene.background;
  const std::int32_t* remap = gRenderScene.gamma.composed;
  ASSERT_NE(remap, nullptr);
  // Without this check a table that maps each byte to itself would pass the two comparisons below.
  EXPECT_LT(remap[128], 128);
  EXPECT_EQ(r.colour.red, remap[128]);
  EXPECT_EQ(r.grey, remap[128]);  // the grey of 128, remapped
}

// Lights.
LightFields NormalLight(float x) {
  LightFields l;
  // Matrix element 12 comes back as position[0]. Tests use x as a tag to recognise a light after
  // reading, such as the 7 of the light that follows a record under test.
  l.matrix[12] = x;
  return l;
}

// The flag 0x10 announces the shadow fields, so the two must be set together. With the flag alone,
// the reader would take the bytes of the next record as shadow fields.
LightFields ShadowedLight(float x, std::int32_t samples, std::int32_t size) {
  LightFields l = NormalLight(x);
  l.flags = 0x10;
  l.fields = ShadowFields(1, 1, samples, size);
  return l;
}

RenderOptionsFields ShadowMapFrame() {
  RenderOptionsFields o;
  o.flags = 2;  // level 3, shadow maps on
  return o;
}

// The light records with the environment colour, which ReadLights reads even when there are no
// lights.
std::vector<std::uint8_t> LightBytes(const std::vector<LightFields>& lights, Colour environment = {}) {
  ByteWriter w;
  AddLights(w, lights, environment);
  return w.Bytes();
}

// Collects the linked list in its own order, so tests can check positions by index. A null head
// gives an empty vector. The vector holds pointers to the scene's records, not copies.
std::vector<LightRec*> List(LightRec* l) {
  std::vector<LightRec*> out;
  for (; l; l = l->next) out.push_back(l);
  return out;
}

// Lights written as 1, 2, 3 with the second one shadowed are linked as 1, 3, 2. The index still
// tells the place in the file, so the list shows 0, 2, 1.
TEST_F(FrameRecordTest, ShadowedLightsComeAfterTheNormalOnes) {
  Open(LightBytes({NormalLight(1), ShadowedLight(2, 4, 2), NormalLight(3)}), ShadowMapFrame());
  ReadLights();
  ASSERT_TRUE(AllRead()) << ErrorId();
  const std::vector<LightRec*> lights = List(gRenderScene.lights);
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[0]->index, 0);
  EXPECT_EQ(lights[1]->index, 2);
  EXPECT_EQ(lights[2]->index, 1);
  // This points into the same list, at its last light here. A walk from it meets the shadowed
  // lights alone.
  EXPECT_EQ(gRenderScene.firstShadowedLight, lights[2]);
  EXPECT_EQ(lights[2]->position[0], 2);
  EXPECT_NE(lights[2]->shadow->file, nullptr);
  EXPECT_EQ(gRenderScene.counters.shadows, 1u);
  EXPECT_EQ(gRenderScene.counters.lights, 3u);
}

// The frame has shadow maps off, but the shadow fields are in the file and must be consumed, or
// the second light would be read from the wrong place.
TEST_F(FrameRecordTest, WithoutShadowMapsTheShadowRecordIsReadAndDropped) {
  Open(LightBytes({ShadowedLight(2, 4, 2), NormalLight(3)}));
  ReadLights();
  ASSERT_TRUE(AllRead()) << ErrorId();
  const std::vector<LightRec*> lights = List(gRenderScene.lights);
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->shadow, nullptr);
  // The flag goes together with the record, so code that tests the flag does not reach for a null
  // shadow.
  EXPECT_FALSE(lights[0]->flags & kLightShadowRecord);
  EXPECT_EQ(gRenderScene.firstShadowedLight, nullptr);
}

// Checks the limits on shadow samples and size. Both are kept between 1 and 64. A sample count of
// -100 is taken by its magnitude and cut to 64, with sampling off. Counts of 3 and 2 are raised to
// the kept sizes 10 and 64, with sampling on.
TEST_F(FrameRecordTest, ShadowSamplesAndSize) {
  struct Case {
    std::int32_t samples, size;
    std::int32_t keptSamples, keptSize;
    bool sampled;
  } cases[] = {{-100, 10, 64, 10, false}, {3, 10, 10, 10, true}, {0, 0, 1, 1, false}, {2, 100, 64, 64, true}};
  for (const Case& c : cases) {
    Open(LightBytes({ShadowedLight(1, c.samples, c.size)}), ShadowMapFrame());
    ReadLights();
    ASSERT_TRUE(AllRead()) << ErrorId();
    ASSERT_NE(gRenderScene.lights, nullptr);
    const ShadowRec* shadow = gRenderScene.lights->shadow;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->samples, c.keptSamples) << c.samples;
    EXPECT_EQ(shadow->size, c.keptSize) << c.samples;
    EXPECT_EQ(shadow->sampled, c.sampled) << c.samples;
  }
}

// Ambient lights make no light record: the list stays empty and the light counter at 0. Two equal
// lights are read, so the test tells a sum from a plain assignment.
TEST_F(FrameRecordTest, AnAmbientLightOnlyAddsToTheAmbientSum) {
  LightFields ambient;
  ambient.kind = 1;
  ambient.rgb[0] = 65535;
  ambient.rgb[1] = 13107;  // 0.2
  ambient.rgb[2] = 0;
  ambient.intensity = 0.5f;
  Open(LightBytes({ambient, ambient}, {0, 255, 0, 51}));
  ReadLights();
  ASSERT_TRUE(AllRead()) << ErrorId();
  const RenderScene& s = gRenderScene;
  EXPECT_EQ(s.lights, nullptr);
  EXPECT_EQ(s.separateLights, nullptr);
  EXPECT_EQ(s.counters.lights, 0u);
  // Each light adds 65535 / 65535 * 0.5, and two of them give 1.0. Green is 2 * 0.2 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(s.ambientColour[0], 1.0f);
  EXPECT_FLOAT_EQ(s.ambientColour[1], 0.2f);
  EXPECT_FLOAT_EQ(s.environmentColour[0], 1.0f);
  // The environment colour comes as bytes, and 51 / 255 is 0.2.
  EXPECT_FLOAT_EQ(s.environmentColour[2], 0.2f);
}

TEST_F(FrameRecordTest, NoLightsStillReadTheEnvironmentColour) {
  Open(LightBytes({}, {0, 0, 255, 0}));
  ReadLights();
  ASSERT_TRUE(AllRead()) << ErrorId();
  EXPECT_FLOAT_EQ(gRenderScene.environmentColour[1], 1.0f);
}

// A spot light: six reals, cone, edge and exponent, then its glow record.
LightFields Spot(float cone, bool glow) {
  LightFields l;
  // Bit 0x2 announces the spot fields and bit 0x4 a glow record after them. The bytes built below
  // must agree with these bits.
  l.flags = 0x2 | (glow ? 0x4 : 0);
  ByteWriter w;
  // 24 zero bytes are the six reals of 4 bytes each. The edge angle is half the cone, and the
  // exponent is 2.
  w.Zeros(24).F32(cone).F32(cone / 2).F32(2);
  if (glow) {
    AddColour(w, {255, 255, 0, 0});
    AddColour(w, {255, 0, 0, 255});
    w.F32(1).F32(3).F32(1).F32(1);
  }
  l.fields = w.Bytes();
  return l;
}

// The light's options of each glow record become the record's own bits, so
// that the volume and the glow pass read them from the record.
TEST_F(FrameRecordTest, GlowRecordsKeepTheirLightsVolumeOptions) {
  // Builds a light with one glow or fog record and the given option bits. In the flags used below,
  // 0x4 fills glow[0] and 0x8 fills glow[1].
  auto glowing = [](std::uint32_t flags) {
    LightFields l;
    l.flags = flags;
    ByteWriter w;
    AddColour(w, {255, 255, 0, 0});
    AddColour(w, {255, 0, 0, 255});
    w.F32(1).F32(3).F32(1).F32(1);
    l.fields = w.Bytes();
    return l;
  };
  // Glow: additive and RGB; fog: RGB; a plain glow: neither.
  Open(LightBytes({glowing(0x4 | 0x80000000u | 0x10000000), glowing(0x8 | 0x8000000), glowing(0x4)}));
  ReadLights();
  ASSERT_TRUE(AllRead()) << ErrorId();
  int seen = 0;
  // The lights are recognised by their flags and glow slots, not by their place, so the test does
  // not depend on the list order.
  for (const LightRec* l = gRenderScene.lights; l; l = l->next) {
    if (l->glow[0] && (l->flags & 0x80000000u)) {
      EXPECT_EQ(l->glow[0]->flags & (kGlowAdds | kGlowRGB), kGlowAdds | kGlowRGB);
      ++seen;
    } else if (l->glow[0]) {
      EXPECT_EQ(l->glow[0]->flags & (kGlowAdds | kGlowRGB), 0u);
      ++seen;
    } else if (l->glow[1]) {
      // The RGB option has a bit of its own for each kind: 0x10000000 for the glow, 0x8000000 for
      // the fog.
      EXPECT_EQ(l->glow[1]->flags & (kGlowAdds | kGlowRGB), kGlowRGB);
      ++seen;
    }
  }
  // The checks sit inside conditions, so an empty list or a missing record would pass without this
  // count.
  EXPECT_EQ(seen, 3);
}

TEST_F(FrameRecordTest, AGlowingSpotKeepsItsConeBelow180Degrees) {
  constexpr double kDegrees = std::numbers::pi / 180;
  for (bool glow : {true, false}) {
    Open(LightBytes({Spot(200, glow)}));
    // No camera record is read here, so the factor from degrees to radians is put in by hand. It
    // has to be there before ReadLights, which stores the cosine of the cone.
    gRenderScene.camera.spotAngleFactor = kDegrees;  // the camera block's, as the animation program writes it
    ReadLights();
    ASSERT_TRUE(AllRead()) << ErrorId();
    const LightRec* l = gRenderScene.lights;
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->cone, static_cast<float>(std::cos((glow ? 179.9f : 200.0f) * kDegrees))) << glow;
    EXPECT_FLOAT_EQ(l->spotExponent, 2) << glow;
    EXPECT_EQ(gRenderScene.GlowPass, glow);
    // A spot without a glow has no glow record, so the hue checks are left out for it.
    if (!glow) continue;
    // The glow's hues interpolate the short way: red (0) and blue (4) meet over 6.
    const GlowRec* g = l->glow[0];
    ASSERT_NE(g, nullptr);
    // Hues run from 0 to 6 around the circle, so red is both 0 and 6. From 0 to 4 the way is 4
    // long, from 6 to 4 only 2, so red is moved to 6.
    EXPECT_FLOAT_EQ(g->hsv1[0], 6);
    EXPECT_FLOAT_EQ(g->hsv2[0], 4);
    EXPECT_EQ(g->radius[0], 3);
  }
}

// Sub-records of the extension: a code, a length and the body.
constexpr std::int32_t kBodyLength = INT32_MIN;
// Builds one sub-record. The default length stands for the real body size. INT32_MIN marks that
// default, which leaves other negative lengths such as -4 free to be written as they are. A length
// that differs from the body makes a damaged record.
std::vector<std::uint8_t> SubRecord(const char* code, const std::vector<std::uint8_t>& body,
                                    std::int32_t length = kBodyLength) {
  ByteWriter w;
  w.Text(code).BE32(static_cast<std::uint32_t>(length == kBodyLength ? static_cast<std::int32_t>(body.size()) : length));
  w.Append(body);
  return w.Bytes();
}

// Sub-records must stay inside their extension, and nested ones inside their parent. A break of
// either gives CTRL 53, while an unknown code with a fitting length is stepped over.
TEST_F(FrameRecordTest, LightExtensions) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> extension;
    const char* id;
  };
  ByteWriter caustics, area, badArea;
  // The curve has the points (0, 2) and (0, -1), which break each range at once. The end of the
  // test checks what is kept of them.
  caustics.F32(0).F32(2).F32(0).F32(-1);
  area.Text("ASIZ").BE32(8).F32(1).F32(2);
  // The nested record claims 20 bytes, but 8 follow it in the area's body.
  badArea.Text("ASIZ").BE32(20).F32(1).F32(2);
  ByteWriter photonMap;
  // 12 bytes end the photon map record after its third word, before its fixed fields are complete.
  photonMap.Zeros(12);
  const Case cases[] = {
      {"unknown record skipped", SubRecord("ABCD", {1, 2, 3}), "none"},
      {"cut photon map", SubRecord("PHMP", photonMap.Bytes()), "CTRL 53"},
      {"caustics clamped", SubRecord("CSTD", caustics.Bytes()), "none"},
      {"record past the extension", SubRecord("ABCD", {1, 2, 3}, 100), "CTRL 53"},
      {"negative length", SubRecord("LFL2", {0, 0, 0, 1}, -4), "CTRL 53"},
      {"record read past its length", SubRecord("LFL2", {0, 0, 0, 1, 0, 0}, 2), "CTRL 53"},
      {"nested record past the area", SubRecord("AREA", badArea.Bytes()), "CTRL 53"},
      {"area light", SubRecord("AREA", area.Bytes()), "none"},
  };
  for (const Case& c : cases) {
    LightFields l;
    l.extension = c.extension;
    // The light tagged 7 follows the extension. If the reader stopped a byte too early or too
    // late, its position would be garbage.
    Open(LightBytes({l, NormalLight(7)}));
    ReadLights();
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    // A refused record aborts the reading, so there is no end word or second light to check.
    if (std::string(c.id) != "none") continue;
    EXPECT_TRUE(AllRead()) << c.name;
    const std::vector<LightRec*> lights = List(gRenderScene.lights);
    ASSERT_EQ(lights.size(), 2u) << c.name;
    EXPECT_EQ(lights[1]->position[0], 7) << c.name;
  }
  // An extension of a negative length is as damaged.
  ByteWriter negative;
  // The light count is 1, and the extension length 0xFFFFFFF0 is -16 as a signed number.
  negative.BE32(1).BE32(0xFFFFFFF0u).Zeros(8);  // one light
  Open(negative.Bytes());
  ReadLights();
  EXPECT_EQ(ErrorId(), "CTRL 53");
  // The nested record that reaches past the area is the one reported.
  LightFields l;
  l.extension = SubRecord("AREA", badArea.Bytes());
  Open(LightBytes({l}));
  ReadLights();
  EXPECT_NE(ErrorText().find(std::to_string(static_cast<std::int32_t>(Atlas::MakeFourCC("ASIZ")))), std::string::npos)
      << ErrorText();
  // A direct customisation curve keeps its points in their ranges.
  LightFields c;
  c.extension = SubRecord("CSTD", caustics.Bytes());
  Open(LightBytes({c}));
  ReadLights();
  const LightRec* light = gRenderScene.lights;
  ASSERT_NE(light, nullptr);
  ASSERT_NE(light->directCurve, nullptr);
  // x1 is lifted from 0 to 0.0001, and x2 has to lie another 0.0001 beyond it, so the two points
  // do not fall together. The values 2 and -1 are held at 1 and 0.
  EXPECT_FLOAT_EQ(light->directCurve->x1, 0.0001f);
  EXPECT_FLOAT_EQ(light->directCurve->y1, 1);
  EXPECT_FLOAT_EQ(light->directCurve->x2, 0.0002f);
  EXPECT_FLOAT_EQ(light->directCurve->y2, 0);
}

// An area record holds nested records that each replace some defaults: 10 by 10 in size, 100
// samples, falloff on. Each row lists the whole result, so it also shows that fields without a
// record keep their defaults.
TEST_F(FrameRecordTest, AreaRecordsFillTheLightsOptions) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    const char* id;
    float width, height, falloffU;
    std::int32_t samples;
    std::uint8_t falloffOn;
  };
  ByteWriter plain, lambert, skipped, wrongSize, all, noSamples, negative;
  // The five words are 20 bytes. The second one is the sample count 16, and the last two are the
  // falloff exponents. With both at 1 the separate falloff is switched off.
  lambert.Text("APRO").BE32(20).BE32(1).BE32(16).BE32(4).F32(1).F32(1);
  // The unknown record has an odd length of 3, and the next code follows at once, with no padding
  // byte between them.
  skipped.Text("ABCD").BE32(3).Zeros(3).Text("ASIZ").BE32(8).F32(1).F32(2);
  // A known record of another length would take the next record as its fields.
  wrongSize.Text("ABLK").BE32(8).F32(1).F32(2);
  // Three records in a row fill independent options: the size, the block distance and the
  // threshold.
  all.Text("ASIZ").BE32(8).F32(3).F32(4).Text("ABLK").BE32(4).F32(0.5f).Text("AOPT").BE32(4).F32(0.25f);
  // The secondary count is a share of the first, which is at least one.
  noSamples.Text("ASIZ").BE32(8).F32(1).F32(2).Text("APRO").BE32(20).BE32(0).BE32(0).BE32(5).F32(0).F32(0);
  negative.Text("ASIZ").BE32(8).F32(1).F32(-2);
  const Case cases[] = {
      {"no samples: one", noSamples.Bytes(), "none", 1, 2, 0, 1, 1},
      {"negative size", negative.Bytes(), "CTRL 53", 0, 0, 0, 0, 0},
      {"no records: the defaults", plain.Bytes(), "none", 10, 10, 0, 100, 1},
      {"falloff exponents both 1", lambert.Bytes(), "none", 10, 10, 1, 16, 0},
      {"unknown record skipped", skipped.Bytes(), "none", 1, 2, 0, 100, 1},
      {"known record of another size", wrongSize.Bytes(), "CTRL 53", 0, 0, 0, 0, 0},
      {"size, block distance, threshold", all.Bytes(), "none", 3, 4, 0, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightFields l;
    l.extension = SubRecord("AREA", c.body);
    Open(LightBytes({l, NormalLight(7)}));
    ReadLights();
    EXPECT_EQ(ErrorId(), c.id);
    if (std::string(c.id) != "none") continue;
    EXPECT_TRUE(AllRead());
    const LightRec* light = gRenderScene.lights;
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->area, nullptr);
    // Bit 0x8 of the second flags is set along with the area, for a reader that tests flags before
    // pointers.
    EXPECT_TRUE(light->secondFlags & 0x8);
    // One record per render thread; the options hang off the first.
    ASSERT_EQ(light->area->records.Count(), std::uint32_t(std::max(1, RendererPreferences().threadCount)));
    const AreaOptions* o = light->area->records[0].mOptions;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->mWidth, c.width);
    EXPECT_EQ(o->mHeight, c.height);
    // Half the diagonal is the root of (w * w + h * h) / 4. For 3 by 4 that is the root of 25 / 4,
    // or 2.5.
    EXPECT_FLOAT_EQ(float(o->mHalfDiagonal), std::sqrt((c.width * c.width + c.height * c.height) / 4));
    EXPECT_EQ(o->mFalloffU, c.falloffU);
    EXPECT_EQ(o->mNumSamples, c.samples);
    EXPECT_EQ(o->mFalloffOn, c.falloffOn);
    // These expected values are derived from other columns: falloffU is 1 only in the 'APRO' row
    // that sets its first word to 1, and the width is 3 only in the row with block distance and
    // threshold.
    EXPECT_EQ(o->mTwoSided, c.falloffU == 1 ? 1 : 0);
    EXPECT_EQ(o->mBlockDist, c.width == 3 ? 0.5f : 0);
    EXPECT_EQ(o->mOptThreshold, c.width == 3 ? 0.25f : 1);
    EXPECT_EQ(light->next->position[0], 7);
  }
  // Read on its own, the reader keeps inside the record's length too.
  ByteWriter past;
  past.Text("ABCD").BE32(20).F32(1).F32(2);
  // The bytes are an 8-byte head claiming 20 and a body of 8. In a length of 16 the head fits but
  // the claimed body does not; in a length of 6 not even the head fits.
  for (std::int32_t length : {16, 6}) {
    SCOPED_TRACE(length);
    Open(past.Bytes());
    LightRec light;
    EXPECT_FALSE(ReadAreaLight(length, &light));
    EXPECT_EQ(ErrorId(), "CTRL 53");
  }
}

// Checks the optimisation and dropoff records alone, together and damaged. A row with optimise 0
// or distance 0 has no such record, and the matching checks are skipped.
TEST_F(FrameRecordTest, SoftShadowAndDropoffRecords) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> extension;
    const char* id;
    float optimise;
    std::int32_t quality;
    float distance, value, shape;  // the dropoff record's, distance 0 for none
  };
  ByteWriter optm, qdrp, clamped;
  optm.F32(0.5f).BE32(2);
  qdrp.F32(4).F32(2).F32(0.25f);
  // Each field breaks its range: the distance -1 becomes 1e-6, the value 0.5 is raised to 1, and
  // the shape 7 is cut to 1.
  clamped.F32(-1).F32(0.5f).F32(7);
  ByteWriter both;
  // Two records in one extension: the second is found only if the first reader stops exactly at
  // the end of its own record.
  both.Append(SubRecord("OPTM", optm.Bytes())).Append(SubRecord("QDRP", qdrp.Bytes()));
  const Case cases[] = {
      {"optimisation", SubRecord("OPTM", optm.Bytes()), "none", 0.5f, 2, 0, 0, 0},
      {"optimisation and dropoff", both.Bytes(), "none", 0.5f, 2, 4, 2, 0.25f},
      {"dropoff clamped", SubRecord("QDRP", clamped.Bytes()), "none", 0, 3, 1e-6f, 1, 1},
      {"optimisation cut short", SubRecord("OPTM", {0, 0, 0, 0}), "CTRL 53", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightFields l;
    l.extension = c.extension;
    Open(LightBytes({l, NormalLight(7)}));
    ReadLights();
    EXPECT_EQ(ErrorId(), c.id);
    if (std::string(c.id) != "none") continue;
    const LightRec* light = gRenderScene.lights;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->next->position[0], 7);
    if (c.optimise != 0) {
      ASSERT_NE(light->area, nullptr);
      EXPECT_EQ(light->area->records[0].mOptimize, c.optimise);
      // The quality is compared only here, so the 3 in the row without an optimisation record is
      // not tested.
      EXPECT_EQ(light->area->records[0].mQuality, c.quality);
    }
    if (c.distance == 0) continue;
    ASSERT_NE(light->dropoff, nullptr);
    EXPECT_FLOAT_EQ(light->dropoff->distance, c.distance);
    EXPECT_EQ(light->dropoff->valueAtLight, c.value);
    EXPECT_EQ(light->dropoff->shape, c.shape);
    // The far value is not among the three fields of the record; it is -1 in both dropoff cases.
    EXPECT_EQ(light->dropoff->farValue, -1);
  }
}

// A 'PHMP' body: flags, photons in thousands, near distance, bounces, energy
// bias, the two lookup radii, then the fields the flags announce.
std::vector<std::uint8_t> PhotonMap(std::int32_t flags, float thousands, std::size_t cut = 0) {
  ByteWriter w;
  // These seven words, 28 bytes, are in each record. Flag 0x10 adds one word and flag 0x20 three
  // reals, in that order.
  w.BE32(static_cast<std::uint32_t>(flags)).F32(thousands).F32(2).BE32(3).F32(0.5f).F32(0.1f).F32(0.2f);
  if (flags & 0x10) w.BE32(0);
  if (flags & 0x20) w.F32(45).F32(0).F32(2);
  std::vector<std::uint8_t> b = w.Bytes();
  // The cut shortens the body before SubRecord measures it, so the record's length is consistent
  // and its content too short. A cut of 8 without extra flags removes exactly the two radii.
  b.resize(b.size() - cut);
  return b;
}

// Each case is one light with a photon map record, followed by a plain light. Counts are in
// thousands, so 3e6 stands for 3,000,000,000 photons, more than a signed 32-bit number holds.
TEST_F(FrameRecordTest, PhotonMapRecords) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    const char* id;
  };
  const Case cases[] = {
      {"point light, mode 3", PhotonMap(0x4 | 0x40, 2.5f), "none"},
      {"shadow cone", PhotonMap(0x20, 1), "none"},
      {"cut before the radii", PhotonMap(0, 1, 8), "CTRL 53"},
      {"cut shadow cone", PhotonMap(0x20, 1, 4), "CTRL 53"},
      {"negative count", PhotonMap(0, -1), "CTRL 53"},
      {"count beyond 2^31 - 1", PhotonMap(0, 3e6f), "CTRL 53"},
      {"named file", PhotonMap(0x10, 1), "none"},
      {"temporary file", PhotonMap(0x8, 1), "none"},
      {"baked into vertices", PhotonMap(0x400, 1), "none"},
      {"baked into the database", PhotonMap(0x400 | 0x800, 1), "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightFields l;
    l.extension = SubRecord("PHMP", c.body);
    Open(LightBytes({l, NormalLight(7)}));
    ReadLights();
    EXPECT_EQ(ErrorId(), c.id);
    // A refused record makes no entry: nothing of the next records is taken as settings.
    if (std::string(c.id) != "none") {
      EXPECT_EQ(thePhotonManager.Lights().Count(), 0u);
      continue;
    }
    EXPECT_TRUE(AllRead());
    // The manager is global and the cases follow one another, so a count of 1 also shows that the
    // entry of the previous case is gone.
    ASSERT_EQ(thePhotonManager.Lights().Count(), 1u);
    const PhotonLightEntry& e = thePhotonManager.Lights()[0];
    const LightRec* light = e.light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->photonMapIndex, 0);
    // Bytes 4 and 5 begin the big-endian float of the count. 2.5 is 0x40200000 and gives 2500
    // photons; 1.0 is 0x3F800000 and gives 1000.
    EXPECT_EQ(e.photonCount, c.body[4] == 0x40 && c.body[5] == 0x20 ? 2500 : 1000);
    EXPECT_FLOAT_EQ(e.nearDistance, 2);
    EXPECT_EQ(e.bounces, 3);
    EXPECT_EQ(e.blocks.Count(), std::uint32_t(std::max(1, RendererPreferences().threadCount)));
    EXPECT_FLOAT_EQ(e.blocks[0].lists[1].radius, 0.2f);
    // Only maps in a temporary file (0x8) or a named file (0x10) have a file entry. The two baked
    // cases have none.
    EXPECT_EQ(e.file != nullptr, (e.flags & 0x18) != 0);
    if (e.flags & 0x8) {
      // The name holds the process id and the light's index, so renderers running side by side and
      // several lights in one frame get different files.
      const std::string temp = "photon_" + std::to_string(getpid()) + "_temp" + std::to_string(light->index) + ".phm";
      EXPECT_TRUE(std::string(e.file->path).ends_with("/" + temp)) << e.file->path;
    }
    if (e.flags & 0x20) {
      EXPECT_FLOAT_EQ(e.coneAngle, 45);
      // A cone size of 0 is raised to a millionth, which keeps it usable as a divisor.
      EXPECT_FLOAT_EQ(e.sizeU, 0.000001f);
      EXPECT_FLOAT_EQ(e.sizeV, 2);
    } else if (!(e.flags & 0x418)) {
      EXPECT_EQ(thePhotonManager.PhotonMode(), 3);
    }
  }
}

// The bake settings belong to the photon manager and not to a light, so of two records the later
// one replaces the values of the first.
TEST_F(FrameRecordTest, BakeSettingsOfTheLastPhotonGridRecordHold) {
  auto grid = [](float step, std::uint32_t edges, std::uint32_t show, std::vector<std::uint8_t> colour) {
    ByteWriter w;
    w.F32(step).BE32(edges).BE32(show).Append(colour);
    return SubRecord("PHGR", w.Bytes());
  };
  LightFields first, second;
  first.extension = grid(5, 7, 0, {9, 9, 9, 9});
  second.extension = grid(2.5f, 40, 3, {0x00, 0xFF, 0x80, 0x00});
  Open(LightBytes({first, second, NormalLight(7)}));
  ReadLights();
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_TRUE(AllRead());
  const CPhotonManager& m = thePhotonManager;
  EXPECT_FLOAT_EQ(m.bakeStep, 2.5f);
  EXPECT_EQ(m.edgeSubdivisionMax, 40);
  // The record holds 3, and the switch keeps any value other than 0 as 1.
  EXPECT_EQ(m.showEdges, 1);
  EXPECT_FLOAT_EQ(m.edgeColour[0], 1.0f);
  // The colour's four bytes begin with one that is not used here. 0xFF, 0x80 and 0x00 become 1,
  // 128 / 255 and 0.
  EXPECT_FLOAT_EQ(m.edgeColour[1], 128.0f / 255);
  EXPECT_FLOAT_EQ(m.edgeColour[2], 0.0f);
  // Cut short of its colour: the damaged control file stops there.
  LightFields cut;
  // 12 bytes cover the step and the two counts, and the 4 bytes of the colour are missing.
  cut.extension = SubRecord("PHGR", std::vector<std::uint8_t>(12, 0));
  Open(LightBytes({cut, NormalLight(7)}));
  ReadLights();
  EXPECT_EQ(ErrorId(), "CTRL 53");
}

// The manager takes 8192 photon lights. The next one raises an error of its own, and the entries
// already made stay.
TEST_F(FrameRecordTest, The8193rdPhotonLightIsRefused) {
  std::vector<LightFields> lights(8193);
  for (LightFields& l : lights) l.extension = SubRecord("PHMP", PhotonMap(0, 0.001f));
  Open(LightBytes(lights));
  ReadLights();
  EXPECT_EQ(ErrorId(), "PHMP 2");
  EXPECT_EQ(thePhotonManager.Lights().Count(), 8192u);
}

// The render options.
TEST_F(FrameRecordTest, RenderOptions) {
  // Each row gives the options and the expected factor, size, shading level and reduced mode.
  // Fields outside the row's subject keep their defaults.
  struct Case {
    const char* name;
    RenderOptionsFields options;
    std::int32_t factor, width, height, level;
    bool reduced;
  };
  auto with = [](auto change) {
    RenderOptionsFields o;
    change(o);
    return o;
  };
  // The code in bits 8 and up gives 4 samples for 0 and 64 for 7. Sizes are held between 1 and
  // 32767, and a negative width gets the maximum. With fields, 481 is rounded up to 482, but 32767
  // goes down to 32766. A high level below the low one gives a reduced frame with factor 1, even
  // though the output word asks for antialiasing.
  const Case cases[] = {
      {"oversampling bits 0", with([](auto& o) { o.output = 3; }), 4, 64, 48, 2, false},
      {"oversampling bits 7", with([](auto& o) { o.output = 3 | (7u << 8); }), 64, 64, 48, 2, false},
      {"fields round up", with([](auto& o) { o.height = 481, o.flags = 1 | (1u << 9); }), 1, 64, 482, 2, false},
      {"tall", with([](auto& o) { o.height = 40000; }), 1, 64, 32767, 2, false},
      // Even heights under fields stay within the 16-bit rectangles of the files.
      {"fields at the cap", with([](auto& o) { o.height = 32767, o.flags = 1 | (1u << 9); }), 1, 64, 32766, 2, false},
      {"negative width", with([](auto& o) { o.width = -5; }), 1, 32767, 48, 2, false},
      {"empty", with([](auto& o) { o.width = 0, o.height = 0; }), 1, 1, 1, 2, false},
      {"levels inverted", with([](auto& o) { o.high = 10, o.low = 20, o.output = 3; }), 1, 64, 48, 1, true},
      {"wireframe", with([](auto& o) { o.flags = 15; }), 1, 64, 48, 0, false},
  };
  for (const Case& c : cases) {
    // The header asks for PNG output in each case, so pngOutput depends on the frame alone.
    Open({}, c.options, 1u << 18);  // PNG output
    const RenderScene& s = gRenderScene;
    EXPECT_EQ(s.SubsampleCount, c.factor) << c.name;
    EXPECT_EQ(s.options.width, c.width) << c.name;
    EXPECT_EQ(s.options.height, c.height) << c.name;
    EXPECT_EQ(s.shadingLevel, c.level) << c.name;
    EXPECT_EQ(s.options.reducedMode, c.reduced) << c.name;
    // Neither a reduced frame nor the first field of a frame is written.
    EXPECT_EQ(s.options.pngOutput, !c.reduced && !s.options.fieldsRendered) << c.name;
  }
}

// The sample window holds every pixel with its neighbours: N (W + 2) by
// N (H + 2) samples with antialiasing, also for odd sizes; one-bit frames
// one sample more each way; others one sample a pixel.
TEST_F(FrameRecordTest, SampleWindowsOfOddSizes) {
  struct Case {
    const char* name;
    std::uint32_t mode, output;
    // For 63 by 47 pixels the antialiased window is 4 * 65 = 260 columns by 4 * 49 = 196 rows.
    std::int32_t columns, rows;
  } cases[] = {
      {"antialiased", 4, 3, 4 * (63 + 2), 4 * (47 + 2)},
      {"one sample a pixel", 4, 3 | 4, 63, 47},
      {"one-bit", 0, 3 | 4, 64, 48},
  };
  for (const Case& c : cases) {
    RenderOptionsFields o;
    o.mode = c.mode;
    o.output = c.output;
    o.width = 63;
    o.height = 47;
    Open({}, o);
    const FrameWindow& w = gRenderScene.frameWindow;
    // The end is exclusive, so the plain difference is the number of columns.
    EXPECT_EQ(w.endColumn - w.firstColumn, c.columns) << c.name;
    EXPECT_EQ(w.endRow - w.firstRow, c.rows) << c.name;
    EXPECT_EQ(gRenderScene.RenderKind, c.mode) << c.name;
  }
}

// The status texts must agree with the options. The sampling reads "Average" when both levels are
// 255, "Adaptive" when they differ, and "Oversample" when bits 3 and 4 of the output word are
// clear.
TEST_F(FrameRecordTest, TheRenderSettingsInTheStatus) {
  struct Case {
    std::uint32_t flags, output;
    std::int32_t low, high;
    const char* level;
    const char* sampling;
  } cases[] = {
      {15, 3 | 4, 0, 255, "Wireframe", "None"},
      {3, 3 | 4, 0, 255, "Ray Traced", "None"},
      {1, 3 | (3u << 3) | (1u << 8), 255, 255, "Phong Shading", "2x2 Average"},
      {1, 3 | (3u << 3) | (1u << 8), 0, 255, "Phong Shading", "2x2 Adaptive"},
      {0, 3 | (1u << 8), 0, 255, "Flat Shading", "2x2 Oversample"},
  };
  for (const Case& c : cases) {
    RenderOptionsFields o;
    o.flags = c.flags;
    o.output = c.output;
    o.low = c.low;
    o.high = c.high;
    Open({}, o);
    // The texts are read back after the status has been put in phase 3.
    SetStatusPhase(3);
    EXPECT_EQ(Item(162), c.level);
    EXPECT_EQ(Item(157), c.sampling);
    EXPECT_EQ(Item(170), c.flags == 15 ? "Disabled" : "Enabled") << c.level;
  }
  RenderOptionsFields full;
  full.output = 3 | (3u << 3) | (1u << 8);
  Open({}, full);
  EXPECT_TRUE(gRenderScene.options.fullRange);
  // Raising the low level by one is enough to lose the full range.
  full.low = 1;
  Open({}, full);
  EXPECT_FALSE(gRenderScene.options.fullRange);
}

// The switches that the group records, the group set-up, the map set-up and
// the render loop read, each from the control-file input that turns it on and
// the same frame without that input.  The frames are read as the frame procedure reads
// them: render options, camera, lights, background.
struct SwitchFrame {
  RenderOptionsFields options;
  std::int32_t frameNumber = 0;
  std::vector<LightFields> lights;
  BackgroundFields background;
  std::int32_t glowSource = 0;   // the selector of a 'GTMP' record
  EffectJobSettings effect{};    // the header's effect settings
  // The test writes this into the global preferences for each frame, so a row that turns it off
  // does not affect the next row.
  bool rtReflectionPreference = true;
};

// One switch: two changes, each applied to a fresh default frame, and the value expected after
// each. The common 64-bit type holds flags, counts and the largest 32-bit number alike.
struct SwitchRow {
  std::string name;
  std::function<void(SwitchFrame&)> on, off;
  std::function<std::int64_t(const RenderScene&)> value;
  std::int64_t whenOn, whenOff;
};

constexpr std::uint32_t kLevel4 = 3;  // render flags: "Ray Traced"

// A light whose shadow is ray traced (flag 0x10000 and its short).
LightFields RayShadowLight() {
  LightFields l;
  l.flags = 0x10000;
  // The two bytes are a big-endian short of 1. They have to be there because the flag announces
  // them.
  l.fields = {0, 1};
  return l;
}

std::vector<SwitchRow> SwitchRows() {
  // These helpers return functions that outlive this call inside the table, so they capture their
  // bits by value. A reference would dangle.
  auto flags = [](std::uint32_t bits) { return [bits](SwitchFrame& f) { f.options.flags |= bits; }; };
  auto mode = [](std::uint32_t bits) { return [bits](SwitchFrame& f) { f.options.mode |= bits; }; };
  auto level4 = [](std::uint32_t modeBits) {
    return [modeBits](SwitchFrame& f) {
      f.options.flags = kLevel4;
      f.options.mode |= modeBits;
    };
  };
  // Many switches are on while their bit is clear. For those the unchanged frame is the on state,
  // and setting the bit is the off state.
  auto none = [](SwitchFrame&) {};
  auto zBuffer = [](SwitchFrame& f) { f.options.mode = 1; };
  auto output = [](std::uint32_t word) { return [word](SwitchFrame& f) { f.options.output = word; }; };
  auto rayShadow = [](std::uint32_t modeBits) {
    return [modeBits](SwitchFrame& f) {
      f.options.flags = kLevel4;
      f.options.mode |= modeBits;
      f.lights = {RayShadowLight()};
    };
  };
  // A source is a channel number counted from 0, and -1 means none. The program source 2 therefore
  // sets efxChannelRole[2] to role 0, the preview source 0 sets efxChannelRole[0] to role 1, and
  // the middle channel stays at -1.
  auto effect = [](bool active) {
    return [active](SwitchFrame& f) {
      f.effect.active = active;
      f.effect.width = 64;
      f.effect.height = 48;
      f.effect.programSource = 2;
      f.effect.previewSource = 0;
      f.effect.auxSource = -1;
      f.effect.formatCode = 8;
      f.effect.overlay = true;
    };
  };
  using S = const RenderScene&;
  // Each row compares two frames that differ only in the named input. Bit fields are read as
  // numbers: 5 in the top byte of the flags gives 5 transparency layers, and 0 there means no
  // limit, 0x7FFFFFFF. With factor code 2, adaptive level 1 leaves a second factor of 2, and level
  // 2 brings it down to 1.
  std::vector<SwitchRow> rows = {
      {"S-texture: render flags bit 12 clear", none, flags(1u << 12), [](S s) { return s.shadingSwitchA; }, 1, 0},
      {"S-reflection: render flags bit 11 clear", none, flags(1u << 11), [](S s) { return s.shadingSwitchB; }, 1, 0},
      {"S-d: render flags bit 5", flags(1u << 5), none, [](S s) { return s.shadingSwitchD; }, 1, 0},
      {"S-d of a z-buffer: bit 5 with bit 12 clear",
       [](SwitchFrame& f) { f.options.mode = 1, f.options.flags = 1 | (1u << 5); },
       [](SwitchFrame& f) { f.options.mode = 1, f.options.flags = 1 | (1u << 5) | (1u << 12); },
       [](S s) { return s.shadingSwitchD; }, 1, 0},
      {"shading mode: render flags low nibble", level4(0), none, [](S s) { return s.shadingLevel; }, 4, 2},
      {"ray tracing: level 4", level4(0), none, [](S s) { return s.RayTracingActive; }, 1, 0},
      {"ray-traced shadows: mode bit 24 clear", level4(0), level4(1u << 24), [](S s) { return s.rtShadows; }, 1, 0},
      {"ray-traced reflections: mode bit 23 clear", level4(0), level4(1u << 23),
       [](S s) { return s.rtReflections; }, 1, 0},
      {"ray-traced reflections: the RTREFLECTION preference", level4(0),
       [](SwitchFrame& f) { f.options.flags = kLevel4, f.rtReflectionPreference = false; },
       [](S s) { return s.rtReflections; }, 1, 0},
      {"ray-traced refractions: mode bit 22 clear", level4(0), level4(1u << 22),
       [](S s) { return s.rtRefractions; }, 1, 0},
      {"ray-traced shaders: mode bit 21 clear", level4(0), level4(1u << 21), [](S s) { return s.rtShaders; }, 1, 0},
      {"ray-traced shadow sources: a light's flag 0x10000", rayShadow(0), rayShadow(1u << 24),
       [](S s) { return s.rayShadowSources; }, 1, 0},
      {"the ray tracer is needed by a light, not by the switches", rayShadow(0), level4(0),
       [](S s) { return s.rayTracerNeeded; }, 1, 0},
      {"object blur: render flags bit 19", flags(1u << 19), none, [](S s) { return s.objectBlur; }, 1, 0},
      {"vertex blur: the motion buffer (bit 20) with antialiasing",
       [](SwitchFrame& f) { f.options.flags |= 1u << 20, f.options.output = 3 | (1u << 8); },
       [](SwitchFrame& f) { f.options.flags |= 1u << 20; }, [](S s) { return s.vertexBlur; }, 1, 0},
      {"quick render: high level below low level", [](SwitchFrame& f) { f.options.low = 20, f.options.high = 10; },
       none, [](S s) { return s.options.reducedMode; }, 1, 0},
      {"quick render: the z-buffer device", zBuffer, none, [](S s) { return s.options.reducedMode; }, 1, 0},
      {"vertex colours: a shaded frame", none, zBuffer, [](S s) { return s.vertexColours; }, 1, 0},
      {"outlines: a shaded frame", none, zBuffer, [](S s) { return s.drawOutlines; }, 1, 0},
      {"flat shading: a shaded frame", none, zBuffer, [](S s) { return s.flatShading; }, 1, 0},
      {"per-group grids: adaptive level 1 of 2", output(3 | (2u << 8) | (1u << 11)), output(3 | (2u << 8)),
       [](S s) { return s.groupGridReduction; }, 1, 0},
      {"the finest group grid: adaptive levels 1 and 2 of 2", output(3 | (2u << 8) | (1u << 11)),
       output(3 | (2u << 8) | (2u << 11)), [](S s) { return s.secondFactor; }, 2, 1},
      {"output kind 1: image kind \"256 Shades\"", output(1 | 4), output(3 | 4),
       [](S s) { return s.options.imageKind; }, 1, 3},
      {"output kind 1: depth code 1", output(3 | 4 | (1u << 14)), output(3 | 4 | (3u << 14)),
       [](S s) { return s.options.imageKind; }, 1, 3},
      {"background flag: the background record's fog", [](SwitchFrame& f) { f.background.fogKind = 1; }, none,
       [](S s) { return s.background.fogKind != 0; }, 1, 0},
      {"current layer: the 'GTMP' selector", [](SwitchFrame& f) { f.glowSource = 3; }, none,
       [](S s) { return s.currentLayer; }, 3, 0},
      {"template layer: the 'GTMP' selector", [](SwitchFrame& f) { f.glowSource = 3; }, none,
       [](S s) { return s.templateLayer; }, 3, 0},
      {"effects output: the header's effect settings", effect(true), effect(false), [](S s) { return s.EfxOutput; },
       1, 0},
      {"effects channel 3 plays the program source", effect(true), effect(false),
       [](S s) { return s.efxChannelRole[2]; }, 0, -1},
      {"effects channel 1 plays the preview source", effect(true), effect(false),
       [](S s) { return s.efxChannelRole[0]; }, 1, -1},
      {"effects channel 2 plays no role", effect(true), effect(false), [](S s) { return s.efxChannelRole[1]; }, -1,
       -1},
      {"video sources beyond the three channels name none",
       [](SwitchFrame& f) {
         // The channels are 0 to 2. The value 3 lies just above them, -2 lies below, and the
         // smallest 32-bit number tests the lower bound at its extreme. None of them may be used
         // as an index.
         f.effect.active = true;
         f.effect.programSource = 3;
         f.effect.previewSource = std::numeric_limits<std::int32_t>::min();
         f.effect.auxSource = -2;
       },
       effect(true),
       [](S s) {
         // Counts the channels that have a role. The off state uses the valid settings, which give
         // a role to two channels.
         return std::count_if(std::begin(s.efxChannelRole), std::end(s.efxChannelRole),
                              [](std::int32_t role) { return role >= 0; });
       },
       0, 2},
      {"render loop, render kind: the mode word's device", [](SwitchFrame& f) { f.options.mode = 0; }, none,
       [](S s) { return s.RenderKind; }, 0, 4},
      {"render loop, transparency layers: the render flags' top byte", flags(5u << 24), none,
       [](S s) { return s.MaxTransparencyLayers; }, 5, 0x7FFFFFFF},
      {"render loop, EFX kind: the effect settings' format code", effect(true), effect(false),
       [](S s) { return s.EfxKind; }, 8, 0},
      {"render loop, EFX option: the effect settings' overlay byte", effect(true), effect(false),
       [](S s) { return s.efxOption; }, 1, 0},
      {"the maps' frame number: the camera record", [](SwitchFrame& f) { f.frameNumber = 7; }, none,
       [](S s) { return s.camera.frameNumber; }, 7, 0},
  };
  static const char* const kEnables[] = {"S-a", "S-b", "S-c", "S-e", "S-f", "S-g"};
  for (int k = 0; k < 6; ++k) {
    // The six names go down from bit 30: k = 0 is S-a at bit 30, k = 5 is S-g at bit 25.
    const int bit = 30 - k;
    // The stored enables are the inverse of the mode word, so a clear mode bit reads as 1. The bit
    // number is captured by value because it ends with this pass of the loop.
    rows.push_back({std::string(kEnables[k]) + ": mode bit " + std::to_string(bit) + " clear", none,
                    mode(1u << bit), [bit](S s) { return (s.modeEnables >> bit) & 1; }, 1, 0});
  }
  return rows;
}

TEST_F(FrameRecordTest, TheSwitchesTheGroupMapAndRenderStagesRead) {
  // Sets up and reads one frame as the renderer does, and returns whether all its bytes were used.
  auto read = [&](const SwitchFrame& f) {
    ByteWriter w;
    CameraFields camera;
    camera.frame = f.frameNumber;
    AddCamera(w, camera);
    AddLights(w, f.lights);
    AddBackground(w, f.background);
    // Open already sets the frame up once. The job state is filled in after that, so the set-up
    // runs again below with that state in place.
    Open(w.Bytes(), f.options);
    // The job state a frame starts with: the header's effect settings, the
    // selector of a 'GTMP' record, the preferences.
    gJob.effect = f.effect;
    gJob.glowSourceFrame = f.glowSource != 0;
    gJob.glowSource = f.glowSource;
    RendererPreferences().rtReflection = f.rtReflectionPreference;
    const RenderOptionsFields& o = f.options;
    InitFrame();
    SetupScreen(o.mode, o.output, o.flags, o.width, o.height, o.low, o.high, o.filter);
    // The readers follow the order in which the records were written. SetupGammaTables takes no
    // bytes from the file, but it needs the camera's gammas and has to come before the background.
    ReadCamera();
    SetupGammaTables();
    ReadLights();
    ReadBackgroundColor();
    return AllRead();
  };
  for (const SwitchRow& row : SwitchRows()) {
    for (bool on : {true, false}) {
      // Both states start from a new default frame, so nothing is carried over from the on state
      // to the off state.
      SwitchFrame f;
      (on ? row.on : row.off)(f);
      ASSERT_TRUE(read(f)) << row.name << " " << ErrorId();
      EXPECT_EQ(row.value(gRenderScene), on ? row.whenOn : row.whenOff) << row.name << (on ? " (on)" : " (off)");
    }
  }
  // The preference is global and outlasts this test, so it is put back for the tests that follow.
  RendererPreferences().rtReflection = true;
}

}  // namespace
