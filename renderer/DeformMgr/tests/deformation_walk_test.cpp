// The deformation walk over written streams: what it does to points,
// normals and frames, and how it refuses damaged streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformSteps.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"
#include "renderer/DeformMgr/tests/support/stream_fixtures.h"

namespace {

constexpr double kR = 1800.0 / (90.0 * 3.141592653589793);

struct Vertex {
  double point[3];
  double normal[3] = {1, 0, 0};
  double frame[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
};

std::int32_t Walk(std::vector<std::uint8_t>& stream, Vertex& v, bool normal = true, bool frame = false) {
  return ParseDeformationData(stream.data(), stream.size(), 0, v.point, normal ? v.normal : nullptr,
                              frame ? v.frame : nullptr);
}

void ExpectNear(const double* got, std::initializer_list<double> want, double tolerance, const char* what) {
  int k = 0;
  for (double w : want) EXPECT_NEAR(got[k++], w, tolerance) << what << " axis " << k - 1;
}

TEST(DeformationWalkTest, BendStreamMovesPointsNormalsAndFrames) {
  std::vector<std::uint8_t> stream = GoldenBendStream();
  const struct {
    double in[3];
    std::initializer_list<double> out;
  } cases[] = {{{0, 10, 0}, {kR, kR, 0}}, {{0, 12, 0}, {kR + 2, kR, 0}}, {{0, -1, 0}, {0, -1, 0}}};
  for (const auto& c : cases) {
    Vertex v{{c.in[0], c.in[1], c.in[2]}};
    ASSERT_EQ(Walk(stream, v), 0);
    ExpectNear(v.point, c.out, 1e-4, "point");
    // The walk and the step agree exactly.
    DeformerSettings bend = TestBend();
    DeformRegionSettings region = TestRegion();
    double direct[3] = {c.in[0], c.in[1], c.in[2]};
    bend_deform(DeformCall{&bend, &region.box, direct, 0});
    ExpectNear(v.point, {direct[0], direct[1], direct[2]}, 0, "walk against the step");
  }
  // Half way up the arc the normal and the frame have turned by 45°.
  const double h = std::sqrt(0.5);
  Vertex v{{0, 5, 0}};
  ASSERT_EQ(Walk(stream, v, true, true), 0);
  ExpectNear(v.normal, {h, -h, 0}, 1e-3, "normal");
  EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0, 1e-12);
  ExpectNear(v.frame[0], {h, -h, 0}, 1e-3, "frame x");
  ExpectNear(v.frame[1], {h, h, 0}, 1e-3, "frame y");
  ExpectNear(v.frame[2], {0, 0, 1}, 1e-3, "frame z");
  // Converted once: the second walk reads native bytes and agrees.
  EXPECT_EQ(stream[kDeformConvertedAt], 1);
  Vertex again{{0, 5, 0}};
  ASSERT_EQ(Walk(stream, again, true, true), 0);
  EXPECT_EQ(std::memcmp(&again, &v, sizeof v), 0);
}

TEST(DeformationWalkTest, ZeroExtentRegionKeepsNormalsAndFrames) {
  // A box without extent: the point beyond its end still moves along the
  // arc's end tangent; the normal and frame have no step to follow it by.
  DeformRegionSettings flat = TestRegion(0, 0);
  flat.box.minimum = flat.box.maximum = {0, 0, 0};
  std::vector<std::uint8_t> stream = TestStream(flat, {TestBend()});
  Vertex v{{0, 3, 0}};
  v.normal[0] = 0.6, v.normal[1] = 0.8;
  ASSERT_EQ(Walk(stream, v, true, true), 0);
  ExpectNear(v.point, {3, 0, 0}, 1e-9, "point");
  ExpectNear(v.normal, {0.6, 0.8, 0}, 0, "normal");
  ExpectNear(v.frame[0], {1, 0, 0}, 0, "frame x");
  ExpectNear(v.frame[2], {0, 0, 1}, 0, "frame z");
}

TEST(DeformationWalkTest, DamagedStreamsAreRefusedWholeAndTouchNothing) {
  const std::vector<std::uint8_t> golden = GoldenBendStream();
  auto setWord = [](std::size_t at, std::uint32_t v) {
    return [at, v](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + at, v); };
  };
  const struct {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::int32_t result;
  } cases[] = {
      {"total past the buffer", setWord(8, 2000), 7},
      {"a chunk past the total", setWord(20, 0x7FFFFFF0), 7},
      {"settings past the total", setWord(492, 0x7FFFFFF0), 7},
      {"'DCLS' of 547", setWord(492, 547), 7},
      {"'RCLS' of 391", setWord(84, 391), 7},
      {"version 5", setWord(0, 5), 8},
      // After the deformer acted: refused before anything acts.
      {"an unknown tag", setWord(1052, Atlas::MakeFourCC("XXXX")), 7},
      {"'HPRC' with a length", setWord(1064, 8), 7},
      {"a kind without a step", [](std::vector<std::uint8_t>& s) { Atlas::StoreBE16(s.data() + 496 + 8, 14); }, 7},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> stream = golden;
    c.damage(stream);
    for (int pass = 0; pass < 2; ++pass) {
      Vertex v{{0, 10, 0}};
      v.normal[0] = 0.6, v.normal[1] = 0.8;
      EXPECT_EQ(Walk(stream, v, true, true), c.result) << c.what << " pass " << pass;
      ExpectNear(v.point, {0, 10, 0}, 0, c.what);
      ExpectNear(v.normal, {0.6, 0.8, 0}, 0, c.what);
      ExpectNear(v.frame[0], {9, 9, 9}, 0, c.what);
    }
  }
  Vertex v{{1, 2, 3}};
  EXPECT_EQ(ParseDeformationData(nullptr, 0, 0, v.point, nullptr, nullptr), 7);
  std::vector<std::uint8_t> tiny(8, 0);
  EXPECT_EQ(Walk(tiny, v), 7);
}

