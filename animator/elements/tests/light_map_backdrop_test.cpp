// A view looking through a light shows the light's picture map behind the
// scene: the light's eye distance, its source menu, and the map traced
// through the view as a backdrop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "animator/elements/camera_background_slot.h"
#include "animator/elements/light_map_backdrop.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "animator/palettes/projected_image.h"
#include "animator/views/camera_background_services.h"
#include "framework/draw/image_buffer.h"

namespace {

using light_test::LightTest;

class LightMapBackdropTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    CameraBackgrounds_Install();
  }
  void TearDown() override {
    for (LightElement* l : lights_) l->pictureMap = nullptr, l->textureMaps = nullptr;
    CameraBackgrounds::Install(nullptr);
    LightTest::TearDown();
  }
  LightElement* Light(std::int16_t type) {
    lights_.push_back(NewLight(type));
    return lights_.back();
  }
  // A map of the light's, of map type 23 (what its dialog makes), a 64 x
  // 32 image.
  MapRecord* AddMap(LightElement* l, std::int16_t projection, const char* file) {
    auto m = std::make_unique<MapRecord>();
    Atlas::ObjectNodeInit(m.get(), kObjectTextureMap, 0);
    m->mapType = 23;
    m->projection = projection;
    m->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator(file));
    m->imageRect = m->cropRect = FWRect(0, 0, 64, 32);
    m->sequence.words[0] = 1;
    m->sequence.rate = 1;
    MapRecord* last = nullptr;
    for (auto& each : maps_)
      if (each->owner == l) last = each.get();
    m->owner = l;
    Atlas::ObjectNodeInsertAfter(last, m.get());
    if (!last) l->textureMaps = m.get();
    maps_.push_back(std::move(m));
    return maps_.back().get();
  }
  std::vector<LightElement*> lights_;
  std::vector<std::unique_ptr<MapRecord>> maps_;
};

// The eye's distance for the frame seen through the element: the camera's
// zoom over the shorter side, a light's cone angle over the longer one (an
// infinite light's own projection size in place of the frame's).
TEST_F(LightMapBackdropTest, TheEyeDistanceFollowsTheCamerasZoomOrTheLightsConeAngle) {
  Element* camera = NewCamera();
  EXPECT_DOUBLE_EQ(ProjectionFocalLength(camera, 640, 480, 2, 0), 960);
  EXPECT_DOUBLE_EQ(ProjectionFocalLength(camera, 640, 480, 0, 0), 0.00001 * 480) << "a zoom of 0";

  LightElement* spot = Light(kLightSpot);
  struct Row {
    double angle, expected;
  };
  for (const Row& row : {Row{90, 320}, Row{60, 320 / std::tan(M_PI / 6)}, Row{120, 320 / std::tan(M_PI / 3)}}) {
    SetScalar(spot, 2010, row.angle);
    EXPECT_NEAR(ProjectionFocalLength(spot, 640, 480, 2, 0), row.expected, 1e-9) << row.angle;
  }
  SetScalar(spot, 2010, 0);
  const double closed = ProjectionFocalLength(spot, 640, 480, 2, 0);
  EXPECT_TRUE(std::isfinite(closed) && closed > 1e6) << "a closed cone stands for 0.00001 degrees: " << closed;

  LightElement* infinite = Light(kLightInfinite);
  SetScalar(infinite, 2010, 90);
  SetScalar(infinite, 4010, 200);
  SetScalar(infinite, 4020, 100);
  EXPECT_NEAR(ProjectionFocalLength(infinite, 640, 480, 2, 0), 100, 1e-9) << "its projection's 200 x 100";

  EXPECT_DOUBLE_EQ(ProjectionFocalLength(Add(kKindGroup), 640, 480, 2, 0), 1);
  EXPECT_DOUBLE_EQ(ProjectionFocalLength(nullptr, 640, 480, 2, 0), 1);
}

