// Type 1 fonts of our own (tests/data/type1, made by make_fonts.py there)
// read through FreeType: placement, line breaks, the Unicode lookup, the
// custom encoding, seac accents and the files that are no Type 1 font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "animator/text3d/fnt_font.h"
#include "animator/text3d/mod_part.h"
#include "animator/text3d/pst1_font.h"
#include "animator/text3d/text_model.h"

namespace Glyphar {
namespace {

// The bytes go in as they are, in UTF-8, so one character may take several.
TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }
Atlas::FS_Locator Font(const std::string& name) {
  return Atlas::FS_Locator((std::string(TEST_DATA_DIR) + "/type1/" + name).c_str());
}

struct Box {
  // Starts inside out, each minimum at the largest double and each maximum at its negative, so the
  // first point replaces all four. The order matters: the later members are initialised from xMin.
  double xMin = std::numeric_limits<double>::max(), yMin = xMin, xMax = -xMin, yMax = -xMin;
};
// Looks at segment ends and leaves out controls, so a curve bulging between its ends may reach
// beyond the box. An empty glyph returns the inside-out box.
Box BoxOf(const Fnt_GlyphOutline& glyph) {
  Box b;
  for (const Fnt_Contour& c : glyph)
    for (const Fnt_CurveSegment& s : c)
      for (const Point& p : {s.start, s.end}) {
        b.xMin = std::min(b.xMin, p.x), b.yMin = std::min(b.yMin, p.y);
        b.xMax = std::max(b.xMax, p.x), b.yMax = std::max(b.yMax, p.y);
      }
  return b;
}

// Sets the text at size 100. With a FontMatrix of 0.001 one font unit becomes 0.1, so expected
// values are font units divided by ten.
Fnt_TextOutline Outlines(const std::string& font, const std::string& text) {
  Fnt_FontPACNTType1 type1(Font(font));
  Fnt_TextOutline out;
  type1.GetOutlines(Bytes(text), 100, out);
  return out;
}

TEST(Type1Font, GlyphsFollowEachOtherByTheirAdvances) {
  const Fnt_TextOutline out = Outlines("glyphs.pfb", "AB O");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].size(), 2u);
  EXPECT_NEAR(BoxOf(out[0]).xMin, 0, 1e-9);
  EXPECT_NEAR(BoxOf(out[0]).yMax, 70, 1e-9) << "700 units at 0.001 x 100";
  EXPECT_NEAR(BoxOf(out[1]).xMin, 60 + 5, 1e-9) << "B at A's advance, plus its side bearing";
  // A space keeps its place in the list without contours, so indexes follow the characters of the
  // text.
  EXPECT_TRUE(out[2].empty());
  // The advances of A, B and the space, 60 + 55 + 25, plus the O's own left edge at 4.
  EXPECT_NEAR(BoxOf(out[3]).xMin, 60 + 55 + 25 + 4, 1e-9);
  for (const Fnt_CurveSegment& s : out[3][0]) EXPECT_EQ(s.kind, 3) << "the O is cubics";
}

// Line breaks break lines, as with the system fonts: a line feed's outline
// is empty and the pen goes to x = 0 one line height down.
TEST(Type1Font, ALineFeedStartsANewLine) {
  const Fnt_TextOutline out = Outlines("glyphs.pfb", "A\nB\rA");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[1].empty());
  EXPECT_TRUE(out[3].empty());
  PST1_Font font(Font("glyphs.pfb"));
  // LineHeight is for size 1, so it is scaled by the text size here.
  const double line = font.LineHeight() * 100;
  EXPECT_GT(line, 50);
  EXPECT_NEAR(BoxOf(out[2]).xMin, 5, 1e-9);
  // y points up, so the second line lies at minus one line height.
  EXPECT_NEAR(BoxOf(out[2]).yMin, -line, 1e-9);
  // 55 is B's advance from x = 0: the return adds no outline and no movement.
  EXPECT_NEAR(BoxOf(out[4]).xMin, 55, 1e-9) << "the pen stays at a return";
}

