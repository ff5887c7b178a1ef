// IFF ILBM pictures: netpbm's files read as netpbm decodes them, and the
// plane, masking, colour map and ByteRun1 rules on small hand-made files.
#include <gtest/gtest.h>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_engine_iff.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_registry.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;
using Bytes = std::vector<std::uint8_t>;

void Chunk(Bytes& out, const char* id, const Bytes& data) {
  out.insert(out.end(), id, id + 4);
  Put32(out, std::uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);  // chunks are padded to even lengths
}

struct Ilbm {
  std::uint16_t width = 1, height = 1;
  std::uint8_t planes = 24, masking = 0, compression = 0;
  Bytes cmap;
  Bytes body;
  std::vector<std::pair<const char*, Bytes>> before;  // chunks before BMHD
  const char* formType = "ILBM";
};

Bytes Build(const Ilbm& p) {
  Bytes bmhd;
  Put16(bmhd, p.width);
  Put16(bmhd, p.height);
  Put32(bmhd, 0);
  bmhd.push_back(p.planes);
  bmhd.push_back(p.masking);
  bmhd.push_back(p.compression);
  bmhd.push_back(0);
  Put16(bmhd, 0);
  bmhd.push_back(1);
  bmhd.push_back(1);
  Put16(bmhd, p.width);
  Put16(bmhd, p.height);
  Bytes form(p.formType, p.formType + 4);
  for (const auto& [id, data] : p.before) Chunk(form, id, data);
  Chunk(form, "BMHD", bmhd);
  if (!p.cmap.empty()) Chunk(form, "CMAP", p.cmap);
  Chunk(form, "BODY", p.body);
  Bytes out;
  Chunk(out, "FORM", form);
  return out;
}

// The 24 colour planes of one pixel (width 1: each plane row is 2 bytes).
Bytes TruePlanes(std::uint8_t r, std::uint8_t g, std::uint8_t b, int alphaPlanes = 0, std::uint8_t a = 0) {
  Bytes body;
  for (std::uint8_t channel : {r, g, b})
    for (int bit = 0; bit < 8; ++bit) {
      body.push_back((channel >> bit) & 1 ? 0x80 : 0);
      body.push_back(0);
    }
  for (int bit = 0; bit < alphaPlanes; ++bit) {
    body.push_back((a >> bit) & 1 ? 0x80 : 0);
    body.push_back(0);
  }
  return body;
}

class IFF : public EngineTestBase {
 protected:
  Atlas::FS_Locator Write(const Ilbm& p) {
    WriteBytes(folder.Path("picture.iff"), Build(p));
    return folder.Locator("picture.iff");
  }
};

TEST_F(IFF, NetpbmsPicturesReadAsIlbmtoppmDecodesThem) {
  SKIP_WITHOUT("ilbmtoppm");
  for (const char* name : {"ilbm_indexed.iff", "ilbm_indexed_rle.iff", "ilbm_24.iff"}) {
    SCOPED_TRACE(name);
    auto ppm = RunTool("ilbmtoppm " + Quoted(Fixture(name)));
    ASSERT_TRUE(ppm);
    const auto expected = PpmWords(*ppm);
    ASSERT_TRUE(expected);
    EXPECT_EQ(ReadPicture(FixtureLocator(name)).pixels, *expected);
  }
}

