// Projects built by the program's own code, saved, opened again, handed off
// by the render driver and rendered by the renderer process to PNG files.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/light_record/light_record.h"
#include "animator/elements/light_record/lighting_stage_record.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/fact_records.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/handoff/image_output_spec.h"
#include "animator/handoff/render_driver.h"
#include "animator/program/program_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/shell/app_setup.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Rgba {
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0;
  const std::uint8_t* At(int x, int y) const { return &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
};

Rgba ReadPng(const std::string& path) {
  Rgba out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) return {};
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

// An object file of one group: a sphere of the radius about the origin
// (`segments` around, half as many rings), or with `plane` a square of side
// 2 x radius in the plane z = 0.
void WriteObjectFile(const fs::path& path, double radius, bool plane, int segments = 64) {
  using namespace FactIds;
  std::vector<std::array<float, 3>> points;
  std::vector<ObjectPolygon> facets;
  auto facet = [&](std::initializer_list<std::uint32_t> indices) {
    ObjectPolygon p;
    p.indices = indices;
    facets.push_back(p);
  };
  if (plane) {
    const float r = float(radius);
    points = {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}};
    facet({1, 2, 3, 4});
  } else {
    const int rings = segments / 2;
    points.push_back({0, 0, float(radius)});
    for (int i = 1; i < rings; ++i) {
      const double theta = M_PI * i / rings;
      for (int j = 0; j < segments; ++j) {
        const double phi = 2 * M_PI * j / segments;
        points.push_back({float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::sin(theta) * std::sin(phi)),
                          float(radius * std::cos(theta))});
      }
    }
    points.push_back({0, 0, float(-radius)});
    const std::uint32_t bottom = std::uint32_t(points.size());
    auto at = [&](int ring, int j) { return std::uint32_t(2 + (ring - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j) {
      facet({1, at(1, j), at(1, j + 1)});
      for (int i = 1; i + 1 < rings; ++i) facet({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      facet({at(rings - 1, j + 1), at(rings - 1, j), bottom});
    }
  }
  Atlas::Strm_MemoryStream s;
  {
  // Sizes are patched as the scopes close.
  FormScope file(s, k3DFL);
  {
    FormScope header(s, kFHDR);
    ChunkWriteHeader(s, kTVER, 8);
    for (int i = 0; i < 8; ++i) Atlas::Strm_Write8(s, 0);
    header.Complete();
  }
  {
    FormScope group(s, kGRUP);
    {
      FormScope ghdr(s, kGHDR);
      GroupInfoRecord info;
      info.coordinateCount = std::int32_t(points.size());
      info.polygonCount = std::int32_t(facets.size());
      const float r = float(radius);
      const float box[6] = {-r, -r, plane ? 0 : -r, r, r, plane ? 0 : r};
      std::copy(std::begin(box), std::end(box), info.box);
      ChunkScope c(s, Atlas::MakeFourCC("GINF"));
      TransferObjectHeader(s, &info, kGroupInfoSize, 1);
      c.Complete();
      ghdr.Complete();
    }
    {
      ChunkScope c(s, kCORD);
      for (const auto& p : points)
        for (float v : p) Atlas::Strm_WriteFloat(s, v);
      c.Complete();
    }
    {
      ChunkScope c(s, kELEM);
      EncodeElemChunk(s, facets, std::uint32_t(points.size()));
      c.Complete();
    }
    group.Complete();
  }
  file.Complete();
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.Data()), std::streamsize(s.Size()));
}

// The group's render switch, bit 2 of its 'rflg' word.
constexpr std::int32_t kGroupRenders = 1 << 2;

class RenderedProjectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("rendered-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "renderer");
    fs::create_directories(folder_ / "out");
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWScreenInfo{640, 480, 339, 271, 24}));
    InstallProgramServices();
    Element_ResetRegistry();
    for (ElementKind kind : {kKindMaterial, kKindWorld, kKindSound, kKindCamera, kKindLight, kKindLightingStage,
                             kKindGroup, kKindEffector, kKindIKHandle, kKindSmoke, kKindForce, kKindModelFile})
      Element_RegisterKind(kind);
    // The hand-off's temporary folder, as the program's start registers it.
    Atlas::FS_RegisterStandardFolders();
    App_SetUpFolders();
    App_RegisterFileTypes();
    feedback_ = std::make_unique<project_test::FeedbackScope>();
    keptTime_ = gProjectTime;
    GetDefaultImageOutputSpec(&kept_);
    ImageOutputSpec output = kept_;
    output.formatCode = kOutputPng;
    output.name = "frame.png";
    output.qualityLevel = 7;  // millions of colours: no alpha channel, so the background is painted
    output.outputFolder = Atlas::FS_Locator((folder_ / "out").c_str());
    SetDefaultImageOutputSpec(output);
  }
  void TearDown() override {
    ElementList_DeleteAll();
    Element_ResetRegistry();
    SetDefaultImageOutputSpec(kept_);
    gProjectTime = keptTime_;
    feedback_.reset();
    FWSetWindowSystem(nullptr);
    fs::remove_all(folder_);
  }

  static void SetDouble(Element* e, std::int32_t id, double value) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    Channel_SetValue(c, ValueTypeDouble, &value, 0);
  }
  static void SetThree(Element* e, std::int32_t id, double x, double y, double z) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    const double v[3] = {x, y, z};
    Channel_SetValue(c, ValueTypeThree, v, 0);
  }
  static void SetColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    const std::uint8_t argb[4] = {255, r, g, b};
    Channel_SetColorValue(c, argb, 1);
  }
  // The camera's own format 320 x 240 (custom film 4/3 x 1), lens 2 and the
  // background colour (0, 64, 128) on.
  static void OwnFormatAndBackground(Element* camera) {
    CameraElement* record = Camera_Record(camera);
    ASSERT_NE(record, nullptr);
    record->ownFilmFormat = 1;
    record->filmFormat.width = 320;
    record->filmFormat.height = 240;
    record->filmFormat.filmPreset = 0;
    record->filmFormat.filmWidth = 4.0 / 3.0;
    record->filmFormat.filmHeight = 1;
    record->renderOptionBits |= 1u;  // the background colour on
    SetDouble(camera, 2000, 2);
    SetColour(camera, 3070, 0, 64, 128);
  }
  // Texture maps off: the scene has none, and the hand-off of map records
  // waits for the materials' map services.
  static void MapsOff() {
    ImageOutputSpec output;
    GetDefaultImageOutputSpec(&output);
    output.mapQuality = 0;
    SetDefaultImageOutputSpec(output);
  }
  std::string LastAlert() const {
    return feedback_->feedback.alerts.empty() ? "" : feedback_->feedback.alerts.back().second;
  }

  // A new project rendering one frame, the current one.
  bool NewScene(const char* name) {
    if (!NewProject(Atlas::FS_Locator((folder_ / name).c_str()))) {
      ADD_FAILURE() << LastAlert();
      return false;
    }
    gProjectTime.rangeMode = 3;
    return true;
  }
  // Saves the project, opens it again and answers its camera.
  Element* SaveAndReopen() {
    EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    ElementList_DeleteAll();
    EXPECT_TRUE(OpenProject()) << LastAlert();
    return Element_FirstOfKind(kKindCamera);
  }

  // Hands the scene off through the camera and runs the renderer process
  // under the renderer's test host; the rendered frame.
  Rgba Render(Element* camera) {
    const fs::path renderer = folder_ / "renderer";
    fs::copy_file(REZARO_PATH, renderer / "Rezaro_64", fs::copy_options::overwrite_existing);
    fs::copy_file(TEST_HOST_PATH, renderer / "Radeda", fs::copy_options::overwrite_existing);
    const fs::path control = renderer / "Radeda.ccn";
    for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove(e.path());
    EXPECT_TRUE(RenderToRenderer(camera, Atlas::FS_Locator(control.c_str()), 0)) << LastAlert();
    {
      std::ifstream written(control, std::ios::binary);
      lastControl_.assign((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    }
    std::string program = (renderer / "Radeda").string(), logOption = "--log", log = (folder_ / "host.log").string();
    char* argv[] = {program.data(), logOption.data(), log.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("error 0  0"), std::string::npos) << text;
    std::vector<fs::path> outputs;
    for (const auto& e : fs::directory_iterator(folder_ / "out")) outputs.push_back(e.path());
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.empty() ? Rgba{} : ReadPng(outputs.front().string());
  }

  fs::path folder_;
  std::string lastControl_;  // the control file of the last render
  ImageOutputSpec kept_;
  ProjectTime keptTime_;
  std::unique_ptr<project_test::FeedbackScope> feedback_;
};

TEST_F(RenderedProjectTest, ACamerasOwnFormatAndBackgroundColourComeOutInThePicture) {
  ASSERT_TRUE(NewScene("camera.prj"));
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr) << Element_CountOfKind(kKindCamera) << " " << Element_CountOfKind(kKindLight);
  OwnFormatAndBackground(camera);

  camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  const Rgba frame = Render(camera);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 240);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) {
    const std::uint8_t* p = frame.At(x, y);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 64, 128})) << x << ", " << y;
  }
}