// Characters are code points: "é" draws the font's eacute, not the glyph
// StandardEncoding files under code 233 (Oslash).
TEST(Type1Font, CharactersAreLookedUpByTheirGlyphNames) {
  // These two bytes are the UTF-8 form of U+00E9, code point 233, and must yield one outline, not
  // two.
  const Fnt_TextOutline out = Outlines("glyphs.pfb", "\xC3\xA9");
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 1u);
  EXPECT_NEAR(BoxOf(out[0]).yMin, 50, 1e-9);
  EXPECT_NEAR(BoxOf(out[0]).xMax, 30, 1e-9);
}

// The names gA and gB do not spell the characters A and B, so the glyphs can be reached only
// through the font's own encoding.
TEST(Type1Font, ACustomEncodingPlacesItsGlyphsUnderItsCodes) {
  const Fnt_TextOutline out = Outlines("custom.pfb", "AB");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(BoxOf(out[0]).yMax, 30, 1e-9) << "gA, the square";
  EXPECT_NEAR(BoxOf(out[1]).yMax, 10, 1e-9) << "gB, the bar";
  EXPECT_NEAR(BoxOf(out[1]).xMin, 40, 1e-9);
}

TEST(Type1Font, ASeacGlyphDrawsItsBaseAndItsAccent) {
  const Fnt_TextOutline out = Outlines("glyphs.pfb", "\xC3\x81");  // Á
  ASSERT_EQ(out.size(), 1u);
  // Two contours from the base A, its outside and its hole, and one from the accent.
  ASSERT_EQ(out[0].size(), 3u);
  EXPECT_NEAR(BoxOf(out[0]).yMax, 90, 1e-9) << "the acute, raised by 50";
}

// The constructor raises the same error for a wrong font type, a cut file, a missing file and a
// plain script. The probe turns that into false.
TEST(Type1Font, TheProbeNamesTheFontAndFilesOfOtherKindsRaise) {
  std::string name;
  EXPECT_TRUE(ProbeType1FontName(Font("glyphs.pfb"), name));
  EXPECT_EQ(name, "Test Glyphs Regular");
  for (const char* file : {"fonttype3.pfb", "truncated.pfb", "missing.pfb", "make_fonts.py"}) {
    EXPECT_THROW(PST1_Font{Font(file)}, PST1_Font::ParseErrorX) << file;
    // Filled beforehand, so that the check below shows a failed probe clearing the name, not
    // merely leaving it empty.
    name = "kept?";
    EXPECT_FALSE(ProbeType1FontName(Font(file), name)) << file;
    EXPECT_TRUE(name.empty());
  }
}

TEST(Type1Font, TheFigureEightDoesNotBecomeAModel) {
  TextToolSettings settings;
  EXPECT_THROW(BuildTextModel(Outlines("glyphs.pfb", "X"), settings), Mod_SelfIntersectingX);
}

