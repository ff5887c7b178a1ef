// HDR map pixels as floats, the map's floor and ceiling, the brightness
// curve, and 'HDRI' records read from the control stream.
#include <gtest/gtest.h>

#include <OpenEXR/ImfCRgbaFile.h>

#include <cstring>
#include <limits>

#include "map_reader_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

class HDRMapValuesTest : public MapReaderTest {
 protected:
  HDROptions Options(float floor, std::int32_t floorOff, float ceiling) {
    return HDROptions{2, floor, floorOff, ceiling, 0, 0, 1.0f, 1.0f, 1.0f};
  }
  // The 'HDRI' records of the bytes, read in turn from the control stream.
  std::vector<HDROptions*> ReadRecords(const ByteVector& bytes, int count, std::uint32_t* after) {
    std::vector<HDROptions*> records;
    UFGetPathFile(Write("control", bytes).c_str(), &gControlFile);
    EXPECT_TRUE(OpenInFile(gControlFile));
    for (int i = 0; i < count; ++i) records.push_back(ReadHDROptions());
    *after = ReadUnsignedLong(gControlFile);
    CloseInFile(gControlFile);
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
    return records;
  }
};

std::uint16_t Half(float f) {
  ImfHalf h;
  ImfFloatToHalf(f, &h);
  return h;
}

