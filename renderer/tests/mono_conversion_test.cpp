// One-bit frames: levels, dither and error carry, ink and outlines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MonoConversion.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

constexpr std::uint32_t kUnconverted = 0x12345678;

// A band of colour words and facet slots from (left, top).
class MonoBand {
 public:
  MonoBand(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
      : colours_(std::size_t(width) * height, kUnconverted), slots_(std::size_t(width) * height) {
    SetLRect(&rect_, left, top, left + width, top + height);
    for (std::int32_t k = 0; k < height; ++k) {
      colourRows_.push_back(reinterpret_cast<unsigned char*>(&colours_[std::size_t(k) * width]));
      slotRows_.push_back(reinterpret_cast<unsigned char*>(&slots_[std::size_t(k) * width]));
    }
  }
  void Put(std::int32_t i, std::int32_t k, const Facet* f, bool tagged = false) {
    slots_[Index(i, k)] = reinterpret_cast<std::uintptr_t>(f) | (tagged ? 1 : 0);
  }
  void Word(std::int32_t i, std::int32_t k, const unsigned char bytes[4]) { std::memcpy(&colours_[Index(i, k)], bytes, 4); }
  void Convert(std::int32_t mode, std::int32_t grey, std::uint32_t* carry) {
    ConvertMonoRows(colourRows_.data(), slotRows_.data(), rect_, {mode, grey}, carry);
  }
  // 'B' black, 'W' white, '.' unconverted, '?' anything else; rows joined by '|'.
  std::string Picture() const {
    std::string s;
    for (std::int32_t k = 0; k < rect_.height; ++k) {
      if (k) s += '|';
      for (std::int32_t i = 0; i < rect_.width; ++i) {
        unsigned char b[4];
        std::memcpy(b, &colours_[Index(i, k)], 4);
        const bool black = b[0] == 255 && b[1] == 0 && b[2] == 0 && b[3] == 0;
        const bool white = b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255;
        s += black ? 'B' : white ? 'W' : colours_[Index(i, k)] == kUnconverted ? '.' : '?';
      }
    }
    return s;
  }

 private:
  std::size_t Index(std::int32_t i, std::int32_t k) const { return std::size_t(k) * rect_.width + i; }
  std::vector<std::uint32_t> colours_;
  std::vector<std::uintptr_t> slots_;
  std::vector<unsigned char*> colourRows_, slotRows_;
  LRect rect_{};
};

// The dither table as the renderer fills it at start-up.
class MonoConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { FillDitherMatrix(); }
};

Facet MakeFacet(GroupRec* group, std::uint32_t vertices, std::uint8_t grey = 0) {
  Facet f{};
  f.flags = vertices - 1;
  f.group = group;
  f.color = {255, grey, grey, grey};
  return f;
}

TEST_F(MonoConversionTest, TheDitherQuarterIsIndexedByColumnThenRow) {
  const std::uint32_t rows[8][8] = {{1, 129, 33, 161, 9, 137, 41, 169},   {193, 65, 225, 97, 201, 73, 233, 105},
                                    {49, 177, 17, 145, 57, 185, 25, 153}, {241, 113, 209, 81, 249, 121, 217, 89},
                                    {13, 141, 45, 173, 5, 133, 37, 165},  {205, 77, 237, 109, 197, 69, 229, 101},
                                    {61, 189, 29, 157, 53, 181, 21, 149}, {253, 125, 221, 93, 245, 117, 213, 85}};
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) EXPECT_EQ(DitherMatrix[x][y], rows[x][y]) << x << " " << y;
  // Level 128 against the thresholds of columns -3 .. 0 (x mod 8 = 5, 6, 7, 0)
  // on row 1: 77, 189, 125, 129.
  MonoBand band(-3, 1, 5, 2);
  std::uint32_t carry = 0;
  band.Convert(1, 200, &carry);
  EXPECT_EQ(band.Picture(), "WBWB.|.....");
  EXPECT_EQ(carry, 0u);
}

TEST_F(MonoConversionTest, ErrorCarryAlternatesAndRunsIntoTheNextRow) {
  MonoBand band(0, 0, 5, 3);
  std::uint32_t carry = 0;
  // Background grey 128 everywhere: ink is black, white pixels keep their shade.
  band.Convert(3, 128, &carry);
  EXPECT_EQ(band.Picture(), "BWBW.|BWBW.|.....");
  // 128, 1, 129, 2 on the first row; the second goes on from 2.
  EXPECT_EQ(carry, 4u);
  // The next band continues the carry too.
  MonoBand next(0, 3, 2, 2);
  next.Convert(3, 128, &carry);
  EXPECT_EQ(next.Picture(), "B.|..");
  EXPECT_EQ(carry, 132u);
}

TEST_F(MonoConversionTest, LevelsOfFacetsAndTaggedColourWords) {
  GroupRec group{};
  const Facet dark = MakeFacet(&group, 3, 10), light = MakeFacet(&group, 3, 250);
  MonoBand band(0, 0, 5, 2);
  band.Put(0, 0, &light);
  band.Put(1, 0, &light);
  const unsigned char tagged[4] = {1, 10, 10, 10};
  band.Word(1, 0, tagged);         // a tagged word's own grey wins over its facet
  band.Put(2, 0, &dark, true);     // a tagged slot: the background level
  band.Put(3, 0, &light);
  std::uint32_t carry = 0;
  // Dithered on background grey 100 (white ink) against the thresholds 1,
  // 193, 49 and 241 of row 0.
  band.Convert(2, 100, &carry);
  EXPECT_EQ(band.Picture(), "WBWW.|.....");
}

TEST_F(MonoConversionTest, InkAndOutlines) {
  GroupRec a{}, b{};
  const Facet quadA = MakeFacet(&a, 4), otherA = MakeFacet(&a, 3), quadB = MakeFacet(&b, 4), line = MakeFacet(&b, 2);
  // Row 0: A A A' . ; row 1: A B line . B ; row 2: background.  Background
  // grey 0 (level 0 is below every threshold: black) draws in white ink.
  auto build = [&](MonoBand& band) {
    band.Put(0, 0, &quadA);
    band.Put(1, 0, &quadA);
    band.Put(2, 0, &otherA);
    band.Put(0, 1, &quadA);
    band.Put(1, 1, &quadB);
    band.Put(2, 1, &line);
    band.Put(4, 1, &quadB);  // a neighbour only
  };
  struct Case {
    std::int32_t mode;
    const char* picture;
  };
  const Case cases[] = {
      // Without outlines only the line takes the ink.
      {0, "BBBB.|BBWB.|BBBB.|....."},
      // With outlines: A next to A' of its group passes, A above B fails,
      // A' beside the background fails, B beside the line passes; a
      // background pixel whose neighbour is a facet fails too.
      {4, "BWWB.|WWWW.|BBBB.|....."},
  };
  for (const Case& c : cases) {
    MonoBand band(0, 0, 5, 4);
    build(band);
    std::uint32_t carry = 0;
    band.Convert(c.mode, 0, &carry);
    EXPECT_EQ(band.Picture(), c.picture) << c.mode;
  }
}

}  // namespace
