// Converting angular light probes and vertical crosses into the layouts the
// samplers read, and reusing converted images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/TextureCache.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class EnvironmentMapsTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    StartJob();
  }

  // A 24-bit own-format image whose pixel (x, y) is colour(x, y).
  template <class Colour>
  std::string Image(const std::string& name, std::int16_t w, std::int16_t h, Colour colour) {
    OwnFrame f;
    f.right = w;
    f.bottom = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Bytes rgb = colour(x, y);
        f.data.insert(f.data.end(), rgb.begin(), rgb.end());
      }
    WriteBytes(Home() + name, OwnImageBytes({f}));
    return Home() + name;
  }

  // A cross of w x h whose cells hold (cell number, x and y inside the cell).
  std::string Cross(const std::string& name, std::int16_t w, std::int16_t h) {
    return Image(name, w, h, [](int x, int y) {
      return Bytes{std::uint8_t(x / 100 + 3 * (y / 100)), std::uint8_t(x % 100), std::uint8_t(y % 100)};
    });
  }
};

TEST_F(EnvironmentMapsTest, AProbeBecomesAnImageTwiceAsWideAsHigh) {
  EXPECT_EQ(ConvertedAngularSize(1000, 1000), 632);
  // The top output row looks straight up: half the radius above the centre.
  const std::string probe = Image("probe.img", 1000, 1000, [](int x, int y) {
    return x == 500 && y == 250 ? Bytes{9, 8, 7} : Bytes{1, 1, 1};
  });
  TextureMapRec* map = NewMap(probe, "", kProjectionAngular);
  EXPECT_TRUE(LoadMap(map));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(gTextureCache.count, 2);  // the probe and its conversion
  const LRect& r = map->buffer.imageRect;
  EXPECT_EQ(r.right, 1264);
  EXPECT_EQ(r.bottom, 632);
  EXPECT_EQ(map->buffer.entry->imageRect.width, 1264);
  for (int x : {0, 631, 1263}) EXPECT_EQ(PixelAt(map->buffer, 0, x, 0), (Bytes{9, 9, 8, 7})) << x;
  EXPECT_EQ(PixelAt(map->buffer, 0, 600, 300), (Bytes{1, 1, 1, 1}));
}

TEST_F(EnvironmentMapsTest, ATinyProbeIsReportedAsAnEmptyAllocation) {
  TextureMapRec* map = NewMap(Image("tiny.img", 1, 1, [](int, int) { return Bytes{1, 2, 3}; }), "",
                              kProjectionAngular);
  EXPECT_FALSE(LoadMap(map));
  EXPECT_EQ(ErrorId(), "TCNV 20");
}

TEST_F(EnvironmentMapsTest, ACrossBecomesSixFlippedFaces) {
  for (auto [w, h] : {std::pair<std::int16_t, std::int16_t>{300, 400}, {310, 400}, {300, 420}}) {
    const std::string name = "cross" + std::to_string(w) + "x" + std::to_string(h) + ".img";
    TextureMapRec* map = NewMap(Cross(name, w, h), "", kProjectionVerticalCross);
    EXPECT_TRUE(LoadMap(map)) << name;
    ASSERT_FALSE(UEAborted()) << ErrorId();
    const MapBuffer& b = map->buffer;
    EXPECT_EQ(b.faceCount, 6u) << name;
    EXPECT_EQ(b.imageRect.width, 100) << name;
    EXPECT_EQ(b.imageRect.height, 100) << name;
    // Face 0: the centre cell mirrored left to right.
    EXPECT_EQ(PixelAt(b, 0, 0, 10), (Bytes{99, 4, 99, 10})) << name;
    // Face 1: the bottom cell upside down; faces 2 and 3 the side cells mirrored.
    EXPECT_EQ(PixelAt(b, 1, 5, 0), (Bytes{99, 10, 5, 99})) << name;
    EXPECT_EQ(PixelAt(b, 2, 1, 2), (Bytes{98, 3, 98, 2})) << name;
    EXPECT_EQ(PixelAt(b, 3, 1, 2), (Bytes{98, 5, 98, 2})) << name;
    // Face 4: the top cell upside down; face 5 the cell below the centre.
    EXPECT_EQ(PixelAt(b, 4, 3, 0), (Bytes{99, 1, 3, 99})) << name;
    EXPECT_EQ(PixelAt(b, 5, 3, 0), (Bytes{99, 7, 3, 99})) << name;
  }
}