TEST(DeformationWalkTest, AStreamClaimingToBeCheckedStaysInsideItself) {
  // A stored stream may claim to be converted and checked already: its
  // records must still keep the walk inside the stream.
  std::vector<std::uint8_t> golden = GoldenBendStream();
  Vertex first{{0, 10, 0}};
  ASSERT_EQ(Walk(golden, first), 0);  // converted and checked now
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {{"'RCLS' past the total", 84, 0x10000}, {"'DCLS' short", 492, 100}, {"'OPRC' cut", 8, 1072}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> stream = golden;
    Atlas::StoreLE32(stream.data() + c.at, c.value);
    Vertex v{{0, 10, 0}};
    v.normal[0] = 0.6, v.normal[1] = 0.8;
    EXPECT_EQ(Walk(stream, v, true, true), 7) << c.what;
    ExpectNear(v.point, {0, 10, 0}, 0, c.what);
    ExpectNear(v.normal, {0.6, 0.8, 0}, 0, c.what);
    ExpectNear(v.frame[0], {9, 9, 9}, 0, c.what);
  }
}

// A lattice kind's stream, walked once so that it is converted and checked.
std::vector<std::uint8_t> CheckedLatticeStream(std::int16_t kind, BezierWork& work, Bezier2Work& work2) {
  const DeformRegionSettings region = TestRegion();
  DeformerSettings d;
  d.kind = kind;
  d.amount = 100;
  d.axis = 1;
  for (std::uint8_t& f : d.deformed) f = 1;
  d.bezier2.segments = 4;
  const std::uint8_t* shipped;
  if (kind == 9) {
    BezierDefaultPoints(d, region.box, &work);
    d.bezier.controls[3][0] += 2;  // the top end moved: points move
    BezierBuildLattice(d, region.box, work);
    shipped = reinterpret_cast<const std::uint8_t*>(&work);
  } else {
    Bezier2DefaultPoints(d, region.box, &work2);
    d.bezier2.controls[16][0] += 2;
    Bezier2BuildLattice(d, region.box, work2);
    shipped = reinterpret_cast<const std::uint8_t*>(&work2);
  }
  GeometryBuffer b;
  WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&d}, {shipped}}});
  std::vector<std::uint8_t> stream = b.Take();
  Vertex v{{0, 10, 0}};
  EXPECT_EQ(Walk(stream, v), 0);
  EXPECT_GT(v.point[0], 1) << "kind " << kind;
  return stream;
}

TEST(DeformationWalkTest, ACheckedStreamWithACutLatticeWorkIsRefused) {
  // The lattice kinds read their whole work block: a converted, checked
  // stream whose 'WORK' was cut afterwards (and the block with it) must not
  // let the step read past the stream.
  BezierWork work{};
  Bezier2Work work2{};
  for (std::int16_t kind : {std::int16_t(9), std::int16_t(10)}) {
    const std::vector<std::uint8_t> checked = CheckedLatticeStream(kind, work, work2);
    const std::string bytes(checked.begin(), checked.end());
    const std::size_t at = bytes.find("KROW");  // the tag as converted
    ASSERT_NE(at, std::string::npos);
    const std::uint32_t full = Atlas::LoadLE32(checked.data() + at + 4);
    for (std::uint32_t kept : {0u, 8u, full - 1}) {
      std::vector<std::uint8_t> stream(checked.begin(), checked.begin() + std::ptrdiff_t(at + 8 + kept));
      stream.insert(stream.end(), checked.begin() + std::ptrdiff_t(at + 8 + full), checked.end());
      Atlas::StoreLE32(stream.data() + at + 4, kept);
      Atlas::StoreLE32(stream.data() + kDeformSizeAt, std::uint32_t(stream.size()));
      stream = std::vector<std::uint8_t>(stream.begin(), stream.end());  // no room past the end
      Vertex v{{0, 10, 0}};
      EXPECT_EQ(Walk(stream, v), 7) << "kind " << kind << " work of " << kept;
      ExpectNear(v.point, {0, 10, 0}, 0, "the point as passed");
    }
  }
}

