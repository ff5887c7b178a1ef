// The program's pictures of a saved project holding a cube: the camera
// window's and the side window's draw areas, taken from the display as a
// user sees them, against golden pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/files/object_file_format.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

namespace {

using namespace program_test;

// An object file of one group: a cube at the origin, its six faces opaque
// white.  Its side is two of the grid's units (100 each): a new project's
// views show a unit as one pixel.
constexpr float kHalfSide = 100;

std::string CubeObjectFile() {
  const fs::path file = fs::temp_directory_path() / ("cube-" + std::to_string(::getpid()) + ".fac");
  group_file::WriteCubeObjectFile(file, 2 * kHalfSide);
  std::string bytes = FileBytes(file);
  fs::remove(file);
  return bytes;
}

// The first start's preferences with the grid and rulers off, display mode
// 6 (lit) and the views' display quality `engineKind`; empty, with a
// failure, when they cannot be made.
std::string PicturePreferences(const std::string& first, int engineKind) {
  std::string p = WithViewDisplay(first, 6, engineKind);
  if (p.empty()) return p;
  for (const TopChunk& block : TopChunks(p, 32))
    // Each body starts with its version byte, then the shown flag.
    if (block.id == "grid" || block.id == "rulr") p[block.position + 9] = 0;
  return p;
}

// The window's picture from the display, as `import` takes it; empty when
// it cannot be taken.
FWDecodedImage Capture(const std::string& window, const fs::path& png) {
  FWDecodedImage image;
  const std::string take =
      "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " png24:" + png.string() + " 2>/dev/null";
  std::string error;
  if (std::system(take.c_str()) != 0 || !FWReadPng(png, image, error)) return {};
  return image;
}

}  // namespace

namespace {

// Control+Q and the program's end by itself; its status, or -1.
int QuitStatus(ProgramProcess& program, const std::string& window) {
  if (!SendKeys(window, "ctrl+q")) return -1;
  return program.WaitForEnd();
}

bool EndedWithStatusZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Control+N with "scene.prj" typed into the save dialog; the bytes New
// wrote, once the program has quit, or empty with a failure.
std::string SceneMadeByNew(const std::string& preferences) {
  ProgramProcess program({}, {{kPreferencesFile, preferences}});
  std::string window;
  StartNewProject(program, "scene.prj", window);
  if (::testing::Test::HasFatalFailure()) return {};
  const fs::path file = program.Home() / "scene.prj";
  if (!Eventually([&] { return HoldsWholeChunks(file); })) {
    ADD_FAILURE() << "New wrote no project: " << program.State();
    return {};
  }
  const std::string bytes = FileBytes(file);
  EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  return bytes;
}

}  // namespace

namespace {

bool HoldsChunk(const std::string& bytes, const char* id) {
  for (const TopChunk& chunk : TopChunks(bytes))
    if (chunk.id == id) return true;
  return false;
}

// `scene` opened with the cube's object file handed in beside it, so that
// the program imports it, then saved: the saved bytes, once the program has
// quit, or empty with a failure.
std::string SceneWithTheCube(const std::string& preferences, const std::string& scene, const std::string& cube) {
  ProgramProcess program({"scene.prj", "cube.fac"},
                         {{kPreferencesFile, preferences}, {"scene.prj", scene}, {"cube.fac", cube}});
  const std::string window = program.MainFrame();
  if (window.empty()) {
    ADD_FAILURE() << "main frame: " << program.State();
    return {};
  }
  const fs::path file = program.Home() / "scene.prj";
  // The project opens and the cube comes a moment after the window: saved
  // again until the file holds a group.
  std::string bytes;
  FileStamp before = Stamp(file);
  const bool saved = SendKeysUntil(window, "ctrl+s", [&] {
    if (!Rewritten(file, before) || !HoldsWholeChunks(file)) return false;
    bytes = FileBytes(file);
    before = Stamp(file);
    return HoldsChunk(bytes, "grpl");
  });
  if (!saved) {
    ADD_FAILURE() << "no saved project holds the cube: " << program.State();
    return {};
  }
  EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  return bytes;
}

}  // namespace

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The preferences for the engine kind, the cube's object file and the
// project New made, with the cube imported and saved; empty, with a
// failure, when a step fails.
Files CubeProjectFiles(const std::string& first, const std::string& cube, int engineKind) {
  const std::string preferences = PicturePreferences(first, engineKind);
  if (preferences.empty()) return {};
  const std::string made = SceneMadeByNew(preferences);
  if (made.empty()) return {};
  const std::string scene = SceneWithTheCube(preferences, made, cube);
  if (scene.empty()) return {};
  return {{kPreferencesFile, preferences}, {"scene.prj", scene}, {"cube.fac", cube}};
}

}  // namespace

namespace {

// The draw area of a view window: below the frame's border and title,
// above the control strip.
struct Area {
  int left = 3, top = 25, right = 0, bottom = 0;
};
Area DrawAreaOf(const Placed& window) { return {3, 25, window.width - 3, window.height - 18}; }

std::vector<std::uint32_t> Crop(const FWDecodedImage& image, const Area& a) {
  std::vector<std::uint32_t> out;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) out.push_back(image.pixels[std::size_t(y) * image.Width() + x] | 0xFF000000u);
  return out;
}

