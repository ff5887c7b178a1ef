// What a map's display texture is set up with and the picture it loads, and
// a shader map's settings dialog where it cannot be shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_parameters.h"
#include "animator/media/vid_engines.h"
#include "animator/views/TriD/trid_texel_filter.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"

#include <png.h>

namespace {

namespace fs = std::filesystem;

TEST(MapDisplayImage, ImagesShrinkToTheLongestSideKeepingAMinimum) {
  const struct {
    FWRect source;
    FWRect fitted;
  } cases[] = {
      {{0, 0, 4000, 3000}, {0, 0, 1024, 768}},
      {{0, 0, 3000, 2}, {0, 0, 1024, 2}},  // 0.68 rounds to 1, held at 2
      {{0, 0, 2, 3000}, {0, 0, 2, 1024}},
      {{100, 50, 1124, 1074}, {0, 0, 1024, 1024}},  // at most 1024: its own size
      {{0, 0, 640, 480}, {0, 0, 640, 480}},
      {{10, 10, 10, 10}, {0, 0, 0, 0}},
      {{0, 0, 2049, 1023}, {0, 0, 1024, 511}},  // 511.25 rounds to nearest
  };
  for (const auto& c : cases) {
    FWRect out{5, 5, 9, 9};
    FitRectInSize(c.source, out, 1024, 2);
    EXPECT_EQ(out, c.fitted) << c.source.right << " x " << c.source.bottom;
  }
}

constexpr std::uint32_t Bit(int n) { return 1u << n; }

TEST(MapDisplayImage, TheTexelModeFollowsTheChannelUseAndTheFlags) {
  const struct {
    std::int16_t use, type;
    std::uint32_t mapFlags, options;
    bool hdrOn;
    std::uint32_t mode;
  } cases[] = {
      {1, 5, 0, 0, false, 0x10100},                      // colour, opaque
      {1, 5, Bit(4), 0, false, 0x10200},                 // bit 4: luminance
      {1, 5, Bit(5), 0, false, 0x10100},                 // bit 5 leaves use 1's alpha
      {2, 5, 0, 0, false, 0x10006},                      // alpha only
      {2, 5, Bit(5), 0, false, 0x10001},
      {3, 5, 0, 0, false, 0x10100},
      {3, 5, Bit(5) | Bit(4), 0, false, 0x10201},
      {1, 1, 0, 0, false, 0x10200},                      // a type with its own panel: bit 10 instead
      {1, 1, Bit(10) | Bit(4), 0, false, 0x10100},
      {3, 2, Bit(10), 0, false, 0x10100},
      {1, 5, 0, Bit(1) | Bit(7), false, 0x18180},        // both inversions
      {1, 5, 0, Bit(1) | Bit(7), true, 0x10180},         // no colour inversion with HDR on
      {4, 5, Bit(5) | Bit(4), Bit(1) | Bit(7), false, 0x10000},  // other uses: only the display bits
      {0, 5, Bit(1), Bit(13), false, 0x20000},
      {2, 5, Bit(1) | Bit(5), Bit(13), false, 0x20001},
  };
  for (const auto& c : cases) {
    MapRecord map;
    map.channelUse = c.use;
    map.mapType = c.type;
    map.mapFlags = c.mapFlags;
    map.options = c.options;
    map.hdr.tone.enabled = c.hdrOn;
    EXPECT_EQ(MapRecordTexelMode(map), c.mode) << "use " << c.use << " type " << c.type << " flags " << c.mapFlags
                                               << " options " << c.options;
  }
}

struct Texture {
  Texture() { texture.SetTexelFilter(std::make_unique<TexelFilter>()); }
  TexelFilter& Filter() { return *static_cast<TexelFilter*>(texture.GetTexelFilter()); }
  Engine3D::TriD_Texture texture;
};

MapRecord ImageMap(std::int16_t projection) {
  MapRecord map;
  map.projection = projection;
  map.imageFile = Atlas::FS_Locator("/images/wall.png");
  return map;
}

TEST(MapDisplayImage, TheDisplayTextureTakesTheMapsSettings) {
  MapRecord map = ImageMap(2);
  map.multiplyLevel = 3;
  map.opacity = 0.25;
  map.repeatH = 2;
  map.repeatV = 3;
  map.mapFlags = Bit(4);
  Texture t;
  ASSERT_TRUE(MapRecordSetupDisplayTexture(map, &t.texture));
  EXPECT_EQ(t.texture.blendAmount, 3);
  EXPECT_EQ(t.texture.mapType, 2);
  EXPECT_EQ(t.texture.negativeZMode, 1);
  EXPECT_EQ(t.texture.wrapS, 2);
  EXPECT_EQ(t.texture.wrapT, 3);
  EXPECT_FLOAT_EQ(t.texture.alphaScale, 0.25f);
  EXPECT_EQ(t.Filter().GetSettingsWord(), MapRecordTexelMode(map) & 0xFFFFu);
  EXPECT_EQ(t.Filter().colourMode, 2);

  // Face modes: bit 13 always 0; flat and cubic maps facing away 2.
  const struct {
    std::int16_t projection;
    double sizeZ;
    std::uint32_t options;
    std::int32_t face;
  } faces[] = {{1, -1, 0, 2}, {4, -0.5, 0, 2}, {1, -1, Bit(13), 0}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 2, Bit(13), 0}};
  for (const auto& f : faces) {
    MapRecord m = ImageMap(f.projection);
    m.params.doubles[2] = f.sizeZ;
    m.options = f.options;
    Texture face;
    ASSERT_TRUE(MapRecordSetupDisplayTexture(m, &face.texture));
    EXPECT_EQ(face.texture.negativeZMode, f.face) << f.projection << " " << f.sizeZ << " " << f.options;
  }
  // Environment maps never repeat; a repeat outside 1 to 3 is none.
  for (std::int16_t projection : {7, 8}) {
    MapRecord m = ImageMap(projection);
    m.repeatH = m.repeatV = 2;
    Texture env;
    ASSERT_TRUE(MapRecordSetupDisplayTexture(m, &env.texture));
    EXPECT_EQ(env.texture.wrapS, 0) << projection;
    EXPECT_EQ(env.texture.wrapT, 0) << projection;
  }
  MapRecord odd = ImageMap(1);
  odd.repeatH = 4;
  odd.repeatV = -1;
  Texture none;
  ASSERT_TRUE(MapRecordSetupDisplayTexture(odd, &none.texture));
  EXPECT_EQ(none.texture.wrapS, 0);
  EXPECT_EQ(none.texture.wrapT, 0);
}

