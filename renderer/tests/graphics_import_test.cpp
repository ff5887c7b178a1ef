// ILBM and TGA maps through the two reader calls: the pixels of the fixtures
// as netpbm reads them, hand-made headers, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "map_reader_fixture.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

class GraphicsImportTest : public MapReaderTest {
 protected:
  // Info then Frame; the 4-byte pixels alpha, red, green, blue.
  bool Import(const std::string& path, DecodedPicture* out, std::int32_t* depth = nullptr) {
    LRect rect{};
    std::int32_t d = 0, frames = 0;
    UFFileRec* file = File(path);
    if (!ImportGraphicsInfo(file, &rect, &d, &frames)) return false;
    EXPECT_EQ(frames, 1);
    if (depth) *depth = d;
    out->width = rect.width;
    out->height = rect.height;
    out->channels = 4;
    out->pixels.assign(std::size_t(rect.width) * rect.height * 4, 0xEE);
    return ImportGraphicsFrame(file, &rect, d, frames, out->pixels.data(), rect.width * 4, 0);
  }
  // The picture's pixel (x, y) as alpha, red, green, blue.
  static ByteVector At(const DecodedPicture& p, int x, int y) {
    const auto* b = p.pixels.data() + 4 * (std::size_t(y) * p.width + x);
    return ByteVector(b, b + 4);
  }
};

// ARGB pixels as RGB, or as RGBA with the alpha moved last.
ByteVector Reorder(const DecodedPicture& p, bool alpha) {
  ByteVector out;
  for (std::size_t i = 0; i + 4 <= p.pixels.size(); i += 4) {
    out.insert(out.end(), p.pixels.begin() + i + 1, p.pixels.begin() + i + 4);
    if (alpha) out.push_back(p.pixels[i]);
  }
  return out;
}

TEST_F(GraphicsImportTest, ILBMPixelsEqualNetpbm) {
  if (!HaveTool("ilbmtoppm")) GTEST_SKIP() << "netpbm is not installed";
  for (const char* name : {"planes1.iff", "planes2.iff", "planes3.iff", "planes4.iff", "planes4-raw.iff",
                           "planes5.iff", "planes6.iff", "planes7.iff", "planes8.iff", "deep.iff", "deep-raw.iff",
                           "deep-mask.iff", "planes4-mask.iff"}) {
    SCOPED_TRACE(name);
    DecodedPicture got;
    std::int32_t depth = 0;
    ASSERT_TRUE(Import(Fixture(name), &got, &depth));
    EXPECT_EQ(depth, 24);
    const DecodedPicture want = ParsePNM(ToolOutput("ilbmtoppm '" + Fixture(name) + "'"));
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(Reorder(got, false), want.pixels);
  }
  // The mask plane is the alpha: a set bit (black in netpbm's mask) opaque.
  DecodedPicture masked;
  ASSERT_TRUE(Import(Fixture("deep-mask.iff"), &masked));
  const std::string maskPath = Home() + "mask.pbm";
  ToolOutput("ilbmtoppm -maskfile '" + maskPath + "' '" + Fixture("deep-mask.iff") + "' > /dev/null");
  const ByteVector plain = ToolOutput("pnmtoplainpnm '" + maskPath + "' | tail -n +3 | tr -d '\\n'");
  ASSERT_EQ(plain.size(), 13u * 7u);
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(masked.pixels[4 * i], plain[i] == '1' ? 255 : 0) << i;
}