TEST_F(IFF, MaskingPlanesGiveAlpha) {
  struct Case {
    const char* what;
    std::uint8_t masking;
    std::uint8_t alphaValue;
    std::int32_t alphaDepth;
    std::uint32_t pixel;
  } cases[] = {
      {"masking 8 carries the planes' value", 8, 0x5A, 8, 0x5A102030u},
      {"masking 0 is opaque", 0, 0, 0, 0xFF102030u},
      {"masking 1: bit 1 is opaque", 1, 1, 1, 0xFF102030u},
      {"masking 1: bit 0 is clear", 1, 0, 1, 0x00102030u},
      {"masking 2: 2 of 3 is 170", 2, 2, 2, 0xAA102030u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ilbm p;
    p.masking = c.masking;
    p.body = TruePlanes(0x10, 0x20, 0x30, c.masking, c.alphaValue);
    const auto file = Write(p);
    Vid_Input input(file);
    EXPECT_EQ(input.AlphaDepth(), c.alphaDepth);
    EXPECT_EQ(ReadPicture(file).pixels, std::vector<std::uint32_t>{c.pixel});
  }
}

TEST_F(IFF, IndexedPlanesAndTheirColourMap) {
  // 4 planes, width 17: each plane row is 4 bytes.  Pixel 0 has index 5,
  // pixel 16 index 15; the others 0.
  Ilbm p;
  p.width = 17;
  p.planes = 4;
  for (int i = 0; i < 16; ++i) p.cmap.insert(p.cmap.end(), {std::uint8_t(i * 16), std::uint8_t(i), 7});
  for (int plane = 0; plane < 4; ++plane) {
    const bool first = (5 >> plane) & 1;
    p.body.insert(p.body.end(), {std::uint8_t(first ? 0x80 : 0), 0, 0x80, 0});
  }
  const auto file = Write(p);
  const Picture picture = ReadPicture(file);
  ASSERT_EQ(picture.pixels.size(), 17u);
  EXPECT_EQ(picture.pixels[0], 0xFF500507u);
  EXPECT_EQ(picture.pixels[1], 0xFF000007u);
  EXPECT_EQ(picture.pixels[16], 0xFFF00F07u);
  Vid_Input input(file);
  EXPECT_EQ(input.Depth(), 4);
  std::vector<float> floats(17 * 4, -1.0f);
  input.Open(1, 17);
  input.ReadRowsFloat(floats.data(), 1, 17 * 16);
  EXPECT_EQ(floats[0], 0.0f);
  EXPECT_FLOAT_EQ(floats[1], 80.0f / 255.0f);
  // An index the map does not hold is opaque black; so is any without a map.
  p.cmap.resize(3 * 4);
  EXPECT_EQ(ReadPicture(Write(p)).pixels[0], 0xFF000000u);
  p.cmap.clear();
  EXPECT_EQ(ReadPicture(Write(p)).pixels[1], 0xFF000000u);
}

TEST_F(IFF, ByteRunOneCountsAndPaddedChunks) {
  // One 8-plane row of width 16 (2 bytes a plane), compressed: count 128 is
  // a no-operation, then runs and literals.  An odd chunk before BMHD is
  // padded and must not hide the header.
  Ilbm p;
  p.width = 16;
  p.planes = 8;
  p.compression = 1;
  p.before = {{"ANNO", Bytes{'o', 'd', 'd'}}};
  for (int i = 0; i < 256; ++i) p.cmap.insert(p.cmap.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  p.body = {128, 0xFF, 0xFF};  // 128: nothing; 0xFF: 2 bytes of 0xFF (plane 0 all set)
  for (int plane = 1; plane < 8; ++plane) p.body.insert(p.body.end(), {1, 0, 0});  // literals of 2 zeros
  const auto file = Write(p);
  EXPECT_EQ(ReadPicture(file).pixels, std::vector<std::uint32_t>(16, 0xFF010101u));
}

TEST_F(IFF, ForeignFormsAndLayoutsAreRefused) {
  Ilbm pbm;
  pbm.formType = "PBM ";
  pbm.body = TruePlanes(1, 2, 3);
  const auto file = Write(pbm);
  EXPECT_FALSE(Vid_InventoryProbe(2, file));
  EXPECT_THROW(Vid_EngineIFF engine(file), Vid_ParsingX);
  Ilbm masked;
  masked.masking = 9;
  masked.body = TruePlanes(1, 2, 3, 9);
  EXPECT_THROW(Vid_EngineIFF engine(Write(masked)), Vid_ParsingX);
}

}  // namespace
