// The groups of "A B" under each strategy, as the FACT exporter walks them
// through the export source, and a file written from them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "animator/text3d/exp_exporter.h"
#include "animator/text3d/fnt_font.h"
#include "animator/text3d/tests/font_fixture.h"
#include "animator/text3d/text_model.h"
#include "animator/translators/fm_fact_exporter.h"
#include "base/files/strm_memory_stream.h"

namespace Glyphar {
namespace {

TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }

struct Walked {
  std::string name;
  // Starts at -1 so that a count the source leaves unset cannot pass for the 0 of a group without
  // children.
  int links1 = -1, links2 = -1;
  int points = 0, polygons = 0;
};

// What the exporter asks, in its order.
std::vector<Walked> Walk(Exp_Exporter& source) {
  // The walk is finished before a group is selected, so the group pointers must stay valid until
  // the second loop has used them.
  std::vector<GroupSpace::Group*> groups;
  for (GroupSpace::Group* g = source.FirstGroup(); g; g = source.NextGroup()) groups.push_back(g);
  std::vector<Walked> out;
  for (GroupSpace::Group* g : groups) {
    // Selection comes first: the name and the counts below are asked without an id and answer for
    // the current group.
    source.SetCurrentGroup(g->id);
    Walked w;
    source.GetGroupName(w.name);
    source.GetChildGroupCounts(&w.links1, &w.links2);
    w.points = source.GetPointCount();
    w.polygons = source.GetPolygonCount();
    out.push_back(w);
  }
  return out;
}

class GroupingTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseFontConfig(); }
  // Writes its arguments into the fixture's settings, which stay changed after the call. Tests
  // pass settings.text on to the exporter, so the latest PartsOf must be the one whose parts they
  // export. Settings it does not touch, such as the colours, keep what the test gave them.
  TextParts PartsOf(const std::string& text, float bevel, bool backBevel, bool continues = false) {
    settings.text = Bytes(text);
    settings.bevelSize = bevel;
    settings.bevelSteps = 1;
    settings.backBevel = backBevel;
    settings.backBevelContinues = continues;
    Fnt_FontPACNTSystem font(Bytes("DejaVu Sans"));
    Fnt_TextOutline outlines;
    font.GetOutlines(settings.text, 100, outlines);
    return BuildTextModel(outlines, settings);
  }
  TextToolSettings settings;
};