TEST_F(GraphicsImportTest, TGAPixelsEqualNetpbm) {
  if (!HaveTool("tgatoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char* name;
    std::int32_t depth;
  };
  for (const Case& c : {Case{"mapped.tga", 24}, Case{"mapped-rle.tga", 24}, Case{"mapped16.tga", 24},
                        Case{"mapped-rle-top.tga", 24}, Case{"rgb.tga", 24}, Case{"rgb-top.tga", 24},
                        Case{"rgb-rle.tga", 24}, Case{"grey.tga", 24}, Case{"grey-rle.tga", 24}, Case{"rgba.tga", 32},
                        Case{"rgba-rle-top.tga", 32}}) {
    SCOPED_TRACE(c.name);
    DecodedPicture got;
    std::int32_t depth = 0;
    ASSERT_TRUE(Import(Fixture(c.name), &got, &depth));
    EXPECT_EQ(depth, c.depth);
    const std::string alphaPath = Home() + "alpha.pgm";
    const DecodedPicture want =
        ParsePNM(ToolOutput("tgatoppm -alphaout='" + alphaPath + "' '" + Fixture(c.name) + "'"));
    const DecodedPicture alpha = ParsePNM(ReadBytes(alphaPath));
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(Reorder(got, false), want.pixels);
    ByteVector gotAlpha;
    for (std::size_t i = 0; i < got.pixels.size(); i += 4) gotAlpha.push_back(got.pixels[i]);
    EXPECT_EQ(gotAlpha, c.depth == 32 ? alpha.pixels : ByteVector(gotAlpha.size(), 255));
  }
}

// A FORM ILBM of the chunks given, each with its pad byte when odd.
struct Chunk {
  const char* id;
  ByteVector data;
};
ByteVector FormILBM(const std::vector<Chunk>& chunks) {
  ByteWriter body;
  body.Text("ILBM");
  for (const Chunk& c : chunks) {
    body.Text(c.id).BE32(static_cast<std::uint32_t>(c.data.size())).Append(c.data);
    if (c.data.size() & 1) body.U8(0);
  }
  return ByteWriter().Text("FORM").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes()).Bytes();
}
ByteVector BMHD(std::int16_t w, std::int16_t h, std::uint8_t planes, std::uint8_t masking, std::uint8_t compression = 0) {
  return ByteWriter()
      .BE16(static_cast<std::uint16_t>(w))
      .BE16(static_cast<std::uint16_t>(h))
      .BE32(0)
      .U8(planes)
      .U8(masking)
      .U8(compression)
      .U8(0)
      .BE16(0)
      .U8(10)
      .U8(10)
      .BE16(static_cast<std::uint16_t>(w))
      .BE16(static_cast<std::uint16_t>(h))
      .Bytes();
}
ByteVector Repeat(std::size_t n, std::uint8_t v) { return ByteVector(n, v); }

TEST_F(GraphicsImportTest, HandMadeILBMs) {
  // 24 planes and masking 8: depth 32, alpha from the 8 planes after the
  // colour.  One pixel per row: a plane row is 2 bytes, its bit 0x80 the pixel.
  ByteWriter deep;
  const std::uint8_t red = 0x12, green = 0x34, blue = 0x56, alpha = 0x9A;
  for (std::uint8_t value : {red, green, blue, alpha})
    for (int bit = 0; bit < 8; ++bit) deep.U8((value >> bit) & 1 ? 0x80 : 0).U8(0);
  DecodedPicture got;
  std::int32_t depth = 0;
  ASSERT_TRUE(Import(Write("alpha.iff", FormILBM({{"BMHD", BMHD(1, 1, 24, 8)}, {"BODY", deep.Bytes()}})), &got, &depth));
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(At(got, 0, 0), (ByteVector{alpha, red, green, blue}));
  // Masking 0: opaque.
  const ByteVector colourOnly(deep.Bytes().begin(), deep.Bytes().begin() + 48);
  ASSERT_TRUE(Import(Write("opaque.iff", FormILBM({{"BMHD", BMHD(1, 1, 24, 0)}, {"BODY", colourOnly}})), &got, &depth));
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, red, green, blue}));

  // 8 planes and a colour map of 16 entries: index 16 is opaque black.
  ByteVector cmap;
  for (int i = 0; i < 16; ++i) cmap.insert(cmap.end(), {std::uint8_t(i * 16), 7, 9});
  ByteWriter mapped;  // two pixels: index 15 and index 16
  for (int plane = 0; plane < 8; ++plane) mapped.U8(std::uint8_t((plane < 4 ? 0x80 : 0) | (plane == 4 ? 0x40 : 0))).U8(0);
  ASSERT_TRUE(Import(Write("cmap16.iff", FormILBM({{"BMHD", BMHD(2, 1, 8, 0)}, {"CMAP", cmap}, {"BODY", mapped.Bytes()}})),
                     &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 240, 7, 9}));
  EXPECT_EQ(At(got, 1, 0), (ByteVector{255, 0, 0, 0}));

  // Plane rows are whole 16-bit words: 2 bytes for a width of 5, 4 for 17.
  struct Width {
    std::int16_t width;
    std::size_t rowBytes;
  };
  const ByteVector two = {{0, 0xFF}};  // colours 0 and 1 of a 1-plane picture
  for (const Width& w : {Width{5, 2}, Width{17, 4}}) {
    SCOPED_TRACE(w.width);
    ByteVector rows = Repeat(w.rowBytes, 0x00);  // row 0 all colour 0
    ByteVector second = Repeat(w.rowBytes, 0xFF);
    rows.insert(rows.end(), second.begin(), second.end());  // row 1 all colour 1
    ByteVector cm = {10, 20, 30, 200, 210, 220};
    ASSERT_TRUE(Import(Write("w.iff", FormILBM({{"BMHD", BMHD(w.width, 2, 1, 0)}, {"CMAP", cm}, {"BODY", rows}})), &got));
    EXPECT_EQ(At(got, w.width - 1, 0), (ByteVector{255, 10, 20, 30}));
    EXPECT_EQ(At(got, 0, 1), (ByteVector{255, 200, 210, 220}));
    EXPECT_EQ(At(got, w.width - 1, 1), (ByteVector{255, 200, 210, 220}));
  }
}

