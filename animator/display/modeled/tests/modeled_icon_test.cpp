// Modeled icons read from object files written here: groups, coordinate
// forms, sizes, the merged mesh, and damaged or missing files.
#include "animator/display/modeled/modeled_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/display/vertex/vertex_copy.h"
#include "base/extended_real.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Point = std::array<double, 3>;
using Quad = std::array<std::uint16_t, 4>;  // 1-based, 0 for none

// Most significant byte first, so 12 is written as 0, 0, 0, 12.
void Put32(Bytes& b, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) b.push_back(std::uint8_t(v >> (8 * k)));
}

// The file's 10-byte extended field: the processor's bytes, big-endian.
void WriteExtended10(Atlas::Strm_Stream& s, double v) {
  std::uint8_t x[10];
  DoubleToExtended(v, x);
  std::reverse(x, x + 10);
  s.Write(x, 10);
}

// An id other than CORD and DCOR gets the 10-byte form, so a point takes 12, 24 or 30 bytes.
Bytes Coordinates(const char* id, const std::vector<Point>& points) {
  Atlas::Strm_MemoryStream s;
  for (const Point& p : points) {
    for (double v : p) {
      if (std::strcmp(id, "CORD") == 0)
        Atlas::Strm_WriteFloat(s, float(v));
      else if (std::strcmp(id, "DCOR") == 0)
        Atlas::Strm_WriteDouble(s, v);
      else
        WriteExtended10(s, v);
    }
  }
  return Bytes(s.Data(), s.Data() + s.Size());
}

