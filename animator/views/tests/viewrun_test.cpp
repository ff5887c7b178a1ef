// viewrun as a user runs it: an empty scene in each orthographic window,
// with either engine kind, draws nothing but the background; a unit cube
// draws as its golden pictures show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/views/tests/viewrun_run.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

namespace {

TEST(ViewRunTest, AnEmptySceneDrawsOnlyTheBackgroundInEveryOrthographicWindow) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_test.png";
  for (int kind = 1; kind <= 3; ++kind) {
    for (int engine = 1; engine <= 2; ++engine) {
      std::string out;
      const std::string arguments =
          std::to_string(kind) + " 320 240 " + std::to_string(engine) + " 8 " + picture.string();
      EXPECT_EQ(BackgroundMisses(arguments, picture, 0, &out), 0) << "kind " << kind << " engine " << engine;
    }
  }
  std::filesystem::remove(picture);
}

// viewrun of one window at 320 x 240 with engine 1 and shading mode 8: the
// picture and the draw area in it.
void DrawnWindow(int kind, const std::filesystem::path& picture, FWDecodedImage* image, int area[4]) {
  ASSERT_TRUE(RunForDrawArea(std::to_string(kind) + " 320 240 1 8 " + picture.string(), picture, image, area));
}

TEST(ViewRunTest, TheCameraWindowShadesWhatLiesOutsideItsImageFrame) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_camera_test.png";
  FWDecodedImage image;
  int area[4] = {};
  DrawnWindow(4, picture, &image, area);
  if (::testing::Test::HasFatalFailure()) return;
  const int left = area[0], top = area[1], right = area[2], bottom = area[3];
  auto at = [&image](int x, int y) { return image.pixels[std::size_t(y) * image.Width() + x] & 0xFFFFFFu; };
  const int midY = (top + bottom) / 2, midX = (left + right) / 2;
  EXPECT_EQ(at(midX, midY), 0xCED1D8u) << "inside the 4:3 frame: the background";
  const std::uint32_t side = at(left + 2, midY);
  EXPECT_LT(side & 0xFFu, 0xD8u * 60 / 100) << "left of the frame: shaded";
  EXPECT_EQ(at(right - 3, midY), side) << "right of it the same";
  std::filesystem::remove(picture);
}

// The control strip under the draw area of each window kind, as a user
// sees it with the pointer outside the window.
TEST(ViewRunTest, EachWindowsStripMatchesItsGoldenPicture) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_strip_test.png";
  for (int kind = 1; kind <= 4; ++kind) {
    FWDecodedImage image;
    int area[4] = {};
    DrawnWindow(kind, picture, &image, area);
    if (::testing::Test::HasFatalFailure()) return;
    const int left = area[0], right = area[2], bottom = area[3];
    constexpr int kStrip = 15;
    ASSERT_GE(image.Height(), bottom + kStrip);
    const auto* strip = reinterpret_cast<const std::uint8_t*>(&image.pixels[std::size_t(bottom) * image.Width() + left]);
    EXPECT_TRUE(MatchesGolden("view_strip_" + std::to_string(kind), strip, right - left, kStrip,
                              std::ptrdiff_t(image.Width()) * 4));
  }
  std::filesystem::remove(picture);
}

// A unit cube in the scene a new project makes, in the camera window and
// the side window, for each shading mode the pictures name: within two
// levels of its golden picture with either engine kind (headless, the
// OpenGL kind gives way to the z-buffer engine).  Mode 0 draws the cube's
// box, 3 its faces' outlines in the material's colour, 6 the outlines lit,
// 8 (the default) its outer faces lit.
TEST(ViewRunTest, AUnitCubeMatchesItsGoldenPictureInEachWindowAndShadingMode) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_cube_test.png";
  for (int kind : {3, 4})
    for (int mode : {0, 3, 6, 8})
      for (int engine : {1, 2}) {
        const std::string name = "viewrun_cube_" + std::to_string(kind) + "_mode" + std::to_string(mode);
        FWDecodedImage image;
        int area[4] = {};
        const std::string arguments = "--cube " + std::to_string(kind) + " 320 240 " + std::to_string(engine) + " " +
                                      std::to_string(mode) + " " + picture.string();
        if (!RunForDrawArea(arguments, picture, &image, area)) continue;
        const std::vector<std::uint32_t> shown = DrawAreaPixels(image, area);
        EXPECT_NE(std::count(shown.begin(), shown.end(), shown[shown.size() / 2 + 20]), std::ptrdiff_t(shown.size()))
            << name << ": something besides the background";
        EXPECT_TRUE(MatchesGolden(name, reinterpret_cast<const std::uint8_t*>(shown.data()), area[2] - area[0],
                                  area[3] - area[1], std::ptrdiff_t(area[2] - area[0]) * 4, 2))
            << "engine " << engine;
      }
  std::filesystem::remove(picture);
}

// The draw area of the camera window over the cube in the shading mode,
// drawn by the z-buffer engine at 320 x 240, and its size; empty, with the
// failure recorded, when viewrun fails.
std::vector<std::uint32_t> CameraWindowCube(int mode, const std::filesystem::path& picture, int* width = nullptr,
                                            int* height = nullptr) {
  FWDecodedImage image;
  int area[4] = {};
  if (!RunForDrawArea("--cube 4 320 240 1 " + std::to_string(mode) + " " + picture.string(), picture, &image, area))
    return {};
  if (width) *width = area[2] - area[0];
  if (height) *height = area[3] - area[1];
  return DrawAreaPixels(image, area);
}

