// Geometry output: triangulation, the sticky host error, the transforms,
// memory, the random generator and the degenerate-triangle test.
#include <cmath>
#include <cstring>

#include "plugins/shapes/source/shape_build.h"
#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

TEST_F(ShapeTest, TriangulationSplitsQuadsAcrossTheirThirdCorner) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.planeDivs = 1; }), 0);
  ASSERT_EQ(host.faces.size(), 1u);
  const MeshFace quad = host.faces[0];
  ASSERT_EQ(Build([](ShapeParams& p) { p.triangulate = 1; }), 0);
  ASSERT_EQ(host.faces.size(), 2u);
  const std::int32_t a = quad.index[0], b = quad.index[1], c = quad.index[2], d = quad.index[3];
  EXPECT_EQ(host.faces[0].count, 3);
  EXPECT_EQ(std::vector<std::int32_t>(host.faces[0].index, host.faces[0].index + 4), (std::vector<std::int32_t>{a, b, c, 0}));
  EXPECT_EQ(std::vector<std::int32_t>(host.faces[1].index, host.faces[1].index + 4), (std::vector<std::int32_t>{c, d, a, 0}));
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 0);
  EXPECT_EQ(CountFaces(host, 4, kFaceColour), 0);
  EXPECT_EQ(CountFaces(host, 3, kFaceColour), 18 + 18 + 2 * 16 * 18);
}

TEST_F(ShapeTest, ARefusedVertexEndsTheCallbacksAndIsTheAnswer) {
  host.refusals.push_back({kHost_ADDV, 5, 11000});
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 11000);
  const auto codes = host.Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), kHost_ADDV) << "no callback after the refusal";
  EXPECT_EQ(host.Count(kHost_ADDV), 5);
  // The next generation starts clean.
  host.refusals.clear();
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(host.vertices.size(), 308u);
}

// A refused face is the generation's answer and ends its callbacks; a
// split quad's halves are sent together, so the refusal of either ends
// them after the second.
TEST_F(ShapeTest, ARefusedFaceEndsTheCallbacksAndIsTheAnswer) {
  for (int nth : {1, 2, 3}) {
    for (std::uint8_t triangulate : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "face " << nth << " triangulate " << int(triangulate));
      host.refusals = {{kHost_ADDF, nth, 11000}};
      ASSERT_EQ(Build([&](ShapeParams& p) { p.kind = kShapeCube, p.triangulate = triangulate; }), 11000);
      const auto codes = host.Codes();
      ASSERT_FALSE(codes.empty());
      EXPECT_EQ(codes.back(), kHost_ADDF) << "no callback after the refusal";
      EXPECT_EQ(host.Count(kHost_ADDF), triangulate && nth % 2 == 1 ? nth + 1 : nth);
    }
  }
}

TEST_F(ShapeTest, ARefusedScratchTableEndsTheGeneration) {
  host.refusals.push_back({kHost_MMAL, 0, 1});
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 1);
  EXPECT_EQ(host.Codes(), (std::vector<std::uint32_t>{kHost_ADDG, kHost_MMAL}));
}

TEST_F(ShapeTest, TheScratchTableIsResizedNotRenewed) {
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 0);
  EXPECT_EQ(host.liveBlocks, 1);
  const auto* mmal = reinterpret_cast<const HostMemAllocBlock*>(host.calls[1].block.data());
  EXPECT_NE(mmal->block, nullptr);
  EXPECT_EQ(mmal->size, 8 * P().scratchCount);
  EXPECT_EQ(P().scratchCount % 2, 0);
}

