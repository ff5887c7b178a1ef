// viewrun over a project the program saved: a new project with a unit cube
// imported from an object file, its camera and light placed, saved through
// the program's own services; viewrun reads it back and draws the camera
// window and the side window in the box, outline and lit outline modes with
// each engine kind, as their golden pictures show.  A missing, cut or
// damaged project is refused with its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "framework/image_codec/png_file.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/tests/viewrun_run.h"
#include "animator/views/view_element.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/window_system.h"

namespace {

namespace fs = std::filesystem;

void SetThree(Element* e, std::int32_t id, double x, double y, double z) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  ASSERT_NE(c, nullptr) << id;
  const double v[3] = {x, y, z};
  Channel_SetValue(c, ValueTypeThree, v, 0);
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

class ViewRunProjectTest : public ::testing::Test {
 protected:
  // scene.prj, made once: New, the cube imported, the camera up and to the
  // front of it at 2.5 times its size and the light at 1.5, both aimed at
  // its centre (New places them only for the views' box, and no view is
  // open here), saved.
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("viewrun-project-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    saved_project::StartHeadlessProgram();
    {
      project_test::FeedbackScope feedback;
      const auto why = [&feedback] {
        return feedback.feedback.alerts.empty() ? std::string() : feedback.feedback.alerts.back().second;
      };
      group_file::WriteCubeObjectFile(folder_ / "cube.fac", 1);
      if (!NewProject(Atlas::FS_Locator((folder_ / "scene.prj").c_str()))) {
        ADD_FAILURE() << "New: " << why();
      } else if (!ImportObjectFile(kImportSilent, Atlas::FS_Locator((folder_ / "cube.fac").c_str()),
                                   Atlas::FS_Locator())) {
        ADD_FAILURE() << "import: " << why();
      } else {
        Element* camera = Element_FirstOfKind(kKindCamera);
        Element* light = Element_FirstOfKind(kKindLight);
        if (!camera || !light) {
          ADD_FAILURE() << "New made no camera or light";
        } else {
          SetThree(camera, 1010, 1.25, 1.25, 2.5);
          SetThree(camera, 1100, 0, 0, 0);
          SetThree(light, 1010, 0.75, 0.75, 1.5);
          SetThree(light, 1100, 0, 0, 0);
          if (!SaveProject(FWStr<1>(""))) ADD_FAILURE() << "save: " << why();
        }
      }
      MakeSphereProject(why);
      MakeLightProject(folder_ / "light_sphere.prj", 3, why);
      MakeLightProject(folder_ / "light_slide.prj", 1, why);
    }
    ViewElement_Reset();
    ElementList_DeleteAll();
    MeshListFreeAll();
    Element_ResetRegistry();
    FWSetWindowSystem(nullptr);
    CloseResourceFile(resources);
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // New after the project before is closed, as File > New does: NewProject
  // adds the new project's elements to the scene it finds.
  static bool NewOverFreshScene(const fs::path& path) {
    ResetProjectState();
    App_ResetToNewProject();
    return NewProject(Atlas::FS_Locator(path.c_str()));
  }

  // sphere.prj: New, the camera high above the origin looking down on it,
  // showing as its picture a spherical map of a picture red above its
  // middle row and blue below it.
  template <class Why>
  static void MakeSphereProject(const Why& why) {
    std::string error;
    if (!saved_project::WriteRedOverBluePng(folder_ / "sphere.png", &error)) {
      ADD_FAILURE() << "sphere.png: " << error;
      return;
    }
    if (!NewOverFreshScene(folder_ / "sphere.prj")) {
      ADD_FAILURE() << "New: " << why();
      return;
    }
    // The camera the camera window looks through.
    Element* camera = GetViewElement();
    CameraElement* record = Camera_Record(camera);
    if (!record) {
      ADD_FAILURE() << "New made no camera";
      return;
    }
    SetThree(camera, 1010, 0.05, 20, 0.05);
    SetThree(camera, 1100, 0, 0, 0);
    record->pictureSource = saved_project::AddPictureMap(camera, 1, 3, 21, folder_ / "sphere.png");
    if (!SaveProject(FWStr<1>(""))) ADD_FAILURE() << "save: " << why();
  }

  // New, its light made a spot high above the origin looking down on it,
  // showing as its picture map one of its maps of the projection given
  // (the light dialog's map type) over sphere.png, and the camera window
  // looking through it.
  template <class Why>
  static void MakeLightProject(const fs::path& path, std::int16_t projection, const Why& why) {
    if (!NewOverFreshScene(path)) {
      ADD_FAILURE() << "New: " << why();
      return;
    }
    Element* light = Element_FirstOfKind(kKindLight);
    if (!Light_Record(light)) {
      ADD_FAILURE() << "New made no light";
      return;
    }
    LightSetType(light, kLightSpot);
    SetThree(light, 1010, 0.05, 20, 0.05);
    SetThree(light, 1100, 0, 0, 0);
    Light_Record(light)->pictureMap = saved_project::AddPictureMap(light, 2, projection, 23, folder_ / "sphere.png");
    SetViewElement(light);
    if (GetViewElement() != light) ADD_FAILURE() << "the spot cannot be looked through";
    if (!SaveProject(FWStr<1>(""))) ADD_FAILURE() << "save: " << why();
  }

  // The draw area of the camera window over `project` (on the test display
  // when there is one), its size and its pixel at (x, y) as 0xRRGGBB.
  struct Shown {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFFu; }
  };
  static bool CameraWindow(const fs::path& project, Shown* shown) {
    FWDecodedImage image;
    int area[4] = {};
    std::string out;
    if (!RunForDrawArea(Arguments(project, 4, 1, 3, std::getenv("SUITE_TEST_DISPLAY")), Picture(), &image, area, &out))
      return false;
    EXPECT_EQ(out.find("alert"), std::string::npos) << out;
    shown->pixels = DrawAreaPixels(image, area);
    shown->w = area[2] - area[0], shown->h = area[3] - area[1];
    return true;
  }