// The light's source menu lists its maps; the one chosen is what a view
// through it shows, and its file and mode load the window's plate.
TEST_F(LightMapBackdropTest, ALightsChosenMapIsWhatTheViewThroughItShows) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  ASSERT_NE(slot, nullptr);
  LightElement* l = Light(kLightSpot);
  MapRecord* flat = AddMap(l, 1, "/scratch/slide.png");
  MapRecord* sphere = AddMap(l, 3, "/scratch/sky.png");
  VideoImage::Vid_FileLocator file;
  std::int32_t mode = -1;
  bool viewDependent = false;
  EXPECT_FALSE(slot->ViewElementMap(l, &file, &mode, &viewDependent)) << "no map chosen";

  std::vector<RotoscopeSourceChoice> sources;
  ASSERT_TRUE(slot->RotoscopeSources(l, &sources));
  ASSERT_EQ(sources.size(), 2u);
  for (const RotoscopeSourceChoice& s : sources) {
    EXPECT_EQ(s.textEntry, 4) << "a light's map";
    EXPECT_FALSE(s.shown);
  }
  EXPECT_EQ(sources[1].name, FWDynamicString("sky.png"));

  ASSERT_TRUE(slot->ChooseRotoscopeSource(l, 2));
  EXPECT_EQ(l->pictureMap, sphere);
  ASSERT_TRUE(slot->RotoscopeSources(l, &sources));
  EXPECT_TRUE(sources[1].shown);
  l->pictureMapMode = 2;
  ASSERT_TRUE(slot->ViewElementMap(l, &file, &mode, &viewDependent));
  FWDynamicString path;
  file.Locator().GetPathText(path);
  EXPECT_EQ(path, FWDynamicString("/scratch/sky.png"));
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(viewDependent) << "looked up by direction";
  EXPECT_TRUE(slot->CameraBackgroundViewDependent(l));
  EXPECT_TRUE(slot->CameraBackgroundFillsFrame(l));
  ASSERT_NE(DisplayedMaps::Get(), nullptr);
  EXPECT_EQ(DisplayedMaps::Get()->DisplayedImageMap(l), sphere) << "its size channels redraw the window";
  std::int32_t frame = -1;
  EXPECT_TRUE(slot->ViewElementMapFrame(l, 0, 1, &frame));
  EXPECT_EQ(frame, 0);

  // A projected planar map in mode 1 is shown as it is, except by an
  // infinite light.
  ASSERT_TRUE(slot->ChooseRotoscopeSource(l, 1));
  EXPECT_EQ(l->pictureMap, flat);
  l->pictureMapMode = 1;
  EXPECT_FALSE(slot->CameraBackgroundViewDependent(l));
  LightSetType(l, kLightInfinite);
  EXPECT_TRUE(slot->CameraBackgroundViewDependent(l));

  EXPECT_FALSE(slot->ChooseRotoscopeSource(l, 3)) << "past the maps";
  EXPECT_EQ(l->pictureMap, flat);
  ASSERT_TRUE(slot->ChooseRotoscopeSource(l, 0));
  EXPECT_EQ(l->pictureMap, nullptr) << "no picture";
  EXPECT_FALSE(slot->ViewElementMap(l, &file, &mode, &viewDependent));

  // A map taken out of the list is never followed.
  l->pictureMap = sphere;
  flat->next = nullptr;
  EXPECT_EQ(LightShownMap(l), nullptr);
  EXPECT_FALSE(slot->ViewElementMap(l, &file, &mode, &viewDependent));
}

// A map looked up by direction is traced with the eye where the light's
// cone puts it, not where the view's lens would.
TEST_F(LightMapBackdropTest, ADirectionMapThroughALightTakesTheConeAnglesEyeDistance) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  LightElement* l = Light(kLightSpot);
  SetScalar(l, 2010, 90);
  l->pictureMap = AddMap(l, 3, "/scratch/sky.png");
  const Atlas::Matrix4 identity;
  MapBackdrop b;
  for (std::int16_t code : {2, 3, 7, 8, 9}) {
    static_cast<MapRecord*>(l->pictureMap)->projection = code;
    ASSERT_TRUE(slot->ViewElementMapBackdrop(l, 0, identity, 5, 320, 240, &b)) << code;
    EXPECT_EQ(b.code, code);
    EXPECT_NEAR(b.eye, 160, 1e-9) << code << ": 90 degrees over the frame's 320";
  }
  static_cast<MapRecord*>(l->pictureMap)->projection = 4;
  EXPECT_FALSE(slot->ViewElementMapBackdrop(l, 0, identity, 5, 320, 240, &b)) << "a box map draws nothing";
}

