/*
 * Feeds small hand-built groups through the import pipeline and checks the geometry, names,
 * parents and report counters that come back. A pipeline test sets its options, adds groups to a
 * translator from GroupSpec values, calls ImportProcessGroup, then reads the same groups again,
 * since they are rewritten in place. Report entries and import settings live outside the
 * translator, so the fixture resets them before a test, and a loop that looks an entry up by a
 * repeated name clears the list itself. The NameHierarchy and GroupTransfer tests skip the
 * pipeline and call its steps directly, in the order those steps need.
 */
#include "animator/translators/mesh/import_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "animator/translators/bab_material.h"
#include "animator/translators/mesh/group_mesh_transfer.h"
#include "animator/translators/mesh/group_split.h"
#include "animator/translators/mesh/tests/mesh_fixtures.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tw_translator.h"

using GroupSpace::Group;

namespace {

// gtest builds a new object for each test, so translator and options start fresh there. Inside one
// test an option set in a loop stays set for the next pass.
class ImportPipeline : public testing::Test {
 protected:
  void SetUp() override {
    // The list outlives the test object; without this, EntryOf could find an entry left by an
    // earlier test.
    ImportReportList().clear();
    BabelLib::ImportSettingsGet() = {};
    // The pipeline copies this name into the message of a report entry, which the fixture test
    // compares.
    BabelLib::ImportSettingsGet().importSourceName = "model.obj";
  }

  // The report entry of the group of that name, counters all 0 when none.
  static ImportReportEntry EntryOf(const std::string& name) {
    // The first match wins, so two runs with the same group name need the list cleared between
    // them.
    for (const ImportReportEntry& e : ImportReportList())
      if (e.name == name) return e;
    return {};
  }