// The cube's lines cross the camera window's image frame: they show
// darkened outside it, as the background does, and mode 0's box is not
// mode 6's outlines.
TEST(ViewRunTest, TheCubeShowsDarkenedOutsideTheCameraWindowsImageFrame) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_cube_camera_test.png";
  std::vector<std::uint32_t> byMode[2];
  for (int i = 0; i < 2; ++i) {
    int width = 0, height = 0;
    byMode[i] = CameraWindowCube(i * 6, picture, &width, &height);
    if (byMode[i].empty()) return;
    EXPECT_TRUE(LinesDarkenedBelowTheImageFrame(byMode[i], width, height)) << "mode " << i * 6;
  }
  EXPECT_NE(byMode[0], byMode[1]);
  std::filesystem::remove(picture);
}

// Mode 3 draws the cube's outlines in its white material; mode 6 lights
// them: each face's outline takes the light its face gets, so where mode 3
// is white mode 6 is lighter and darker by the faces' turn to the light.
TEST(ViewRunTest, TheCubesOutlinesAreLitInModeSixAndUnlitInModeThree) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_cube_lit_test.png";
  std::vector<std::uint32_t> byMode[2];
  for (int i = 0; i < 2; ++i)
    if ((byMode[i] = CameraWindowCube(3 + 3 * i, picture)).empty()) return;
  ASSERT_EQ(byMode[0].size(), byMode[1].size());
  int lines = 0, darker = 0, white = 0, least = 0xFF, most = 0;
  for (std::size_t p = 0; p < byMode[0].size(); ++p) {
    if ((byMode[0][p] & 0xFFFFFFu) != 0xFFFFFFu) continue;
    ++lines;
    const int green = int(byMode[1][p] >> 8 & 0xFF);
    darker += green < 0xC0;
    white += (byMode[1][p] & 0xFFFFFFu) == 0xFFFFFFu;
    least = std::min(least, green), most = std::max(most, green);
  }
  EXPECT_GT(lines, 300) << "mode 3: the cube's outlines in white";
  EXPECT_GT(darker, lines / 10) << "mode 6: outlines of faces turned from the light are darker";
  // Every face's outline takes the light, the first drawn too.
  EXPECT_EQ(white, 0) << "mode 6: an outline left unlit, white as in mode 3";
  EXPECT_GT(most - least, 32) << "mode 6: faces turned differently to the light are lit differently";
  std::filesystem::remove(picture);
}

// In mode 8 the camera window shows the three faces of the cube turned to
// it, each turned to the light too (it stands up and to the front), so none
// is black; the nearest face is the brightest.
TEST(ViewRunTest, TheCubesFacesTurnedToTheCameraAndTheLightAreLitInModeEight) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "viewrun_cube_faces_test.png";
  int width = 0, height = 0;
  const std::vector<std::uint32_t> shown = CameraWindowCube(8, picture, &width, &height);
  if (shown.empty()) return;
  std::size_t black = 0, cube = 0;
  std::uint32_t brightest = 0;
  for (std::uint32_t p : shown) {
    const std::uint32_t rgb = p & 0xFFFFFFu;
    const std::uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    if (!(r == g && g == b)) continue;  // the background and the frame's shade are tinted
    ++cube;
    black += rgb == 0;
    brightest = std::max(brightest, g);
  }
  EXPECT_GT(cube, shown.size() / 5) << "the cube covers much of the window";
  EXPECT_LT(black, cube / 100) << black << " of the cube's " << cube << " pixels are black";
  EXPECT_GT(brightest, 0xC0u);
  std::filesystem::remove(picture);
}

// The comparison of pictures drawn through a software OpenGL driver with
// their goldens: within the levels, and on a silhouette one pixel over.
TEST(ViewRunTest, OpenGLPicturesMatchWithinTheLevelsAndSilhouettesOnePixelOver) {
  static constexpr int kWidth = 12, kHeight = 8;
  static constexpr std::uint32_t kBackground = 0xFFCED1D8u, kWhite = 0xFFFFFFFFu;
  const auto withLine = [](int x, std::uint32_t colour) {
    std::vector<std::uint32_t> p(kWidth * kHeight, kBackground);
    for (int y = 0; y < kHeight; ++y) p[std::size_t(y * kWidth + x)] = colour;
    return p;
  };
  const std::vector<std::uint32_t> golden = withLine(5, kWhite);
  const struct {
    const char* what;
    std::vector<std::uint32_t> drawn;
    bool alike;
  } cases[] = {
      {"the same", withLine(5, kWhite), true},
      {"12 levels off", withLine(5, 0xFFF3F3F3u), true},
      {"one pixel over", withLine(6, kWhite), true},
      {"two pixels over", withLine(7, kWhite), false},
      {"13 levels off", withLine(5, 0xFFF2F2F2u), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShareAlikeWithSilhouettes(c.drawn, golden, kWidth, kHeight, 12) == 1.0, c.alike) << c.what;
  EXPECT_EQ(ShareAlikeWithSilhouettes(golden, golden, kWidth, kHeight - 1, 12), 0.0) << "sizes that do not agree";
}

TEST(ViewRunTest, BadArgumentsAreRefused) {
  for (const char* arguments : {"", "5 320 240 1 8 x.png", "1 320 240 3 8 x.png", "1 -5 240 1 8 x.png",
                                "1 320 240 1 8"}) {
    int status = -1;
    RunViewRun(arguments, &status);
    EXPECT_NE(status, 0) << arguments;
  }
  int status = -1;
  const std::string out = RunViewRun("1 320 240 1 8 /nonexistent-folder/x.png", &status);
  EXPECT_NE(status, 0) << "a failed write is reported: " << out;
}

}  // namespace
