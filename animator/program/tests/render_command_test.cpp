// The program's render command on a new project with a cube: the job it
// writes, rendered by the renderer process to a PNG; and the render
// settings and movie options a saved project keeps when it is opened again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/movie_option_chunks.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/render_dialog.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/app_setup.h"
#include "animator/views/view_element.h"
#include "base/files/fs_folders.h"
#include "framework/application.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"
#include "framework/tests/file_dialog_double.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::ReadRgbPng;
using rendered_scene::Rgb;

class RenderCommandTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    const char* data = std::getenv("XDG_DATA_HOME");
    keptData_ = data ? data : "";
    RenderedSceneTest::SetUp();
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    fs::create_directories(folder_ / "data" / "Radeda");
    // The renderer the command starts, in the programs folder, only records
    // that it was started: the test runs the job itself, under the
    // renderer's test host.
    Atlas::FS_Locator programs;
    Atlas::FS_ResolveFolder(kFolderPrograms, programs);
    standIn_ = fs::path(programs.PathString()) / "Radeda";
    std::ofstream(standIn_) << "#!/bin/sh\necho started >> '" << (folder_ / "started").string() << "'\n";
    fs::permissions(standIn_, fs::perms::owner_all);
    FileDialogs::Install(&dialogs_);
  }
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
    output.name = "";
  }
  void TearDown() override {
    fs::remove(standIn_);
    FileDialogs::Install(nullptr);
    NetworkRendering() = NetworkRenderSettings{};
    VideoImage::Vid_CompressorQTV::Instance().Init();
    RenderedSceneTest::TearDown();
    if (keptData_.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", keptData_.c_str(), 1);
  }
  fs::path JobControl() const { return folder_ / "data" / "Radeda" / "Radeda.ccn"; }
  // A new project with the cube in front of its camera, which the view
  // looks through; the output is asked for as out/cube.
  void CubeInView() {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "cube.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    MapsOff();
    ASSERT_NE(Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); }), nullptr);
    AimCameraAtOrigin();
    SetViewElement(Element_FirstOfKind(kKindCamera));
    dialogs_.answer = (folder_ / "out" / "cube").string();
  }
  // The job written is rendered: the cube in the middle of the background.
  void ExpectCubePicture();


  std::string keptData_;
  fs::path standIn_;
  ScriptedDialogs dialogs_;
};

TEST_F(RenderCommandTest, TheRenderCommandMakesAPictureOfTheCube) {
  CubeInView();
  RenderSceneMenuCommand();
  ASSERT_EQ(dialogs_.offeredName, "cube.png") << "the project's name, as a PNG";
  ExpectCubePicture();

  // An output folder that cannot be written (a file stands in its place,
  // which stops root as well): the renderer says so.
  fs::remove_all(folder_ / "out");
  std::ofstream(folder_ / "out") << "not a folder";
  EXPECT_FALSE(fs::exists(JobControl())) << "the renderer took the job";
  RenderSceneMenuCommand();
  ASSERT_TRUE(fs::exists(JobControl())) << LastAlert();
  const std::string refused = RunHost(JobControl());
  EXPECT_EQ(refused.find("error 0  0"), std::string::npos) << refused;
  fs::remove(folder_ / "out");
  fs::create_directories(folder_ / "out");
}

void RenderCommandTest::ExpectCubePicture() {
  ASSERT_TRUE(fs::exists(JobControl())) << LastAlert();
  PlaceRenderer(REZARO_PATH);
  const std::string log = RunHost(JobControl());
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << log;
  const Rgb frame = ReadRgbPng(folder_ / "out" / "cube.png");
  ASSERT_EQ(frame.width, 320) << log;
  ASSERT_EQ(frame.height, 240);
  const auto background = [](const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; };
  EXPECT_FALSE(background(frame.At(160, 120))) << "the cube in the middle";
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}})
    EXPECT_TRUE(background(frame.At(x, y))) << x << ", " << y;
}