Bytes Surf(const std::vector<Quad>& quads) {
  Bytes b;
  for (const Quad& q : quads) {
    // A record is 20 bytes with the four indices as big-endian 16-bit numbers at offsets 6, 8, 10
    // and 12, the rest zero. Index 5 in the first corner puts 0 at offset 6 and 5 at offset 7.
    Bytes e(20, 0);
    for (int k = 0; k < 4; ++k) e[6 + 2 * k] = std::uint8_t(q[k] >> 8), e[7 + 2 * k] = std::uint8_t(q[k]);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// A facet of up to four 1-based indices, one byte each (fewer than 256
// vertices).
Bytes ElemFacet(const std::vector<std::uint8_t>& indices) {
  // Two zero bytes, a four-byte length and the indices: {1, 2, 5, 0} becomes 0 0, 0 0 0 4, 1 2 5
  // 0, ten bytes in all.
  Bytes b = {0, 0};
  Put32(b, std::uint32_t(indices.size()));
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}

// The id needs at least four characters, since Group packs the first four into the chunk's code.
struct Chunk {
  const char* id;
  Bytes body;
};

// Group is meant to be called from the function passed to Model, which places it inside the open
// '3DFL' form. The stream is not emptied between calls, so each model takes a fresh Writer.
class Writer {
 public:
  void Group(const std::vector<Chunk>& chunks) {
    FormScope form(s_, Atlas::MakeFourCC("GRUP"));
    for (const Chunk& c : chunks) {
      ChunkWriteHeader(s_, Atlas::FourCC(std::uint32_t(c.id[0]) << 24 | std::uint32_t(c.id[1]) << 16 | std::uint32_t(c.id[2]) << 8 | std::uint32_t(c.id[3])), std::uint32_t(c.body.size()));
      if (!c.body.empty()) s_.Write(c.body.data(), std::uint32_t(c.body.size()));
    }
    form.Complete();
  }
  Bytes Model(const std::function<void(Writer&)>& groups) {
    {
      // The inner block closes the form's scope before the bytes are copied out below.
      FormScope form(s_, Atlas::MakeFourCC("3DFL"));
      groups(*this);
      form.Complete();
    }
    return Bytes(s_.Data(), s_.Data() + s_.Size());
  }

 private:
  Atlas::Strm_MemoryStream s_;
};

// The low three bits of i pick the corner: 3 gives (x0 + 1, 1, 0). Two points make an edge, four a
// square at z 0 and eight the whole cube; beyond that the corners repeat.
std::vector<Point> Box(double x0, int n) {
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) points.push_back({x0 + (i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  return points;
}

class ModeledIconTest : public ::testing::Test {
 protected:
  Atlas::FS_Locator Write(const char* name, const Bytes& bytes) {
    const std::string path = ::testing::TempDir() + name;
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a model is loaded from it. A file of the same name is overwritten.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Atlas::FS_Locator(path.c_str());
  }
  // Eight vertices with two quads at x 0 to 1, then four vertices with one quad at x 5 to 6:
  // twelve vertices and three polygons once merged.
  Bytes TwoGroups(const char* id = "CORD") {
    return Writer().Model([&](Writer& w) {
      w.Group({{id, Coordinates(id, Box(0, 8))}, {"SURF", Surf({{1, 2, 4, 3}, {5, 6, 8, 7}})}});
      w.Group({{id, Coordinates(id, Box(5, 4))}, {"SURF", Surf({{1, 2, 4, 3}})}});
    });
  }
};

TEST_F(ModeledIconTest, GroupsSizesAndTheMergedMesh) {
  DisplayPModeled icon(Write("two.fac", TwoGroups()), 2, true);
  ASSERT_EQ(icon.groups.size(), 2u);
  // Ten times the default size of 3; the 2.5 set next gives 25.
  EXPECT_EQ(icon.screenSize, 30.0f);
  icon.SetSize(2.5);
  EXPECT_EQ(icon.screenSize, 25.0f);
  EXPECT_EQ(icon.vertices, nullptr) << "the base fields stay empty";
  EXPECT_EQ(icon.boundsMin[0], 0.0f);
  EXPECT_EQ(icon.boundsMax[0], 6.0f);
  ASSERT_TRUE(icon.groups[0]->edges);

  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<PolygonSet> polygons;
  ASSERT_TRUE(icon.CopyMesh(&vertices, &polygons));
  ASSERT_EQ(vertices->Count(), 12);
  // Four 4-byte floats, although the file held three to a point.
  EXPECT_EQ(vertices->ElementSize(), 16);
  ASSERT_EQ(polygons->PolygonCount(), 3);
  // Polygon 2 is the second group's only quad. Its indices 0 to 3 move up by the first group's
  // eight vertices, to 8 to 11.
  for (std::int32_t index : polygons->indices[2]) {
    EXPECT_GE(index, 8);
    EXPECT_LE(index, 11);
  }
  double v[4];
  // Vertex 8 is the second group's first point, which Box(5, 4) puts at x 5.
  vertices->Get(8, v);
  EXPECT_EQ(v[0], 5.0);
}

TEST_F(ModeledIconTest, EveryCoordinateFormGivesTheSameVertices) {
  DisplayPModeled floats(Write("cord.fac", TwoGroups("CORD")), 2, false);
  DisplayPModeled doubles(Write("dcor.fac", TwoGroups("DCOR")), 2, false);
  DisplayPModeled extended(Write("xcor.fac", TwoGroups("XCOR")), 2, false);
  for (std::size_t g = 0; g < 2; ++g) {
    // The coordinates are small whole numbers, exact as float, double and extended alike, so the
    // lists can be compared for equality without a tolerance.
    EXPECT_TRUE(VertexListsEqual(doubles.groups[g]->vertices.get(), extended.groups[g]->vertices.get())) << g;
    EXPECT_TRUE(VertexListsEqual(floats.groups[g]->vertices.get(), extended.groups[g]->vertices.get())) << g;
  }
}

TEST_F(ModeledIconTest, AnEmptyModelLoadsAndDrawsNothing) {
  DisplayPModeled empty(Write("empty.fac", Writer().Model([](Writer&) {})), 2, false);
  EXPECT_TRUE(empty.groups.empty());
  pixel_view::Screen s(80, 60);
  ViewRecord view = pixel_view::PixelView(80, 60);
  SetEngineCameraFromView(view, &s.engine);
  s.engine.BeginSceneClear();
  const std::uint8_t white[4] = {0, 255, 255, 255};
  EXPECT_TRUE(empty.Draw(&view, &s.drawer, &Atlas::kIdentityMatrix4, white));
  s.engine.EndScene();
  const std::uint8_t* p = s.image.GetPixels();
  bool lit = false;
  // Each byte is compared with the same channel of the first pixel, so the test holds whatever
  // colour the scene was cleared to.
  for (std::int32_t i = 0; i < s.image.GetRowBytes() * 60; ++i) lit |= p[i] != p[i % 4];
  EXPECT_FALSE(lit);
  EXPECT_EQ(empty.HitTestPoint(&view, &s.drawer, &Atlas::kIdentityMatrix4, pixel_view::WindowPoint(80, 60, 0, 0)), 0);
}

TEST_F(ModeledIconTest, ADrawnModelShowsItsGroups) {
  DisplayPModeled icon(Write("drawn.fac", TwoGroups()), 2, false);
  pixel_view::Screen s(80, 60);
  ViewRecord view = pixel_view::PixelView(80, 60);
  SetEngineCameraFromView(view, &s.engine);
  s.engine.BeginSceneClear();
  // Draw takes its colour from bytes 1 to 3, so the 0 in front does not darken it.
  const std::uint8_t white[4] = {0, 255, 255, 255};
  Atlas::Matrix4 big;
  // Five times larger, the second group covers x 25 to 30 and y 0 to 5, so the point (27, 2)
  // picked below falls inside it.
  big.m[0][0] = big.m[1][1] = big.m[2][2] = 5;
  EXPECT_TRUE(icon.Draw(&view, &s.drawer, &big, white));
  s.engine.EndScene();
  EXPECT_GT(icon.HitTestPoint(&view, &s.drawer, &big, pixel_view::WindowPoint(80, 60, 27, 2)), 0)
      << "the second group at x 25 to 30";
  EXPECT_EQ(icon.vertices, nullptr) << "the base fields are empty again after a pick";
}

TEST_F(ModeledIconTest, DamagedOrMissingModelsThrow) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes pastForm = TwoGroups();
  pastForm[7] = std::uint8_t(pastForm[7] - 30);  // the model's FORM ends inside its last chunk
  // In the first two cases the indices are 1-based and only four vertices exist, so 5 is one too
  // many, while 0 marks an unused corner.
  const Case cases[] = {
      {"SURF index past the vertices",
       Writer().Model([](Writer& w) { w.Group({{"CORD", Coordinates("CORD", Box(0, 4))}, {"SURF", Surf({{1, 2, 5, 0}})}}); })},
      {"ELEM index past the vertices",
       Writer().Model([](Writer& w) { w.Group({{"CORD", Coordinates("CORD", Box(0, 4))}, {"ELEM", ElemFacet({1, 2, 5, 0})}}); })},
      {"a chunk past its FORM", pastForm},
      {"a cut XCOR record",
       Writer().Model([](Writer& w) {
         // The chunk header will state the shortened size, so the chunk itself is well formed;
         // what gives it away is that 56 bytes are not a multiple of 30.
         Bytes cut = Coordinates("XCOR", Box(0, 2));
         cut.resize(cut.size() - 4);
         w.Group({{"XCOR", cut}});
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(DisplayPModeled(Write("damaged.fac", c.bytes), 2, false), PModeledExceptionX);
  }
  EXPECT_THROW(DisplayPModeled(Atlas::FS_Locator((::testing::TempDir() + "missing.fac").c_str()), 2, false),
               PModeledExceptionX);
  // Loading by name runs the folder lookup as well, and a failure there or at opening reaches the
  // caller as the same exception.
  EXPECT_THROW(DisplayPModeled("IconBody_Nowhere", 2, true), PModeledExceptionX);
}

}  // namespace

namespace {

// Every prefix of a good file is a damaged one: each either loads what it
// holds or throws, and never reads outside what was read.
TEST_F(ModeledIconTest, AFileCutAtEveryByteLoadsOrThrows) {
  const Bytes whole = TwoGroups("XCOR");
  int thrown = 0;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      // With n at 0 the file is empty and holds no model form, which is damage too.
      DisplayPModeled icon(Write("cut.fac", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))), 2, false);
      for (const auto& g : icon.groups)
        if (g->polygons) {
          ASSERT_TRUE(g->vertices);
        }
    } catch (const PModeledExceptionX&) {
      ++thrown;
    }
  }
  // The loop runs from 0 to one byte short of the whole, so there are as many prefixes as bytes,
  // and each is expected to throw.
  EXPECT_EQ(thrown, int(whole.size())) << "the FORM's size names bytes a cut file lacks";
}

// The polygons are checked against the coordinates read before them; a
// coordinate chunk after them must not leave them numbering vertices it lacks.
TEST_F(ModeledIconTest, CoordinatesReplacedAfterThePolygonsAreDamage) {
  // The quad is accepted when read, with eight points present. The two-point chunk then replaces
  // them, and only the check at the end of the group can notice.
  const Bytes shrunk = Writer().Model([](Writer& w) {
    w.Group({{"CORD", Coordinates("CORD", Box(0, 8))},
             {"SURF", Surf({{5, 6, 8, 7}})},
             {"CORD", Coordinates("CORD", Box(0, 2))}});
  });
  EXPECT_THROW(DisplayPModeled(Write("shrunk.fac", shrunk), 2, false), PModeledExceptionX);
  // Four points would be enough for this quad, but none has been read when SURF arrives, so the
  // order alone makes the file fail.
  const Bytes polygonsFirst = Writer().Model([](Writer& w) {
    w.Group({{"SURF", Surf({{1, 2, 4, 3}})}, {"CORD", Coordinates("CORD", Box(0, 4))}});
  });
  EXPECT_THROW(DisplayPModeled(Write("first.fac", polygonsFirst), 2, false), PModeledExceptionX);
}

// Coordinates that are not numbers make no bounds and no screen size.
TEST_F(ModeledIconTest, CoordinatesThatAreNotNumbersAreDamage) {
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    std::vector<Point> points = Box(0, 4);
    // Only the y of the third point is spoiled, so a check of x alone or of the first point alone
    // would let it through.
    points[2][1] = bad;
    const Bytes model = Writer().Model([&](Writer& w) {
      w.Group({{"DCOR", Coordinates("DCOR", points)}, {"SURF", Surf({{1, 2, 4, 3}})}});
    });
    EXPECT_THROW(DisplayPModeled(Write("nan.fac", model), 2, false), PModeledExceptionX);
  }
}

// Counts in the file that the file cannot hold: each is damage, found
// before anything of that size is allocated.
TEST_F(ModeledIconTest, CountsLargerThanTheFileThrow) {
  // A closed polygon record whose length field claims `length` bytes.
  auto polygonOf = [](std::uint32_t length) {
    // After the two leading bytes and the length come eight zero bytes and four one-byte indices,
    // so the true length is 12. A claim of 13 runs one byte past the chunk, and 4 does not even
    // cover the eight bytes before the indices.
    Bytes b = {0, 1};
    Put32(b, length);
    Put32(b, 0), Put32(b, 0);
    for (std::uint8_t k = 1; k <= 4; ++k) b.push_back(k);
    return b;
  };
  auto model = [](Bytes elem) {
    return Writer().Model([&](Writer& w) { w.Group({{"CORD", Coordinates("CORD", Box(0, 4))}, {"ELEM", elem}}); });
  };
  Bytes oversizedChunk = TwoGroups();
  // Byte 4 is the highest byte of the size that follows the four-letter id.
  oversizedChunk[4] = 0x7f;  // the model's FORM claims 2 GB
  // The two extreme lengths differ in sign when taken as 32-bit signed numbers: 0x7fffffff is the
  // largest and 0xffffffff is -1, so a bound checked in signed arithmetic would be caught out by
  // the second.
  const std::pair<const char*, Bytes> cases[] = {
      {"a polygon of INT32_MAX bytes", model(polygonOf(0x7fffffff))},
      {"a polygon of UINT32_MAX bytes", model(polygonOf(0xffffffff))},
      {"a polygon one byte longer than its chunk", model(polygonOf(13))},
      {"a polygon too short for its header", model(polygonOf(4))},
      {"a FORM larger than the file", oversizedChunk},
  };
  // The same record with its true length has to load first; otherwise the cases below might throw
  // for a reason other than the length.
  DisplayPModeled whole(Write("counts.fac", model(polygonOf(12))), 2, false);
  ASSERT_EQ(whole.groups.size(), 1u);
  ASSERT_EQ(whole.groups[0]->polygons->PolygonCount(), 1) << "the record the damaged ones start from";
  EXPECT_EQ(whole.groups[0]->polygons->VertexCountOf(0), 4);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(DisplayPModeled(Write("counts.fac", bytes), 2, false), PModeledExceptionX);
  }
}

}  // namespace
