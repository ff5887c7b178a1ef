/*
 * Follows text from glyph outlines to finished solids and checks each stage. Outlines are first
 * sorted into shapes with holes, then offset for the bevels the settings ask for, and last built
 * into parts per character. One table of settings, with the depths expected for each row, drives
 * the tests of depth, placement and closure. The remaining tests cover contour nesting, curve
 * refinement, copying of parts and errors raised by the geometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animator/text3d/bevel_offset_ring.h"
#include "animator/text3d/character_parts.h"
#include "animator/text3d/tests/outline_fixture.h"

namespace Glyphar {
namespace {

using testing::CheckSolid;
using testing::ReadOutline;

// An empty name stands for a glyph without contours, such as a space. The curve angle is handed on
// as its supplement, so the default 10 arrives as 170.
TextShapes ShapesOf(const std::vector<std::string>& fixtures, double curveAngle = 10) {
  Fnt_TextOutline outline;
  for (const std::string& f : fixtures) outline.push_back(f.empty() ? Fnt_GlyphOutline() : ReadOutline(f));
  return BuildTextShapes(outline, 100, 180 - curveAngle);
}

// Walks the segments backwards and swaps the ends and the control points of each, so the shape
// stays the same and only its direction changes. The contours keep their order, which lets tests
// compare by index.
Fnt_GlyphOutline Reversed(const Fnt_GlyphOutline& glyph) {
  Fnt_GlyphOutline out;
  for (const Fnt_Contour& c : glyph) {
    Fnt_Contour r;
    for (auto s = c.rbegin(); s != c.rend(); ++s)
      r.push_back(s->kind == 3 ? MakeCubic(s->end, s->control2, s->control1, s->start) : MakeLine(s->end, s->start));
    out.push_back(r);
  }
  return out;
}

TEST(CharacterPolygons, AnOIsOneRegionTurnedClockwiseWithACounterClockwiseHole) {
  const Fnt_GlyphOutline o = ReadOutline("letter_o.txt");
  Fnt_GlyphOutline bothClockwise = o;
  bothClockwise[0] = Reversed({o[0]})[0];
  // The source direction must not matter: as drawn, fully reversed, and with only the first
  // contour reversed, the letter has to give the same nesting and the same final directions.
  for (const Fnt_GlyphOutline& glyph : {o, Reversed(o), bothClockwise}) {
    const TextShapes text = BuildTextShapes({glyph}, 100, 170);
    ASSERT_EQ(text.shapes.size(), 1u);
    ASSERT_EQ(text.shapes[0].size(), 1u);
    const Fnt_Shape& shape = text.shapes[0][0];
    // Shapes point into the contours held by the same TextShapes, so that object has to outlive
    // their use.
    EXPECT_EQ(shape.outer, &text.contours[0][0]);
    ASSERT_EQ(shape.holes.size(), 1u);
    EXPECT_EQ(shape.holes[0], &text.contours[0][1]);
    EXPECT_FALSE(IsCounterClockwise(ContourPoints(*shape.outer)));
    EXPECT_TRUE(IsCounterClockwise(ContourPoints(*shape.holes[0])));
  }
}

TEST(CharacterPolygons, NestingAndOrderOfRegions) {
  const TextShapes text = ShapesOf({"ring_island.txt", "letter_i.txt", "", "degenerate.txt"});
  // Each glyph keeps its slot even when it yields no shape, so indices into shapes and contours
  // stay in step with the text.
  ASSERT_EQ(text.shapes.size(), 4u);
  const auto& ring = text.shapes[0];
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(ring[0].outer, &text.contours[0][0]);
  ASSERT_EQ(ring[0].holes.size(), 1u);
  EXPECT_EQ(ring[0].holes[0], &text.contours[0][1]);
  EXPECT_EQ(ring[1].outer, &text.contours[0][2]) << "the island alone";
  EXPECT_TRUE(ring[1].holes.empty());
  const auto& i = text.shapes[1];
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0].outer, &text.contours[1][0]) << "contour order";
  EXPECT_EQ(i[1].outer, &text.contours[1][1]);
  EXPECT_TRUE(text.contours[2].empty() && text.shapes[2].empty()) << "a space";
  EXPECT_EQ(text.contours[3].size(), 1u);
  EXPECT_TRUE(text.shapes[3].empty()) << "a contour of points takes part in nothing";
}

TEST(CharacterPolygons, AFinerCurveAngleRefinesCurvesAlone) {
  const TextShapes coarse = ShapesOf({"letter_o.txt", "square.txt"}, 10);
  const TextShapes fine = ShapesOf({"letter_o.txt", "square.txt"}, 1);
  EXPECT_GT(ContourPoints(fine.contours[0][0]).size(), ContourPoints(coarse.contours[0][0]).size());
  // The square has only straight edges, so a finer angle must add no points to it.
  EXPECT_EQ(ContourPoints(fine.contours[1][0]), ContourPoints(coarse.contours[1][0]));
}

// One set of settings with its expected result. The part count is 3 for sides and two faces, 4
// with a front bevel and 5 with a back bevel as well; the bevel depths matter only when those
// parts exist.
struct Row {
  const char* name;
  float bevelSize = 0, bevelAngle = 45;
  bool backBevel = false, continues = false;
  std::size_t parts;
  double front, sideStart, sideEnd, back;
  // Depths of the front bevel's outline and ring, and of the back bevel's.
  double frontBevelOutline = 0, frontBevelRing = 0, backBevelOutline = 0, backBevelRing = 0;
};

TextToolSettings SettingsOf(const Row& r) {
  TextToolSettings s;
  s.bevelSize = r.bevelSize;
  s.bevelAngle = r.bevelAngle;
  s.backBevel = r.backBevel;
  s.backBevelContinues = r.continues;
  s.bevelSteps = 3;
  return s;
}

// The run's choice of offsets for the settings.
TextParts PartsOf(const TextShapes& text, const TextToolSettings& s) {
  // A bevel size of 0 passes no offsets at all, even if a back bevel is requested.
  if (s.bevelSize == 0) return BuildTextParts(text.shapes, nullptr, nullptr, s);
  const BevelShapeLists front = BuildFrontOffsets(text.shapes, BevelInset(s));
  if (!s.backBevel) return BuildTextParts(text.shapes, &front, nullptr, s);
  // A continuing back bevel is offset again from the front ring and grows further; otherwise the
  // front offsets serve both ends. Both lists are locals that end with this function, so the
  // returned parts cannot depend on them.
  const BevelShapeLists back = s.backBevelContinues ? BuildBackOffsets(front, BevelInset(s)) : front;
  return BuildTextParts(text.shapes, &front, &back, s);
}

void ExpectDepths(const Mod_Part& part, double first, double second, const std::string& what) {
  // The start values lie beyond any real depth so that the first vertex replaces both; a part
  // without vertices is stopped by the assertion before they are compared.
  double lo = 1e300, hi = -1e300;
  for (std::int32_t v = 0; v < part.NumVertices(); ++v) {
    Bvl_Point p;
    part.GetVertex(v, p);
    lo = std::min(lo, p.z);
    hi = std::max(hi, p.z);
  }
  ASSERT_GT(part.NumVertices(), 0) << what;
  EXPECT_NEAR(lo, std::min(first, second), 1e-4) << what;
  EXPECT_NEAR(hi, std::max(first, second), 1e-4) << what;
}

// Where a bevel's outline column starts and its ring column ends.
void ExpectBevel(const Mod_Part& bevel, double outline, double ring, const std::string& what) {
  Bvl_Point start, end;
  bevel.GetVertex(0, start);
  bevel.GetVertex(4, end);  // three steps: five vertices a column
  EXPECT_NEAR(start.z, outline, 1e-4) << what;
  EXPECT_NEAR(end.z, ring, 1e-4) << what;
}

// Depth of a bevel of size 10 at 45 degrees, about 7.07. The matching inset uses the sine, so at
// angle 0 the depth is the full 10 and the inset is 0.
const double c = 10 * std::cos(45 / 57.29577951308232);

// Values follow the field order of Row. With size 10 the front face moves out to -c while the
// sides still start at 0; with size -10 the face stays at 0 and the sides start at -c instead,
// reaching past it. The same mirroring shows at the back around depth 30.
const Row kRows[] = {
    {"defaults", 0, 45, false, false, 3, 0, 0, 30, 30},
    {"bevel 10", 10, 45, false, false, 4, -c, 0, 30, 30, -c, 0},
    {"bevel 10, back bevel", 10, 45, true, false, 5, -c, 0, 30, 30 + c, -c, 0, 30 + c, 30},
    {"bevel 10, back bevel continues", 10, 45, true, true, 5, -c, 0, 30, 30 + c, -c, 0, 30, 30 + c},
    {"bevel -10", -10, 45, false, false, 4, 0, -c, 30, 30, 0, -c},
    {"bevel -10, back bevel", -10, 45, true, false, 5, 0, -c, 30 + c, 30, 0, -c, 30, 30 + c},
    {"bevel angle 0", 10, 0, false, false, 4, -10, 0, 30, 30, -10, 0},
    {"bevel 0, back bevel", 0, 45, true, false, 3, 0, 0, 30, 30},
};

TEST(CharacterParts, EachRowOfSettingsPutsItsPartsAtTheirDepths) {
  const TextShapes text = ShapesOf({"letter_o.txt", ""});
  for (const Row& r : kRows) {
    const TextParts parts = PartsOf(text, SettingsOf(r));
    ASSERT_EQ(parts.size(), 2u) << r.name;
    const CharacterParts& o = parts[0];
    ASSERT_EQ(o.parts.size(), r.parts) << r.name;
    // The order of the parts is fixed: sides, front face, back face, then the bevels. The named
    // pointers must refer to those same entries.
    EXPECT_EQ(o.parts[0].get(), o.extrusionPart) << r.name;
    EXPECT_EQ(o.parts[1].get(), o.frontFacePart) << r.name;
    EXPECT_EQ(o.parts[2].get(), o.backFacePart) << r.name;
    ExpectDepths(*o.extrusionPart, r.sideStart, r.sideEnd, std::string(r.name) + ": sides");
    ExpectDepths(*o.frontFacePart, r.front, r.front, std::string(r.name) + ": front");
    ExpectDepths(*o.backFacePart, r.back, r.back, std::string(r.name) + ": back");
    EXPECT_EQ(o.frontBevelPart != nullptr, r.parts >= 4) << r.name;
    EXPECT_EQ(o.backBevelPart != nullptr, r.parts == 5) << r.name;
    if (o.frontBevelPart) ExpectBevel(*o.frontBevelPart, r.frontBevelOutline, r.frontBevelRing, r.name);
    if (o.backBevelPart) ExpectBevel(*o.backBevelPart, r.backBevelOutline, r.backBevelRing, r.name);
    const CharacterParts& space = parts[1];
    EXPECT_EQ(space.parts.size(), r.parts) << r.name << ": the space has the same parts";
    // Vertex and facet counts cannot be negative, so a sum of 0 means both are 0.
    for (const auto& p : space.parts) EXPECT_EQ(p->NumVertices() + p->NumFacets(), 0) << r.name;
  }
}

TEST(CharacterParts, FacesLieOnTheOutlinesOrTheRingsAsTheSettingsSay) {
  const TextShapes text = ShapesOf({"square.txt"});
  const Point outlineCorner(0, 0);
  // The first vertex is enough to tell which outline a part lies on, because the candidate corners
  // are well apart: (0, 0), about (-7.07, -7.07) and about (-14.14, -14.14).
  auto firstVertex = [](const Mod_Part& p) {
    Bvl_Point v;
    p.GetVertex(0, v);
    return Point(v.x, v.y);
  };
  const double inset = 10 * std::sin(45 / 57.29577951308232);
  // The square runs clockwise after sorting: its rings lie outside it.
  const Point ring(-inset, -inset), second(-2 * inset, -2 * inset);
  // The chosen rows cover no bevel, a front bevel, a back bevel returning to the outline, one
  // continuing outwards, and angle 0, where the ring coincides with the outline.
  struct Case {
    Row row;
    Point sides, back;
  } cases[] = {
      {kRows[0], outlineCorner, outlineCorner}, {kRows[1], ring, ring}, {kRows[2], ring, outlineCorner},
      {kRows[3], ring, second},                 {kRows[6], outlineCorner, outlineCorner},
  };
  for (const Case& k : cases) {
    const TextParts parts = PartsOf(text, SettingsOf(k.row));
    const CharacterParts& sq = parts[0];
    const Point f = firstVertex(*sq.frontFacePart), s = firstVertex(*sq.extrusionPart), b = firstVertex(*sq.backFacePart);
    EXPECT_NEAR(f.x, 0, 1e-5) << k.row.name << ": the front face is on the outline";
    EXPECT_NEAR(s.x, k.sides.x, 1e-5) << k.row.name << ": sides";
    EXPECT_NEAR(b.x, k.back.x, 1e-5) << k.row.name << ": back face";
    EXPECT_NEAR(b.y, k.back.y, 1e-5) << k.row.name << ": back face";
  }
}

TEST(CharacterParts, EverySettingsRowMakesAClosedSolid) {
  for (const char* fixture : {"letter_o.txt", "letter_i.txt", "ring_island.txt"}) {
    const TextShapes text = ShapesOf({fixture});
    for (const Row& r : kRows) {
      const TextParts parts = PartsOf(text, SettingsOf(r));
      // Sides, faces and bevels are open surfaces on their own, so closure is tested over all
      // parts of the character together.
      std::vector<const Mod_Part*> all;
      for (const auto& p : parts[0].parts) all.push_back(p.get());
      const testing::SolidCheck solid = CheckSolid(all);
      EXPECT_TRUE(solid.closed) << fixture << ", " << r.name << ": " << solid.problem;
      EXPECT_GT(solid.volume, 0) << fixture << ", " << r.name;
    }
  }
}

TEST(CharacterParts, ACopyOwnsCopiesOfEveryPart) {
  const TextShapes text = ShapesOf({"letter_o.txt"});
  TextParts parts = PartsOf(text, SettingsOf(kRows[3]));
  const CharacterParts copy = parts[0];
  ASSERT_EQ(copy.parts.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NE(copy.parts[k].get(), parts[0].parts[k].get());
    EXPECT_EQ(copy.parts[k]->NumFacets(), parts[0].parts[k]->NumFacets());
  }
  // The named pointers of a copy have to lead to the copy's own parts, not to those of the source.
  EXPECT_EQ(copy.backBevelPart, copy.parts[4].get());
  EXPECT_EQ(copy.extrusionPart, copy.parts[0].get());
  CharacterParts assigned;
  assigned = copy;
  // The original parts go away before the assigned object is read, so a pointer still leading to
  // them would dangle.
  parts.clear();
  EXPECT_EQ(assigned.frontBevelPart, assigned.parts[3].get());
  EXPECT_GT(assigned.frontBevelPart->NumFacets(), 0);
}

TEST(CharacterParts, ErrorsOfTheGeometryLeaveTheBuild) {
  // Bevels grow the letter: the O's hole of radius 30 closes under a reach of 35.
  const TextShapes o = ShapesOf({"letter_o.txt"});
  TextToolSettings s;
  s.bevelSize = 50;
  EXPECT_THROW(BuildFrontOffsets(o.shapes, BevelInset(s)), Bvl_DegenerateBevelX);
  // At 45 degrees a size of 20 reaches about 14.1, which leaves the hole open.
  s.bevelSize = 20;
  EXPECT_NO_THROW(BuildFrontOffsets(o.shapes, BevelInset(s)));
  // The crossing outline gets through the sorting into shapes; the error comes only when the parts
  // are built.
  const TextShapes eight = ShapesOf({"figure_eight.txt"});
  EXPECT_THROW(BuildTextParts(eight.shapes, nullptr, nullptr, TextToolSettings()), Mod_SelfIntersectingX);
}

}  // namespace
}  // namespace Glyphar
