#pragma once
// Runs the viewrun program with its arguments and reads what it drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

// Its output (standard error included) and its exit status.
inline std::string RunViewRun(const std::string& arguments, int* status) {
  std::string out;
  FILE* pipe = popen((std::string(VIEWRUN_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  *status = pclose(pipe);
  return out;
}

// viewrun's picture, read, and the draw area it reports (left, top, right,
// bottom); false, with the failure recorded, when the run or the picture
// fails.  `out`, when given, gets the program's output.
inline bool RunForDrawArea(const std::string& arguments, const std::filesystem::path& picture, FWDecodedImage* image,
                           int area[4], std::string* out = nullptr) {
  int status = -1;
  std::string text = RunViewRun(arguments, &status);
  if (out) *out = text;
  EXPECT_EQ(status, 0) << text;
  const std::size_t at = text.find("draw ");
  if (status != 0 || at == std::string::npos ||
      std::sscanf(text.c_str() + at, "draw %d %d %d %d", &area[0], &area[1], &area[2], &area[3]) != 4) {
    ADD_FAILURE() << "no draw area: " << text;
    return false;
  }
  std::string error;
  if (!FWReadPng(picture, *image, error) || image->Width() < area[2] || image->Height() < area[3] ||
      area[0] >= area[2] || area[1] >= area[3]) {
    ADD_FAILURE() << "no picture of the draw area: " << error;
    return false;
  }
  return true;
}

// The draw area's pixels, rows top first.
inline std::vector<std::uint32_t> DrawAreaPixels(const FWDecodedImage& image, const int area[4]) {
  std::vector<std::uint32_t> out;
  for (int y = area[1]; y < area[3]; ++y)
    for (int x = area[0]; x < area[2]; ++x) out.push_back(image.pixels[std::size_t(y) * image.Width() + x]);
  return out;
}

// The pixels more than `tolerance` levels from the background 'bgcl' (206,
// 209, 216).
inline int BackgroundMissesIn(const std::vector<std::uint32_t>& pixels, int tolerance) {
  int wrong = 0;
  for (std::uint32_t p : pixels) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    wrong += std::abs(r - 206) > tolerance || std::abs(g - 209) > tolerance || std::abs(b - 216) > tolerance;
  }
  return wrong;
}

// The pixels of the draw area viewrun reports, in the picture it wrote to
// `picture` (the last argument but an optional display), that lie more than
// `tolerance` levels from the background; -1, with the failure recorded,
// when the run or the picture fails.  `out` gets the program's output.
inline int BackgroundMisses(const std::string& arguments, const std::filesystem::path& picture, int tolerance,
                            std::string* out) {
  FWDecodedImage image;
  int area[4] = {};
  if (!RunForDrawArea(arguments, picture, &image, area, out)) return -1;
  EXPECT_EQ(out->find("alert"), std::string::npos) << *out;
  return BackgroundMissesIn(DrawAreaPixels(image, area), tolerance);
}

// In the camera window's draw area (`width` x `height`, rows top first), a
// row three below the image frame's lowest: the shade, and where a line of
// the scene crosses it, the line darkened, never at full strength; with a
// failure when the row holds no line or a line undarkened.
inline ::testing::AssertionResult LinesDarkenedBelowTheImageFrame(const std::vector<std::uint32_t>& pixels, int width,
                                                                  int height) {
  const auto at = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu; };
  // The frame's lowest row: the last of the background on a column inside
  // it, clear of the scene.
  int frameBottom = height / 2;
  while (frameBottom + 1 < height && at(width / 4, frameBottom + 1) == 0xCED1D8u) ++frameBottom;
  if (frameBottom + 3 >= height) return ::testing::AssertionFailure() << "no room below the frame";
  const int row = frameBottom + 3;
  const std::uint32_t shade = at(2, row);
  if ((shade & 0xFF) >= 0xD8u * 60 / 100) return ::testing::AssertionFailure() << "below the frame is not shaded";
  int lines = 0;
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = at(x, row);
    if (p == shade) continue;
    ++lines;
    if ((p >> 16 & 0xFF) >= 0xC0u) return ::testing::AssertionFailure() << "x " << x << ": a line not darkened";
  }
  if (lines == 0) return ::testing::AssertionFailure() << "no line of the scene passes below the frame";
  return ::testing::AssertionSuccess();
}

// The golden OpenGL's picture of the window kind in the shading mode is held
// to: the one the z-buffer engine meets (`shared`), but where the engines'
// rasterisers part, OpenGL's own (`shared` + "_gl"):
// - the side window (kind 3): the light's grey line ends inside it; OpenGL
//   leaves out a line's last pixel and sets this line a pixel to the left,
//   so the z-buffer's end pixel has no OpenGL pixel within a pixel (every
//   other pixel matches);
// - lit faces (mode 8) in the camera window: OpenGL shades a quad as two
//   triangles, the z-buffer engine across the whole quad, so their colours
//   part by more than 12 levels in a lens about the front face's diagonal
//   (with the face edges, 1.07 % of the area); that face's light grey lies
//   within 12 levels of the background, so the lens also moves pixels in
//   and out of what the silhouette test counts as drawn.
inline std::string ViewRunGoldenOfOpenGL(const std::string& shared, int kind, int mode) {
  return kind == 3 || mode == 8 ? shared + "_gl" : shared;
}