TEST_F(GraphicsImportTest, NamesChooseTheFormat) {
  const ByteVector ilbm = FormILBM({{"BMHD", BMHD(1, 1, 1, 0)}, {"BODY", {0x80, 0}}});
  struct Name {
    const char* name;
    bool read;
  };
  for (const Name& n : {Name{"a.iff", true}, Name{"A.IFF", true}, Name{"scene.iff.bak", true}, Name{"b.ilbm", false},
                        Name{"c.lbm", false}}) {
    DecodedPicture got;
    EXPECT_EQ(Import(Write(n.name, ilbm), &got), n.read) << n.name;
  }
}

// A TGA header; the pixels follow.
ByteVector TGA(std::uint8_t type, std::uint8_t depth, std::int16_t w, std::int16_t h, std::uint8_t descriptor,
               std::uint8_t mapType = 0, std::int16_t first = 0, std::int16_t length = 0, std::uint8_t entry = 0) {
  ByteVector b = {0, mapType, type};
  for (std::int16_t v : {first, length}) b.insert(b.end(), {std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)});
  b.push_back(entry);
  for (std::int16_t v : {std::int16_t(0), std::int16_t(0), w, h})
    b.insert(b.end(), {std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)});
  b.insert(b.end(), {depth, descriptor});
  return b;
}
ByteVector operator+(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(GraphicsImportTest, HandMadeTGAs) {
  DecodedPicture got;
  // 16-bit pixels, little-endian, 5 bits a channel; a bottom-up picture of
  // height 2 stores its first file row in buffer row 1.
  ASSERT_TRUE(Import(Write("p16.tga", TGA(2, 16, 1, 2, 0) + ByteVector{0xFF, 0x7F, 0x21, 0x04}), &got));
  EXPECT_EQ(At(got, 0, 1), (ByteVector{255, 255, 255, 255}));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 8, 8, 8}));
  // 15 bits: the same channels; run-length form 10.
  ASSERT_TRUE(Import(Write("p15.tga", TGA(10, 15, 3, 1, 0x20) + ByteVector{0x82, 0x21, 0x04}), &got));
  EXPECT_EQ(At(got, 2, 0), (ByteVector{255, 8, 8, 8}));
  // Type 2 at 8 bits reads indices into the grey ramp.
  ASSERT_TRUE(Import(Write("p8.tga", TGA(2, 8, 1, 1, 0x20) + ByteVector{77}), &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 77, 77, 77}));

  // Grey without a colour map: value i is (255, i, i, i).
  ByteVector ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = std::uint8_t(i);
  ASSERT_TRUE(Import(Write("grey.tga", TGA(3, 8, 256, 1, 0x20) + ramp), &got));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(At(got, i, 0), (ByteVector{255, std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)})) << i;

  // Without a colour map the first-entry field means nothing.
  ASSERT_TRUE(Import(Write("nomap.tga", TGA(3, 8, 1, 1, 0x20, 0, -512, -1, 255) + ByteVector{200}), &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 200, 200, 200}));

  // A colour map starting at entry 2: index 3 is the map's second colour;
  // 16-bit entries scale x 255 / 31.
  ASSERT_TRUE(Import(Write("map.tga", TGA(1, 8, 1, 1, 0x20, 1, 2, 4, 16) +
                                          ByteVector{0, 0, 0x1F, 0x7C, 0, 0, 0, 0} + ByteVector{3}),
                     &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 255, 0, 255}));
}