// The FontMatrix as the file writes it, whole: a wide, slanted and moved
// one (FreeType's unscaled outline already carries most of it), and one of
// 100, more than FreeType holds.  "A" is (0,0) (300,700) (600,0) with a hole
// at (800,100) (1000,100) (900,400), 600 wide.
TEST(Type1Font, TheFontMatrixIsHonouredWhole) {
  // Outer corners first, then the hole's, in the order the segments start. The comparison below
  // goes by index, so a reader that turned or reordered contours would fail.
  const std::vector<Point> a = {{0, 0}, {300, 700}, {600, 0}, {800, 100}, {1000, 100}, {900, 400}};
  const struct {
    const char* file;
    PST1_Transform matrix;
  } cases[] = {
      {"glyphs.pfb", {0.001, 0, 0, 0.001, 0, 0}},
      {"slanted.pfb", {0.002, 0, 0.0005, 0.001, 0.05, 0.1}},
      {"matrix100.pfb", {100, 0, 0, 100, 0, 0}},
  };
  for (const auto& c : cases) {
    PST1_Font font(Font(c.file));
    const PST1_Transform& m = c.matrix;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(font.FontMatrix()[i], m[i], 1e-12) << c.file << " " << i;
    Point advance;
    // The placement is the identity, which leaves the FontMatrix as the only transform on the
    // points.
    const Fnt_GlyphOutline glyph = font.Outline(font.GlyphFor('A'), {1, 0, 0, 1, 0, 0}, advance);
    std::vector<Point> ours;
    for (const Fnt_Contour& contour : glyph)
      for (const Fnt_CurveSegment& s : contour) ours.push_back(s.start);
    ASSERT_EQ(ours.size(), a.size()) << c.file;
    // Grows with the scale, as rounding does: 1e-9 for the plain font and 1e-4 for the matrix of
    // 100, whose coordinates reach 100000.
    const double tolerance = 1e-9 * std::max(1.0, m[0] * 1000);
    for (std::size_t i = 0; i < a.size(); ++i) {
      // In the slanted font the apex (300, 700) gets x = 0.6 + 0.35 + 0.05 = 1.0 and y = 0.7 + 0.1
      // = 0.8.
      EXPECT_NEAR(ours[i].x, m[0] * a[i].x + m[2] * a[i].y + m[4], tolerance) << c.file << " " << i;
      EXPECT_NEAR(ours[i].y, m[1] * a[i].x + m[3] * a[i].y + m[5], tolerance) << c.file << " " << i;
    }
    // An advance is a distance, so the matrix's shift stays out of it: 600 units in the slanted
    // font give 1.2, not 1.25.
    EXPECT_NEAR(advance.x, m[0] * 600, tolerance) << c.file;
    EXPECT_NEAR(advance.y, 0, tolerance) << c.file;
    EXPECT_NEAR(font.LineHeight(), 1100 * m[3], tolerance) << c.file << ": the FontBBox's height";
  }
}

// Every point equals FreeType's own outline point, unscaled, through the
// FontMatrix and the size.
TEST(Type1Font, EveryPointIsFreeTypesOwnThroughTheFontMatrixAndTheSize) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, Font("glyphs.pfb").PathString().c_str(), 0, &face), 0);
  PST1_Font font(Font("glyphs.pfb"));
  for (char32_t c : {U'A', U'B', U'O', U'X'}) {
    // Unscaled loading gives whole font units without hinting, so FreeType's points can be scaled
    // here in plain doubles.
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    // A set, so points at the same place count once.
    std::set<std::pair<double, double>> theirs;
    for (int i = 0; i < face->glyph->outline.n_points; ++i)
      theirs.insert({face->glyph->outline.points[i].x * 0.001 * 100, face->glyph->outline.points[i].y * 0.001 * 100});
    Point advance;
    const Fnt_GlyphOutline ours = font.Outline(font.GlyphFor(c), {100, 0, 0, 100, 0, 0}, advance);
    std::size_t matched = 0;
    for (const Fnt_Contour& contour : ours)
      for (const Fnt_CurveSegment& s : contour)
        for (const Point& p : s.kind == 3 ? std::vector<Point>{s.start, s.control1, s.control2, s.end}
                                          : std::vector<Point>{s.start, s.end}) {
          // Compared within 1e-9, not by a set lookup, because the two sides multiply in a
          // different order and may differ in the last bits.
          const auto near = std::find_if(theirs.begin(), theirs.end(), [&](const auto& q) {
            return std::abs(q.first - p.x) < 1e-9 && std::abs(q.second - p.y) < 1e-9;
          });
          EXPECT_NE(near, theirs.end()) << char(c) << " " << p.x << "," << p.y;
          ++matched;
        }
    // A joint is counted twice, as one segment's end and the next one's start, so the count may
    // exceed the distinct points. A lower count means points were lost.
    EXPECT_GE(matched, theirs.size()) << char(c);
    EXPECT_NEAR(advance.x, face->glyph->metrics.horiAdvance * 0.1, 1e-9);
  }
  // The face goes first, since releasing the library also releases the faces made from it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace Glyphar