TEST(MapDisplayImage, WithoutAnImageFileOrATextureNothingIsSetUp) {
  MapRecord noFile = ImageMap(1);
  noFile.imageFile.Clear();
  noFile.multiplyLevel = 5;
  Texture t;
  EXPECT_FALSE(MapRecordSetupDisplayTexture(noFile, &t.texture));
  EXPECT_EQ(t.texture.blendAmount, 0);
  EXPECT_FALSE(MapRecordSetupDisplayTexture(ImageMap(1), nullptr));
}

#ifdef TEST_SHADER_DIR
class UserNotes : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back(std::to_string(kind) + ":" + text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::string> alerts;
};

// A shader map on the dialog test shader (or a copy of its library alone),
// with the program's texts.
class ShaderMapPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    UserFeedback::Install(&notes_);
    dir_ = fs::temp_directory_path() / ("shader-map-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    CloseResourceFile(resources_);
    fs::remove_all(dir_);
  }
  static MapRecord ShaderMap(const fs::path& library, std::int16_t role = 1) {
    MapRecord map;
    map.role = role;
    map.projection = kProjectionShaderMap;
    map.imageFile = Atlas::FS_Locator(library.c_str());
    return map;
  }
  static fs::path Library() { return fs::path(TEST_SHADER_DIR) / "probe_dialog_64.so"; }

  UserNotes notes_;
  int resources_ = 0;
  fs::path dir_;
};

// A shader map shows the shader's own picture at its size, whatever
// rectangles the map keeps; without the library there is none.
TEST_F(ShaderMapPicture, AShaderMapShowsTheShadersPictureInFixedRectangles) {
  MapRecord map = ShaderMap(Library());
  map.imageRect.Set(0, 0, 500, 400);
  map.cropRect.Set(10, 10, 20, 20);
  FWRect image{1, 1, 2, 2}, crop{1, 1, 2, 2};
  const std::unique_ptr<ImageBuffer> picture = MapRecordPreviewImage(map, image, crop, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 64);
  EXPECT_EQ(picture->Height(), 48);
  // The picture's red square on blue.
  EXPECT_EQ(picture->Row32(24)[32] & 0xFFFFFFu, 0xDC2828u);
  EXPECT_EQ(picture->Row32(2)[2] & 0xFFFFFFu, 0x1E3CC8u);
  EXPECT_EQ(image, FWRect(0, 0, 127, 127));
  EXPECT_EQ(crop, FWRect(0, 0, 127, 127));

  const MapRecord gone = ShaderMap(dir_ / "gone.so");
  EXPECT_EQ(MapRecordPreviewImage(gone, image, crop, 0), nullptr);
  // The library without its resource file has no picture.
  fs::copy_file(Library(), dir_ / "alone_64.so");
  EXPECT_EQ(MapRecordPreviewImage(ShaderMap(dir_ / "alone_64.so"), image, crop, 0), nullptr);
}

