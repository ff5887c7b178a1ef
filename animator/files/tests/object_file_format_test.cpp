/*
 * Pins down the byte layout of object files: the version header, polygon and coordinate chunks,
 * and the normals computed from them. Small builders such as Chunk, Form, Words and Floats
 * assemble the input, which goes either straight to a decoder or through a stream to the readers
 * of whole headers and groups. Expected bytes are spelled out for the encoder, and a decode
 * followed by an encode must give the same bytes back. Damage inside polygon or geometry data
 * throws InvalidFactFile, while the header reader answers with an empty optional.
 */
#include "animator/files/object_file_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Bytes = std::vector<std::uint8_t>;
using namespace FactIds;

// Copies the whole stream whatever its position, so it can be called right after writing.
Bytes Contents(Strm_MemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  // An empty body writes the header alone, without passing a possibly null data pointer to Write.
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

// Puts the highest byte first, as the file does: 1000 becomes 00 00 03 E8.
Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (std::uint32_t w : words)
    for (int i = 3; i >= 0; --i) out.push_back(std::uint8_t(w >> (8 * i)));
  return out;
}

Bytes Floats(std::initializer_list<float> values) {
  Bytes out;
  for (float f : values) {
    // Copies the bit pattern instead of converting the value, so 1.0f becomes 3F 80 00 00.
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const Bytes w = Words({bits});
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

// A file of one '3DFL' whose 'FHDR' holds the given chunks.
Bytes FileWithHeader(const std::function<void(Atlas::Strm_Stream&)>& header) {
  Strm_MemoryStream s;
  Form(s, k3DFL, [&] { Form(s, kFHDR, [&] { header(s); }); });
  return Contents(s);
}

std::optional<ObjectFileHeader> HeaderOf(const Bytes& file) {
  Strm_MemoryStream s;
  s.SetContents(file.data(), std::uint32_t(file.size()));
  return ReadObjectFileHeader(s);
}

TEST(ObjectFileHeader, VersionComesFromTheFirstOfOwnrAndTver) {
  struct Case {
    const char* name;
    std::function<void(Atlas::Strm_Stream&)> header;
    std::int32_t version;
    bool old;
  };
  // OWNR holds the version itself, while the first word of TVER selects 1001 for 0 and 1000 for 1;
  // of these results only 1000 counts as old. Whichever of the two chunks comes first wins, so
  // TVER 1 followed by OWNR 3000 still gives 1000. Other chunks before them are passed over.
  const Case cases[] = {
      {"TVER 0", [](auto& s) { Chunk(s, kTVER, Words({0, 0})); }, 1001, false},
      {"TVER 1", [](auto& s) { Chunk(s, kTVER, Words({1, 0})); }, 1000, true},
      {"OWNR", [](auto& s) { Chunk(s, kOWNR, Words({3000})); }, 3000, false},
      {"OWNR first", [](auto& s) { Chunk(s, kOWNR, Words({3000})); Chunk(s, kTVER, Words({1, 0})); }, 3000, false},
      {"TVER first", [](auto& s) { Chunk(s, kTVER, Words({1, 0})); Chunk(s, kOWNR, Words({3000})); }, 1000, true},
      {"after FINF", [](auto& s) { Chunk(s, kFINF, Bytes(52)); Chunk(s, kTVER, Words({0, 0})); }, 1001, false},
  };
  for (const Case& c : cases) {
    const auto header = HeaderOf(FileWithHeader(c.header));
    ASSERT_TRUE(header) << c.name;
    EXPECT_EQ(header->version, c.version) << c.name;
    EXPECT_EQ(ObjectFileVersionIsOld(*header), c.old) << c.name;
  }
}

TEST(ObjectFileHeader, NoRecordWithoutAVersionOrA3DFL) {
  // A header FORM with neither version chunk gives no record, even though the file is otherwise
  // well formed.
  EXPECT_FALSE(HeaderOf(FileWithHeader([](auto& s) { Chunk(s, kFINF, Bytes(52)); })));
  Strm_MemoryStream other;
  // The version chunk sits in a FORM of another type, where it must not be picked up.
  Form(other, MakeFourCC("ILBM"), [&] { Chunk(other, kTVER, Words({0, 0})); });
  EXPECT_FALSE(HeaderOf(Contents(other)));
  // A top-level chunk that is not a FORM makes the file invalid.
  Strm_MemoryStream loose;
  Chunk(loose, kTVER, Words({0, 0}));
  const Bytes good = FileWithHeader([](auto& s) { Chunk(s, kTVER, Words({0, 0})); });
  loose.Write(good.data(), std::uint32_t(good.size()));
  EXPECT_FALSE(HeaderOf(Contents(loose)));
  // A FORM that claims more bytes than the file holds.
  Bytes cut = good;
  // With three bytes gone the sizes in the FORM headers no longer fit the data.
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(HeaderOf(cut));
  // A '3DFL' after another top-level FORM is found.
  Strm_MemoryStream second;
  Form(second, MakeFourCC("ILBM"), [] {});
  second.Write(good.data(), std::uint32_t(good.size()));
  ASSERT_TRUE(HeaderOf(Contents(second)));
}

TEST(ObjectFileHeader, GroupExtrasAreNormalsOrAnEffectorStyle) {
  auto file = [](Strm_MemoryStream& s, bool secondHasNormals) {
    Form(s, k3DFL, [&] {
      Form(s, kGRUP, [&] {
        // The word 1000 here does not count as an extra, since the file without normals gives
        // false although it has this chunk. The normals are in the second group, so the search
        // must go on past the first.
        Form(s, kGHDR, [&] { Chunk(s, MakeFourCC("TBNE"), Words({1000})); });
      });
      Form(s, kGRUP, [&] {
        Form(s, kGHDR, [] {});
        Chunk(s, kCORD, Floats({0, 0, 0}));
        if (secondHasNormals) Chunk(s, kNVRT, Floats({0, 0, 1}));
      });
      Form(s, kSMOK, [] {});
    });
  };
  Strm_MemoryStream with, without;
  file(with, true);
  file(without, false);
  EXPECT_TRUE(ObjectFileHasGroupExtras(with));
  EXPECT_FALSE(ObjectFileHasGroupExtras(without));
}

TEST(ObjectElemChunk, IndexWidthFollowsTheCoordinateCount) {
  // Indices run from 1 to n, so the width is that of n itself: 255 fits in one byte, while 256 is
  // 0x100 and needs two.
  const std::pair<std::uint32_t, int> cases[] = {{0, 1},       {255, 1},        {256, 2},       {65535, 2},
                                                 {65536, 3},   {16777215, 3},   {16777216, 4},  {0xFFFFFFFFu, 4}};
  for (auto [n, w] : cases) EXPECT_EQ(ObjectIndexWidth(n), w) << n;
}

// The distinct first and last attribute bytes make a shifted or reversed attribute field visible
// in the expected bytes.
ObjectPolygon Polygon(std::uint8_t kind, std::vector<std::uint32_t> indices, std::int32_t word = 0) {
  ObjectPolygon p;
  p.flags = 2;
  p.kind = kind;
  p.attributes[0] = 0xAA;
  p.attributes[3] = 0x55;
  p.word = word;
  p.indices = std::move(indices);
  return p;
}

// The coordinate count n is not written into the chunk; it sets the index width, so decoding needs
// the same n.
Bytes Encoded(const std::vector<ObjectPolygon>& list, std::uint32_t n) {
  Strm_MemoryStream s;
  EncodeElemChunk(s, list, n);
  return Contents(s);
}

// A facet entry is a flags byte, a kind byte, four attribute bytes and always four indices. The
// open polygon puts a four-byte length after its kind: 4 attribute bytes, 4 for the word and 5
// one-byte indices make 13.
TEST(ObjectElemChunk, EntriesAsTheRendererReadsThem) {
  // A triangle is a facet whose fourth index is 0.
  EXPECT_EQ(Encoded({Polygon(kPolygonFacet, {1, 2, 3})}, 255),
            (Bytes{2, 0, 0xAA, 0, 0, 0x55, 1, 2, 3, 0}));
  // 256 coordinates take two bytes an index.
  EXPECT_EQ(Encoded({Polygon(kPolygonFacet, {1, 2, 256, 4})}, 256),
            (Bytes{2, 0, 0xAA, 0, 0, 0x55, 0, 1, 0, 2, 1, 0, 0, 4}));
  // Kinds 1 and 2: a length over the attributes, the word and the indices.
  EXPECT_EQ(Encoded({Polygon(kPolygonOpen, {1, 2, 3, 4, 5}, 7)}, 9),
            (Bytes{2, 2, 0, 0, 0, 13, 0xAA, 0, 0, 0x55, 0, 0, 0, 7, 1, 2, 3, 4, 5}));

  // A kind the code has no layout for keeps its raw payload, so it survives decoding and encoding
  // unchanged.
  ObjectPolygon other;
  other.kind = 3;
  other.payload = {9, 8, 7};
  const std::vector<ObjectPolygon> list = {Polygon(kPolygonClosed, {1, 2, 3, 4, 5}, 3),
                                           Polygon(kPolygonFacet, {1, 2, 3}),
                                           Polygon(kPolygonOpen, {5, 4, 3, 2, 1}), other};
  // A count of 300 makes the indices two bytes wide, so the round trip covers more than the
  // one-byte form.
  const Bytes bytes = Encoded(list, 300);
  const auto back = DecodeElemChunk(bytes, 300);
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(back[i].kind, list[i].kind);
    EXPECT_EQ(back[i].flags, list[i].flags);
    EXPECT_EQ(back[i].word, list[i].word);
    EXPECT_EQ(back[i].indices, list[i].indices);
    EXPECT_EQ(back[i].payload, list[i].payload);
    EXPECT_EQ(0, std::memcmp(back[i].attributes, list[i].attributes, 4));
  }
  // Comparing the bytes as well catches a loss that the field checks above would not name.
  EXPECT_EQ(Encoded(back, 300), bytes);
}

TEST(ObjectElemChunk, DamageIsAFileError) {
  struct Case {
    const char* name;
    Bytes body;
  };
  // Bodies are decoded with 5 coordinates, hence one-byte indices from 1 to 5. A length below 8
  // cannot hold the attributes and the word. In "index 0 in a polygon" the length 11 is right, 8
  // plus three indices, and only the 0 is wrong; "entry past the chunk" claims 12 with 11 bytes
  // present. In a facet a 0 ends the list, so 1, 2, 0, 3 is an error.
  const Case cases[] = {
      {"index above n", {0, 0, 0, 0, 0, 0, 1, 2, 6, 0}},
      {"vertex after a facet's end", {0, 0, 0, 0, 0, 0, 1, 2, 0, 3}},
      {"facet of no vertex", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"facet cut short", {0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"closed polygon shorter than 8", {0, 1, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"open polygon shorter than 8", {0, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
      {"index 0 in a polygon", {0, 1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}},
      {"entry past the chunk", {0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"unknown entry past the chunk", {0, 9, 0, 0, 0, 4, 1}},
      {"lone byte", {0}},
  };
  for (const Case& c : cases) EXPECT_THROW(DecodeElemChunk(c.body, 5), InvalidFactFile) << c.name;
}

TEST(ObjectGroupGeometry, ListsWhoseCountsDifferAreIgnored) {
  Strm_MemoryStream s;
  Chunk(s, kCORD, Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  Chunk(s, kNVRT, Floats({0, 0, 1, 0, 0, 1}));  // two normals for three coordinates
  // Three texture vertices match the three coordinates and are kept, in contrast to the normals.
  // The mismatch costs only that list and does not fail the read.
  Chunk(s, kTVRT, Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  // An unknown chunk is stepped over by its size of 3, with no pad byte before the next header.
  Chunk(s, MakeFourCC("ZZZZ"), {1, 2, 3});
  const Bytes elem = Encoded({Polygon(kPolygonFacet, {1, 2, 3})}, 3);
  // The polygons follow the coordinates because their index width and range depend on the
  // coordinate count.
  Chunk(s, kELEM, elem);
  // Taken before rewinding; the final position is compared with it to show that the whole body was
  // consumed.
  const std::uint32_t size = s.Size();
  s.SetPosition(0);
  const ObjectGroupGeometry g = ReadObjectGroupGeometry(s, size);
  EXPECT_EQ(g.coordinates.size(), 3u);
  EXPECT_EQ(g.coordinates[1].x, 1.0);
  EXPECT_TRUE(g.normals.empty());
  EXPECT_EQ(g.textureVertices.size(), 3u);
  ASSERT_EQ(g.polygons.size(), 1u);
  EXPECT_EQ(g.polygons[0].indices, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(s.GetPosition(), size);
}

TEST(ObjectGroupGeometry, CoordinateFormsAndDamage) {
  Strm_MemoryStream d;
  Strm_WriteDouble(d, 1.5);
  Strm_WriteDouble(d, -2);
  Strm_WriteDouble(d, 1e-9);
  // One coordinate is three 8-byte values, 24 bytes. The exact comparison of 1e-9 holds only if
  // the value is not narrowed to float on the way.
  const auto doubles = DecodeCoordinates(kDCOR, Contents(d));
  ASSERT_EQ(doubles.size(), 1u);
  EXPECT_EQ(doubles[0].z, 1e-9);

  Strm_MemoryStream x;
  // These values are exact in binary, so the extended format must give them back without rounding.
  // The three fields of 10 bytes make one coordinate of 30.
  for (double v : {3.25, -0.5, 1024.0}) {
    Strm_MemoryStream twelve;
    ChunkWriteExtended(twelve, v);
    // The 10-byte field is the 12-byte one without its two pad bytes.
    Bytes b = Contents(twelve);
    b.erase(b.begin() + 2, b.begin() + 4);
    x.Write(b.data(), 10);
  }
  const auto extended = DecodeCoordinates(kXCOR, Contents(x));
  ASSERT_EQ(extended.size(), 1u);
  EXPECT_EQ(extended[0].x, 3.25);
  EXPECT_EQ(extended[0].y, -0.5);
  EXPECT_EQ(extended[0].z, 1024.0);

  // Polygons before any coordinates, and a chunk longer than the body.
  Strm_MemoryStream early;
  Chunk(early, kELEM, Encoded({Polygon(kPolygonFacet, {1, 2, 3})}, 3));
  early.SetPosition(0);
  // The chunk itself is sound; with no coordinates before it, its indices have nothing to refer
  // to.
  EXPECT_THROW(ReadObjectGroupGeometry(early, early.Size()), InvalidFactFile);
  Strm_MemoryStream longer;
  Chunk(longer, kCORD, Floats({0, 0, 0}));
  longer.SetPosition(0);
  // The chunk takes 20 bytes, 8 of header and 12 of body, but the reader is told 19. The stream
  // does hold the last byte, so the limit comes from the size passed in.
  EXPECT_THROW(ReadObjectGroupGeometry(longer, longer.Size() - 1), InvalidFactFile);
}

TEST(ObjectGroupGeometry, SurfEntriesAndComputedNormals) {
  // Two 20-byte entries: a word, four attribute bytes, six words.
  Bytes surf = {0, 1, 1, 2, 3, 4, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 1, 1, 2, 3, 4, 0, 1, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  // The indices are the two-byte words from offset 6 of an entry, and 4 is the coordinate count.
  // The second entry's 0 1, 0 3, 0 4 give 1, 3, 4, and the zero words after them add no vertices.
  const auto polygons = DecodeSurfChunk(surf, 4);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[1].indices, (std::vector<std::uint32_t>{1, 3, 4}));
  // Byte 11 is the low byte of the first entry's third index, which goes from 3 to 5, above the 4
  // coordinates.
  surf[11] = 5;
  EXPECT_THROW(DecodeSurfChunk(surf, 4), InvalidFactFile);

  // A square in the z = 0 plane seen from +z, and a coordinate no polygon uses.
  const std::vector<Cxyz> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
  // The polygons 1, 2, 3 and 1, 3, 4 split the square and both run counterclockwise seen from +z,
  // so the corners they share also end up with z = 1. The unused fifth coordinate still gets an
  // entry, which keeps the normals parallel to the coordinates.
  const auto normals = ComputeVertexNormals(square, polygons);
  ASSERT_EQ(normals.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(normals[std::size_t(i)].z, 1.0f) << i;
  EXPECT_EQ(normals[4].z, 0.0f);
}

}  // namespace

namespace {

TEST(ObjectGroupGeometry, NonFiniteCoordinatesGiveNoNonFiniteNormals) {
  // Every pattern of an extended coordinate's exponent and mantissa decodes.
  for (std::uint8_t fill : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
    // Thirty bytes are three 10-byte values, so each fill must yield one coordinate instead of an
    // error.
    const std::vector<std::uint8_t> body(30, fill);
    EXPECT_EQ(DecodeCoordinates(kXCOR, body).size(), 1u) << int(fill);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<Cxyz> coordinates = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}, {inf, 1, 0}, {0, -inf, 0}};
  ObjectPolygon good, poisoned;
  // Indices start at 1: the good polygon uses the first three coordinates, the other one the three
  // that hold a NaN or an infinity. As they share no vertex, the good one must keep its z = 1.
  good.indices = {1, 2, 3};
  poisoned.indices = {4, 5, 6};
  const std::vector<Fxyz> normals = ComputeVertexNormals(coordinates, {good, poisoned});
  ASSERT_EQ(normals.size(), coordinates.size());
  // The normals must be finite even at vertices whose own coordinates are not.
  for (const Fxyz& n : normals) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
  EXPECT_EQ(normals[0].z, 1.f);
}

}  // namespace
