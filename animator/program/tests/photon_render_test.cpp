// A light with photons on, and a glow shaped by a smoke element, rendered
// from the program through the renderer process: the control file carries
// the light's photon-map settings as the renderer reads them, so that its
// bake writes the light's photon-map file, which the photon-map file dialog
// then describes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rendered_scene_fixture.h"
#include "animator/elements/light_element.h"
#include "animator/elements/photon_light_record.h"
#include "animator/elements/photon_map_files.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/smoke_texture_matrix.h"
#include "animator/handoff/render_driver.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

class PhotonRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "photons.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    // The photon-map folder goes beside a saved project.
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    MapsOff();
    ASSERT_NE(ImportTriangle("triangle.fact"), nullptr);
    AimCameraAtOrigin();
    saved_ = PhotonBakeSettings::Current();
  }
  void TearDown() override {
    PhotonBakeSettings::Current() = saved_;
    FreeScene();
    RenderedSceneTest::TearDown();
  }
  // The scene's light as a radial light over the triangle with a small
  // photon map on, kept in a file of "Photon Maps Folder".
  Element* PhotonLight(Atlas::FS_Locator* file) {
    Element* light = Element_FirstOfKind(kKindLight);
    LightSetType(light, 3);
    SetThree(light, 1010, 0.3, 0.3, 2);
    SetDouble(light, 5220, 5);  // thousands of photons
    SetDouble(light, 5240, 1);
    LightSetPhotonsOn(light, true);
    PhotonMapSettings& settings = Light_Record(light)->photonMapSettings;
    settings.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
    EXPECT_TRUE(DefaultPhotonMapPath(FWStr<31>("Key"), file)) << LastAlert();
    settings.file = *file;
    settings.SetFileMode(2);
    return light;
  }
  // Frame 0 handed off and rendered: the control file as the hand-off
  // wrote it (the renderer deletes it); a failure when the renderer
  // reports an error or writes no frame.
  std::string Render() {
    PlaceRenderer(REZARO_PATH);
    for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove_all(e.path());
    if (!RenderToRenderer(Element_FirstOfKind(kKindCamera), Atlas::FS_Locator(Control().c_str()), 0)) {
      ADD_FAILURE() << LastAlert();
      return {};
    }
    const std::string control = ControlBytes();
    const std::string log = RunHost();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << log;
    EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 1) << log;
    return control;
  }
  PhotonBakeSettings saved_;
};

TEST_F(PhotonRenderTest, ADatabaseBakeWritesTheLightsFileWhichTheFileDialogDescribes) {
  Atlas::FS_Locator file;
  Element* light = PhotonLight(&file);
  ASSERT_TRUE(Light_Record(light)->photonMapSettings.BakesToDatabase()) << "a new light bakes to the database";
  const fs::path path = file.PathString();
  ASSERT_FALSE(fs::exists(path));
  Render();
  ASSERT_TRUE(fs::exists(path)) << "the renderer wrote no photon-map file";
  PhotonLightRecord head;
  PhotonMapFileInfo info;
  ASSERT_EQ(PhotonMapFile_Probe(file, &head, &info), kPhotonMapValid);
  EXPECT_EQ(info.bodyId, Atlas::MakeFourCC("GRUP")) << "baked, not kept as photons";
  EXPECT_EQ(info.groups, 1u);
  EXPECT_GT(info.items, 0u);
  EXPECT_EQ(Text(PhotonMapFile_StatusText(file)),
            "DataPoints " + FormatThousands(info.items) + "   Groups 1");
  // The file's head is the light's own: reusing it asks nothing.
  EXPECT_EQ(head.flags & 0xC40u, 0xC40u) << "baking, the database and the stored direct light";
  EXPECT_EQ(head.photons, 5000);
}

// The database options as dialog 805 leaves them reach the renderer in
// 'PHGR', and come back in the baked file's light record.
TEST_F(PhotonRenderTest, TheBakeOptionsReachTheRendererAndTheBakedFilesRecord) {
  Atlas::FS_Locator file;
  PhotonLight(&file);
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  bake.mode = 2;
  bake.useSegmentPercent = 0;
  bake.segmentLength = 0.75f;
  bake.segmentsCount = 250;
  bake.showEdges = 1;
  const std::uint8_t bgr[4] = {0x30, 0x20, 0x10, 0};
  std::memcpy(bake.edgeColor, bgr, 4);
  const std::string control = Render();
  // Step 0.75, count 250, edges shown, the unread byte, then red, green, blue.
  const std::string globals("\x3f\x40\x00\x00\x00\x00\x00\xfa\x00\x00\x00\x01\x00\x10\x20\x30", 16);
  const std::size_t at = control.find("PHGR");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(control.find(globals, at), std::string::npos);
  PhotonLightRecord head;
  ASSERT_EQ(PhotonMapFile_Probe(file, &head, nullptr), kPhotonMapValid);
  EXPECT_EQ(head.segmentLength, 0.75f);
  EXPECT_EQ(head.segmentsCount, 250u);
}