// The window's draw area once two pictures of it in a row agree and it
// shows something besides its background; empty with a failure otherwise.
std::vector<std::uint32_t> SettledDrawArea(const std::string& window, const fs::path& folder, Area& area) {
  std::vector<std::uint32_t> last, now;
  const bool settled = Eventually([&] {
    const Placed placed = PlacedWindow(window);
    area = DrawAreaOf(placed);
    const FWDecodedImage image = Capture(window, folder / "capture.png");
    if (!image.HasPixels() || image.Width() != placed.width || image.Height() != placed.height) return false;
    now = Crop(image, area);
    const std::vector<bool> drawn = DrawnPixels(now, 12);
    const bool same = now == last && std::find(drawn.begin(), drawn.end(), true) != drawn.end();
    last = now;
    return same;
  });
  if (!settled) ADD_FAILURE() << "the picture did not settle, or shows nothing but its background";
  return settled ? now : std::vector<std::uint32_t>{};
}

// The golden both engines meet, each by its own criterion; but OpenGL has
// a golden of its own for the side window.  There the light's grey line
// ends inside the window: OpenGL leaves out a line's last pixel and sets
// this one a pixel to the left, so the z-buffer's end pixel has no OpenGL
// pixel within a pixel (every other pixel matches).
std::string GoldenName(const char* window, int engineKind) {
  const std::string name = std::string("program_cube_") + window;
  return engineKind == 2 && std::string(window) == "side" ? name + "_gl" : name;
}

// With each engine kind, the cube project opened in a program of its own:
// `body` gets the program, its main frame and the engine kind.
template <class Body>
void ForEachEngineWithTheCubeProject(Body body) {
  const std::string first = FirstStartPreferences();
  ASSERT_FALSE(first.empty());
  const std::string cube = CubeObjectFile();
  for (const int engineKind : {1, 2}) {
    SCOPED_TRACE(engineKind);
    const Files files = CubeProjectFiles(first, cube, engineKind);
    ASSERT_FALSE(files.empty());
    ProgramProcess program({"scene.prj"}, files);
    const std::string window = program.MainFrame();
    ASSERT_FALSE(window.empty()) << program.State();
    body(program, window, engineKind);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

// The cube project opened with each engine kind: the camera window and the
// side window (kind 3) each show the cube as their one golden does, the
// z-buffer within 2 levels, OpenGL on llvmpipe 99 % of pixels within 12
// levels and its outlines within a pixel.  A new project's camera is placed for what
// the views show, so it sees the cube at the origin.
TEST(ProgramPictures, TheCubeProjectsCameraAndSideWindowsMatchTheirGoldensWithEachEngine) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ForEachEngineWithTheCubeProject([](ProgramProcess& program, const std::string& window, int engineKind) {
    for (const auto& [title, name] : {std::pair{"^Camera 1 \\(scene.prj\\)$", "camera"},
                                      std::pair{"^Side \\(scene.prj\\)$", "side"}}) {
      SCOPED_TRACE(name);
      std::string view;
      ASSERT_TRUE(Eventually([&] { return PlacedWindow(view = program.Window(title)).viewable; })) << program.State();
      Area area;
      const std::vector<std::uint32_t> pixels = SettledDrawArea(view, program.Home(), area);
      ASSERT_FALSE(pixels.empty()) << program.State();
      const int width = area.right - area.left, height = area.bottom - area.top;
      const std::string golden = GoldenName(name, engineKind);
      if (engineKind == 1) {
        // The z-buffer engine's picture is the golden that OpenGL is held to.
        EXPECT_TRUE(MatchesGolden(golden, reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                                  std::ptrdiff_t(width) * 4, 2));
        continue;
      }
      // OpenGL draws into a child window that covers the draw area exactly.
      const std::string children =
          CommandOutput("DISPLAY=" + std::string(TestDisplay()) + " xwininfo -children -id " + view + " 2>/dev/null");
      EXPECT_NE(children.find(std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(area.left) +
                              "+" + std::to_string(area.top)),
                std::string::npos)
          << children;
      // The z-buffer engine writes the golden the engines share.
      if (UpdatingGoldens() && golden == GoldenName(name, 1)) continue;
      EXPECT_TRUE(MostlyMatchesGolden(golden, pixels, width, height, 12, 0.99));
      EXPECT_TRUE(SilhouettesMatchGolden(golden, pixels, width, height));
    }
    EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  });
}

// The cube project opened with each engine kind, its camera window resized
// by its grow box 20 times and 20 frames stepped: Control+Q ends with status
// 0, which under the sanitizers means no error and no leak was reported.
TEST(ProgramPictures, TheCubeProjectResizedAndSteppedQuitsWithStatusZero) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ForEachEngineWithTheCubeProject([](ProgramProcess& program, const std::string& window, int engineKind) {
    std::string camera;
    ASSERT_TRUE(Eventually([&] {
      return PlacedWindow(camera = program.Window("^Camera 1 \\(scene.prj\\)$")).viewable;
    })) << program.State();
    for (int i = 0; i < 20; ++i) {
      const int width = 260 + (i % 2) * 200 + 2 * i, height = 180 + (i % 2) * 150 + i;
      ASSERT_TRUE(ResizeByGrowBox(camera, width, height)) << width << " x " << height << ": " << program.State();
    }
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(SendKeys(window, "ctrl+Right")) << program.State();
    ASSERT_TRUE(program.Running()) << program.State();
    // The new layout and time are changes: saved, so that Quit asks nothing.
    const fs::path file = program.Home() / "scene.prj";
    const FileStamp before = Stamp(file);
    ASSERT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return Rewritten(file, before); })) << program.State();
    EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  });
}