TEST_F(HDRMapValuesTest, PixelsOfEachDepth) {
  HDROptions open = Options(0, 1, 1e30f);
  MapBuffer map{};
  map.hdri = &open;
  float r = -1, g = -1, b = -1, a = -1;
  map.depth = 34;
  const std::uint8_t rgbe[4] = {128, 64, 0, 129};
  EXPECT_EQ(GetColorAlphaHDR(&map, rgbe, &r, &g, &b, &a), 1);
  EXPECT_FLOAT_EQ(r, 128 * 2 / 255.0f);
  EXPECT_FLOAT_EQ(g, 64 * 2 / 255.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(a, 1.0f);
  // Halves: negative colours and alpha raised to 0; GetAlphaHDR keeps the sign.
  const std::uint16_t halves[4] = {Half(2.5f), Half(-1.0f), Half(0.25f), Half(-0.5f)};
  map.depth = 65;
  EXPECT_EQ(GetColorAlphaHDR(&map, halves, &r, &g, &b, &a), 1);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(b, 0.25f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(GetAlphaHDR(&map, halves), -0.5f);
  map.depth = 49;
  EXPECT_EQ(GetColorAlphaHDR(&map, halves, &r, &g, &b, nullptr), 1);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(GetAlphaHDR(&map, halves), 1.0f);
  // Another depth: the colour as it was, still bounded.
  HDROptions low = Options(0, 1, 0.5f);
  map.hdri = &low;
  map.depth = 32;
  r = 3, g = 0.25f, b = 1;
  EXPECT_EQ(GetColorAlphaHDR(&map, rgbe, &r, &g, &b, nullptr), 1);
  EXPECT_EQ(r, 0.5f);
  EXPECT_EQ(g, 0.25f);
  // No options: nothing written.
  map.hdri = nullptr;
  map.depth = 34;
  r = g = b = a = 7;
  EXPECT_EQ(GetColorAlphaHDR(&map, rgbe, &r, &g, &b, &a), 0);
  EXPECT_EQ(r + g + b + a, 28.0f);
}

TEST_F(HDRMapValuesTest, FloorAndCeiling) {
  const std::uint8_t black[4] = {0, 0, 0, 0};
  const std::uint8_t bright[4] = {255, 255, 255, 140};
  struct Case {
    HDROptions options;
    const std::uint8_t* pixel;
    float channel;
  };
  const Case cases[] = {
      {Options(0.05f, 0, 100), black, 0.05f},
      {Options(0.05f, 1, 100), black, 0.0f},
      {Options(0.05f, 0, 1e-4f), bright, 1e-4f},
      {Options(0.05f, 0, 3), bright, 3.0f},
  };
  for (const Case& c : cases) {
    MapBuffer map{};
    HDROptions o = c.options;
    map.hdri = &o;
    map.depth = 34;
    float r, g, b;
    GetColorAlphaHDR(&map, c.pixel, &r, &g, &b, nullptr);
    EXPECT_FLOAT_EQ(r, c.channel);
    EXPECT_FLOAT_EQ(b, c.channel);
  }
}

// Halves OpenEXR stores as NaN or infinity: a NaN channel is no light (and
// then the floor), never a NaN that every later clamp lets through; infinity
// is cut to the ceiling (alpha has no ceiling).
TEST_F(HDRMapValuesTest, NaNAndInfiniteHalvesStayWithinFloorAndCeiling) {
  const std::uint16_t nan = 0x7E00, inf = 0x7C00, minusInf = 0xFC00;
  struct Case {
    std::uint16_t half;
    std::int32_t floorOff;
    float channel, alpha;
  };
  const Case cases[] = {
      {nan, 1, 0.0f, 0.0f},      {nan, 0, 0.05f, 0.0f}, {inf, 1, 100.0f, std::numeric_limits<float>::infinity()},
      {minusInf, 1, 0.0f, 0.0f}, {minusInf, 0, 0.05f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.half) + (c.floorOff ? " no floor" : " floor"));
    HDROptions o = Options(0.05f, c.floorOff, 100);
    MapBuffer map{};
    map.hdri = &o;
    map.depth = 65;
    const std::uint16_t pixel[4] = {c.half, c.half, c.half, c.half};
    float r = -1, g = -1, b = -1, a = -1;
    EXPECT_EQ(GetColorAlphaHDR(&map, pixel, &r, &g, &b, &a), 1);
    for (float v : {r, g, b}) EXPECT_EQ(v, c.channel);
    EXPECT_EQ(a, c.alpha);
  }
}

TEST_F(HDRMapValuesTest, BrightnessCurve) {
  HDROptions o = Options(0, 1, 100);
  o.modulate = 1;
  o.knee = 10;
  o.level = 1;
  o.exponent = 3;
  struct Case {
    float x, k, want;
  };
  for (const Case& c : {Case{5, 1, 0.875f}, Case{12, 1, 1}, Case{10, 1, 1}, Case{0, 1, 0}, Case{5, 0.5f, 0.4375f},
                        Case{0.1f, 100, 0.1f}}) {
    float r = c.x, g = c.x, b = c.x;
    EXPECT_EQ(ModulateHDRI(&o, &r, &g, &b, c.k), 1);
    EXPECT_FLOAT_EQ(r, c.want) << c.x << " k " << c.k;
    EXPECT_FLOAT_EQ(b, c.want);
  }
  float r = 5, g = 5, b = 5;
  EXPECT_EQ(ModulateHDRI(nullptr, &r, &g, &b, 1), 0);
  o.modulate = 0;
  EXPECT_EQ(ModulateHDRI(&o, &r, &g, &b, 1), 0);
  EXPECT_EQ(r, 5.0f);
}

ByteWriter& Record(ByteWriter& w, std::uint32_t version, float floor, float ceiling, std::uint8_t modulate) {
  return w.BE32(version).F32(floor).BE32(1).F32(ceiling).BE32(77).U8(modulate).F32(0.5f).F32(2).F32(3);
}

TEST_F(HDRMapValuesTest, RecordsFromTheControlStream) {
  // A version-3 record yields null and is read whole: the record after it
  // starts where it should.
  ByteWriter w;
  Record(w, 3, 9, 9, 9);
  Record(w, 2, 0.25f, 0, 1);
  w.Text("NEXT");
  std::uint32_t after = 0;
  const std::vector<HDROptions*> r = ReadRecords(w.Bytes(), 2, &after);
  EXPECT_EQ(r[0], nullptr);
  ASSERT_NE(r[1], nullptr);
  EXPECT_EQ(r[1]->version, 2);
  EXPECT_EQ(r[1]->floor, 0.25f);
  EXPECT_EQ(r[1]->floorOff, 1);
  EXPECT_FLOAT_EQ(r[1]->ceiling, 1e-4f);  // written as 0
  EXPECT_EQ(r[1]->reserved, 77);
  EXPECT_EQ(r[1]->modulate, 1);
  EXPECT_EQ(r[1]->knee, 0.5f);
  EXPECT_EQ(r[1]->level, 2.0f);
  EXPECT_EQ(r[1]->exponent, 3.0f);
  EXPECT_EQ(after, 0x4E455854u);  // "NEXT"
  EXPECT_FALSE(UEAborted());
  ReleaseMemoryBlock(r[1]);
}

}  // namespace