// A sphere imported from an object file into a new project is handed off
// with its surface: its object record and material attributes are written,
// its object file is named in the control file, and the renderer reads the
// job to its end.
TEST_F(RenderedProjectTest, AnImportedSphereIsHandedOffWithItsSurfaceAndTheRendererReadsIt) {
  ASSERT_TRUE(NewScene("sphere.prj"));
  MapsOff();
  WriteObjectFile(folder_ / "sphere.fact", 1, false);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((folder_ / "sphere.fact").c_str()), Atlas::FS_Locator()),
            nullptr)
      << LastAlert();
  ASSERT_EQ(Element_CountOfKind(kKindGroup), 1);
  Group_Record(Element_FirstOfKind(kKindGroup))->material.values[1] |= kGroupRenders;
  Element* camera = Element_FirstOfKind(kKindCamera);
  OwnFormatAndBackground(camera);
  SetThree(camera, 1010, 10, 0, 0);
  SetThree(camera, 1100, 0, 0, 0);

  camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(Element_CountOfKind(kKindGroup), 1);
  // The project keeps no active switch: the group is made active as the
  // scene would before a render.
  Element_SetFlagBit29(Element_FirstOfKind(kKindGroup), true);
  const Rgba frame = Render(camera);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 240);
  for (const char* written : {"GIMN", "GATR", "sphere.fact"})
    EXPECT_NE(lastControl_.find(written), std::string::npos) << written;
}

