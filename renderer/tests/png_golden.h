#pragma once
// Rendered frames compared exactly with small PNG files in
// tests/data/golden.  SUITE_UPDATE_GOLDEN=1 writes the file from the result
// instead (review the picture before committing it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// rows[y] holds width 32-bit pixels, bytes alpha, red, green, blue.
::testing::AssertionResult MatchesGoldenFrame(const std::string& name, const unsigned char* const* rows, int width,
                                              int height);
