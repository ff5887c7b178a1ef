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

// The pixels (width x height, rows top first) against the golden picture
// `name` in tests/data/golden: at least `share` of them within `tolerance`
// levels per channel, as pictures drawn through a software OpenGL driver
// are compared.  SUITE_UPDATE_GOLDEN=1 writes the golden instead.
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
  std::size_t close = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) close += ChannelsWithin(pixels[std::size_t(y) * width + x], golden.At(x, y), tolerance);
  const double got = double(close) / double(pixels.size());
  if (got >= share) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << got * 100 << " % of pixels within " << tolerance
                                       << " levels, " << share * 100 << " % wanted";
}
