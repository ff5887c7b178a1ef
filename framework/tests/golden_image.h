#pragma once
// Golden images: drawing results compared with small PNG files in
// tests/data/golden, exactly or within a tolerance per channel.  Run a test
// with SUITE_UPDATE_GOLDEN=1 to write the file from the result instead (then
// review the picture before committing).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/image_codec/png_file.h"

// Every byte of two pixels differs by at most the tolerance.
inline bool ChannelsWithin(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
    if (d > tolerance || -d > tolerance) return false;
  }
  return true;
}

inline ::testing::AssertionResult MatchesGolden(const std::string& name, const std::uint8_t* pixels, int width,
                                                int height, std::ptrdiff_t rowBytes, int tolerance = 0) {
  const std::string path = std::string(TEST_DATA_DIR) + "/golden/" + name + ".png";
  const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::string error;
    if (!FWWritePngBGRA(path, pixels, width, height, rowBytes, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  FWDecodedImage golden;
  std::string error;
  if (!FWReadPng(path, golden, error))
    return ::testing::AssertionFailure() << error << " (SUITE_UPDATE_GOLDEN=1 writes it)";
  if (golden.Width() != width || golden.Height() != height)
    return ::testing::AssertionFailure() << name << ": " << width << " x " << height << " drawn, golden is "
                                         << golden.Width() << " x " << golden.Height();
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t drawn = reinterpret_cast<const std::uint32_t*>(pixels + y * rowBytes)[x];
      if (!ChannelsWithin(drawn, golden.At(x, y), tolerance) && differing++ == 0) firstX = x, firstY = y;
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, the first at (" << firstX
                                       << ", " << firstY << ")";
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
