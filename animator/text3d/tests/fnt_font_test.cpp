// System fonts against FreeType's own outlines of the same face and size,
// and the font list under the tests' fontconfig file.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "animator/text3d/fnt_font.h"
#include "animator/text3d/tests/font_fixture.h"

namespace Glyphar {
namespace {

TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }

struct Box {
  // Starts inside out, so the first point added sets all four sides. The later initialisers read
  // xMin, which therefore has to be declared first.
  double xMin = std::numeric_limits<double>::max(), yMin = xMin, xMax = -xMin, yMax = -xMin;
  void Add(const Point& p) {
    xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
  }
};

// The control box, as FreeType's FT_Outline_Get_CBox measures it.
Box BoxOf(const Fnt_GlyphOutline& glyph) {
  Box b;
  for (const Fnt_Contour& c : glyph)
    for (const Fnt_CurveSegment& s : c) {
      b.Add(s.start), b.Add(s.end);
      // Kind 1 is a line without controls, kind 2 has one and kind 3 has two. Controls count even
      // where the curve does not reach them, so the box can be larger than the drawn shape.
      if (s.kind >= 2) b.Add(s.control1);
      if (s.kind == 3) b.Add(s.control2);
    }
  return b;
}

// DejaVu Sans straight from FreeType at 100 points and 96 dpi.
class DejaVu {
 public:
  DejaVu() {
    FT_Init_FreeType(&library_);
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    // The null configuration means the current one, so UseFontConfig must have run before.
    // FcFontMatch returns the closest font, not necessarily the one named.
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    FcChar8* file = nullptr;
    FcPatternGetString(m, FC_FILE, 0, &file);
    // The file name belongs to the matched pattern, so the face is opened before that pattern is
    // destroyed.
    FT_New_Face(library_, reinterpret_cast<const char*>(file), 0, &face_);
    FcPatternDestroy(m);
    FcPatternDestroy(p);
    // Sizes are in 64ths of a point, and a width of 0 means the same as the height. At 96 dpi, 100
    // points make an em of 133.33 pixels.
    FT_Set_Char_Size(face_, 0, 100 * 64, 96, 96);
  }
  ~DejaVu() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Box BoxOf(char32_t c) {
    // Hinting would shift points to the pixel grid and change the box; without it the outline is
    // only scaled.
    FT_Load_Char(face_, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_BBox b;
    FT_Outline_Get_CBox(&face_->glyph->outline, &b);
    // Outline coordinates are in 64ths of a pixel.
    return {b.xMin / 64.0, b.yMin / 64.0, b.xMax / 64.0, b.yMax / 64.0};
  }
  double Advance(char32_t c) {
    FT_Load_Char(face_, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // The linear advance is a 16.16 fixed-point number and, unlike the glyph's ordinary advance,
    // is not rounded to whole pixels.
    return face_->glyph->linearHoriAdvance / 65536.0;
  }
  double LineHeight() {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // Font units scaled to pixels: a sum of 2400 in an em of 2048 gives 2400 x 133.33 / 2048 =
    // 156.25.
    return (os2->usWinAscent + os2->usWinDescent) * (100.0 * 96 / 72) / face_->units_per_EM;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class SystemFontTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseFontConfig(); }
  Fnt_TextOutline Outlines(const std::string& text) {
    Fnt_FontPACNTSystem font(Bytes("DejaVu Sans"));
    // It starts with one empty glyph, so a GetOutlines that appended would make the size checks in
    // the tests fail.
    Fnt_TextOutline out{{}};  // cleared first
    font.GetOutlines(Bytes(text), 100, out);
    return out;
  }
  static void ExpectBox(const Box& got, const Box& want, double dx, double dy) {
    EXPECT_NEAR(got.xMin, want.xMin + dx, 1e-6);
    EXPECT_NEAR(got.xMax, want.xMax + dx, 1e-6);
    EXPECT_NEAR(got.yMin, want.yMin + dy, 1e-6);
    EXPECT_NEAR(got.yMax, want.yMax + dy, 1e-6);
  }
};

TEST_F(SystemFontTest, AnAIsTwoContoursOfLinesAndQuadraticsInFreeTypesBox) {
  const Fnt_TextOutline out = Outlines("A");
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 2u);
  // TrueType outlines have no cubic curves, so kind 3 must not appear.
  for (const Fnt_Contour& c : out[0])
    for (const Fnt_CurveSegment& s : c) EXPECT_TRUE(s.kind == 1 || s.kind == 2) << s.kind;
  DejaVu reference;
  ExpectBox(BoxOf(out[0]), reference.BoxOf(U'A'), 0, 0);
  // With y down the letter would lie below zero, and in font units or points the box comparison
  // above would fail.
  EXPECT_GT(BoxOf(out[0]).yMax, 50) << "pixels at 100 points, y up";
}

TEST_F(SystemFontTest, ALineFeedStartsTheNextLineAtXZeroOneLineHeightDown) {
  const Fnt_TextOutline out = Outlines("A\nB\rC");
  // Each character has an entry, drawn or not: A, line feed, B, carriage return, C.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[1].empty());
  EXPECT_TRUE(out[3].empty()) << "a carriage return draws nothing";
  DejaVu reference;
  const double line = reference.LineHeight();
  // B has no horizontal shift, so the line feed dropped A's advance.
  ExpectBox(BoxOf(out[2]), reference.BoxOf(U'B'), 0, -line);
  // The pen stays where a return finds it.
  ExpectBox(BoxOf(out[4]), reference.BoxOf(U'C'), reference.Advance(U'B'), -line);
}

TEST_F(SystemFontTest, ASpaceIsEmptyAndMovesThePenByItsLinearAdvance) {
  // Two spaces, so that the advances must add up: A is shifted by twice the width of one.
  const Fnt_TextOutline out = Outlines("  A");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].empty());
  DejaVu reference;
  ExpectBox(BoxOf(out[2]), reference.BoxOf(U'A'), 2 * reference.Advance(U' '), 0);
}

