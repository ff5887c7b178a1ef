// A map record stored as the FACT pair: the bytes of 'TMAP' and 'TMEI' as
// the renderer and older programs read them, and records cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_start.h"
#include "base/files/strm_memory_stream.h"

namespace {

struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

// The expected bytes, put field by field at the offsets of the layout.
class Bytes {
 public:
  explicit Bytes(std::size_t size) : bytes(size, 0) {}
  void U16(std::size_t at, std::uint16_t v) {
    bytes.at(at) = std::uint8_t(v >> 8);
    bytes.at(at + 1) = std::uint8_t(v);
  }
  void U32(std::size_t at, std::uint32_t v) {
    U16(at, std::uint16_t(v >> 16));
    U16(at + 2, std::uint16_t(v));
  }
  void F32(std::size_t at, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(at, u);
  }
  // 80-bit extended in 12 bytes: sign and exponent, two pad bytes, the
  // mantissa with its leading one.
  void Real(std::size_t at, double v) {
    if (v == 0) return;
    int e = 0;
    const double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
    const std::uint16_t exponent = std::uint16_t(e - 1 + 16383) | (v < 0 ? 0x8000 : 0);
    const std::uint64_t mantissa = std::uint64_t(std::ldexp(m, 64));
    U16(at, exponent);
    U32(at + 4, std::uint32_t(mantissa >> 32));
    U32(at + 8, std::uint32_t(mantissa));
  }
  void Reals(std::size_t at, std::initializer_list<double> values) {
    for (double v : values) Real(at, v), at += 12;
  }
  void Identity(std::size_t at) {
    for (int i = 0; i < 16; ++i) Real(at + 12 * i, i % 5 == 0 ? 1.0 : 0.0);
  }
  void Name(std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    bytes.at(at) = std::uint8_t(n);
    std::memcpy(&bytes.at(at + 1), text, n);
  }
  std::vector<std::uint8_t> bytes;
};

template <class Record, class Transfer>
std::vector<std::uint8_t> Stored(Record& record, std::int32_t size, Transfer transfer) {
  Atlas::Strm_MemoryStream s;
  transfer(s, &record, size, 1);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.GetSize());
}

class MapStorageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
};

// One flat texture map, written out and compared byte for byte with the
// layout: every field at its offset, the reserved ones 0.
TEST_F(MapStorageTest, TheAttributeAndExtensionRecordsHoldEveryFieldAtItsOffset) {
  Map map(MapRecordCreate(nullptr, 1, 1, 5, 2, nullptr));
  map->options = 1u << 2 | 1u << 6 | 0xABC00000u;  // the high half is not stored
  map->repeatH = 2;
  map->repeatV = 1;
  map->mapFlags = 0x80000800u;
  map->imageFile.SetSource(Atlas::FS_Locator("/tmp/maps/checker.png"), false);
  map->cropRect = FWRect(10, 20, 74, 52);  // left, top, right, bottom
  map->imageRect = FWRect(0, 0, 128, 64);
  map->offset[0] = 1, map->offset[1] = 2, map->offset[2] = 3;
  map->origin[2] = -0.5;
  map->params.doubles[0] = 2, map->params.doubles[1] = 4, map->params.doubles[2] = 0.5;
  map->params.doubles[3] = 9;  // a flat map stores three sizes
  map->bumpScale = 2.5;
  map->mmapValue = 0.75f;
  map->mmapCount = 7;
  MapRecordBody attributes;
  MapExtraRecord extension;
  MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, &extension, nullptr, std::nullopt);

  Bytes tmap(988);
  tmap.U16(0, std::uint16_t(1u << 2 | 1u << 6 | 1u << 15 | 1u << 3));  // repeat 2 and 1
  tmap.U16(2, 0x2F0A);  // class 10, blend 2, sub-type 0
  tmap.U16(36, 1);
  tmap.Reals(70, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -2.5, 1});  // T(-origin) T(-offset)
  tmap.Name(262, "checker.png");
  tmap.U16(294, 20), tmap.U16(296, 10), tmap.U16(298, 52), tmap.U16(300, 74);
  tmap.Reals(302, {42, 36, 0});
  tmap.Reals(338, {0.5, 0.25, 2});
  tmap.Real(410, 2.5);
  tmap.Identity(422);
  tmap.U32(614, 1);
  tmap.F32(618, 0);
  tmap.F32(622, 0.75f);
  tmap.U16(626, 7);
  for (int v = 0; v < 10; ++v)
    if (v % 2) tmap.Reals(628 + 36 * v, {1, 1, 1});
  const std::vector<std::uint8_t> tmapBytes = Stored(attributes, kTextureMapSize, TransferTextureMap);
  ASSERT_EQ(tmapBytes.size(), 988u);
  for (std::size_t i = 0; i < 988; ++i) EXPECT_EQ(tmapBytes[i], tmap.bytes[i]) << "'TMAP' byte " << i;

  Bytes tmei(174);
  tmei.U32(0, 0x80000800u);
  tmei.U16(4, 0), tmei.U16(6, 0), tmei.U16(8, 64), tmei.U16(10, 128);
  tmei.Reals(12, {0, 0, -0.5});
  tmei.Reals(48, {1, 2, 3});
  tmei.Reals(126, {2, 4, 0.5, 0});
  const std::vector<std::uint8_t> tmeiBytes = Stored(extension, kTextureMapExtraSize, TransferTextureMapExtra);
  ASSERT_EQ(tmeiBytes.size(), 174u);
  for (std::size_t i = 0; i < 174; ++i) EXPECT_EQ(tmeiBytes[i], tmei.bytes[i]) << "'TMEI' byte " << i;
}