TEST_F(GraphicsImportTest, DamagedHeadersAreRefused) {
  // Each answers false and reads nothing outside its tables.
  ByteVector cmap300;
  for (int i = 0; i < 300; ++i) cmap300.insert(cmap300.end(), {std::uint8_t(i), 1, 2});
  const ByteVector onePixel8 = Repeat(16, 0);
  ByteVector deep9;  // 24 colour planes and 9 alpha planes of one pixel
  for (int i = 0; i < 33; ++i) deep9.insert(deep9.end(), {0x80, 0});
  struct Case {
    const char* name;
    ByteVector bytes;
    bool infoTrue;  // the header alone looks usable
  };
  const Case cases[] = {
      {"zero-width.iff", FormILBM({{"BMHD", BMHD(0, 1, 1, 0)}, {"BODY", {0, 0}}}), false},
      {"negative-height.iff", FormILBM({{"BMHD", BMHD(1, -3, 1, 0)}, {"BODY", {0, 0}}}), false},
      {"huge.iff", FormILBM({{"BMHD", BMHD(32000, 32000, 1, 0)}, {"BODY", {0, 0}}}), false},
      {"masking9.iff", FormILBM({{"BMHD", BMHD(1, 1, 24, 9)}, {"BODY", deep9}}), false},
      {"planes9.iff", FormILBM({{"BMHD", BMHD(1, 1, 9, 0)}, {"BODY", {0, 0}}}), false},
      {"compression2.iff", FormILBM({{"BMHD", BMHD(1, 1, 1, 0, 2)}, {"BODY", {0, 0}}}), false},
      {"nobody.iff", FormILBM({{"BMHD", BMHD(1, 1, 1, 0)}}), false},
      {"notilbm.iff", ByteWriter().Text("FORM").BE32(4).Text("PBM ").Bytes(), false},
      {"below-first.tga", TGA(1, 8, 1, 1, 0x20, 1, 2, 4, 24) + Repeat(12, 9) + ByteVector{1}, true},
      {"map-too-long.tga", TGA(1, 8, 1, 1, 0x20, 1, 0, 300, 24) + Repeat(900, 9) + ByteVector{1}, true},
      {"first-past-map.tga", TGA(1, 8, 1, 1, 0x20, 1, 4, 4, 24) + Repeat(12, 9) + ByteVector{1}, true},
      {"entry-size-20.tga", TGA(1, 8, 1, 1, 0x20, 1, 0, 4, 20) + Repeat(12, 9) + ByteVector{1}, true},
      {"depth12.tga", TGA(2, 12, 1, 1, 0x20) + Repeat(2, 0), false},
      {"mapped16.tga", TGA(1, 16, 1, 1, 0x20) + Repeat(2, 0), false},
      {"type5.tga", TGA(5, 8, 1, 1, 0x20) + Repeat(1, 0), false},
      {"zero-width.tga", TGA(2, 24, 0, 1, 0x20), false},
      {"negative-width.tga", TGA(2, 24, -5, 1, 0x20), false},
      {"huge.tga", TGA(2, 24, 30000, 30000, 0x20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UEInitialize();
    const std::string path = Write(c.name, c.bytes);
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    EXPECT_EQ(ImportGraphicsInfo(File(path), &rect, &depth, &frames), c.infoTrue);
    ByteVector pixels(64, 0xEE);
    LRect one{0, 0, 1, 1, 1, 1};
    EXPECT_FALSE(ImportGraphicsFrame(File(path), &one, 24, 1, pixels.data(), 4, 0));
  }
  // A colour map of 300 entries keeps the first 256 and steps over the rest.
  UEInitialize();
  ByteVector plane0 = Repeat(16, 0);  // 8 plane rows: index 1
  plane0[0] = 0x80;
  DecodedPicture got;
  ASSERT_TRUE(Import(Write("cmap300.iff", FormILBM({{"BMHD", BMHD(1, 1, 8, 0)}, {"CMAP", cmap300}, {"BODY", plane0}})),
                     &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 1, 1, 2}));
}

TEST_F(GraphicsImportTest, OddChunksAreFollowedByAPadByte) {
  // An odd annotation chunk before the colour map: the pad byte is stepped over.
  const ByteVector ilbm = FormILBM(
      {{"BMHD", BMHD(1, 1, 1, 0)}, {"ANNO", {'o', 'd', 'd'}}, {"CMAP", {1, 2, 3, 4, 5, 6}}, {"BODY", {0x80, 0}}});
  DecodedPicture got;
  ASSERT_TRUE(Import(Write("anno.iff", ilbm), &got));
  EXPECT_EQ(At(got, 0, 0), (ByteVector{255, 4, 5, 6}));
}

// Frame reads the file again: a picture replaced after Info by a larger one
// must not be written past the buffer Info's rectangle sized.
TEST_F(GraphicsImportTest, APictureReplacedAfterInfoStaysInItsBuffer) {
  struct Case {
    const char* name;
    ByteVector before, after;
  };
  const Case cases[] = {
      {"grown.iff", FormILBM({{"BMHD", BMHD(1, 1, 1, 0)}, {"BODY", {0x80, 0}}}),
       FormILBM({{"BMHD", BMHD(40, 30, 1, 0)}, {"BODY", Repeat(30 * 6, 0xFF)}})},
      {"grown.tga", TGA(2, 24, 1, 1, 0x20) + Repeat(3, 7), TGA(2, 24, 40, 30, 0x20) + Repeat(40 * 30 * 3, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UEInitialize();
    const std::string path = Write(c.name, c.before);
    UFFileRec* file = File(path);
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    ASSERT_TRUE(ImportGraphicsInfo(file, &rect, &depth, &frames));
    ASSERT_EQ(rect.width * rect.height, 1);
    Write(c.name, c.after);
    // The buffer Info asked for, on the heap so that a write past it shows.
    auto pixels = std::make_unique<std::uint8_t[]>(4);
    const bool read = ImportGraphicsFrame(file, &rect, depth, frames, pixels.get(), 4, 0);
    // Either refused or cut to the rectangle; never more than one pixel.
    if (read) {
      EXPECT_EQ(rect.width * rect.height, 1);
    }
  }
}

// A header may claim up to 2^28 pixels: the map loading allocates what Info
// answers, so Info answers only for a file that can hold those pixels, and
// reports the short data itself otherwise.  Each of these files is a few
// bytes for pictures of 16384 x 16384 (a 1 GB map).
TEST_F(GraphicsImportTest, HeadersClaimingMorePixelsThanTheFileHoldsAreShortData) {
  const std::int16_t side = 16384;
  struct Case {
    const char* name;
    ByteVector bytes;
  };
  const Case cases[] = {
      {"raw.tga", TGA(2, 24, side, side, 0x20) + Repeat(64, 1)},
      {"mapped.tga", TGA(1, 8, side, side, 0x20, 1, 0, 2, 24) + Repeat(6 + 64, 1)},
      // Run-length packets of 128 pixels: 2 bytes each at 8 bits.
      {"packed.tga", TGA(11, 8, side, side, 0x20) + Repeat(4096, 0xFF)},
      {"raw.iff", FormILBM({{"BMHD", BMHD(side, side, 24, 0)}, {"BODY", Repeat(64, 0)}})},
      {"packed.iff", FormILBM({{"BMHD", BMHD(side, side, 1, 0, 1)}, {"BODY", Repeat(4096, 0x81)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UEInitialize();
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    EXPECT_FALSE(ImportGraphicsInfo(File(Write(c.name, c.bytes)), &rect, &depth, &frames));
    ASSERT_TRUE(UEAborted());
    EXPECT_EQ(ErrorId().substr(0, 4), "BFIO");
  }
  // Run-length data as short as its packets allow is enough for Info.
  UEInitialize();
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  EXPECT_TRUE(ImportGraphicsInfo(File(Write("packed-full.tga", TGA(11, 8, 256, 256, 0x20) + Repeat(1024, 0xFF))), &rect,
                                 &depth, &frames));
  EXPECT_FALSE(UEAborted());
}

TEST_F(GraphicsImportTest, FilesCutAnywhereFailAsShortData) {
  for (const char* name : {"planes4.iff", "deep-mask.iff", "mapped.tga", "rgb-rle.tga", "rgba.tga"}) {
    const ByteVector whole = FixtureBytes(name);
    const std::string ext = std::strstr(name, ".iff") ? ".iff" : ".tga";
    // An ILBM's last byte may be the pad after an odd BODY: the picture is whole without it.
    const std::size_t end = ext == ".iff" && (whole.size() & 1) == 0 && whole.back() == 0 ? whole.size() - 1 : whole.size();
    for (std::size_t cut = 0; cut < end; ++cut) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      UEInitialize();
      DecodedPicture got;
      const bool read = Import(Write("cut" + ext, ByteVector(whole.begin(), whole.begin() + cut)), &got);
      ASSERT_FALSE(read);
      // Data that ends inside the pixels is short data.
      if (cut > 200) {
        ASSERT_TRUE(UEAborted());
        ASSERT_EQ(ErrorId().substr(0, 4), "BFIO");
      }
    }
  }
}

}  // namespace
