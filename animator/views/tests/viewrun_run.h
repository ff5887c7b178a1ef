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

// The pixels of the draw area viewrun reports, in the picture it wrote to
// `picture` (the last argument but an optional display), that lie more than
// `tolerance` levels from the background 'bgcl' (206, 209, 216); -1, with
// the failure recorded, when the run or the picture fails.  `out` gets the
// program's output.
inline int BackgroundMisses(const std::string& arguments, const std::filesystem::path& picture, int tolerance,
                            std::string* out) {
  FWDecodedImage image;
  int area[4] = {};
  if (!RunForDrawArea(arguments, picture, &image, area, out)) return -1;
  EXPECT_EQ(out->find("alert"), std::string::npos) << *out;
  int wrong = 0;
  for (int y = area[1]; y < area[3]; ++y)
    for (int x = area[0]; x < area[2]; ++x) {
      const std::uint32_t p = image.pixels[std::size_t(y) * image.Width() + x];
      const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
      wrong += std::abs(r - 206) > tolerance || std::abs(g - 209) > tolerance || std::abs(b - 216) > tolerance;
    }
  return wrong;
}

// The draw area's pixels, rows top first.
inline std::vector<std::uint32_t> DrawAreaPixels(const FWDecodedImage& image, const int area[4]) {
  std::vector<std::uint32_t> out;
  for (int y = area[1]; y < area[3]; ++y)
    for (int x = area[0]; x < area[2]; ++x) out.push_back(image.pixels[std::size_t(y) * image.Width() + x]);
  return out;
}

// The share of the drawn pixels (width x height, rows top first) that lie
// within `tolerance` levels per channel of the same golden pixel or, on the
// golden's silhouettes (where it changes), of a golden pixel at most one
// pixel away: a line a driver puts one pixel over still matches.
inline double ShareAlikeWithSilhouettes(const std::vector<std::uint32_t>& drawn,
                                        const std::vector<std::uint32_t>& golden, int width, int height,
                                        int tolerance) {
  if (width <= 0 || height <= 0 || drawn.size() != std::size_t(width) * std::size_t(height) ||
      golden.size() != drawn.size())
    return 0;
  const auto at = [width](const std::vector<std::uint32_t>& p, int x, int y) {
    return p[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  };
  std::size_t alike = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t centre = at(golden, x, y);
      bool same = ChannelsWithin(at(drawn, x, y), centre, tolerance);
      for (int dy = -1; dy <= 1 && !same; ++dy)
        for (int dx = -1; dx <= 1 && !same; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= width || v >= height) continue;
          const std::uint32_t near = at(golden, u, v);
          // Off the centre only where the golden has an edge.
          if (ChannelsWithin(near, centre, tolerance)) continue;
          same = ChannelsWithin(at(drawn, x, y), near, tolerance);
        }
      alike += same;
    }
  return double(alike) / double(drawn.size());
}

// The pixels (width x height, rows top first) against the golden picture
// `name` in tests/data/golden: at least `share` of them within `tolerance`
// levels per channel, silhouettes within one pixel, as pictures drawn
// through a software OpenGL driver are compared.  SUITE_UPDATE_GOLDEN=1
// writes the golden instead.
inline ::testing::AssertionResult MostlyMatchesGolden(const std::string& name, const std::vector<std::uint32_t>& pixels,
                                                      int width, int height, int tolerance, double share) {
  const std::string path = std::string(TEST_DATA_DIR) + "/golden/" + name + ".png";
  std::string error;
  const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!FWWritePngBGRA(path, reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                        std::ptrdiff_t(width) * 4, error))
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  FWDecodedImage golden;
  if (!FWReadPng(path, golden, error))
    return ::testing::AssertionFailure() << error << " (SUITE_UPDATE_GOLDEN=1 writes it)";
  if (golden.Width() != width || golden.Height() != height || pixels.size() != std::size_t(width) * height)
    return ::testing::AssertionFailure() << name << ": " << width << " x " << height << " drawn, golden is "
                                         << golden.Width() << " x " << golden.Height();
  std::vector<std::uint32_t> expected;
  expected.reserve(pixels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) expected.push_back(golden.At(x, y));
  const double got = ShareAlikeWithSilhouettes(pixels, expected, width, height, tolerance);
  if (got >= share) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << got * 100 << " % of pixels within " << tolerance
                                       << " levels, " << share * 100 << " % wanted";
}
