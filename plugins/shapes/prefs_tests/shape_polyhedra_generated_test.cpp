// The uniform polyhedra the build computes: each solid against its known
// counts and the shape of a uniform polyhedron, the texts against their
// golden files, and what the plug-in sends for them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "plugins/shapes/tools/polyhedra/polyhedron_text.h"
#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

namespace {

using polyhedra::Polyhedron;
using polyhedra::Vec;

// Builds solids from polyhedra::Symbols() and checks them at three stages: the Polyhedron from
// Build, the triangles from Triangles and the text from SceneText. The order of Symbols() holds
// the data together, because kKnown is read by the same index and the golden files are numbered
// from 1001 in that order. Tests that want particular solids look them up by name. Lengths are
// compared with a tolerance, texts byte for byte.
double Distance(Vec a, Vec b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

struct Known {
  int vertices, edges, faces;
};
// The vertex, edge and face counts of each solid, in the resource order.
constexpr Known kKnown[] = {
    {4, 6, 4},      {12, 18, 8},    {12, 24, 12},   {6, 12, 7},     {6, 12, 8},     {8, 12, 6},     {12, 24, 14},
    {24, 36, 14},   {24, 36, 14},   {24, 48, 26},   {48, 72, 26},   {24, 60, 38},   {24, 48, 20},   {24, 48, 20},
    {12, 24, 10},   {48, 72, 20},   {24, 48, 26},   {24, 48, 18},   {24, 36, 14},   {48, 72, 26},   {24, 48, 18},
    {12, 30, 20},   {20, 30, 12},   {30, 60, 32},   {60, 90, 32},   {60, 90, 32},   {60, 120, 62},  {120, 180, 62},
    {60, 150, 92},  {20, 60, 32},   {60, 120, 52},  {60, 180, 112}, {60, 120, 44},  {12, 30, 12},   {12, 30, 12},
    {30, 60, 24},   {60, 90, 24},   {60, 120, 54},  {60, 120, 42},  {60, 150, 84},  {20, 60, 24},   {60, 120, 44},
    {60, 120, 44},  {60, 120, 44},  {120, 180, 44}, {60, 180, 104}, {20, 60, 32},   {60, 120, 52},  {30, 60, 26},
    {60, 120, 32},  {30, 60, 18},   {20, 30, 12},   {12, 30, 20},   {30, 60, 32},   {60, 90, 32},   {60, 120, 50},
    {60, 150, 92},  {60, 90, 24},   {120, 180, 54}, {60, 150, 84},  {60, 120, 44},  {30, 60, 22},   {60, 120, 32},
    {60, 180, 104}, {30, 60, 22},   {60, 90, 32},   {60, 120, 62},  {120, 180, 62}, {60, 150, 92},  {30, 60, 18},
    {30, 60, 26},   {60, 180, 112}, {60, 120, 42},  {60, 150, 92},  {60, 240, 124}, {10, 15, 7},
};
// The index is the only link between a row and its symbol, so a solid inserted in Symbols() needs
// its row at the same place.
static_assert(std::size(kKnown) == 76);

TEST(GeneratedPolyhedra, EachSolidHasItsCountsEqualEdgesAndTwoFacesAtEveryEdge) {
  // Fatal, because the loop below indexes Symbols() up to 75.
  ASSERT_EQ(polyhedra::Symbols().size(), 76u);
  for (std::size_t i = 0; i < 76; ++i) {
    const Polyhedron p = polyhedra::Build(polyhedra::Symbols()[i]);
    SCOPED_TRACE(p.name);
    EXPECT_EQ(int(p.vertices.size()), kKnown[i].vertices);
    EXPECT_EQ(int(p.edges.size()), kKnown[i].edges);
    EXPECT_EQ(int(p.faces.size()), kKnown[i].faces);
    // Ends the test before the edge checks index into an empty vertex list.
    ASSERT_FALSE(p.vertices.empty());
    // The empty Vec is the origin, so this asks for a circumscribed radius of 1 around the centre.
    for (const Vec& v : p.vertices) EXPECT_NEAR(Distance(v, {}), 1.0, 1e-9);
    const double edge = Distance(p.vertices[p.edges[0].first], p.vertices[p.edges[0].second]);
    for (const auto& [a, b] : p.edges) EXPECT_NEAR(Distance(p.vertices[a], p.vertices[b]), edge, 1e-9);
    std::map<std::pair<int, int>, int> uses;
    for (const auto& face : p.faces)
      for (std::size_t k = 0; k < face.size(); ++k) {
        // The modulo closes the polygon: in a triangle, k = 2 pairs the last corner with corner (2
        // + 1) % 3 = 0.
        const int a = face[k], b = face[(k + 1) % face.size()];
        // The smaller index goes first, so a side walked 3 to 7 by one face and 7 to 3 by its
        // neighbour counts under one key.
        ++uses[{std::min(a, b), std::max(a, b)}];
      }
    // A count of 1 would be an open border, and 3 or more would be faces piled on one edge.
    for (const auto& [e, n] : uses) EXPECT_EQ(n, 2);
  }
}

// Convex solids: every triangle of the text faces away from the centre.
TEST(GeneratedPolyhedra, TheTrianglesOfConvexSolidsFaceOutward) {
  for (const char* name : {"tetrahedron", "truncated icosahedron", "snub cube", "truncated cuboctahedron", "pentagonal prism"}) {
    SCOPED_TRACE(name);
    for (const auto& s : polyhedra::Symbols()) {
      if (std::string(s.name) != name) continue;
      const Polyhedron p = polyhedra::Build(s);
      for (const auto& t : polyhedra::Triangles(p)) {
        const Vec u{t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z}, v{t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
        // The cross product of two sides points to the side from which the corners run
        // counter-clockwise. Its dot product with a corner is positive when that side faces away
        // from the origin.
        const Vec n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        EXPECT_GT(n.x * t[0].x + n.y * t[0].y + n.z * t[0].z, 0.0);
      }
    }
  }
}

// Convex faces give a fan of n - 2, star faces and faces through the
// centre n from their centroid.
TEST(GeneratedPolyhedra, FacesAreCutByTheirShape) {
  struct Case {
    const char* name;
    std::size_t triangles;
  };
  // The truncated icosahedron has 12 pentagons of 3 triangles and 20 hexagons of 4, together 116.
  // The octahemioctahedron's 4 hexagons pass through the centre and give 6 each, so 8 + 24 = 32.
  for (const Case& c : {Case{"truncated icosahedron", 12 * 3 + 20 * 4}, Case{"great dodecahedron", 12 * 3},
                        Case{"small stellated dodecahedron", 12 * 5}, Case{"octahemioctahedron", 8 + 4 * 6},
                        Case{"great dirhombicosidodecahedron", 40 + 60 * 4 + 24 * 5}}) {
    SCOPED_TRACE(c.name);
    for (const auto& s : polyhedra::Symbols())
      if (std::string(s.name) == c.name) EXPECT_EQ(polyhedra::Triangles(polyhedra::Build(s)).size(), c.triangles);
  }
}

// "shape_resources <scratch folder> plugins/shapes/tests/data/polyhedra"
// rewrites them after a deliberate change.
TEST(GeneratedPolyhedra, TheTextsAreTheGoldenOnes) {
  int id = 1001;
  for (const auto& s : polyhedra::Symbols()) {
    const Polyhedron p = polyhedra::Build(s);
    // The number advances once per symbol, from 1001.txt for the first to 1076.txt for the last.
    const std::filesystem::path golden = std::filesystem::path(POLYHEDRA_GOLDEN_DIR) / (std::to_string(id++) + ".txt");
    ASSERT_FALSE(p.vertices.empty()) << s.name;
    // Binary mode keeps line ends as they are stored. A golden file that cannot be opened reads as
    // an empty text.
    std::ifstream in(golden, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(polyhedra::SceneText(p), text) << golden;
  }
}

}  // namespace
