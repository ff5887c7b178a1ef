#pragma once
// Golden images: drawing results compared with small PNG files in
// tests/data/golden, exactly or within a tolerance per channel.  Run a test
// with SUITE_UPDATE_GOLDEN=1 to write the file from the result instead (then
// review the picture before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/image_codec/png_file.h"

// SUITE_UPDATE_GOLDEN=1: the goldens are being written, not compared.
inline bool UpdatingGoldens() {
  const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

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

// A decoded picture's pixels, rows top first.
inline std::vector<std::uint32_t> PixelsOf(const FWDecodedImage& image) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(image.Width()) * std::size_t(image.Height()));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.At(x, y));
  return pixels;
}

// The pixels (width x height, rows top first) against the PNG picture at
// `path`: at least `share` of them within `tolerance` levels per channel,
// silhouettes within one pixel, as pictures drawn through a software OpenGL
// driver are compared.
inline ::testing::AssertionResult MostlyMatchesPicture(const std::string& path,
                                                       const std::vector<std::uint32_t>& pixels, int width,
                                                       int height, int tolerance, double share) {
  FWDecodedImage golden;
  std::string error;
  if (!FWReadPng(path, golden, error)) return ::testing::AssertionFailure() << error;
  if (golden.Width() != width || golden.Height() != height || pixels.size() != std::size_t(width) * height)
    return ::testing::AssertionFailure() << path << ": " << width << " x " << height << " drawn, the picture is "
                                         << golden.Width() << " x " << golden.Height();
  const double got = ShareAlikeWithSilhouettes(pixels, PixelsOf(golden), width, height, tolerance);
  if (got >= share) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << ": " << got * 100 << " % of pixels within " << tolerance
                                       << " levels, " << share * 100 << " % wanted";
}

// MostlyMatchesPicture against the golden picture `name` in
// tests/data/golden.  SUITE_UPDATE_GOLDEN=1 writes the golden instead.
inline ::testing::AssertionResult MostlyMatchesGolden(const std::string& name, const std::vector<std::uint32_t>& pixels,
                                                      int width, int height, int tolerance, double share) {
  const std::string path = std::string(TEST_DATA_DIR) + "/golden/" + name + ".png";
  if (UpdatingGoldens()) {
    std::string error;
    if (!FWWritePngBGRA(path, reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                        std::ptrdiff_t(width) * 4, error))
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  if (!std::filesystem::exists(path))
    return ::testing::AssertionFailure() << path << " is missing (SUITE_UPDATE_GOLDEN=1 writes it)";
  return MostlyMatchesPicture(path, pixels, width, height, tolerance, share);
}

// The pixels that are neither of the picture's two commonest colours (the
// background, and a shade such as the one outside a camera's image frame)
// by more than `tolerance` levels: what the scene drew.
inline std::vector<bool> DrawnPixels(const std::vector<std::uint32_t>& pixels, int tolerance) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t p : pixels) ++counts[p | 0xFF000000u];
  std::vector<std::pair<int, std::uint32_t>> byCount;
  for (const auto& [colour, n] : counts) byCount.emplace_back(n, colour);
  std::sort(byCount.rbegin(), byCount.rend());
  const std::uint32_t first = byCount.empty() ? 0 : byCount[0].second;
  const std::uint32_t second = byCount.size() < 2 ? first : byCount[1].second;
  std::vector<bool> drawn(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i] | 0xFF000000u;
    drawn[i] = !ChannelsWithin(p, first, tolerance) && !ChannelsWithin(p, second, tolerance);
  }
  return drawn;
}

// The drawn pixels of `a` with none of `b` within a pixel.
inline int DrawnPixelsUnmatched(const std::vector<bool>& a, const std::vector<bool>& b, int width, int height) {
  int unmatched = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!a[std::size_t(y) * width + x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < width && v < height && b[std::size_t(v) * width + u];
        }
      unmatched += !near;
    }
  return unmatched;
}

// The drawn outlines of the pixels (width x height, rows top first) and of
// the golden picture `name` within a pixel of each other, both ways.  Under
// SUITE_UPDATE_GOLDEN=1 nothing is compared (the golden is being written).
inline ::testing::AssertionResult SilhouettesMatchGolden(const std::string& name,
                                                         const std::vector<std::uint32_t>& pixels, int width,
                                                         int height) {
  if (UpdatingGoldens()) return ::testing::AssertionSuccess();
  FWDecodedImage golden;
  std::string error;
  if (!FWReadPng(std::string(TEST_DATA_DIR) + "/golden/" + name + ".png", golden, error))
    return ::testing::AssertionFailure() << error;
  if (golden.Width() != width || golden.Height() != height || pixels.size() != std::size_t(width) * height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  std::vector<std::uint32_t> goldenPixels;
  goldenPixels.reserve(pixels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) goldenPixels.push_back(golden.At(x, y));
  const std::vector<bool> drawn = DrawnPixels(pixels, 12), wanted = DrawnPixels(goldenPixels, 12);
  const int missing = DrawnPixelsUnmatched(wanted, drawn, width, height);
  const int extra = DrawnPixelsUnmatched(drawn, wanted, width, height);
  if (missing == 0 && extra == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << missing << " drawn pixels of the golden and " << extra
                                       << " of the picture lie farther than a pixel from the other's";
}