  static fs::path Project() { return folder_ / "scene.prj"; }
  static fs::path Picture() { return folder_ / "picture.png"; }
  // viewrun over `project` in the window kind, engine kind and shading mode
  // at 320 x 240 (on `display` when given).
  static std::string Arguments(const fs::path& project, int kind, int engine, int mode, const char* display = nullptr) {
    return "--project " + project.string() + " " + std::to_string(kind) + " 320 240 " + std::to_string(engine) + " " +
           std::to_string(mode) + " " + Picture().string() + (display ? std::string(" ") + display : "");
  }

  static fs::path folder_;
};

fs::path ViewRunProjectTest::folder_;

TEST_F(ViewRunProjectTest, TheSavedCubeMatchesItsGoldenPictureInEachWindowModeAndEngineKind) {
  ASSERT_TRUE(fs::exists(Project()));
  for (int kind : {3, 4})
    for (int mode : {0, 3, 6})
      for (int engine : {1, 2}) {
        const std::string name = "viewrun_project_" + std::to_string(kind) + "_mode" + std::to_string(mode);
        FWDecodedImage image;
        int area[4] = {};
        std::string out;
        if (!RunForDrawArea(Arguments(Project(), kind, engine, mode), Picture(), &image, area, &out)) continue;
        EXPECT_EQ(out.find("alert"), std::string::npos) << out;
        const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
        EXPECT_GT(BackgroundMissesIn(shown, 0), 200) << name << ": the cube is drawn";
        EXPECT_TRUE(MatchesGolden(name, reinterpret_cast<const std::uint8_t*>(shown.data()), area[2] - area[0],
                                  area[3] - area[1], std::ptrdiff_t(area[2] - area[0]) * 4, 2))
            << "engine " << engine;
      }
}

// Mode 0 draws the cube as its display box, a wire shape of more lines
// than the twelve edges mode 3 outlines (no face is culled under the
// display settings' defaults); in both the camera window darkens the lines
// outside its image frame.
TEST_F(ViewRunProjectTest, ModeZeroShowsTheBoxAndTheCameraWindowDarkensOutsideItsFrame) {
  ASSERT_TRUE(fs::exists(Project()));
  std::vector<std::uint32_t> byMode[2];
  for (int i = 0; i < 2; ++i) {
    FWDecodedImage image;
    int area[4] = {};
    ASSERT_TRUE(RunForDrawArea(Arguments(Project(), 4, 1, i * 3), Picture(), &image, area));
    byMode[i] = DrawAreaPixels(image, area);
    EXPECT_TRUE(LinesDarkenedBelowTheImageFrame(byMode[i], area[2] - area[0], area[3] - area[1]))
        << "mode " << i * 3;
  }
  EXPECT_GT(BackgroundMissesIn(byMode[0], 0), BackgroundMissesIn(byMode[1], 0))
      << "the box draws more lines than the outlines";
}

// A camera's spherical background map is traced through the camera window:
// looking down, the window shows the map's lower half, where a picture laid
// flat over the frame would show its upper half in the frame's top half.
TEST_F(ViewRunProjectTest, TheCameraWindowShowsASphericalBackgroundMapThroughItsView) {
  const fs::path project = folder_ / "sphere.prj";
  ASSERT_TRUE(fs::exists(project));
  FWDecodedImage image;
  int area[4] = {};
  std::string out;
  ASSERT_TRUE(RunForDrawArea(Arguments(project, 4, 1, 3), Picture(), &image, area, &out));
  EXPECT_EQ(out.find("alert"), std::string::npos) << out;
  const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
  const int w = area[2] - area[0], h = area[3] - area[1];
  auto at = [&](int x, int y) { return shown[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFFu; };
  constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;
  EXPECT_EQ(at(w / 2, h / 2), kBlue) << std::hex << at(w / 2, h / 2);
  EXPECT_EQ(at(w / 2, h / 4), kBlue) << std::hex << at(w / 2, h / 4);
  EXPECT_EQ(at(w / 4, h / 2), kBlue) << std::hex << at(w / 4, h / 2);
  int red = 0;
  for (std::uint32_t p : shown) red += (p & 0xFFFFFFu) == kRed;
  EXPECT_EQ(red, 0) << "nothing of the upper half is seen looking down";
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR"))
    fs::copy_file(Picture(), fs::path(keep) / "sphere_view.png", fs::copy_options::overwrite_existing);
}

// A view through a light shows the light's picture map behind the scene:
// a spherical map traced through the light looking down shows its lower
// half; a planar one lies over the light's frame as the light projects it,
// its upper half over the frame's upper half.
TEST_F(ViewRunProjectTest, TheCameraWindowThroughALightShowsTheLightsPictureMap) {
  constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;
  // The pixels of a colour above and below the draw area's middle row (the
  // cone's circles and the camera's icon lie over the picture).
  struct Count {
    int above = 0, below = 0;
  };
  auto count = [](const Shown& shown, std::uint32_t colour) {
    Count c;
    for (int y = 0; y < shown.h; ++y)
      for (int x = 0; x < shown.w; ++x)
        if (shown.At(x, y) == colour) (y < shown.h / 2 ? c.above : c.below)++;
    return c;
  };
  Shown sphere;
  ASSERT_TRUE(CameraWindow(folder_ / "light_sphere.prj", &sphere));
  const int quarter = sphere.w * sphere.h / 4;
  const Count sphereBlue = count(sphere, kBlue), sphereRed = count(sphere, kRed);
  EXPECT_GT(sphereBlue.above, quarter / 4) << "the lower half fills the frame";
  EXPECT_GT(sphereBlue.below, quarter / 4);
  EXPECT_EQ(sphereRed.above + sphereRed.below, 0) << "nothing of the upper half is seen looking down";

  Shown slide;
  ASSERT_TRUE(CameraWindow(folder_ / "light_slide.prj", &slide));
  const Count red = count(slide, kRed), blue = count(slide, kBlue);
  EXPECT_GT(red.above, quarter / 4);
  EXPECT_EQ(red.below, 0) << "the picture's upper half over the frame's";
  EXPECT_GT(blue.below, quarter / 4);
  EXPECT_EQ(blue.above, 0);
  if (const char* keep = std::getenv("SUITE_SCREENSHOT_DIR"))
    fs::copy_file(Picture(), fs::path(keep) / "light_slide_view.png", fs::copy_options::overwrite_existing);
}

// Each project made after the first holds only what its own New made: a
// light, a camera and a world (the shared scene once piled them up, and
// the light the next project took had its map list replaced, the old map
// lost).
TEST_F(ViewRunProjectTest, EachProjectMadeAfterAnotherHoldsOnlyItsOwnElements) {
  for (const char* leaf : {"sphere.prj", "light_sphere.prj", "light_slide.prj"}) {
    saved_project::Contents contents;
    std::string why;
    ASSERT_TRUE(saved_project::ReadContents(folder_ / leaf, &contents, &why)) << leaf << ": " << why;
    EXPECT_EQ(contents.kinds[kKindLight], 1) << leaf;
    EXPECT_EQ(contents.kinds[kKindCamera], 1) << leaf;
    EXPECT_EQ(contents.kinds[kKindWorld], 1) << leaf;
    EXPECT_EQ(contents.kinds[kKindGroup], 0) << leaf;
  }
}

TEST_F(ViewRunProjectTest, AMissingCutOrDamagedProjectIsRefusedWithItsReason) {
  const std::string saved = Bytes(Project());
  ASSERT_GT(saved.size(), 64u);
  std::string flipped = saved;
  for (std::size_t i = 12; i < flipped.size(); i += 7) flipped[i] = char(~flipped[i]);
  const struct {
    const char* what;
    std::string bytes;  // none: the file is not there
    bool present;
  } cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"cut in half", saved.substr(0, saved.size() / 2), true},
      {"cut after its header", saved.substr(0, 12), true},
      {"damaged", flipped, true},
      {"an object file", Bytes(folder_ / "cube.fac"), true},
  };
  for (const auto& c : cases) {
    const fs::path file = folder_ / "refused.prj";
    fs::remove(file);
    fs::remove(Picture());
    if (c.present) WriteBytes(file, c.bytes);
    int status = -1;
    const std::string out = RunViewRun(Arguments(file, 4, 1, 3), &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": " << status << "\n" << out;
    EXPECT_NE(out.find("viewrun: " + file.string() + ": "), std::string::npos) << c.what << ": " << out;
    // The program's alert is printed, not left waiting for a click.
    if (c.present) {
      EXPECT_NE(out.find("alert "), std::string::npos) << c.what << ": " << out;
    }
    EXPECT_FALSE(fs::exists(Picture())) << c.what << ": no picture of a scene that was not read";
  }
}

// A project cut anywhere, or with any one of its bytes changed, is drawn or
// refused, never a crash: the reader knows a length only once the file is
// known to hold it.
TEST_F(ViewRunProjectTest, EveryCutAndEveryChangedByteIsDrawnOrRefused) {
  const std::string saved = Bytes(Project());
  ASSERT_GT(saved.size(), 64u);
  std::vector<std::pair<std::string, std::string>> cases;
  const std::size_t step = std::max<std::size_t>(saved.size() / 24, 1);
  for (std::size_t at = 1; at < saved.size(); at += step) {
    cases.emplace_back("cut at " + std::to_string(at), saved.substr(0, at));
    for (const char byte : {char(0xFF), char(0x7F), char(0)}) {
      std::string changed = saved;
      changed[at] = byte;
      cases.emplace_back("byte " + std::to_string(at) + " = " + std::to_string(int(std::uint8_t(byte))), changed);
    }
  }
  cases.emplace_back("a megabyte of trailing bytes", saved + std::string(1 << 20, char(0xFF)));
  for (const auto& [what, bytes] : cases) {
    const fs::path file = folder_ / "hostile.prj";
    WriteBytes(file, bytes);
    int status = -1;
    const std::string out = RunViewRun(Arguments(file, 4, 1, 6), &status);
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1))
        << what << ": " << status << "\n" << out;
  }
}