  TW_Translator translator;
  MeshImportOptions options;
};

GroupSpec Named(GroupSpec s, const std::string& name) {
  s.name = name;
  return s;
}

// Reversing the corners of one polygon makes it run along its shared edges in the same direction
// as its neighbours, which is the mixed winding that the pipeline has to repair. The spec is taken
// by value, so the caller's copy keeps its order.
GroupSpec Flipped(GroupSpec s, int facet) {
  std::reverse(s.polygons[facet].begin(), s.polygons[facet].end());
  return s;
}

// Fields not set here, such as materials and parentId, keep the GroupSpec defaults.
GroupSpec Plain(const std::string& name, std::vector<TW_Point3<float>> points, Polygons polygons) {
  GroupSpec s;
  s.name = name;
  s.points = std::move(points);
  s.polygons = std::move(polygons);
  return s;
}

// One input with its expected outcome. Counters lists the non-zero ones alone: a kind left out
// must be reported as 0.
struct Fixture {
  GroupSpec spec;
  std::map<ImportReportKind, int> counters;
  std::function<void(const Group&)> check;
};

std::vector<unsigned long> Polygon(const Group& g, int i) {
  std::vector<unsigned long> p;
  g.GetPolygonPoints(i, p);
  return p;
}

// Neighbours wound alike cross their shared edge in opposite directions, so no directed edge may
// occur twice. Triangles (0, 1, 2) and (2, 1, 3) use 1 to 2 and 2 to 1 and pass; (0, 1, 2) and (1,
// 2, 3) both use 1 to 2 and fail. An edge with one polygon passes.
bool WoundConsistently(const Group& g) {
  std::map<std::pair<unsigned long, unsigned long>, int> directed;
  std::map<unsigned long, TW_Point3<float>> unused;
  // Points are split by normal on write-back; join them by position.
  std::map<std::tuple<float, float, float>, unsigned long> byPosition;
  // Emplace keeps an existing entry, so a position seen before returns its first number and a new
  // one gets the next: 0, 1, 2 and so on. Positions must be exactly equal to be joined.
  const auto key = [&](unsigned long i) {
    const TW_Point3<float>& p = g.points->items[i];
    return byPosition.emplace(std::make_tuple(p.x, p.y, p.z), byPosition.size()).first->second;
  };
  for (unsigned i = 0; i < g.polygonStarts->items.size(); ++i) {
    const auto p = Polygon(g, static_cast<int>(i));
    // The modulo pairs the last corner with the first, so the closing edge is counted too.
    for (std::size_t k = 0; k < p.size(); ++k)
      if (++directed[{key(p[k]), key(p[(k + 1) % p.size()])}] > 1) return false;
  }
  return true;
}

TEST_F(ImportPipeline, DefaultOptionsOnTheFixtures) {
  const std::vector<Fixture> fixtures = {
      {Plain("L", {{0, 0, 0}, {2, 0, 0}, {0.5f, 0.5f, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}),
       {{kReportConcaveQuads, 1}, {kReportNoInputNormals, 1}},
       [](const Group& g) {
         // The outline turns left at corner 0 and right at (0.5, 0.5), so the quad is concave and
         // must become two triangles.
         ASSERT_EQ(g.polygonStarts->items.size(), 2u);
         for (int i = 0; i < 2; ++i) EXPECT_EQ(g.GetPolygonSize(i), 3u);
       }},
      {Named(Flipped(CubeTriangles(""), 5), "FlippedCube"),
       {{kReportMixedWindOrder, 1}, {kReportNoInputNormals, 1}},
       [](const Group& g) { EXPECT_TRUE(WoundConsistently(g)); }},
      {Plain("Dbl", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3}, {3, 2, 1}}),
       {{kReportDoubleSided, 1}, {kReportNoInputNormals, 1}, {kReportOrphanVertices, 1}},
       [](const Group& g) { EXPECT_EQ(g.polygonStarts->items.size(), 1u); }},
      {Plain("Rep", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 1, 0}, {5, 1, 0}, {6, 2, 0}},
             {{5, 5, 7}, {5, 5, 7, 8}}),
       // The quad has no normal at corner 0, so it is split there; its half
       // (5, 5, 7) goes with the triangle.
       {{kReportInvalidPolygons, 2}, {kReportNoInputNormals, 1}, {kReportOrphanVertices, 6}},
       [](const Group& g) {
         // The quad (5, 5, 7, 8) leaves the triangle (5, 7, 8), the single facet with three
         // distinct corners. It uses three of the nine points, hence the six orphans.
         ASSERT_EQ(g.polygonStarts->items.size(), 1u);
         // The facet may start at any corner. Of its three points only (5, 0, 0) has y equal to 0,
         // so rotating until that one is first fixes the start without changing the winding.
         auto p = Polygon(g, 0);
         ASSERT_EQ(p.size(), 3u);
         while (g.points->items[p[0]].y != 0) std::rotate(p.begin(), p.begin() + 1, p.end());
         EXPECT_EQ(g.points->items[p[0]], (TW_Point3<float>{5, 0, 0}));
         EXPECT_EQ(g.points->items[p[1]], (TW_Point3<float>{5, 1, 0}));
         EXPECT_EQ(g.points->items[p[2]], (TW_Point3<float>{6, 2, 0}));
       }},
      // The triangulator uses one point of each coincident pair of the bridge.
      {Keyhole(),
       {{kReportNoInputNormals, 1}, {kReportOrphanVertices, 2}},
       [](const Group& g) {
         ASSERT_GE(g.polygonStarts->items.size(), 8u);
         double area = 0;
         for (unsigned i = 0; i < g.polygonStarts->items.size(); ++i) {
           const auto p = Polygon(g, static_cast<int>(i));
           ASSERT_EQ(p.size(), 3u);
           const auto& a = g.points->items[p[0]];
           const auto& b = g.points->items[p[1]];
           const auto& c = g.points->items[p[2]];
           // The area is signed: a triangle wound the other way subtracts, so the sum reaches 84
           // only when the triangles face one way and cover the outline once. With the 4 by 4 hole
           // it makes 100.
           area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
           // A triangle laid across the hole would have its centroid between 3 and 7 in both x and
           // y.
           const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
           EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7);
         }
         EXPECT_NEAR(area, 84, 1e-3);
       }},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.spec.name);
    // A new translator keeps the groups of the previous fixture from being processed again.
    TW_Translator t;
    ImportReportList().clear();
    Group* g = AddGroup(t, f.spec);
    ASSERT_TRUE(ImportProcessGroup(t, options));
    const ImportReportEntry e = EntryOf(f.spec.name);
    // Every kind is compared, so a counter that rises unexpectedly fails just like one that is
    // missing.
    for (int k = 0; k < kReportKindCount; ++k) {
      const auto it = f.counters.find(static_cast<ImportReportKind>(k));
      EXPECT_EQ(e.counters[k], it == f.counters.end() ? 0 : it->second) << kImportReportLabels[k];
    }
    EXPECT_EQ(e.message, "model.obj");
    f.check(*g);
    // Write-back leaves one normal per point, also for these inputs, which had none.
    EXPECT_EQ(g->normals->items.size(), g->points->items.size());
  }
}