// The renderer's own files of each body, cut at every length: only a
// database bake cut right after its light record (the bake of no group) is
// whole; nothing is read past the file (AddressSanitizer).
TEST_F(PhotonRenderTest, EveryBakedFileCutShortProbesAsInvalid) {
  Atlas::FS_Locator file;
  Element* light = PhotonLight(&file);
  SetDouble(light, 5220, 0.05);  // 50 photons: a small photon body
  PhotonMapSettings& settings = Light_Record(light)->photonMapSettings;
  const struct Case {
    std::int32_t bakeMode;
    std::uint32_t body;
  } cases[] = {{2, Atlas::MakeFourCC("GRUP")}, {1, Atlas::MakeFourCC("VERT")}, {0, Atlas::MakeFourCC("PHOT")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bakeMode);
    settings.SetBakeMode(c.bakeMode);
    const fs::path baked = folder_ / ("baked" + std::to_string(c.bakeMode) + ".phm");
    settings.file = Atlas::FS_Locator(baked.c_str());
    Render();
    PhotonMapFileInfo info;
    ASSERT_EQ(PhotonMapFile_Probe(settings.file, nullptr, &info), kPhotonMapValid);
    ASSERT_EQ(info.bodyId, c.body);
    std::ifstream in(baked, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Atlas::Strm_MemoryStream m;
    m.Write(bytes.data(), std::uint32_t(bytes.size()));
    m.SetPosition(0);
    PhotonLightRecord head;
    ASSERT_TRUE(head.Read(m));
    const std::size_t recordEnd = m.GetPosition();
    const fs::path cut = folder_ / "cut.phm";
    const Atlas::FS_Locator cutFile(cut.c_str());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(n));
      const bool whole = c.bakeMode == 2 && n == recordEnd;
      ASSERT_EQ(PhotonMapFile_Probe(cutFile, nullptr, nullptr), whole ? kPhotonMapValid : kPhotonMapInvalid) << n;
    }
  }
}

// The bake settings are the scene's: a merged project's leave them, an
// opened one brings its own.
TEST_F(PhotonRenderTest, AMergedProjectsBakeSettingsLeaveTheScenesAndAnOpenedOneBringsItsOwn) {
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  bake.mode = 1;
  bake.segmentLength = 3.5f;
  bake.segmentsCount = 17;
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const PhotonBakeSettings saved = bake;
  PhotonBakeSettings scene = bake;
  scene.mode = 2;
  scene.segmentLength = 0.75f;
  scene.segmentsCount = 250;
  bake = scene;
  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator((folder_ / "photons.prj").c_str()), nullptr)) << LastAlert();
  EXPECT_EQ(PhotonBakeSettings::Current(), scene);
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(PhotonBakeSettings::Current(), saved);
}

TEST_F(PhotonRenderTest, PhotonsKeptForTheRenderGoToTheLightsFile) {
  Atlas::FS_Locator file;
  Element* light = PhotonLight(&file);
  Light_Record(light)->photonMapSettings.SetBakeMode(0);
  Render();
  PhotonLightRecord head;
  PhotonMapFileInfo info;
  ASSERT_EQ(PhotonMapFile_Probe(file, &head, &info), kPhotonMapValid);
  EXPECT_EQ(info.bodyId, Atlas::MakeFourCC("PHOT"));
  EXPECT_GT(info.photons, 0u);
  EXPECT_EQ(Text(PhotonMapFile_StatusText(file)), "Photons " + FormatThousands(info.photons));
}

TEST_F(PhotonRenderTest, AGlowShapedByASmokeElementCarriesTheSmokesTextureMatrix) {
  Element* light = Element_FirstOfKind(kKindLight);
  LightSetType(light, 5);
  SetThree(light, 1010, 5, 0, 0);
  SetThree(light, 1100, 0, 0, 0);
  Element* smoke = Smoke_Create(nullptr);
  ASSERT_NE(smoke, nullptr);
  Element_AddToScene(smoke);
  SmokeRecord(smoke)->secondVector[0] = 2;  // the texture scale
  // Placed by its position channel only: the frame's evaluation must carry
  // it into the smoke's world matrix.
  SetThree(smoke, 1010, 3, -1, 0.5);
  LightElement* l = Light_Record(light);
  l->flags[kLightGlowOn] = 1;
  l->glowSmoke = smoke;
  const std::string control = Render();
  // World points into the smoke: moved back by the position, then scaled by
  // the texture scale; as 16 big-endian doubles after the smoke's kind word
  // and its channels.
  const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {-6, 2, -1, 1}};
  std::string expected;
  for (const auto& row : m)
    for (double v : row) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, 8);
      for (int b = 7; b >= 0; --b) expected.push_back(char(bits >> (8 * b)));
    }
  EXPECT_NE(control.find(expected), std::string::npos);
  Atlas::Matrix4 now;
  SmokeWorldToTextureMatrix(smoke, &now);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(now.m[r][c], m[r][c], 1e-9) << r << c;
}

}  // namespace