TEST_F(EnvironmentMapsTest, AConvertedCrossIsReusedWithoutConverting) {
  const std::string cross = Cross("cross.img", 300, 400);
  TextureMapRec* first = NewMap(cross, "", kProjectionVerticalCross);
  EXPECT_TRUE(LoadMap(first));
  ASSERT_EQ(gTextureCache.count, 2);  // the cross and its conversion
  const std::int32_t entries = gTextureCache.count;
  TextureMapRec* second = NewMap(cross, "", kProjectionVerticalCross);
  EXPECT_FALSE(AddCacheTexture(second, &second->buffer));
  EXPECT_EQ(second->buffer.entry, first->buffer.entry);
  EXPECT_FALSE(AllocateMap(second, nullptr, nullptr));
  EXPECT_EQ(gTextureCache.count, entries);
  EXPECT_EQ(PixelAt(second->buffer, 4, 3, 0), PixelAt(first->buffer, 4, 3, 0));

  // A map that finds the cross entry of this frame before it is loaded waits for it.
  TextureMapRec* plain = NewMap(Cross("plain.img", 300, 400), "", 0);
  TextureMapRec* waiting = NewMap(Home() + "plain.img", "", 0);
  AddCacheTexture(plain, &plain->buffer);
  EXPECT_FALSE(AddCacheTexture(waiting, &waiting->buffer));
  ASSERT_EQ(theBufCacheVec.count, 1);
  EXPECT_EQ(theBufCacheVec.items[0].map, waiting);
  EXPECT_EQ(theBufCacheVec.items[0].entry, plain->buffer.entry);
}

}  // namespace