TEST_F(MapStorageTest, MapFlag8ExportsNoMmapAmountWhateverTheMapHolds) {
  Map map(MapRecordCreate(nullptr, 1, 1, 5, 1, nullptr));
  map->mmapValue = 0.6f;
  MapRecordBody attributes;
  MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(attributes.minBlur, 0.6f);
  map->mapFlags |= kMapFlagMmapZero;
  MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, nullptr, nullptr, std::nullopt);
  EXPECT_EQ(attributes.minBlur, 0.0f);
}

// An older file's record ends after the projection code: what it lacks
// takes the defaults, so the map keeps identity matrices and unit scales
// rather than a scale of 0.
TEST_F(MapStorageTest, ARecordCutAfterTheProjectionCodeLoadsWithItsDefaults) {
  Bytes cut(38);
  cut.U16(0, 1u << 2);
  cut.U16(2, 0x0F0A);
  cut.U16(36, 3);
  Atlas::Strm_MemoryStream s;
  s.Write(cut.bytes.data(), std::uint32_t(cut.bytes.size()));
  s.SetPosition(0);
  MapRecordBody attributes;
  attributes.scale[0] = 7;  // whatever the caller's record held
  TransferTextureMap(s, &attributes, 38, 0);
  EXPECT_EQ(attributes.projection, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attributes.scale[i], 1.0) << i;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(attributes.matrix.m[r][c], r == c ? 1.0 : 0.0);
      EXPECT_EQ(attributes.matrix2.m[r][c], r == c ? 1.0 : 0.0);
    }
  EXPECT_EQ(attributes.value, 1.0);
  EXPECT_EQ(attributes.minBlur, 1.0f);
  EXPECT_EQ(attributes.frameIndex, 1);

  Bytes shortExtension(4);
  shortExtension.U32(0, 5);
  Atlas::Strm_MemoryStream e;
  e.Write(shortExtension.bytes.data(), 4);
  e.SetPosition(0);
  MapExtraRecord extension;
  TransferTextureMapExtra(e, &extension, 4, 0);
  EXPECT_EQ(extension.word0, 5);
  EXPECT_EQ(extension.reals[0], 1.0);
  EXPECT_EQ(extension.reals[3], 0.0);

  Map back(MapRecordCreateDefault(nullptr));
  MapRecordFromFACT(*back, attributes, &extension, 1, 5, 1);
  EXPECT_EQ(back->projection, 3);
  EXPECT_EQ(back->bumpScale, 1.0);
  EXPECT_EQ(back->params.doubles[0], 1.0);
}

}  // namespace