TEST_F(ShapeTest, FinishGivesTheScratchTableBack) {
  // 'FINI', and 'INIT' again on a live instance (the program sends it when
  // it reloads the channels: the fresh work block must not strand the old
  // one's table).
  for (std::uint32_t selector : {kPlugIn_FINI, kPlugIn_INIT}) {
    ASSERT_EQ(Build(), 0);
    ASSERT_EQ(host.liveBlocks, 1);
    PlugInPlainRecord record{};
    ASSERT_EQ(host.Call(selector, record), 0);
    EXPECT_EQ(host.liveBlocks, 0);
    EXPECT_EQ(W().scratch, nullptr);
  }
  PlugInPlainRecord fini{};
  ASSERT_EQ(host.Call(kPlugIn_FINI, fini), 0);
  EXPECT_EQ(host.Count(kHost_MFRE), 1);
}

TEST_F(ShapeTest, VerticesCarryTheThreeTransforms) {
  PlugInSetModelRecord setm{};
  for (auto& m : setm.matrix)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
  setm.matrix[3][12] = 10;  // A: move by x 10
  setm.matrix[4][0] = 2;    // B: normals' x doubled
  setm.matrix[5][13] = -5;  // C: move by y -5
  setm.frame = 1;
  ASSERT_EQ(host.Call(kPlugIn_SETM, setm), 0);
  ASSERT_EQ(Build([](ShapeParams& p) { p.planeDivs = 1, p.planeAxis = 2; }), 0);
  const auto* v = reinterpret_cast<const HostAddVertexBlock*>(
      std::find_if(host.calls.begin(), host.calls.end(), [](const RecordedCall& c) { return c.code == kHost_ADDV; })
          ->block.data());
  // The first grid point of the YZ plane: (0, -100, -100), normal +X.
  EXPECT_DOUBLE_EQ(v->position[0], 10.0);
  EXPECT_DOUBLE_EQ(v->position[1], -100.0);
  EXPECT_DOUBLE_EQ(v->normal[0], 2.0);
  EXPECT_DOUBLE_EQ(v->positionAgain[0], 0.0);
  EXPECT_DOUBLE_EQ(v->positionAgain[1], -105.0);
  EXPECT_DOUBLE_EQ(v->texture[0], 0.0) << "the untransformed point";
  EXPECT_DOUBLE_EQ(v->texture[1], -100.0);
}

TEST_F(ShapeTest, LineAndPointFormsCarryThePlacedPosition) {
  PlugInSetModelRecord setm{};
  for (auto& m : setm.matrix)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
  setm.matrix[3][14] = 3;
  ASSERT_EQ(host.Call(kPlugIn_SETM, setm), 0);
  ASSERT_EQ(Build([](ShapeParams& p) { p.planeDivs = 1, p.emitFaces = 0, p.stickMode = 1; }), 0);
  ASSERT_EQ(host.faces.size(), 4u);
  // A stick sends its end first and lists its start first.
  const MeshFace& first = host.faces[0];
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.index[0], 2);
  EXPECT_EQ(first.index[1], 1);
  const MeshVertex& end = host.vertices[0];
  EXPECT_DOUBLE_EQ(end.texture[2], end.position[2]);
  EXPECT_DOUBLE_EQ(end.normal[2], -1.0);
}

TEST(ShapeOutput, RandomSequencesRepeatFromTheirSeed) {
  ShapeRandomSeed(1234567);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 300; ++i) first.push_back(ShapeRandom());
  ShapeRandomSeed(1234567);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(ShapeRandom(), first[std::size_t(i)]);
  ShapeRandomSeed(1);
  EXPECT_NE(ShapeRandom(), first[0]);
  // The first draw of a seed: the table word at the index from the last
  // step's upper half.
  std::uint32_t x = 1234567, table[97];
  for (auto& w : table) w = x = x * 1103515245u + 12345u;
  x = x * 1103515245u + 12345u;
  EXPECT_EQ(first[0], table[((x >> 16) * 97u) >> 16]);
}

TEST(ShapeOutput, DegenerateTrianglesAreNotOk) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {3, 3, 3}, d[3] = {0, 1, 0};
  double n[3];
  EXPECT_FALSE(TriangleNormalChecked(a, b, c, n));
  EXPECT_FALSE(TriangleNormalChecked(b, b, b, n)) << "one point three times";
  ASSERT_TRUE(TriangleNormalChecked(a, d, b, n));
  EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-12);
}