namespace {

class PendingConversionsTest : public EnvironmentMapsTest {
 protected:
  // A 1000 x 1000 probe, grey 1.
  std::string Probe(const std::string& name = "probe.img") {
    return Image(name, 1000, 1000, [](int, int) { return Bytes{1, 1, 1}; });
  }
  // Maps take their image's size from their description, as the map set-up
  // leaves them.
  // Enters the maps into the cache, in order, as the frame's shader count does.
  static void Enter(const std::vector<TextureMapRec*>& maps) {
    for (TextureMapRec* m : maps) AddCacheTexture(m, &m->buffer);
  }
  static bool Read(TextureMapRec* map) {
    AllocateMap(map, nullptr, nullptr);
    return !UEAborted();
  }
  static bool Spherical(const TextureMapRec* m) {
    const LRect& r = m->buffer.imageRect;
    return r.top == 0 && r.left == 0 && r.right == 1264 && r.bottom == 632;
  }
};

TEST_F(PendingConversionsTest, MapsOfOneImageShareItsConversions) {
  // Two probe maps: the first read converts; the second takes its entry.
  {
    const std::int32_t before = gTextureCache.count;
    const std::string probe = Probe();
    TextureMapRec* first = NewMap(probe, "", kProjectionAngular, 1, 0, 1000, 1000);
    TextureMapRec* second = NewMap(probe, "", kProjectionAngular, 1, 0, 1000, 1000);
    Enter({first, second});
    ASSERT_EQ(theBufCacheVec.count, 1);
    ASSERT_TRUE(Read(first)) << ErrorId();
    EXPECT_EQ(theBufCacheVec.count, 0);
    EXPECT_EQ(second->buffer.entry, first->buffer.entry);
    EXPECT_TRUE(Spherical(second));
    ASSERT_TRUE(Read(second));
    EXPECT_EQ(gTextureCache.count - before, 2);  // the probe and one conversion
    ConvertMapFinish();
  }
  // A cross map waiting on an image a probe map converts is converted by itself.
  {
    const std::int32_t before = gTextureCache.count;
    const std::string cross = Cross("cross.img", 300, 400);
    TextureMapRec* probe = NewMap(cross, "", kProjectionAngular, 1, 0, 300, 400);
    TextureMapRec* cube = NewMap(cross, "", kProjectionVerticalCross, 1, 0, 300, 400);
    Enter({probe, cube});
    ASSERT_TRUE(Read(probe)) << ErrorId();
    EXPECT_EQ(cube->buffer.faceCount, 6u);
    EXPECT_NE(cube->buffer.entry, probe->buffer.entry);
    EXPECT_EQ(theBufCacheVec.count, 0);
    EXPECT_EQ(gTextureCache.count - before, 3);
    ConvertMapFinish();
  }
  // A plain map reading the shared image first converts the maps waiting on
  // it; the second probe map shares the first one's conversion.
  {
    const std::int32_t before = gTextureCache.count;
    const std::string probe = Probe("second probe.img");
    TextureMapRec* plain = NewMap(probe, "", 0, 1, 0, 1000, 1000);
    TextureMapRec* a = NewMap(probe, "", kProjectionAngular, 1, 0, 1000, 1000);
    TextureMapRec* b = NewMap(probe, "", kProjectionAngular, 1, 0, 1000, 1000);
    Enter({plain, a, b});
    ASSERT_EQ(theBufCacheVec.count, 2);
    ASSERT_TRUE(Read(plain));
    EXPECT_EQ(plain->buffer.imageRect.width, 1000);
    EXPECT_TRUE(Spherical(a));
    EXPECT_EQ(a->buffer.entry, b->buffer.entry);
    EXPECT_EQ(gTextureCache.count - before, 2);
    ASSERT_TRUE(Read(a));
    ASSERT_TRUE(Read(b));
    EXPECT_EQ(gTextureCache.count - before, 2);
    ConvertMapFinish();
  }
}

TEST_F(PendingConversionsTest, AMapThatWaitedOnItsOwnReadIsConvertedOnce) {
  // The probe map finds the plain map's entry before either is read, and is
  // the first to read it: its own conversion settles its wait.
  const std::string probe = Probe();
  TextureMapRec* plain = NewMap(probe, "", 0, 1, 0, 1000, 1000);
  TextureMapRec* sphere = NewMap(probe, "", kProjectionAngular, 1, 0, 1000, 1000);
  Enter({plain, sphere});
  ASSERT_EQ(theBufCacheVec.count, 1);
  ASSERT_TRUE(Read(sphere));
  EXPECT_TRUE(Spherical(sphere));
  EXPECT_EQ(theBufCacheVec.count, 0);
  EXPECT_EQ(gTextureCache.count, 2);
  ASSERT_TRUE(Read(plain));
  EXPECT_EQ(gTextureCache.count, 2);
}

TEST_F(PendingConversionsTest, EdgesOfTheConvertedForm) {
  // A 1 x 1 probe's converted form has no rows.
  EXPECT_EQ(ConvertedAngularSize(1, 1), 0);
  EXPECT_EQ(ConvertedAngularSize(1000, 1000), 632);
  // Nothing pending: the map keeps its buffer.
  TextureMapRec* map = NewMap(Probe());
  ASSERT_TRUE(LoadMap(map));
  CacheTexture* entry = map->buffer.entry;
  EXPECT_TRUE(ConvertMap(map, false));
  EXPECT_EQ(map->buffer.entry, entry);
  EXPECT_EQ(gTextureCache.count, 1);
}

}  // namespace
