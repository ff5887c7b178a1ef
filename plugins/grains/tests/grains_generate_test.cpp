// Generation: the grid of grains, the six shapes and the child copy, the
// blocks each vertex carries, progress and cancel.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>

#include "plugins/grains/tests/grains_fixture.h"

namespace grains_test {
namespace {

// Every vertex goes through the point transform: its output must be the
// bits the sum in row order gives, whatever the factors (infinities, signed
// zeros, subnormals, products that overflow); a NaN stays a NaN, its sign
// being the compiler's choice of operand order.
TEST(GrainsTransform, GivesTheBitsOfTheRowOrderSum) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double special[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1e308, -1e308, 1e-310, -4.9e-324, inf, -inf, nan, 3.0, 1e16, -1e16};
  auto order = [](const double in[3], const double m[16], double out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + m[12 + c];
  };
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto pick = [&]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t r = seed >> 33;
    // Mostly the special values, else one of any exponent.
    if (r % 3) return special[r % (sizeof special / sizeof special[0])];
    return std::ldexp(double(r % 1000003) / 1000003.0 - 0.5, int(r % 2101) - 1050);
  };
  for (int trial = 0; trial < 20000; ++trial) {
    double in[3], m[16], got[3], want[3];
    for (double& v : in) v = pick();
    for (double& v : m) v = pick();
    GrainsTransformPoint(in, m, got);
    order(in, m, want);
    for (int c = 0; c < 3; ++c) {
      if (std::isnan(want[c])) {
        EXPECT_TRUE(std::isnan(got[c])) << "trial " << trial << " coordinate " << c;
      } else {
        std::uint64_t a, b;
        std::memcpy(&a, &got[c], 8), std::memcpy(&b, &want[c], 8);
        ASSERT_EQ(a, b) << "trial " << trial << " coordinate " << c << ": " << got[c] << " for " << want[c];
      }
    }
  }
}