// Every contour is closed and continuous; a closing line is added only
// where the outline does not end at its start, so none has zero length; the
// implied on-curve points of TrueType splits sit midway between controls.
TEST_F(SystemFontTest, ContoursAreClosedWithoutZeroLengthLinesAndSplitAtMidpoints) {
  int midpointSplits = 0;
  // Round letters, because only neighbouring curves can share an implied point.
  for (const Fnt_GlyphOutline& glyph : Outlines("OSg&")) {
    ASSERT_FALSE(glyph.empty());
    for (const Fnt_Contour& c : glyph) {
      ASSERT_FALSE(c.empty());
      EXPECT_EQ(c.back().end.x, c.front().start.x);
      EXPECT_EQ(c.back().end.y, c.front().start.y);
      for (std::size_t i = 0; i < c.size(); ++i) {
        const Fnt_CurveSegment& s = c[i];
        EXPECT_FALSE(s.kind == 1 && s.start.x == s.end.x && s.start.y == s.end.y);
        // The index wraps, so the last segment is also checked against the first.
        const Fnt_CurveSegment& next = c[(i + 1) % c.size()];
        EXPECT_EQ(s.end.x, next.start.x);
        EXPECT_EQ(s.end.y, next.start.y);
        // Two quadratics in a row whose shared point is the mean of their controls: controls at 2
        // and 6 meet at 4.
        if (s.kind == 2 && next.kind == 2 && std::abs((s.control1.x + next.control1.x) / 2 - s.end.x) < 1e-9 &&
            std::abs((s.control1.y + next.control1.y) / 2 - s.end.y) < 1e-9)
          ++midpointSplits;
      }
    }
  }
  EXPECT_GT(midpointSplits, 4);
}

TEST_F(SystemFontTest, AnUnknownFaceNameRaisesTheFontsException) {
  // Fontconfig would offer its closest font for an unknown or empty name; the constructor has to
  // refuse that substitute.
  EXPECT_THROW(Fnt_FontPACNTSystem(Bytes("No Such Face")), Fnt_FontPACNTSystem::Exception);
  EXPECT_THROW(Fnt_FontPACNTSystem(Bytes("")), Fnt_FontPACNTSystem::Exception);
  EXPECT_NO_THROW(Fnt_FontPACNTSystem(Bytes("DejaVu Sans Bold"))) << "a full name";
  EXPECT_NO_THROW(Fnt_FontPACNTSystem(Bytes("Liberation Serif"))) << "a family name";
}

std::vector<std::string> Names(const std::vector<TextBytes>& list) {
  std::vector<std::string> out;
  for (const TextBytes& n : list) out.emplace_back(n.begin(), n.end());
  return out;
}

// Compares each name with the one before it. Equal neighbours pass, so uniqueness needs a check of
// its own.
bool Sorted(const std::vector<TextBytes>& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (TextLess(list[i], list[i - 1])) return false;
  return true;
}

TEST(SystemFontList, HoldsEveryStylesFullNameOnceSorted) {
  testing::UseFontConfig();
  std::vector<TextBytes> list;
  Fnt_EnumerateSystemFonts(list);
  const std::vector<std::string> names = Names(list);
  // Regular styles are listed without a style word, and every name must occur exactly once.
  for (const char* want : {"DejaVu Sans", "DejaVu Sans Bold", "DejaVu Sans Mono", "Liberation Sans",
                           "Liberation Sans Bold Italic", "Liberation Mono"})
    EXPECT_EQ(std::count(names.begin(), names.end(), want), 1) << want;
  EXPECT_TRUE(Sorted(list));
  // A set drops repeats, so equal sizes mean there were none.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(SystemFontList, KeepsTheCallersNamesAndSortsThemWithTheNewOnes) {
  testing::UseFontConfig();
  // One name that no test font has and one that the enumeration will add again.
  std::vector<TextBytes> list{Bytes("Zebra"), Bytes("DejaVu Sans")};
  Fnt_EnumerateSystemFonts(list);
  const std::vector<std::string> names = Names(list);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DejaVu Sans"), 2) << "duplicates between old and new stay";
  EXPECT_EQ(names.back(), "Zebra");
  EXPECT_TRUE(Sorted(list));

  // Without fonts nothing is added, so the sorting of the caller's own names shows by itself.
  testing::UseFontConfig("no_fonts.conf");
  std::vector<TextBytes> only{Bytes("b"), Bytes("a")};
  Fnt_EnumerateSystemFonts(only);
  EXPECT_EQ(Names(only), (std::vector<std::string>{"a", "b"}));
  // The configuration belongs to the whole process, so the usual one is put back for the tests
  // that follow.
  testing::UseFontConfig();
}

}  // namespace
}  // namespace Glyphar