TEST_F(RenderCommandTest, TheRenderDialogsButtonMakesAPictureOfTheCube) {
  CubeInView();
  ImageOutputSpec output;
  GetDefaultImageOutputSpec(&output);
  output.qualityLevel = 8;  // with alpha: the background would not be painted
  SetDefaultImageOutputSpec(output);
  new FWApp;  // the application object owns itself until FWDeleteApp
  ASSERT_TRUE(CreateRenderDialog());
  ASSERT_NE(RenderDialog(), nullptr);
  RenderDialogShow();
  DFWDialogRender* d = RenderDialog();
  // The quality chosen in the dialog reaches the job: level 7, no alpha.
  FWSetPopupValue(d, 7, 7, nullptr);
  d->DoControl(d->ViewMngr().FindViewById(7));
  d->DoControl(d->ViewMngr().FindViewById(3));
  DestroyRenderDialog();
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  ExpectCubePicture();
}

// A farm job names the saved project in every control file (the file
// table's first entry), so the slaves read the scene the user saved.
TEST_F(RenderCommandTest, AFarmJobNamesTheSavedProject) {
  CubeInView();
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  NetworkRendering().on = true;
  NetworkRendering().jobName = "Cube job";
  RenderSceneMenuCommand();
  const fs::path jobs = folder_ / "data" / "Orvane" / "Kestrova Jobs";
  ASSERT_TRUE(fs::is_directory(jobs)) << LastAlert();
  std::vector<fs::path> controls;
  for (const auto& e : fs::recursive_directory_iterator(jobs))
    if (e.path().extension() == ".ccn") controls.push_back(e.path());
  ASSERT_FALSE(controls.empty());
  for (const fs::path& control : controls) {
    std::ifstream in(control, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("cube.prj"), std::string::npos) << control;
  }
  EXPECT_FALSE(fs::exists(JobControl())) << "nothing for the own machine";
}

// The 'rndr' FORM of a project file, header included.
std::string RenderSettingsForm(const fs::path& project) {
  std::ifstream in(project, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = bytes.find("rndr");
  if (at == std::string::npos || at < 8) return "";
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at - 4);
  const std::size_t size = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
  return bytes.substr(at - 8, size + 8);
}

TEST_F(RenderCommandTest, ASavedProjectKeepsItsRenderSettingsAndMovieOptions) {
  const fs::path file = folder_ / "kept.prj";
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(file.c_str()))) << LastAlert();
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  spec.width = 1280;
  spec.height = 720;
  spec.formatCode = kOutputTarga;
  spec.name = "Take 4.tga";
  spec.stripCount = 3;
  spec.shutter = 0.25;
  SetDefaultImageOutputSpec(spec);
  NetworkRendering().on = true;
  NetworkRendering().jobName = "Night shift";
  ProjectLayerSets().flags = kLayerOff;
  VideoImage::Vid_CompressorQTV::Instance().codecType = Atlas::MakeFourCC("jpeg");
  VideoImage::Vid_CompressorQTV::Instance().spatialQuality = 700;
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::string saved = RenderSettingsForm(file);
  ASSERT_FALSE(saved.empty());

  // Other settings in the meantime; the project brings its own back.
  SetDefaultImageOutputSpec(ImageOutputSpec{});
  NetworkRendering() = NetworkRenderSettings{};
  ProjectLayerSets().Reset();
  VideoImage::Vid_CompressorQTV::Instance().Init();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  ImageOutputSpec read;
  GetDefaultImageOutputSpec(&read);
  EXPECT_EQ(read.width, 1280);
  EXPECT_EQ(read.height, 720);
  EXPECT_EQ(read.formatCode, kOutputTarga);
  EXPECT_STREQ(read.name.CString(), "Take 4.tga");
  EXPECT_EQ(read.stripCount, 3);
  EXPECT_TRUE(NetworkRendering().on);
  EXPECT_STREQ(NetworkRendering().jobName.CString(), "Night shift");
  EXPECT_EQ(ProjectLayerSets().flags, std::uint32_t(kLayerOff));
  EXPECT_EQ(VideoImage::Vid_CompressorQTV::Instance().codecType, Atlas::MakeFourCC("jpeg"));
  EXPECT_EQ(VideoImage::Vid_CompressorQTV::Instance().spatialQuality, 700);

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  EXPECT_EQ(RenderSettingsForm(file), saved) << "write, read, write: the same bytes";
}

}  // namespace