TEST_F(ImportPipeline, ACollapsedUvQuadCountsAsInvalidUvs) {
  Group* g = AddGroup(translator, Plain("uv", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}));
  // All corners share one texture coordinate: the quad has area 1 in space but none in texture
  // space, so only the UV check should object.
  for (int i = 0; i < 4; ++i) g->SetTexCoord(i, {0.5f, 0.5f, 0});
  ImportProcessGroup(translator, options);
  EXPECT_EQ(EntryOf("uv").counters[kReportInvalidUVs], 1);
}

// The triangulator reads positions through the polygon's indices: they are
// checked before it runs.
TEST_F(ImportPipeline, AnIndexPastThePointsEmptiesAndMarksTheGroup) {
  // With five points the valid indices are 0 to 4, so 99 lies outside. Five corners exceed the
  // four a facet can hold, which makes this polygon a case for the triangulator.
  Group* g =
      AddGroup(translator, Plain("Bad", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}, {{0, 1, 2, 99, 4}}));
  // An invalid group does not make the call fail; it shows in the group's name and in the report,
  // which uses the new name.
  ASSERT_TRUE(ImportProcessGroup(translator, options));
  EXPECT_EQ(g->name, "[Invalid] Bad");
  EXPECT_TRUE(g->points->items.empty());
  ASSERT_EQ(ImportReportList().size(), 1u);
  EXPECT_EQ(ImportReportList()[0].name, "[Invalid] Bad");
  EXPECT_EQ(ImportReportList()[0].counters[kReportInvalidData], 1);
}