TEST_F(GrainsTest, AWhiteImageOfCubesStandsOnItsGrid) {
  WriteImage("clip.img", {Uniform(4, 4, kWhite)});
  ASSERT_EQ(Frame(0), 0);
  EXPECT_EQ(host.Count(kHost_ADDV), 320);
  EXPECT_EQ(host.Count(kHost_ADDF), 80);
  ASSERT_EQ(host.vertices.size(), 320u);
  // Rows from the last up, columns left to right.
  for (int g = 0; g < 16; ++g) {
    SCOPED_TRACE(g);
    const int n = 3 - g / 4, i = g % 4;
    double x = 0, z = 0, top = 0;
    for (int v = 0; v < 20; ++v) {
      const Vertex& vertex = host.vertices[std::size_t(g * 20 + v)];
      x += vertex.position[0] / 20;
      z += vertex.position[2] / 20;
      top = std::max(top, vertex.position[1]);
    }
    EXPECT_NEAR(x, (i - 2) * 5.0, 1e-9);
    EXPECT_NEAR(z, (4 - n - 1 - 2) * 5.0, 1e-9);
    EXPECT_NEAR(top, 7.65, 1e-9);
  }
  // Every face names four vertices of its own grain.
  for (std::size_t f = 0; f < host.faces.size(); ++f) {
    ASSERT_EQ(host.faces[f].count, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(host.VertexOf(host.faces[f].index[k]) / 20, int(f / 5));
  }
  // Progress: the start, then the end with the whole count.
  ASSERT_GE(host.Count(kHost_STAT), 2);
}

TEST_F(GrainsTest, EachShapeSendsItsTable) {
  WriteImage("clip.img", {Uniform(1, 1, kWhite)});
  struct Case {
    std::int32_t shape;
    int vertices, faces, triangles;
  } cases[] = {{0, 4, 1, 0},  {1, 20, 5, 0},  {2, 20, 17, 4}, {3, 18, 8, 0},
               {4, 18, 14, 0}, {5, 12, 6, 0}, {6, 4, 1, 0},   {9, 4, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    host.P().shape = c.shape;
    ASSERT_EQ(Frame(0), 0);
    ASSERT_EQ(int(host.vertices.size()), c.vertices);
    ASSERT_EQ(int(host.faces.size()), c.faces);
    int triangles = 0;
    std::set<int> used;
    for (const Face& f : host.faces) {
      triangles += f.count == 3;
      EXPECT_EQ(f.index[3] == 0, f.count == 3);
      for (int k = 0; k < f.count; ++k) used.insert(host.VertexOf(f.index[k]));
    }
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(int(used.size()), c.vertices);  // no vertex left out
    for (const Vertex& v : host.vertices) {
      EXPECT_LE(std::fabs(v.position[0] + 2.5), 2.5 + 1e-9);  // a 1 x 1 grid centres on -0.5
      EXPECT_LE(std::fabs(v.position[2] + 2.5), 2.5 + 1e-9);
      EXPECT_GE(v.position[1], 0);
      EXPECT_LE(v.position[1], 7.65 + 1e-9);
      EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0, 1e-3);
    }
  }
}

// The blocks of a vertex: P through M3 in the position field, Q through M5
// in the blur field, the normal through M4 and P itself at 88.
TEST_F(GrainsTest, TheVertexFieldsTakeTheirMatrices) {
  WriteImage("clip.img", {Uniform(1, 1, 0xFF101010u), Uniform(1, 1, 0xFF202020u)});
  double m[6][16];
  for (auto& matrix : m)
    for (int i = 0; i < 16; ++i) matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
  m[3][12] = 100;  // M3 moves by x + 100
  m[4][5] = -1;    // M4 turns y over
  m[5][14] = 200;  // M5 moves by z + 200
  ASSERT_EQ(host.SetModel(0, m), 0);
  ASSERT_EQ(host.Generate(), 0);
  ASSERT_EQ(host.vertices.size(), 20u);
  for (const Vertex& v : host.vertices) {
    EXPECT_EQ(v.position[0], v.texture[0] + 100);
    EXPECT_EQ(v.position[1], v.texture[1]);
    EXPECT_EQ(v.positionAgain[2] - 200, v.texture[2]);
  }
  const Vertex& top = host.vertices[8];  // (-0.5, 1, -0.5), normal (0, 1, 0)
  EXPECT_NEAR(top.texture[1], 0.48, 1e-12);
  EXPECT_NEAR(top.positionAgain[1], 0.0, 1e-12);  // frame 0 runs back past itself
  EXPECT_EQ(top.normal[1], -1.0);
}

class ChildCopyTest : public GrainsTest {
 protected:
  void SetUp() override {
    GrainsTest::SetUp();
    host.P().shape = kGrainChildCopy;
    // A unit cube as the first child group: 8 corners, 6 quads.
    for (int k = 0; k < 8; ++k)
      host.childVertices.push_back({{double(k & 1) - 0.5, double(k >> 1 & 1), double(k >> 2 & 1) - 0.5},
                                    {0, 1, 0},
                                    {255, std::uint8_t(k), 0, 0}});
    const std::int32_t quads[6][4] = {{1, 2, 4, 3}, {5, 7, 8, 6}, {1, 5, 6, 2},
                                      {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 6, 8, 4}};
    for (const auto& q : quads) host.childFaces.push_back({4, {q[0], q[1], q[2], q[3]}, {255, 9, 9, 9}});
    WriteImage("clip.img", {Uniform(2, 2, kWhite)});
  }
};

// The host numbers vertices as it likes: the child's faces go through the
// numbers it answered.
TEST_F(ChildCopyTest, EveryGrainCopiesTheChildWhateverTheHostsNumbers) {
  for (const std::int32_t step : {1, 2}) {
    SCOPED_TRACE(step);
    host.vertexStep = step;
    host.childMissing = false;
    ASSERT_EQ(Frame(0, 1), 0);
    ASSERT_EQ(host.vertices.size(), 32u);
    ASSERT_EQ(host.faces.size(), 24u);
    for (std::size_t f = 0; f < host.faces.size(); ++f) {
      const ChildFace& child = host.childFaces[f % 6];
      for (int k = 0; k < 4; ++k) {
        const int v = host.VertexOf(host.faces[f].index[k]);
        EXPECT_EQ(v / 8, int(f / 6));          // its own grain
        EXPECT_EQ(v % 8, child.index[k] - 1);  // the child's corner
      }
    }
    std::uint8_t colour[4];
    std::memcpy(colour, &host.vertices[3].colour, 4);
    EXPECT_EQ(colour[1], 3);
    EXPECT_NEAR(host.vertices[3].position[1], 7.65, 1e-9);
  }
}

TEST_F(ChildCopyTest, WithoutAChildPlanesAndABadFaceIsLeftOut) {
  ASSERT_EQ(Frame(0, 1), 0);  // the host has no child group
  EXPECT_EQ(host.vertices.size(), 16u);
  EXPECT_EQ(host.faces.size(), 4u);
  ASSERT_EQ(Frame(0, 0), 0);
  EXPECT_EQ(host.Count(kHost_GETG), 0);
  EXPECT_EQ(host.vertices.size(), 16u);

  host.childMissing = false;
  host.childFaces[2].index[1] = 9;  // no such corner
  host.childFaces[3].count = 7;
  ASSERT_EQ(Frame(0, 1), 0);
  EXPECT_EQ(host.faces.size(), 16u);
}

TEST_F(ChildCopyTest, ARefusedVertexEndsTheGrainAndTheGeneration) {
  host.childMissing = false;
  host.refusals.push_back({kHost_ADDV, 5, 11000});
  EXPECT_EQ(Frame(0, 1), 11000);
  EXPECT_EQ(host.vertices.size(), 4u);
  EXPECT_EQ(host.Count(kHost_ADDV), 5);
  EXPECT_TRUE(host.faces.empty());
}

// A stored record may hold any double: a setting that is not finite would
// place every vertex at NaN or infinity.
TEST_F(GrainsTest, ASettingThatIsNotFiniteAnswers3AndSendsNothing) {
  WriteImage("clip.img", {Uniform(2, 2, kWhite)});
  ASSERT_EQ(host.SetModel(0), 0);
  for (double ImageGrainsParams::*field : {&ImageGrainsParams::widthFactor, &ImageGrainsParams::depthFactor,
                                           &ImageGrainsParams::spacingX, &ImageGrainsParams::heightScale,
                                           &ImageGrainsParams::spacingZ}) {
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
      const ImageGrainsParams saved = host.P();
      host.P().*field = bad;
      host.ClearRecords();
      EXPECT_EQ(host.Generate(), 3);
      EXPECT_TRUE(host.calls.empty());
      host.P() = saved;
    }
  }
  ASSERT_EQ(host.Generate(), 0);
  EXPECT_EQ(Grains(20), 4);
}