// Through OpenGL (llvmpipe) on the test display: 99 % of the draw area
// within 12 levels of the golden picture the z-buffer engine meets,
// silhouettes within one pixel; OpenGL has goldens of its own where the
// engines' rasterisers part (ViewRunGoldenOfOpenGL).
TEST_F(ViewRunProjectTest, TheSavedCubeThroughOpenGLMatchesItsGoldenPictures) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
  ASSERT_TRUE(fs::exists(Project()));
  for (int kind : {3, 4})
    for (int mode : {0, 3, 6}) {
      const std::string shared = "viewrun_project_" + std::to_string(kind) + "_mode" + std::to_string(mode);
      const std::string name = ViewRunGoldenOfOpenGL(shared, kind, mode);
      // The z-buffer engine writes the goldens the engines share.
      if (UpdatingGoldens() && name == shared) continue;
      FWDecodedImage image;
      int area[4] = {};
      std::string out;
      if (!RunForDrawArea(Arguments(Project(), kind, 2, mode, display), Picture(), &image, area, &out)) continue;
      EXPECT_NE(out.find("engine 2\n"), std::string::npos) << "the OpenGL engine drew: " << out;
      const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
      EXPECT_GT(BackgroundMissesIn(shown, 0), 200) << name << ": the cube is drawn";
      EXPECT_TRUE(MostlyMatchesGolden(name, shown, area[2] - area[0], area[3] - area[1], 12, 0.99));
      EXPECT_TRUE(SilhouettesMatchGolden(name, shown, area[2] - area[0], area[3] - area[1]));
    }
}

}  // namespace