// A PNG of w x h pixels: red left of column 10, green from it.
void WritePng(const fs::path& path, int w, int h) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = std::uint32_t(w);
  png.height = std::uint32_t(h);
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.insert(pixels.end(), {std::uint8_t(x < 10 ? 255 : 0), std::uint8_t(x < 10 ? 0 : 255), 0});
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// An image map loads its crop of the frame at its own size when it fits;
// environment maps take the whole image; a file that is no image gives none.
TEST_F(ShaderMapPicture, AnImageMapLoadsItsCropAndAnEnvironmentTheWholeImage) {
  VideoImage::Vid_RegisterEngines();
  WritePng(dir_ / "wall.png", 40, 30);
  MapRecord map;
  map.projection = 1;
  map.imageFile = Atlas::FS_Locator((dir_ / "wall.png").c_str());
  map.imageRect.Set(0, 0, 40, 30);
  map.cropRect.Set(10, 0, 40, 30);
  FWRect image, crop;
  std::unique_ptr<ImageBuffer> loaded = MapRecordPreviewImage(map, image, crop, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(image, map.imageRect);
  EXPECT_EQ(crop, map.cropRect);
  EXPECT_EQ(loaded->Width(), 30);
  EXPECT_EQ(loaded->Height(), 30);
  EXPECT_EQ(loaded->Row32(5)[0] & 0xFFFFFFu, 0x00FF00u) << "the crop starts in the green";

  map.projection = 7;
  loaded = MapRecordPreviewImage(map, image, crop, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(crop, map.imageRect);
  EXPECT_EQ(loaded->Width(), 40);
  EXPECT_EQ(loaded->Row32(5)[0] & 0xFFFFFFu, 0xFF0000u);

  std::ofstream(dir_ / "notes.png") << "no picture";
  map.imageFile = Atlas::FS_Locator((dir_ / "notes.png").c_str());
  EXPECT_EQ(MapRecordPreviewImage(map, image, crop, 0), nullptr);
}

// Without its resource file the shader's dialog cannot be shown: the user
// is told which file is missing.  Maps other than texture and reflection
// shader maps have no settings.
TEST_F(ShaderMapPicture, TheSettingsOfAShaderWithoutItsResourcesOrOfAnotherMapShowNoDialog) {
  fs::copy_file(Library(), dir_ / "tile.old.so");
  MapRecord alone = ShaderMap(dir_ / "tile.old.so");
  EXPECT_EQ(ShaderSettingsDialog(alone), 0);
  ASSERT_EQ(notes_.alerts.size(), 1u);
  EXPECT_EQ(notes_.alerts[0], "1:Invalid or missed 'tile_old.rsc'");

  MapRecord noImage = ShaderMap(Library(), 3);
  EXPECT_EQ(ShaderSettingsDialog(noImage), 0);
  MapRecord flat = ShaderMap(Library());
  flat.projection = 1;
  EXPECT_EQ(ShaderSettingsDialog(flat), 0);
  MapRecordOpenShaderSettings(flat);
  EXPECT_EQ(notes_.alerts.size(), 1u) << "no alert for a map without settings";

  // With its resources but no dialog to show them in.
  MapRecord whole = ShaderMap(Library());
  EXPECT_EQ(ShaderSettingsDialog(whole), 0);
  ASSERT_EQ(notes_.alerts.size(), 2u);
  EXPECT_EQ(notes_.alerts[1], "1:Error loading shader");
}

// The dialog runs only on values of the shader's own layout: a map whose
// values came with another version of the shader shows the load error and
// keeps them as they were.
class CountedDialogs final : public ShaderDialogServices {
 public:
  bool EditShaderParameters(const Atlas::FS_Locator&, ShaderParameterSet&) override { return false; }
  std::int32_t EditShaderMapValues(ShaderValueSet& values, ShaderMapChannels&,
                                   std::unique_ptr<ShadePreviewInterface>) override {
    counts.push_back(values.values.size());
    return 0;
  }
  std::vector<std::size_t> counts;
};

TEST_F(ShaderMapPicture, ValuesOfAnotherLayoutThanTheShadersOpenNoDialog) {
  ShaderTemplates_Install();
  CountedDialogs dialogs;
  ShaderDialogs::Install(&dialogs);
  MapRecord map = ShaderMap(Library());
  ASSERT_TRUE(MapRecordLoadShaderValues(map));
  const std::size_t count = map.params.shaderValues->values.size();
  ASSERT_GT(count, 2u);
  EXPECT_EQ(ShaderSettingsDialog(map), 0);
  EXPECT_EQ(dialogs.counts, std::vector<std::size_t>{count}) << "the shader's own values";

  map.params.shaderValues->values.pop_back();
  map.params.shaderValues->values.back().value = 12345;
  EXPECT_EQ(ShaderSettingsDialog(map), 0);
  map.params.shaderValues->version += 1;
  map.params.shaderValues->values.resize(count);
  EXPECT_EQ(ShaderSettingsDialog(map), 0);
  EXPECT_EQ(dialogs.counts.size(), 1u) << "no dialog on another layout";
  EXPECT_EQ(notes_.alerts, (std::vector<std::string>{"1:Error loading shader", "1:Error loading shader"}));
  EXPECT_EQ(map.params.shaderValues->values.size(), count);
  EXPECT_EQ(map.params.shaderValues->values[count - 2].value, 12345u);
  ShaderDialogs::Install(nullptr);
  ShaderTemplates::Install(nullptr);
}
#endif

}  // namespace