// Each light type's records, as the program writes them, are read by the
// renderer to the end of the frame.  (Nothing here is lit: the program's
// groups are not handed off yet.)
TEST_F(RenderedProjectTest, EveryLightTypeIsReadByTheRenderer) {
  for (std::int16_t type = 1; type <= 7; ++type) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(NewScene("lights.prj"));
    Element* light = Element_FirstOfKind(kKindLight);
    ASSERT_NE(light, nullptr);
    LightSetType(light, type);
    Element* camera = SaveAndReopen();
    ASSERT_NE(camera, nullptr);
    const Rgba frame = Render(camera);
    EXPECT_EQ(frame.width, Camera_Record(camera)->filmFormat.width);
    ElementList_DeleteAll();
  }
}

// A lighting stage's generated lights are handed off one renderer light
// each and read by the renderer; the stage keeps its lights across the save.
TEST_F(RenderedProjectTest, ALightingStagesLightsAreReadByTheRenderer) {
  ASSERT_TRUE(NewScene("stage.prj"));
  Element* stage = Element_Create(kKindLightingStage);
  ASSERT_NE(stage, nullptr);
  Element_AddToScene(stage);
  double before[3];
  LightingStageSpotPosition(stage, 7, before);
  Element* camera = SaveAndReopen();
  ASSERT_NE(camera, nullptr);
  stage = Element_FirstOfKind(kKindLightingStage);
  ASSERT_EQ(LightingStageGetLightCount(stage), 20);
  double after[3];
  LightingStageSpotPosition(stage, 7, after);
  EXPECT_EQ(std::vector<double>(after, after + 3), std::vector<double>(before, before + 3));
  const Rgba frame = Render(camera);
  EXPECT_EQ(frame.width, Camera_Record(camera)->filmFormat.width);
}

}  // namespace
