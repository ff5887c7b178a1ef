/*
 * Each test builds the bytes of a chunk body by hand, runs one reader over a stream that ends
 * exactly where the body does, and compares the list or polygon set that comes back. Vertex and
 * colour bodies come first, then the two polygon chunks, whose records are assembled by small byte
 * builders. Damaged bodies and lengths larger than the stream must raise an error; the vertex and
 * colour readers do so with a different exception than the polygon readers.
 */
#include "animator/groups/vertex_data_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/dl_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writing through the stream's own routines gives the bytes the order in which the readers expect
// them.
Bytes Floats(std::initializer_list<float> values) {
  Atlas::Strm_MemoryStream s;
  for (float v : values) Atlas::Strm_WriteFloat(s, v);
  return Bytes(s.Data(), s.Data() + s.Size());
}

Bytes Doubles(std::initializer_list<double> values) {
  Atlas::Strm_MemoryStream s;
  for (double v : values) Atlas::Strm_WriteDouble(s, v);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// A stream over exactly the given bytes, so that a read past them is an
// address-sanitizer error as well as a stream error.
struct Body {
  // An empty body leaves the block null, and the copy is skipped because there is nothing to point
  // at. The block is declared before the stream, so it is destroyed after the stream that was
  // opened over it.
  explicit Body(const Bytes& bytes) : block(bytes.empty() ? nullptr : new std::uint8_t[bytes.size()]) {
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    stream = std::make_unique<Atlas::Strm_MemoryStream>(block.get(), std::uint32_t(bytes.size()));
  }
  std::unique_ptr<std::uint8_t[]> block;
  std::unique_ptr<Atlas::Strm_MemoryStream> stream;
};

// Four doubles are fetched whatever the element type; lists without a stored w are expected to
// report 1.
std::vector<std::vector<double>> Elements(const VertexList& list) {
  std::vector<std::vector<double>> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    double v[4];
    list.Get(i, v);
    out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

// Each case fixes the size of a stored element as well as its values, because the form in memory
// can differ from the file: WCOR takes 32 bytes per record and keeps 16. The last field is the
// number of bytes the reader must leave in the stream.
TEST(VertexListReaders, BodiesBecomeListsOfTheirForm) {
  using Reader = std::function<std::unique_ptr<VertexList>(Atlas::Strm_Stream&, std::uint32_t)>;
  struct Case {
    const char* name;
    Reader read;
    Bytes body;
    std::int32_t elementSize;
    std::vector<std::vector<double>> expected;  // x, y, z, w
    std::uint32_t unread;
  };
  // Two records of 12 bytes use 24, so the reader leaves the 25th byte unread.
  Bytes cord = Floats({1, 2, 3, 4, 5, 6});
  cord.push_back(0xEE);  // byte 25: not a whole record
  const Case cases[] = {
      {"CORD of 25 bytes", VertexListFromBlock, cord, 12, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 1},
      {"TVRT", TextureVertexListFromBlock, Floats({0.5f, 0.25f, 0}), 12, {{0.5, 0.25, 0, 1}}, 0},
      {"DCOR", DoubleVertexListFromBlock, Doubles({1e-300, 2, 3}), 24, {{1e-300, 2, 3, 1}}, 0},
      {"WCOR keeps its w", HomogeneousVertexListFromBlock, Doubles({1, 2, 3, 0.5}), 16, {{1, 2, 3, 0.5}}, 0},
      {"XCOR 1.0", ExtendedVertexListFromBlock,
       Bytes{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0,
             0xBF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0},
       24, {{1, 2, -1, 1}}, 0},
      {"NVRT zero stays", NormalListFromBlock, Floats({0, 0, 0}), 12, {{0, 0, 0, 1}}, 0},
      {"NVRT scaled", NormalListFromBlock, Floats({0, 3, 4}), 12, {{0, 0.6, 0.8, 1}}, 0},
  };
  for (const Case& c : cases) {
    Body b(c.body);
    auto list = c.read(*b.stream, std::uint32_t(c.body.size()));
    ASSERT_TRUE(list) << c.name;
    EXPECT_EQ(list->ElementSize(), c.elementSize) << c.name;
    const auto got = Elements(*list);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], c.expected[i][k], 1e-6 * std::abs(c.expected[i][k]) + 1e-7) << c.name;
    EXPECT_EQ(Atlas::Strm_BytesLeft(*b.stream), c.unread) << c.name;
  }
}