TEST(ShapeOutput, MatrixRoutines) {
  double m[16];
  Matrix4Identity(m);
  Matrix4RotateX(m, 1.0, 0.0);  // a quarter turn: +Y to +Z
  double x = 0, y = 1, z = 0;
  TransformPoint(x, y, z, m);
  EXPECT_NEAR(z, 1.0, 1e-15);
  EXPECT_NEAR(y, 0.0, 1e-15);
  Matrix4RotateY(m, 1.0, 0.0);  // then +Z to +X
  x = 0, y = 1, z = 0;
  TransformPoint(x, y, z, m);
  EXPECT_NEAR(x, 1.0, 1e-15);
  double t[16];
  Matrix4Identity(t);
  t[12] = 4, t[13] = 5, t[14] = 6;
  Matrix4Multiply(m, t);
  double inverse[16];
  Matrix4Invert(m, inverse);
  x = 1, y = 2, z = 3;
  TransformPoint(x, y, z, m);
  TransformPoint(x, y, z, inverse);
  EXPECT_NEAR(x, 1.0, 1e-12);
  EXPECT_NEAR(y, 2.0, 1e-12);
  EXPECT_NEAR(z, 3.0, 1e-12);
  const double singular[16] = {};
  Matrix4Invert(singular, inverse);
  EXPECT_FALSE(std::isfinite(inverse[0]));
}

TEST(ShapeOutput, IntPowerWraps) {
  EXPECT_EQ(IntPower(3, 4), 81u);
  EXPECT_EQ(IntPower(7, 0), 1u);
  EXPECT_EQ(IntPower(2, 32), 0u);
  EXPECT_EQ(IntPower(65537, 2), 131073u);  // 65537^2 mod 2^32
}

}  // namespace

namespace {

// The builders' output through the module of this test program, without
// the entry: a callback that records and answers from a script.
std::vector<std::uint32_t> gCodes;
std::vector<std::vector<unsigned char>> gBlocks;
std::vector<std::int32_t> gAnswers;

std::int32_t Scripted(std::uint32_t code, std::uint32_t size, void* block) {
  gCodes.push_back(code);
  gBlocks.emplace_back(static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + size);
  if (gAnswers.empty()) return 0;
  const std::int32_t answer = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return answer;
}

class ScriptedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    gCodes.clear();
    gBlocks.clear();
    gAnswers.clear();
    ShapeModuleInit();
    ShapeDefaultParams(&params);
    ShapeNewWork(&work);
    gShape.params = &params;
    gShape.work = &work;
    gShape.callback = Scripted;
  }
  ShapeParams params{};
  ShapeWork work{};
};