// Welding and the map clean-up sort positions and values: a NaN, which no
// order can place, marks the group invalid instead.
TEST_F(ImportPipeline, ANonFiniteCoordinateMarksTheGroupInvalid) {
  const float nan = std::nanf("");
  // Pass 0 puts the NaN in a position, pass 1 in the normal of point 2, so both inputs are
  // covered.
  for (int where : {0, 1}) {
    TW_Translator t;
    ImportReportList().clear();
    Group* g = AddGroup(t, Plain("NaN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}));
    if (where == 0) g->points->items[3].y = nan;
    for (int i = 0; i < 4 && where == 1; ++i) g->SetNormal(i, {0, i == 2 ? nan : 0, 1});
    ImportProcessGroup(t, options);
    EXPECT_EQ(g->name, "[Invalid] NaN") << where;
    EXPECT_EQ(EntryOf("[Invalid] NaN").counters[kReportInvalidData], 1) << where;
  }
}

// A scale from the dialog or a preset can itself make positions non-finite
// (NaN, or a product past the float range), after the input was checked.
TEST_F(ImportPipeline, AScaleThatMakesACoordinateNonFiniteMarksTheGroupInvalid) {
  // The input is finite in all three cases. 1e10 times 1e30 is 1e40, past the float maximum of
  // about 3.4e38, and gives an infinity of either sign.
  for (const float scale : {std::nanf(""), 1e30f, -1e30f}) {
    TW_Translator t;
    ImportReportList().clear();
    options.Scale = scale;
    Group* g = AddGroup(t, Plain("Big", {{0, 0, 0}, {1e10f, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}));
    ImportProcessGroup(t, options);
    EXPECT_EQ(g->name, "[Invalid] Big") << scale;
    EXPECT_EQ(EntryOf("[Invalid] Big").counters[kReportInvalidData], 1) << scale;
    // Whatever points the marked group still has must be finite; an emptied group meets this too.
    for (const auto& p : g->points->items) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << scale;
  }
}

// Scales nearer to zero than 0.0001 are moved out to that size, as a scale of 0 would collapse the
// model to a point. The sign stays: -0.00001 becomes -0.0001.
TEST_F(ImportPipeline, ScaleIsKeptAwayFromZeroWithItsSign) {
  for (const auto& [scale, expected] :
       std::vector<std::pair<float, float>>{{1, 1}, {0, 0.0001f}, {-2, -2}, {-0.00001f, -0.0001f}}) {
    TW_Translator t;
    options.Scale = scale;
    Group* g = AddGroup(t, Plain("s", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    ImportProcessGroup(t, options);
    float largest = 0;
    // Picks the x of greatest magnitude with its sign. For scale -2 the values are 0, -2 and 0,
    // where a plain maximum would give 0.
    for (const auto& p : g->points->items) largest = std::abs(p.x) > std::abs(largest) ? p.x : largest;
    EXPECT_FLOAT_EQ(largest, expected) << scale;
  }
}

TEST_F(ImportPipeline, MergingEveryGroupIntoTheFirst) {
  options.HierarchyMode = 2;
  AddGroup(translator, CubeTriangles("First"));
  AddGroup(translator, CubeTriangles("Second", 3));
  AddGroup(translator, CubeTriangles("Third", 6));
  ImportProcessGroup(translator, options);
  ASSERT_EQ(translator.GetGroupCount(), 1);
  EXPECT_EQ(translator.GetGroup(0)->name, "First");
  // Three cubes of 12 triangles each.
  EXPECT_EQ(translator.GetGroup(0)->polygonStarts->items.size(), 36u);
}

TEST_F(ImportPipeline, InvertNormalsReversesPolygonsAndNegatesOnlyImportedNormals) {
  for (int calc : {0, 1}) {
    TW_Translator t;
    options.InvertNormals = true;
    // With 0 the stored normals, z = 1, are negated to -1. With 1 they are computed from the
    // already reversed polygon and come out as -1; negating them again would turn them back to 1.
    options.CalcNormals = calc;
    // Winding repair is off, so the reversal seen below comes from InvertNormals alone.
    options.Chk_FixWind = false;
    Group* g = AddGroup(t, Plain("n", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    for (int i = 0; i < 3; ++i) g->SetNormal(i, {0, 0, 1});
    ImportProcessGroup(t, options);
    const auto p = Polygon(*g, 0);
    const auto& a = g->points->items[p[0]];
    const auto& b = g->points->items[p[1]];
    const auto& c = g->points->items[p[2]];
    EXPECT_LT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0) << calc;  // reversed
    // Negated imported normals, or computed ones that face the reversed polygon.
    for (const auto& n : g->normals->items) EXPECT_FLOAT_EQ(n.z, -1) << calc;
  }
}

TEST_F(ImportPipeline, ImportedNormalsAreKeptUnlessAsked) {
  for (int calc : {0, 1}) {
    TW_Translator t;
    options.CalcNormals = calc;
    Group* g = AddGroup(t, Plain("n", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    // A unit normal tilted away from the triangle's own (0, 0, 1), so z tells the cases apart: 0.8
    // when kept, 1 when computed.
    for (int i = 0; i < 3; ++i) g->SetNormal(i, {0, 0.6f, 0.8f});
    ImportProcessGroup(t, options);
    for (const auto& n : g->normals->items) EXPECT_FLOAT_EQ(n.z, calc ? 1 : 0.8f);
  }
}

TEST_F(ImportPipeline, SeparateByPieceMakesChildrenOfTheEmptiedGroup) {
  options.SeparateMode = 2;
  AddGroup(translator, TwoCubes("Box"));
  AddGroup(translator, CubeTriangles("One"));
  ImportProcessGroup(translator, options);
  // The emptied Box, its two pieces and One. The children are placed directly after their parent,
  // which moves One from index 1 to 3.
  ASSERT_EQ(translator.GetGroupCount(), 4);
  EXPECT_EQ(translator.GetGroup(0)->name, "Box");
  EXPECT_TRUE(translator.GetGroup(0)->points->items.empty());
  for (int i : {1, 2}) {
    EXPECT_EQ(translator.GetGroup(i)->name, "Box_" + std::to_string(i));
    EXPECT_EQ(translator.GetGroup(i)->parentId, 0);
    EXPECT_EQ(translator.GetGroup(i)->polygonStarts->items.size(), 12u);
  }
  EXPECT_EQ(translator.GetGroup(3)->name, "One");  // one piece: written back unsplit
  EXPECT_EQ(translator.GetGroup(3)->polygonStarts->items.size(), 12u);
}

TEST_F(ImportPipeline, SeparateByMaterialNamesTheChildrenAfterTheMaterials) {
  options.SeparateMode = 1;
  BabelLib::Bab_Material m;
  m.name = "Red";
  translator.AddMaterial(m);
  GroupSpec s = TwoCubes("Box");
  s.materials.assign(24, 0);
  // The translator holds one material, so index 7 names none and that half of the polygons ends up
  // in the child called <unnamed>.
  for (int i = 12; i < 24; ++i) s.materials[i] = 7;  // past the list
  AddGroup(translator, s);
  ImportProcessGroup(translator, options);
  ASSERT_EQ(translator.GetGroupCount(), 3);
  EXPECT_EQ(translator.GetGroup(1)->name, "Red");
  EXPECT_EQ(translator.GetGroup(2)->name, "<unnamed>");
}

TEST_F(ImportPipeline, TexturesScaleWithTheModelButNormalMapsDoNot) {
  options.Scale = 3;
  BabelLib::Bab_Material m;
  // The two textures differ only in the 0x400 bit of mapFlags, so the different results below
  // depend on that bit alone.
  for (std::uint32_t flags : {0u, 0x400u}) {
    auto texture = std::make_unique<BabelLib::Bab_Texture>();
    texture->mapFlags = flags;
    texture->bumpAmplitude = 2;
    texture->displacementScale = 0.5f;
    m.textures.push_back(std::move(texture));
  }
  translator.AddMaterial(m);
  AddGroup(translator, CubeTriangles("c"));
  ImportProcessGroup(translator, options);
  const auto& textures = translator.GetMaterial(0)->textures;
  const auto* scaled = dynamic_cast<const BabelLib::Bab_Texture*>(textures[0].get());
  const auto* normalMap = dynamic_cast<const BabelLib::Bab_Texture*>(textures[1].get());
  // 2 times 3 and 0.5 times 3 are exact in float, so plain equality is enough.
  EXPECT_EQ(scaled->bumpAmplitude, 6);
  EXPECT_EQ(scaled->displacementScale, 1.5f);
  EXPECT_EQ(normalMap->bumpAmplitude, 2);
}

TEST_F(ImportPipeline, AChosenObjectFileNamesTheRootThatHoldsEveryGroup) {
  for (bool chosen : {false, true}) {
    TW_Translator t;
    BabelLib::ImportSettingsGet().factOutputFileChosen = chosen;
    // Only the last extension is dropped, so the root becomes Chair.v2 and not Chair. The path is
    // set in both passes; factOutputFileChosen decides whether it is used.
    BabelLib::ImportSettingsGet().factOutputFile = Atlas::FS_Locator("/models/Chair.v2.fac");
    AddGroup(t, Plain("root", {}, {}));
    GroupSpec child = CubeTriangles("seat");
    // Makes seat a child of group 0, which leaves root as the single group without a parent.
    child.parentId = 0;
    AddGroup(t, child);
    ImportProcessGroup(t, options);
    EXPECT_EQ(t.GetGroup(0)->name, chosen ? "Chair.v2" : "root");
  }
}

// Lists the groups in translator order. A parent is an index into that same order, and -1 stands
// for none.
std::vector<std::pair<std::string, int>> NamesAndParents(TW_Translator& t) {
  std::vector<std::pair<std::string, int>> out;
  for (int i = 0; i < t.GetGroupCount(); ++i) out.push_back({t.GetGroup(i)->name, t.GetGroup(i)->parentId});
  return out;
}

TEST(NameHierarchy, SharedLeadingWordsBecomeAParent) {
  // The length of "Car Wheel" without the space after it.
  EXPECT_EQ(CommonWordPrefix("Car Wheel Left", "Car Wheel Right"), 9);
  // The result is 0 when one name is itself the whole shared part, although both begin with Car.
  EXPECT_EQ(CommonWordPrefix("Car", "Car Door"), 0);
  TW_Translator t;
  // Carpet shares letters with the others but no whole word, so it stays at the top under its full
  // name.
  for (const char* name : {"Car Door", "Car Wheel", "Carpet"}) AddGroup(t, Plain(name, {}, {}));
  ImportBuildNameHierarchy(t);
  EXPECT_EQ(NamesAndParents(t),
            (std::vector<std::pair<std::string, int>>{{"Car", -1}, {"Door", 0}, {"Wheel", 0}, {"Carpet", -1}}));
  // A single name has nothing to share words with and is not split.
  TW_Translator lone;
  AddGroup(lone, Plain("A B", {}, {}));
  ImportBuildNameHierarchy(lone);
  EXPECT_EQ(NamesAndParents(lone), (std::vector<std::pair<std::string, int>>{{"A B", -1}}));
}

// A child listed before its parent is linked once every node exists.
TEST(NameHierarchy, AChildBeforeItsParentKeepsEveryGroup) {
  TW_Translator t;
  GroupSpec child = Plain("Wheel", {}, {});
  // Refers to Car, which is added next and gets index 1.
  child.parentId = 1;
  AddGroup(t, child);
  AddGroup(t, Plain("Car", {}, {}));
  AddGroup(t, Plain("Lamp", {}, {}));
  ImportBuildNameHierarchy(t);
  // Groups come out with the parent first, so Wheel's parent index changes from 1 to 0.
  EXPECT_EQ(NamesAndParents(t), (std::vector<std::pair<std::string, int>>{{"Car", -1}, {"Wheel", 0}, {"Lamp", -1}}));

  // Parents that name each other: neither is lost.
  TW_Translator loop;
  // In this cycle neither group can be reached from a top-level one, so a walk down from the roots
  // alone would drop both. Only the count is checked, not which becomes the parent.
  GroupSpec a = Plain("Door", {}, {}), b = Plain("Hinge", {}, {});
  a.parentId = 1;
  b.parentId = 0;
  AddGroup(loop, a);
  AddGroup(loop, b);
  ImportBuildNameHierarchy(loop);
  EXPECT_EQ(loop.GetGroupCount(), 2);
}

TEST_F(ImportPipeline, TheHierarchyOptionRunsOnTheGroupsBeforeTheyAreCleaned) {
  options.HierarchyMode = 1;
  AddGroup(translator, CubeTriangles("A B"));
  AddGroup(translator, CubeTriangles("A C", 2));
  AddGroup(translator, CubeTriangles("A D", 4));
  ImportProcessGroup(translator, options);
  EXPECT_EQ(NamesAndParents(translator),
            (std::vector<std::pair<std::string, int>>{{"A", -1}, {"B", 0}, {"C", 0}, {"D", 0}}));
  // The new group A takes index 0 and moves the others up by one; index 3 is D with its 12
  // triangles intact.
  EXPECT_EQ(translator.GetGroup(3)->polygonStarts->items.size(), 12u);
}

// --- transfer between groups and meshes ---

TEST_F(ImportPipeline, FaceVaryingNormalsComeBackAsOnePointPerPointAndNormal) {
  options = {};
  // The clean-up steps are off, so the point counts below come from the transfer alone.
  options.Chk_WeldVertices = options.Chk_RemoveNonPlanar = options.Chk_RemoveDblSide = false;
  options.Chk_RemoveOrphan = options.Chk_FixWind = options.Chk_BreakConcaveQuads = false;
  options.Chk_BreakNonPlanarQuads = false;
  Group* g = AddGroup(translator, CubeQuads("c"));
  const TW_Point3<float> faces[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  auto* corners = new GroupSpace::CornerIndexList;
  for (unsigned f = 0; f < 6; ++f) {
    g->normals->items.push_back(faces[f]);
    // All four corners of polygon f use normal f, so each face is flat-shaded while its points
    // stay shared.
    const unsigned idx[4] = {f, f, f, f};
    corners->AppendPolygon(4, idx);
  }
  g->SetCornerIndices(corners);
  ImportProcessGroup(translator, options);
  // Each of the 8 cube points meets three faces with different normals, and 8 times 3 is 24.
  EXPECT_EQ(g->points->items.size(), 24u);
  EXPECT_EQ(g->normals->items.size(), 24u);
  EXPECT_EQ(EntryOf("c").counters[kReportNoInputNormals], 0);
  for (unsigned f = 0; f < 6; ++f)
    for (unsigned long p : Polygon(*g, static_cast<int>(f))) EXPECT_EQ(g->normals->items[p], faces[f]);
}

TEST_F(ImportPipeline, AHexagonsTextureCornersFollowItsTriangles) {
  GroupSpec s;
  s.name = "hex";
  // The step is a third of pi, so point i lies on the unit circle at i times 60 degrees.
  for (int i = 0; i < 6; ++i) s.points.push_back({std::cos(i * 1.0471976f), std::sin(i * 1.0471976f), 0});
  s.polygons = {{0, 1, 2, 3, 4, 5}};
  Group* g = AddGroup(translator, s);
  auto* corners = new GroupSpace::CornerIndexList;
  for (unsigned i = 0; i < 6; ++i) {
    g->texCoords->items.push_back({float(i), 0, 0});
    // Running backwards makes texture and point indices differ at every corner; code that used the
    // point index for both would fail below.
    corners->texCoordCorners.push_back(5 - i);  // texture coordinate 5 - i at corner i
  }
  corners->texCoordStarts.push_back(0);
  g->SetCornerIndices(corners);
  ImportProcessGroup(translator, options);
  // Six corners triangulate into 6 - 2 = 4 triangles.
  ASSERT_EQ(g->polygonStarts->items.size(), 4u);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned long p : Polygon(*g, static_cast<int>(i))) {
      const auto& pos = g->points->items[p];
      // Recovers the corner from the angle, as point numbers may change. atan2 gives -3 to 3 steps
      // of 60 degrees, and adding 6 keeps the value positive before the modulo: corner 4 at 240
      // degrees reads as -2, then 4.
      const int corner = static_cast<int>(std::lround(std::atan2(pos.y, pos.x) / 1.0471976 + 6)) % 6;
      EXPECT_EQ(g->texCoords->items[p].x, float(5 - corner));
    }
}

TEST_F(ImportPipeline, TheFrameQuadComesBackAsItWasRead) {
  // Scale and flip would move (1, 1, 1), so an unchanged quad proves that it bypassed them.
  options.Scale = 3;
  options.FlipAxis = 1;
  Group* g =
      AddGroup(translator, Plain("f", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                 {{0, 1, 2, 3}, {4, 5, 6}}));
  for (int i = 0; i < 7; ++i) g->SetTexCoord(i, {float(i), float(i), 0});
  ImportProcessGroup(translator, options);
  ASSERT_EQ(g->polygonStarts->items.size(), 2u);
  // The quad was polygon 0 on input; it is written back after the ordinary facets.
  const auto quad = Polygon(*g, 1);
  ASSERT_EQ(quad.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g->points->items[quad[k]], (TW_Point3<float>{1, 1, 1}));
    EXPECT_EQ(g->texCoords->items[quad[k]].x, float(k));
  }
}

// Added points take their values from the side they lie on, found by
// direction alone, so that small and large models read alike.
TEST(GroupTransfer, APointAddedOnASideTakesTheMeanOfItsCornersAtAnyScale) {
  for (float k : {1e-3f, 1.0f, 1e3f}) {
    Group g;
    // Corners 2 and 3 are (2, 2) and (0, 2), so the point (1, 2) added below lies on the side
    // between them.
    GroupSpec s = Plain("p", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}});
    for (auto& p : s.points) p = {p.x * k, p.y * k, p.z * k};
    FillGroup(g, s);
    for (int i = 0; i < 5; ++i) {
      // The mean of (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0); normalised, both parts become the
      // square root of 0.5.
      g.SetNormal(i, i == 2 ? TW_Point3<float>{1, 0, 0} : TW_Point3<float>{0, 1, 0});
      g.SetTexCoord(i, {float(i), 0, 0});
      // Red is 20 at corner 2 and 30 at corner 3, so the added point should get 25.
      g.SetPointColor(i, 255, static_cast<unsigned char>(i * 10), 0, 0);
    }
    PolyMesh mesh;
    // Has to run before points are added: the mesh then holds the same five points as the group,
    // and the sixth is appended to both.
    ImportReadPoints(g, mesh);
    std::vector<MeshPoint3> points;
    // The list starts with the polygon's own five points; what follows them counts as added.
    for (const auto& p : s.points) points.push_back({p.x, p.y, p.z});
    points.push_back({1 * k, 2 * k, 0});  // halfway from corner 2 to corner 3
    ImportAddTriangulationPoints(g, 0, points, mesh);
    // The new point joins the polygon's outline, since leaving it out would open a gap beside
    // triangles that use it.
    ASSERT_EQ(g.GetPolygonSize(0), 6u) << k;
    EXPECT_NEAR(g.normals->items[5].x, std::sqrt(0.5f), 1e-5) << k;
    EXPECT_NEAR(g.normals->items[5].y, std::sqrt(0.5f), 1e-5) << k;
    EXPECT_NEAR(g.texCoords->items[5].x, 2.5f, 1e-4) << k;
    EXPECT_EQ(g.pointColors->items[5].r, 25) << k;
    EXPECT_EQ(mesh.VertexCount(), 6);
    EXPECT_EQ(mesh.pointMaps[kNormalSlot]->values.size(), 6u);
  }
}

TEST(GroupTransfer, FewerPointColoursThanPointsAreNeitherReadNorWritten) {
  Group g;
  FillGroup(g, Plain("c", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  // Colours one point of three, which leaves the colour list shorter than the point list.
  g.SetPointColor(0, 1, 2, 3, 4);
  PolyMesh mesh;
  ImportReadPoints(g, mesh);
  EXPECT_TRUE(mesh.colorMaps.empty());
  // A facet of three corners needs no triangulation, so an empty list will do.
  TriangulationList none;
  ImportTriangulateFacets(g, mesh, none);
  ImportWriteGroup(g, mesh);
  // The mesh has no colour map, so write-back clears the partial list instead of leaving colours
  // that do not match the points.
  EXPECT_TRUE(g.pointColors->items.empty());
  EXPECT_EQ(g.points->items.size(), 3u);
}

}  // namespace