TEST_F(GroupingTest, EachStrategyNamesAndCountsTheGroupsOfNonEmptyCharacters) {
  struct Case {
    std::int32_t grouping;
    float bevel;
    bool backBevel;
    std::vector<std::string> names;
    std::vector<int> links;
  };
  // The space between A and B gives no group in any row. Grouping 0 puts one child group per part
  // under each character: two faces give 2 links, and two bevels more give 4. Grouping 1 hangs the
  // faces, and the bevels if there are some, under the extrusion, so its links go from 1 to 2.
  // Grouping 2 makes one group per character without children. The value 7 expects the same groups
  // as 0.
  const Case cases[] = {
      {0, 0, false, {"Group A", "Group A FrontFace", "Group A BackFace", "Group B", "Group B FrontFace", "Group B BackFace"},
       {2, 0, 0, 2, 0, 0}},
      {7, 0, false, {"Group A", "Group A FrontFace", "Group A BackFace", "Group B", "Group B FrontFace", "Group B BackFace"},
       {2, 0, 0, 2, 0, 0}},
      {0, 3, true,
       {"Group A", "Group A FrontFace", "Group A BackFace", "Group A FrontBevel", "Group A BackBevel", "Group B",
        "Group B FrontFace", "Group B BackFace", "Group B FrontBevel", "Group B BackBevel"},
       {4, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
      {1, 0, false, {"Group A Extrusion", "Group A Faces", "Group B Extrusion", "Group B Faces"}, {1, 0, 1, 0}},
      {1, 3, false,
       {"Group A Extrusion", "Group A Faces", "Group A Bevels", "Group B Extrusion", "Group B Faces", "Group B Bevels"},
       {2, 0, 0, 2, 0, 0}},
      {2, 3, true, {"Group A", "Group B"}, {0, 0}},
  };
  for (const Case& c : cases) {
    const TextParts parts = PartsOf("A B", c.bevel, c.backBevel);
    Exp_Exporter source(parts, c.grouping, settings.text);
    const std::vector<Walked> walked = Walk(source);
    // Must stop the test on a mismatch, because the loop indexes the expected names and links by
    // the walked position.
    ASSERT_EQ(walked.size(), c.names.size()) << c.grouping;
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(walked[i].name, c.names[i]) << c.grouping;
      EXPECT_EQ(walked[i].links1, c.links[i]) << c.names[i];
      EXPECT_EQ(walked[i].links2, c.links[i]) << c.names[i];
      EXPECT_GT(walked[i].polygons, 0) << c.names[i];
    }
  }
}

// The grouped vertices are the parts' vertices in part order, and the
// facets of a later part are shifted by the earlier parts' vertex counts.
TEST_F(GroupingTest, AGroupOfSeveralPartsConcatenatesTheirVerticesAndShiftsTheirFacets) {
  const TextParts parts = PartsOf("A", 3, true);
  const CharacterParts& a = parts[0];
  // Both bevel parts are dereferenced below; they exist only because the bevel size is above 0 and
  // the back bevel is on.
  ASSERT_TRUE(a.frontBevelPart && a.backBevelPart);
  Exp_SimilarSides sides(parts, settings.text);
  // One character makes three groups here: 0 the extrusion, 1 the faces and 2 the bevels. The name
  // check below confirms the choice.
  sides.SelectGroup(2);
  std::string name;
  sides.GetGroupName(name);
  ASSERT_EQ(name, "Group A Bevels");
  const std::int32_t front = a.frontBevelPart->NumVertices();
  EXPECT_EQ(sides.NumVertices(), front + a.backBevelPart->NumVertices());
  EXPECT_EQ(sides.NumFacets(), a.frontBevelPart->NumFacets() + a.backBevelPart->NumFacets());
  Bvl_Point got, want;
  // Index front + 1 skips the front bevel's vertices and lands on vertex 1 of the back bevel.
  sides.GetVertex(front + 1, got);
  a.backBevelPart->GetVertex(1, want);
  EXPECT_EQ(got.z, want.z);
  EXPECT_EQ(got.x, want.x);
  IndexList facet, own;
  // The first facet after the front bevel's is the back bevel's facet 0. If the front bevel had 24
  // vertices, a corner 3 in the part would read 27 in the group.
  sides.GetFacet(a.frontBevelPart->NumFacets(), facet);
  a.backBevelPart->GetFacet(0, own);
  ASSERT_EQ(facet.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) EXPECT_EQ(facet[i], own[i] + front);

  // A whole character's colours change from part to part.
  settings.frontFaceColor = {0.5f, 0.5f, 0.5f};
  // The parts are built again because the colours reach them through the settings given to
  // BuildTextModel.
  const TextParts coloured = PartsOf("A", 3, true);
  Exp_WholeCharacters whole(coloured, settings.text);
  whole.SelectGroup(0);
  std::array<std::uint8_t, 4> first{}, second{};
  whole.GetVertexColor(0, first);
  // The extrusion's vertices come first in a whole character, so this index is the first vertex of
  // the front face. Colours are read alpha first: 0.5 x 255 is 127.5, which becomes 127.
  whole.GetVertexColor(coloured[0].extrusionPart->NumVertices(), second);
  EXPECT_EQ(first, (std::array<std::uint8_t, 4>{255, 255, 255, 0})) << "the extrusion";
  EXPECT_EQ(second, (std::array<std::uint8_t, 4>{255, 127, 127, 127})) << "the front face, x 255 truncated";
}

TEST_F(GroupingTest, TheWalkEndsOnTheLastGroupAndStartsAgainAtZero) {
  // One character under grouping 2 is a single group, so the first NextGroup already runs off the
  // end.
  const TextParts parts = PartsOf("B", 0, false);
  Exp_Exporter source(parts, 2, settings.text);
  GroupSpace::Group* first = source.FirstGroup();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 0);
  EXPECT_EQ(source.NextGroup(), nullptr);
  // Asked twice: the end must hold and not wrap round to the first group.
  EXPECT_EQ(source.NextGroup(), nullptr);
  EXPECT_EQ(source.FirstGroup()->id, 0);

  for (std::int32_t grouping : {0, 1, 2}) {
    // Spaces, line feeds and carriage returns have no outline, so even with bevels on there is
    // nothing to group.
    const TextParts spaces = PartsOf(" \n \r", 2, true);
    Exp_Exporter none(spaces, grouping, settings.text);
    EXPECT_EQ(none.GetGroupCount(), 0);
    EXPECT_EQ(none.FirstGroup(), nullptr);
    EXPECT_EQ(none.NextGroup(), nullptr);
  }
}