TEST_F(ScriptedOutput, FreeIsSentWhateverTheStickyError) {
  gShape.LastCallbackResult = 11000;
  int block;
  EXPECT_EQ(ShapeFree(&block), 0);
  EXPECT_EQ(gCodes, (std::vector<std::uint32_t>{kHost_MFRE}));
  EXPECT_EQ(gShape.LastCallbackResult, 11000);
  EXPECT_EQ(ShapeAlloc(16), nullptr);
  EXPECT_EQ(ShapeAddVertex(0, 0, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(ShapeProgress(0.5f, 1), 11000);
  EXPECT_EQ(gCodes.size(), 1u);
}

TEST_F(ScriptedOutput, TheSecondTriangleIsSentAfterTheFirstFails) {
  params.triangulate = 1;
  gAnswers = {11000, 0};
  ShapeAddFace(7, 4, 1, 2, 3, 4);
  ASSERT_EQ(gBlocks.size(), 2u);
  EXPECT_EQ(gShape.LastCallbackResult, 11000) << "the first refusal stands";
  gShape.LastCallbackResult = 0;
  gAnswers = {0, 11000};
  ShapeAddFace(7, 4, 1, 2, 3, 4);
  EXPECT_EQ(gShape.LastCallbackResult, 11000);
  ShapeAddFace(7, 3, 1, 2, 3, 0);
  EXPECT_EQ(gBlocks.size(), 4u) << "nothing after the sticky error";
}

TEST_F(ScriptedOutput, ProgressReportsAndACancelSticks) {
  gAnswers = {0, 4};
  EXPECT_EQ(ShapeProgress(0.25f, 3), 0);
  ASSERT_EQ(gBlocks.size(), 1u);
  const auto* status = reinterpret_cast<const HostStatusBlock*>(gBlocks[0].data());
  EXPECT_EQ(status->fraction, 0.25f);
  EXPECT_EQ(status->current, 3);
  EXPECT_EQ(ShapeProgress(0.5f, 4), 4);
  EXPECT_EQ(ShapeAddVertexFlat(0, 1, 2, 3), 0);
  EXPECT_EQ(gBlocks.size(), 2u);
}

}  // namespace

namespace {

TEST_F(ScriptedOutput, AxisVerticesCarryTextureCoordinatesByTheRecord) {
  ShapeAddVertexAxis(0, 1, 2, 3, 0, 0, 1, 0.25, 0.75);
  params.textureCoords = 1;
  ShapeAddVertexAxis(0, 1, 2, 3, 0, 0, 1, 0.25, 0.75);
  ASSERT_EQ(gBlocks.size(), 2u);
  const auto* plain = reinterpret_cast<const HostAddVertexBlock*>(gBlocks[0].data());
  const auto* uv = reinterpret_cast<const HostAddVertexBlock*>(gBlocks[1].data());
  EXPECT_EQ(std::vector<double>(plain->texture, plain->texture + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(uv->texture, uv->texture + 3), (std::vector<double>{0.25, 0.75, 0}));
}

}  // namespace

namespace {

void* ScratchAsked(const RecordingHost& host) {
  for (const RecordedCall& c : host.calls)
    if (c.code == kHost_MMAL) {
      HostMemAllocBlock b;
      std::memcpy(&b, c.block.data(), sizeof b);
      return b.block;
    }
  ADD_FAILURE() << "no 'MMAL'";
  return nullptr;
}

// The host stores the work block with the project and copies it with the
// instance: the table it names belongs to another instance or another
// process. Only the table this instance was given is resized.
TEST_F(ShapeTest, ACopiedOrReopenedWorkBlockGetsATableOfItsOwn) {
  // The table each generation is asked to resize (the host may move it).
  auto generateAsking = [&](void* expected) {
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(ScratchAsked(host), expected);
    EXPECT_EQ(host.faces.size(), 16u);
  };
  ASSERT_EQ(Build(), 0);
  ASSERT_NE(W().scratch, nullptr);
  generateAsking(W().scratch);  // the instance's own table is resized

  // The copy: both blocks byte for byte at other addresses.
  std::vector<unsigned char> source(host.second.begin(), host.second.end());
  source.swap(host.second);
  const void* sourceTable = W().scratch;
  generateAsking(nullptr);
  EXPECT_NE(W().scratch, sourceTable);
  // The source's table is still the one it had.
  source.swap(host.second);
  generateAsking(W().scratch);

  // A copy that goes before it ever generated gives back no table.
  std::vector<unsigned char> copy(host.second.begin(), host.second.end());
  copy.swap(host.second);
  PlugInPlainRecord fini{};
  ASSERT_EQ(host.Call(kPlugIn_FINI, fini), 0);
  EXPECT_EQ(host.Count(kHost_MFRE), 0);
  copy.swap(host.second);
  generateAsking(W().scratch);

  // A reopened project: the stored address is another session's.
  W().scratch = reinterpret_cast<std::int32_t*>(std::uintptr_t(0x5EED0000));
  generateAsking(nullptr);
}

}  // namespace

