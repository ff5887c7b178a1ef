/*
 * Pins the default settings of the text tool and the byte-level text functions it relies on. The
 * text cases feed raw byte strings through the length, code, count, compare and append functions,
 * whose positions are byte offsets rather than character numbers. They also fix what happens with
 * malformed, cut and empty text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "animator/text3d/text_tool_settings.h"

namespace Glyphar {
namespace {

TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }

TEST(TextToolSettings, DefaultsAreTheToolsFirstChoices) {
  const TextToolSettings s;
  EXPECT_TRUE(s.font.faceName.empty());
  EXPECT_EQ(s.font.fontFile.Count(), 0u);
  EXPECT_FALSE(s.font.IsType1());
  EXPECT_TRUE(s.text.empty());
  EXPECT_EQ(s.bevelSize, 0);
  EXPECT_EQ(s.bevelAngle, 45);
  EXPECT_FALSE(s.backBevel);
  EXPECT_FALSE(s.backBevelContinues);
  EXPECT_EQ(s.bevelSteps, 0);
  EXPECT_EQ(s.depth, 30);
  EXPECT_EQ(s.curveAngle, 10);
  EXPECT_EQ(s.maxSegmentLength, 100);
  EXPECT_EQ(s.smoothingAngle, 40);
  EXPECT_TRUE(s.smooth);
  EXPECT_EQ(s.grouping, 0);
  EXPECT_EQ(s.frontFaceColor, (RGBColor{1, 0, 0}));
  EXPECT_EQ(s.backFaceColor, (RGBColor{0, 1, 0}));
  EXPECT_EQ(s.extrusionColor, (RGBColor{1, 1, 0}));
  EXPECT_EQ(s.frontBevelColor, (RGBColor{0, 0, 1}));
  EXPECT_EQ(s.backBevelColor, (RGBColor{1, 0, 1}));
}

// The face name stays set while the file is added, so the file path alone decides.
TEST(TextToolSettings, AFontIsType1ExactlyWhenItsFileHasAComponent) {
  FontChoice font;
  font.faceName = Bytes("Sans");
  EXPECT_FALSE(font.IsType1());
  font.fontFile = Atlas::FS_Locator("/fonts/a.pfb");
  EXPECT_TRUE(font.IsType1());
}

TEST(PlatformText, TheModeIsTheWideFamily) { EXPECT_EQ(TextPlatformMode(), 2); }

// The lead byte sets the length and the payload bits are joined: C3 A9 gives 3 * 64 + 41 = 0xE9. A
// byte that starts no valid sequence still yields one character, so a scan can always advance.
TEST(PlatformText, CharactersAreCodePointsOfUtf8) {
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t length, code;
  } cases[] = {
      {"ASCII", "A", 1, 'A'},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"a lone byte reads as Windows-1252", "\x80", 1, 0x20AC},
      {"a lead byte before no continuation", "\xE2" "A", 1, 0xE2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextCharLength(Bytes(c.text), 0), c.length) << c.what;
    EXPECT_EQ(TextCharCode(Bytes(c.text), 0), c.code) << c.what;
  }
  EXPECT_EQ(TextCharLength(Bytes("A"), 1), 0u) << "past the end";
}

TEST(PlatformText, ACountLeavesOutASequenceTheEndCuts) {
  EXPECT_EQ(TextCharCount(Bytes("a\xC3\xA9z")), 3u);
  EXPECT_EQ(TextCharCount(Bytes("ab\xE2\x82")), 2u);
  EXPECT_EQ(TextCharCount(Bytes("ab\xF0")), 2u);
  // The length comes from the lead byte even though only two bytes remain. Stepping by it from
  // offset 2 leads to 5, past the end at 4, so a loop must compare with the size and not wait for
  // equality.
  EXPECT_EQ(TextCharLength(Bytes("ab\xE2\x82"), 2), 3u);
  EXPECT_EQ(TextCharCount(Bytes("ab\x80")), 3u) << "a lone continuation byte is a character";
  EXPECT_EQ(TextCharCount({}), 0u);
}

// The result is negative whichever side is empty, so swapping the arguments does not change the
// sign. Code that must recognize two empty texts has to test for emptiness itself.
TEST(PlatformText, AnEmptyTextEqualsNothingNotEvenItself) {
  EXPECT_LT(TextCompare({}, {}), 0);
  EXPECT_FALSE(TextEqual({}, {}));
  EXPECT_LT(TextCompare({}, Bytes("a")), 0);
  EXPECT_LT(TextCompare(Bytes("a"), {}), 0);
  EXPECT_TRUE(TextEqual(Bytes("Sans"), Bytes("Sans")));
}

TEST(PlatformText, TextsCompareByTheUsersCollation) {
  // The collation is read from the environment when first used.
  setenv("LC_ALL", "C", 1);
  // The C locale compares byte values, and 'A' (0x41) is below 'a' (0x61). Other locales may order
  // the two cases differently.
  EXPECT_LT(TextCompare(Bytes("Ab"), Bytes("ab")), 0);
  EXPECT_GT(TextCompare(Bytes("ab"), Bytes("Ab")), 0);
  EXPECT_TRUE(TextLess(Bytes("Ab"), Bytes("ab")));
  EXPECT_FALSE(TextLess(Bytes("ab"), Bytes("Ab")));
}

TEST(PlatformText, ACharacterAppendsItsUtf8Bytes) {
  std::string out = "x";
  AppendCharText(0xE9, out);
  AppendCharText(0x1F600, out);
  AppendCharText('A', out);
  EXPECT_EQ(out, "x\xC3\xA9\xF0\x9F\x98\x80" "A");
  const TextBytes back(out.begin(), out.end());
  // Offset 3 skips the one byte of "x" and the two bytes of U+00E9.
  EXPECT_EQ(TextCharCode(back, 3), 0x1F600u);
}

}  // namespace
}  // namespace Glyphar