// One empty stream serves both readers, since a length of 0 consumes nothing.
TEST(VertexListReaders, EmptyBodyGivesAnEmptyListWithoutData) {
  Body b(Bytes{});
  auto list = VertexListFromBlock(*b.stream, 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Data(), nullptr);
  auto colours = VertexColorListFromBlock(*b.stream, 0);
  EXPECT_TRUE(colours->colours.empty());
}

TEST(VertexListReaders, LengthBeyondTheStreamRaisesBeforeAllocating) {
  // A length from a damaged file: two billion records are never allocated.
  Body b(Floats({1, 2, 3}));
  // The length is compared with the 12 bytes left before anything is read. Here 0xFFFFFFF0 / 12
  // asks for 357913940 records. The position is still 0 afterwards, so the second call starts from
  // the same state.
  EXPECT_THROW(VertexListFromBlock(*b.stream, 0xFFFFFFF0u), Atlas::FS_EndOfDataX);
  EXPECT_THROW(VertexColorListFromBlock(*b.stream, 0xFFFFFFF0u), Atlas::FS_EndOfDataX);
  EXPECT_EQ(b.stream->GetPosition(), 0u);
}

TEST(ColourListReaders, RecordsAreStoredInMemoryOrder) {
  // The floats come back in file order, first byte first: 0x80 is 128 / 255, about 0.50196, and
  // 0xFF is 1.
  Body cvrt(Bytes{0x80, 0xFF, 0x00, 0x00});
  auto colours = VertexColorListFromBlock(*cvrt.stream, 4);
  EXPECT_EQ(colours->encoding, 1);
  float out[4];
  colours->GetColor(0, out);
  EXPECT_NEAR(out[0], 0.50196f, 1e-5);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
  EXPECT_FLOAT_EQ(out[3], 0.0f);

  // 'RVRT': e, r, g, b in the file, r, g, b, e in memory.
  const Bytes rvrt = {0x81, 1, 2, 3, 0x82, 4, 5, 6, 0x83, 7, 8, 9};
  // Three records with distinct bytes show that the rotation is applied per record: 0x81, 1, 2, 3
  // is stored as 1, 2, 3, 0x81.
  Body b(rvrt);
  auto shared = SharedExponentColorListFromBlock(*b.stream, 12);
  EXPECT_EQ(shared->encoding, 2);
  ASSERT_EQ(shared->colours.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &shared->colours[i], 4);
    EXPECT_EQ(bytes[0], rvrt[4 * i + 1]);
    EXPECT_EQ(bytes[1], rvrt[4 * i + 2]);
    EXPECT_EQ(bytes[2], rvrt[4 * i + 3]);
    EXPECT_EQ(bytes[3], rvrt[4 * i]);
  }
}

// --- polygon chunks ---------------------------------------------------------