// A host that refuses a vertex or a face part-way: nothing more is sent and
// its answer is the generation's.
TEST_F(GrainsTest, ARefusedVertexOrFaceEndsTheGeneration) {
  WriteImage("clip.img", {Uniform(4, 4, kWhite)});
  struct Case {
    std::uint32_t code;
    int nth;
    int vertexCalls, faceCalls;
  } cases[] = {{kHost_ADDV, 25, 25, 5}, {kHost_ADDF, 3, 20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nth);
    host.refusals = {{c.code, c.nth, 1}};
    EXPECT_EQ(Frame(0), 1);
    EXPECT_EQ(host.Count(kHost_ADDV), c.vertexCalls);
    EXPECT_EQ(host.Count(kHost_ADDF), c.faceCalls);
    EXPECT_EQ(host.Codes().back(), c.code);
  }
}

TEST_F(GrainsTest, ACancelStopsTheGenerationAndIsTheAnswer) {
  WriteImage("clip.img", {Uniform(4, 4, kWhite)});
  host.refusals.push_back({kHost_STAT, 2, 4});
  EXPECT_EQ(Frame(0), 4);
  EXPECT_EQ(host.vertices.size(), 20u);  // the first grain, then the report
  EXPECT_EQ(host.Count(kHost_STAT), 2);
}

}  // namespace
}  // namespace grains_test