TEST(DeformationWalkTest, ASkinWithoutDataLeavesThePoint) {
  GeometryBuffer b;
  DeformRegionSettings region = TestRegion();
  DeformerSettings bend = TestBend();
  WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&bend}}});
  b.BeginChunk(Atlas::MakeFourCC("SKIN"));
  b.BeginChunk(Atlas::MakeFourCC("SKNP"));
  b.EndChunk();
  b.EndChunk();
  b.PatchTotal();
  std::vector<std::uint8_t> stream = b.Take();
  Vertex v{{0, 10, 0}};
  EXPECT_EQ(Walk(stream, v), 0);
  ExpectNear(v.point, {kR, kR, 0}, 1e-4, "bent, not skinned");
}

// A section written chunk by chunk, for the walk rules the writer never
// exercises.
std::vector<std::uint8_t> HandWritten(const std::function<void(GeometryBuffer&)>& body) {
  GeometryBuffer b;
  body(b);
  b.PatchTotal();
  return b.Take();
}

void Empty(GeometryBuffer& b, const char (&tag)[5]) {
  b.BeginChunk(Atlas::MakeFourCC(tag));
  b.EndChunk();
}

TEST(DeformationWalkTest, RegionsActOnlyUnderAHeader) {
  DeformRegionSettings region = TestRegion();
  region.box.toObject.m[3][0] = 5;  // region space sits at x = 5
  region.box.fromObject.m[3][0] = -5;
  DeformerSettings bend = TestBend();
  std::vector<std::uint8_t> stream = HandWritten([&](GeometryBuffer& b) {
    b.BeginChunk(Atlas::MakeFourCC("OBCT"));
    b.BeginChunk(Atlas::MakeFourCC("HEAD"));
    b.BeginChunk(Atlas::MakeFourCC("REGN"));
    b.BeginChunk(Atlas::MakeFourCC("RCLS"));
    WriteRegionBody(b, region);
    b.EndChunk();
    b.BeginChunk(Atlas::MakeFourCC("DFRM"));
    b.BeginChunk(Atlas::MakeFourCC("DCLS"));
    WriteDeformerBody(b, bend);
    b.EndChunk();
    Empty(b, "DPRC");
    b.EndChunk();
    Empty(b, "RPRC");
    b.EndChunk();
    Empty(b, "HPRC");
    b.EndChunk();
    Empty(b, "OPRC");
    b.EndChunk();
  });
  Vertex v{{5, 10, 0}};
  ASSERT_EQ(Walk(stream, v), 0);
  ExpectNear(v.point, {5, 10, 0}, 0, "no header: neither into nor out of the region");
}

TEST(DeformationWalkTest, EachObjectTestsBoxesFromWhereItsSectionFoundThePoint) {
  // Two sections: the first bends (0, 10, 0) over to x = R; the second's
  // deformer only takes points with x <= 1, judged where section two
  // found the point.
  DeformRegionSettings region = TestRegion();
  DeformerSettings first = TestBend();
  DeformerSettings second = TestBend();
  second.flags = 0b10;
  std::vector<std::uint8_t> stream = HandWritten([&](GeometryBuffer& b) {
    WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&first}}});
    WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&second}}});
  });
  Vertex v{{0, 10, 0}};
  ASSERT_EQ(Walk(stream, v), 0);
  ExpectNear(v.point, {kR, kR, 0}, 1e-9, "only the first section bends");
}

TEST(DeformationWalkTest, TwoDeformersOfARegionJudgeTheUndeformedPoint) {
  // Bend, then a Taper limited to x <= 1: the bent point lies at x 6.37,
  // but the taper judges it at x 0, where it entered the region, and acts.
  DeformRegionSettings region = TestRegion();
  DeformerSettings bend = TestBend(), taper;
  taper.kind = 3;
  taper.amount = 50;
  taper.flags = 0b10;
  std::vector<std::uint8_t> stream = TestStream(region, {bend, taper});
  Vertex v{{0, 10, 0}};
  ASSERT_EQ(Walk(stream, v), 0);
  double expected[3] = {0, 10, 0};
  bend_deform(DeformCall{&bend, &region.box, expected, 0});
  taper_deform(DeformCall{&taper, &region.box, expected, 0});
  EXPECT_GT(expected[0], kR + 1);
  ExpectNear(v.point, {expected[0], expected[1], expected[2]}, 0, "both deformers");
}

}  // namespace