Bytes Number(std::uint32_t value, int width) {
  // The highest byte goes first, so 256 at width 2 becomes 1, 0.
  Bytes out;
  for (int i = width - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
  return out;
}

// A kind-0 record is two zero bytes, four colour bytes and the numbers. The closing 0 is not added
// here, so callers must pass it as the last number.
Bytes Facet(std::initializer_list<std::uint32_t> numbers, int width, Bytes colour = {9, 1, 2, 3}) {
  Bytes out = {0, 0};
  out.insert(out.end(), colour.begin(), colour.end());
  for (std::uint32_t n : numbers) {
    const Bytes b = Number(n, width);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// A kind-k record: the length L, the colour, the sub-record count E, the
// numbers.
Bytes Long(std::uint8_t kind, std::initializer_list<std::uint32_t> numbers, int width, std::uint32_t subRecords = 0,
           std::int64_t length = -1) {
  // The length counts the colour, the sub-record count and the numbers, but not the kind or
  // itself: three one-byte numbers give 4 + 4 + 3 = 11.
  Bytes body = {7, 7, 7, 7};
  const Bytes e = Number(subRecords, 4);
  body.insert(body.end(), e.begin(), e.end());
  for (std::uint32_t n : numbers) {
    const Bytes b = Number(n, width);
    body.insert(body.end(), b.begin(), b.end());
  }
  // A negative length stands for the true one; any other value is written as given, which lets the
  // damage cases lie about the size.
  Bytes out = {0, kind};
  const Bytes l = Number(std::uint32_t(length < 0 ? std::int64_t(body.size()) : length), 4);
  out.insert(out.end(), l.begin(), l.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::vector<std::int32_t>> Polygons(const PolygonSet& set) { return set.indices; }

// The stream lives only for this call, so the returned set must not depend on it. The default
// filter of -1 takes polygons of kinds 0, 1 and 2.
std::unique_ptr<PolygonSet> Elem(const Bytes& body, std::uint32_t vertexCount, std::int32_t filter = -1) {
  Body b(body);
  return PolygonSetFromElemChunk(*b.stream, std::uint32_t(body.size()), vertexCount, filter);
}

TEST(ElemReader, NumberWidthFollowsTheVertexCount) {
  struct Case {
    std::uint32_t count;
    int width;
  };
  // Each count lies at the edge of a width: 255 still fits one byte and 256 needs two. The count
  // itself is used as a vertex number because it is the largest one allowed. Numbers start at 1 in
  // the file and at 0 in the set, hence count - 1, and the final 0 ends the facet.
  for (const Case c : {Case{255, 1}, Case{256, 2}, Case{65535, 2}, Case{65536, 3}, Case{16777216, 4}}) {
    auto set = Elem(Facet({1, 2, c.count, 0}, c.width), c.count);
    ASSERT_EQ(set->PolygonCount(), 1) << c.count;
    EXPECT_EQ(set->indices[0], (std::vector<std::int32_t>{0, 1, std::int32_t(c.count - 1)})) << c.count;
  }
}

TEST(ElemReader, RecordKindsAndFilter) {
  struct Case {
    const char* name;
    Bytes body;
    std::int32_t filter;
    std::vector<std::vector<std::int32_t>> expected;
  };
  // In the two sub-record cases the kind-1 record announces two facets, which belong to it and
  // yield no polygons. Only the third facet, 4 5 6, stands on its own and gives 3, 4, 5. Filter 0
  // drops the kind-1 polygon too, but must still step over its two facets.
  const Case cases[] = {
      {"kind 0 ends at 0", Facet({5, 6, 0, 0}, 1), -1, {{4, 5}}},
      {"kind 1 of six numbers is one polygon", Long(1, {1, 2, 3, 4, 5, 6}, 1), -1, {{0, 1, 2, 3, 4, 5}}},
      {"kind 2 of five numbers gives four segments", Long(2, {1, 2, 3, 4, 5}, 1), -1,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"kind 3 is skipped by its length", Join({Long(3, {1, 2, 3}, 1), Facet({1, 2, 3, 0}, 1)}), -1, {{0, 1, 2}}},
      {"the facets after a kind-1 record are its own",
       Join({Long(1, {1, 2, 3, 4}, 1, 2), Facet({1, 2, 3, 0}, 1), Facet({1, 3, 4, 0}, 1), Facet({4, 5, 6, 0}, 1)}),
       -1, {{0, 1, 2, 3}, {3, 4, 5}}},
      {"filter 0 skips a kind-1 record with its sub-records",
       Join({Long(1, {1, 2, 3, 4}, 1, 2), Facet({1, 2, 3, 0}, 1), Facet({1, 3, 4, 0}, 1), Facet({4, 5, 6, 0}, 1)}),
       0, {{3, 4, 5}}},
      {"filter 1 takes kind 1 only", Join({Facet({1, 2, 3, 0}, 1), Long(1, {4, 5, 6}, 1)}), 1, {{3, 4, 5}}},
      {"a number equal to the count is read", Facet({6, 5, 4, 0}, 1), -1, {{5, 4, 3}}},
  };
  for (const Case& c : cases) {
    auto set = Elem(c.body, 6, c.filter);
    ASSERT_TRUE(set) << c.name;
    EXPECT_EQ(Polygons(*set), c.expected) << c.name;
  }
  auto coloured = Elem(Facet({1, 2, 3, 0}, 1, {0xA0, 0xB0, 0xC0, 0xD0}), 6);
  EXPECT_EQ(coloured->colours[0], (std::array<std::uint8_t, 4>{0xA0, 0xB0, 0xC0, 0xD0}));
  // The numbers 1 2 3 make two segments, and the second one must carry the record's colour as
  // well.
  auto segments = Elem(Long(2, {1, 2, 3}, 1), 6);
  EXPECT_EQ(segments->colours[1], (std::array<std::uint8_t, 4>{7, 7, 7, 7}));
}

TEST(ElemReader, DamageRaisesAndKeepsNothing) {
  struct Case {
    const char* name;
    Bytes body;
    std::uint32_t count;
  };
  // The lengths are wrong by small amounts. L = 4 covers the colour but not the sub-record count,
  // and 12 is one more than the 11 bytes present. The sub-record cases promise more facets than
  // follow: two against one, and 0xFFFFFFFF against none.
  const Case cases[] = {
      {"a number above the count", Facet({1, 2, 7, 0}, 1), 6},
      {"a 4-byte number 0x80000000", Facet({1, 0x80000000u, 0, 0}, 4), 16777216},
      {"L = 4", Long(1, {}, 1, 0, 4), 6},
      {"a body 1 byte past the chunk", Long(1, {1, 2, 3}, 1, 0, 12), 6},
      {"a facet cut short", Bytes{0, 0, 1, 2, 3, 4, 1, 2}, 6},
      {"sub-records past the chunk", Join({Long(1, {1, 2, 3, 4}, 1, 2), Facet({1, 2, 3, 0}, 1)}), 6},
      {"sub-record count 0xFFFFFFFF", Long(1, {1, 2, 3}, 1, 0xFFFFFFFFu), 6},
  };
  for (const Case& c : cases) {
    // The exception is caught by hand because both of its numbers are checked, not just its type.
    try {
      Elem(c.body, c.count);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DLException& e) {
      EXPECT_EQ(e.First(), 3) << c.name;
      EXPECT_EQ(e.Second(), 4) << c.name;
    }
  }
}

// The facet is intact and 10 bytes long; only the stated length of 11 is wrong.
TEST(ElemReader, LengthBeyondTheStreamRaises) {
  const Bytes body = Facet({1, 2, 3, 0}, 1);
  Body b(body);
  EXPECT_THROW(PolygonSetFromElemChunk(*b.stream, std::uint32_t(body.size()) + 1, 6, -1), DLException);
}

// Two bytes and four colour bytes put the first corner at offset 6. Six two-byte fields follow, of
// which the last two hold filler that must not turn up as corners, and two more bytes bring the
// record to 2 + 4 + 12 + 2 = 20.
Bytes SurfRecord(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  Bytes out = {0x12, 0x34, 0xA1, 0xA2, 0xA3, 0xA4};
  for (std::uint16_t v : {a, b, c, d, std::uint16_t(0x5555), std::uint16_t(0x6666)}) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
  }
  out.push_back(0xEE), out.push_back(0xEE);  // the two bytes past the fields
  return out;
}

TEST(SurfReader, TwentyBytesPerRecordCornersAtOffsetSix) {
  // A fourth corner of 0 makes a triangle, while 4 3 2 1 is a quad and becomes 3, 2, 1, 0.
  const Bytes body = Join({SurfRecord(1, 2, 3, 0), SurfRecord(4, 3, 2, 1)});
  ASSERT_EQ(body.size(), 40u);
  Body b(body);
  auto set = PolygonSetFromSurfChunk(*b.stream, 40, 4);
  EXPECT_EQ(Polygons(*set), (std::vector<std::vector<std::int32_t>>{{0, 1, 2}, {3, 2, 1, 0}}));
  EXPECT_EQ(set->colours[0], (std::array<std::uint8_t, 4>{0xA1, 0xA2, 0xA3, 0xA4}));
  // A trailing part-record is not read; a number above the count raises.
  Bytes cut = Join({SurfRecord(1, 2, 3, 0), Bytes{0, 0, 1, 2}});
  Body c(cut);
  EXPECT_EQ(PolygonSetFromSurfChunk(*c.stream, std::uint32_t(cut.size()), 4)->PolygonCount(), 1);
  // Number 5 is one above the vertex count of 4 passed below.
  Body d(SurfRecord(1, 2, 5, 0));
  EXPECT_THROW(PolygonSetFromSurfChunk(*d.stream, 20, 4), DLException);
}

}  // namespace