// The renderer paints a facet in the facet's own colour, alpha first: each
// polygon carries its part's opaque colour, the colour of its corners.
TEST_F(GroupingTest, EveryPolygonIsOpaqueInTheColourOfItsCorners) {
  const TextParts parts = PartsOf("Ag", 2, true);
  for (std::int32_t grouping : {0, 1, 2}) {
    Exp_Exporter source(parts, grouping, settings.text);
    // Gathered over both characters but anew for each grouping, so every strategy has to show all
    // the colours by itself.
    std::set<std::array<std::uint8_t, 4>> colours;
    for (GroupSpace::Group* g = source.FirstGroup(); g; g = source.NextGroup()) {
      // Here groups are selected in the middle of the walk, so NextGroup must not depend on which
      // group is current.
      source.SetCurrentGroup(g->id);
      std::vector<unsigned long> corners;
      for (int i = 0; i < source.GetPolygonCount(); ++i) {
        source.GetPolygon(i, corners);
        BabelLib::Bab_ARGB colour;
        source.GetPolygonColor(i, &colour);
        const std::array<std::uint8_t, 4> facet{colour.a, colour.r, colour.g, colour.b};
        ASSERT_EQ(facet[0], 255) << grouping << " polygon " << i;
        for (unsigned long corner : corners) {
          std::array<std::uint8_t, 4> vertex{};
          // The outputs are filled in the same order as the facet array above, alpha then red,
          // green and blue, so the two arrays compare directly.
          source.GetColor(int(corner), &vertex[0], &vertex[1], &vertex[2], &vertex[3]);
          ASSERT_EQ(facet, vertex) << grouping << " polygon " << i;
        }
        colours.insert(facet);
      }
    }
    // Extrusion, two faces and two bevels. Fewer colours would mean that two parts share one or
    // that a part was left out.
    EXPECT_EQ(colours.size(), 5u) << grouping << ": the five parts' colours";
  }
}

// Every polygon has 3 or 4 corners, so the FACT exporter writes them all;
// a text without characters writes a file without groups.
TEST_F(GroupingTest, TheFactExporterWritesEveryGroupAndNoneForSpaces) {
  // The last argument lets the back bevel continue, a shape the other tests here do not build.
  const TextParts parts = PartsOf("Ag", 2, true, true);
  for (std::int32_t grouping : {0, 1, 2}) {
    Exp_Exporter source(parts, grouping, settings.text);
    for (GroupSpace::Group* g = source.FirstGroup(); g; g = source.NextGroup()) {
      source.SetCurrentGroup(g->id);
      std::vector<unsigned long> corners;
      for (int i = 0; i < source.GetPolygonCount(); ++i) {
        source.GetPolygon(i, corners);
        ASSERT_TRUE(corners.size() == 3 || corners.size() == 4) << corners.size();
      }
    }
    Atlas::Strm_MemoryStream out;
    BabelLib::Fm_FactExporter().Export(source, out);
    const std::string bytes(reinterpret_cast<const char*>(out.Data()), out.GetSize());
    std::size_t groups = 0;
    // Counts the tag by searching the raw bytes. Group names begin with "Group" in mixed case and
    // the text is "Ag", so neither adds a match.
    for (std::size_t at = bytes.find("GRUP"); at != std::string::npos; at = bytes.find("GRUP", at + 1)) ++groups;
    EXPECT_EQ(groups, std::size_t(source.GetGroupCount())) << grouping;
  }
  // This also replaces settings.text, so the exporter below gets the two spaces together with
  // their parts.
  const TextParts spaces = PartsOf("  ", 0, false);
  Exp_Exporter none(spaces, 0, settings.text);
  Atlas::Strm_MemoryStream out;
  BabelLib::Fm_FactExporter().Export(none, out);
  const std::string bytes(reinterpret_cast<const char*>(out.Data()), out.GetSize());
  EXPECT_EQ(bytes.find("GRUP"), std::string::npos);
  // A text without groups still produces output, not an empty stream.
  EXPECT_GT(bytes.size(), 0u);
}

}  // namespace
}  // namespace Glyphar