// A planar map lies over the light's frame as the light projects it: its
// corners in the frame's corners, and moved by its offset, the frame
// beside it left in the backdrop's colour.
TEST_F(LightMapBackdropTest, APlanarMapThroughALightLiesOverItsFrame) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  LightElement* l = Light(kLightSpot);
  MapRecord* map = AddMap(l, 1, "/scratch/slide.png");
  l->pictureMap = map;
  // The image's four quarters in four colours.
  ImageBuffer image(FWRect(0, 0, 64, 32), 32);
  image.Allocate();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) image.Row32(y)[x] = 0xFF000000u | (x < 32 ? 0xFF0000u : 0x00FF00u) | (y < 16 ? 0 : 0xFFu);
  ImageBuffer target(FWRect(0, 0, 320, 240), 32);
  target.Allocate();
  const Atlas::Matrix4 identity;
  MapBackdrop b;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(l, 0, identity, 2, 320, 240, &b));
  EXPECT_EQ(b.code, 1);
  ASSERT_TRUE(ViewImageMapDraw(target, &image, b, 0, 0x102030));
  auto at = [&](int x, int y) { return target.Row32(y)[x] & 0xFFFFFFu; };
  EXPECT_EQ(at(0, 0), 0xFF0000u) << std::hex << at(0, 0);
  EXPECT_EQ(at(319, 0), 0x00FF00u) << std::hex << at(319, 0);
  EXPECT_EQ(at(0, 239), 0xFF00FFu) << std::hex << at(0, 239);
  EXPECT_EQ(at(319, 239), 0x00FFFFu) << std::hex << at(319, 239);
  EXPECT_EQ(at(159, 119), 0xFF0000u) << "the image's middle in the frame's";
  EXPECT_EQ(at(160, 120), 0x00FFFFu);

  // A quarter of the frame to the right: what it leaves is the backdrop's.
  map->offset[0] = 0.25;
  ASSERT_TRUE(slot->ViewElementMapBackdrop(l, 0, identity, 2, 320, 240, &b));
  ASSERT_TRUE(ViewImageMapDraw(target, &image, b, 0, 0x102030));
  EXPECT_EQ(at(79, 100), 0x102030u) << std::hex << at(79, 100);
  EXPECT_EQ(at(80, 0), 0xFF0000u) << std::hex << at(80, 0);
  EXPECT_EQ(at(239, 0), 0xFF0000u) << "the image's middle a quarter frame right";
  EXPECT_EQ(at(240, 0), 0x00FF00u);

  map->cropRect = map->imageRect = FWRect();
  EXPECT_FALSE(slot->ViewElementMapBackdrop(l, 0, identity, 2, 320, 240, &b)) << "an image of no size";
}

// The map placement frames a light's maps (their gizmos, the texture
// dialog's preview) by the light's map size as its channels stand now: an
// area light's area, any other light's shadow-map width and height.
TEST_F(LightMapBackdropTest, ALightsMapsAreFramedByItsMapSizeAsItStandsNow) {
  struct Case {
    std::int16_t type;
    std::int32_t width, height;
  } cases[] = {{kLightSpot, 4010, 4020}, {kLightRadial, 4010, 4020}, {kLightArea, 5040, 5050}};
  for (const Case& c : cases) {
    LightElement* l = Light(c.type);
    SetScalar(l, c.width, 1920);
    SetScalar(l, c.height, 1080);
    // Now differs from the keys: the frame is the present one.
    const double now[2] = {540, 1080};
    Channel_StoreCurrent(ChannelById(l, c.width), ValueTypeDouble, &now[0]);
    Channel_StoreCurrent(ChannelById(l, c.height), ValueTypeDouble, &now[1]);
    double w = 0, h = 0;
    ASSERT_TRUE(ElementFrameAspect(l, &w, &h)) << c.type;
    EXPECT_DOUBLE_EQ(w, 1) << c.type;
    EXPECT_DOUBLE_EQ(h, 2) << c.type;
    MapRecord* map = AddMap(l, 1, "/scratch/slide.png");
    EXPECT_DOUBLE_EQ(MapRecordOwnerAspectRatio(*map), 2) << c.type;
    double mapW = 0, mapH = 0;
    LightGetMapSize(l, &mapW, &mapH, false);
    EXPECT_DOUBLE_EQ(mapW, 1920) << "the map size stays that of time 0";
  }
}

// A map size a damaged project gives no length frames nothing: the maps
// keep the unit aspect rather than an infinite or undefined one.
TEST_F(LightMapBackdropTest, AMapSizeOfNoLengthFramesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double bad[][2] = {{0, 1080}, {1920, -5}, {nan, 1080}, {1920, inf}};
  for (const auto& sizes : bad) {
    LightElement* l = Light(kLightSpot);
    Channel_StoreCurrent(ChannelById(l, 4010), ValueTypeDouble, &sizes[0]);
    Channel_StoreCurrent(ChannelById(l, 4020), ValueTypeDouble, &sizes[1]);
    EXPECT_FALSE(ElementFrameAspect(l, nullptr, nullptr)) << sizes[0] << " x " << sizes[1];
    MapRecord* map = AddMap(l, 1, "/scratch/slide.png");
    EXPECT_EQ(MapRecordOwnerAspectRatio(*map), 1) << sizes[0] << " x " << sizes[1];
  }
}

}  // namespace
