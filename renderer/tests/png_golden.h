#pragma once
// Rendered frames compared exactly with small PNG files in
// tests/data/golden.  SUITE_UPDATE_GOLDEN=1 writes the file from the result
// instead (review the picture before committing it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <vector>

// rows[y] holds width 32-bit pixels, bytes alpha, red, green, blue.
::testing::AssertionResult MatchesGoldenFrame(const std::string& name, const unsigned char* const* rows, int width,
                                              int height);
// 8-bit RGBA pixels, each channel within `tolerance` levels of the golden file's.
::testing::AssertionResult MatchesGoldenRGBA(const std::string& name, const std::vector<std::uint8_t>& rgba,
                                             int width, int height, int tolerance);
// A PNG file as 8-bit RGBA.
bool ReadPngRGBA(const std::string& path, std::vector<std::uint8_t>* rgba, int* width, int* height);
