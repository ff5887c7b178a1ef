// The texture dialog in the running program: opened on a group's map it
// shows the map's values, its projection popup turns the flat map into a
// cylinder, and the project saved and opened again keeps the cylinder with
// its three channels and renders otherwise than the flat map did.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/object_list.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/image_codec/png_file.h"
#include "framework/view_manager.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

class TextureDialogInProgram : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "textured.prj").c_str()))) << LastAlert();
    // The start-up list makes the dialog; the fixture's program may not
    // have run that step.
    if (!TextureDialog()) {
      ASSERT_TRUE(TextureDialog_Create());
    }
    made_ = true;
  }
  void TearDown() override {
    if (made_) TextureDialog_Close();
    RenderedSceneTest::TearDown();
  }
  static MapRecord* FirstMap(const Element* e) {
    Atlas::ObjectNode* n = Element_GetTextureMaps(e);
    return n ? static_cast<MapRecord*>(n) : nullptr;
  }
  static std::string Field(std::int32_t id) {
    FWStr<255> text;
    FWGetEditTextString(TextureDialog(), id, text);
    return std::string(reinterpret_cast<const char*>(text.Data()), text.Length());
  }
  bool made_ = false;
};

TEST_F(TextureDialogInProgram, AGroupsFlatMapBecomesACylinderThatTheReopenedProjectKeeps) {
  Element* cube = Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  ASSERT_NE(cube, nullptr);
  const fs::path image = folder_ / "checker.png";
  // Stripes of red and blue, 32 pixels wide: any change of projection moves them.
  std::vector<std::uint8_t> pixels(256 * 128 * 4, 255);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = &pixels[(std::size_t(y) * 256 + std::size_t(x)) * 4];
      const bool red = (x / 32) % 2 == 0;
      p[0] = red ? 0 : 255, p[1] = 0, p[2] = red ? 255 : 0;
    }
  std::string error;
  ASSERT_TRUE(FWWritePngBGRA(image.string(), pixels.data(), 256, 128, 256 * 4, error)) << error;
  MapRecord* map = MapRecordCreate(cube, 1, 1, 5, 3, nullptr);
  Atlas::FS_Locator png(image.c_str());
  png.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile = png;
  map->imageRect = map->cropRect = FWRect(0, 0, 256, 128);
  Element_SetTextureMaps(cube, Atlas::ListAppend(Element_GetTextureMaps(cube), map));
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  ASSERT_EQ(MapRecordFit(*map), 1);
  UseTestOutput();
  gProjectTime.rangeMode = 3;  // the current frame alone
  SwitchMaps(true);
  AimCameraAtOrigin();
  const rendered_scene::Rgb flat = RenderFrameZero();
  ASSERT_EQ(flat.width, 320);

  TextureDialog_OpenForMap(map);
  DFWDialogTexture* d = TextureDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->IsVisible());
  EXPECT_NEAR(std::stod(Field(13)), map->params.doubles[0], 5e-7) << "the first size, with 6 decimals";
  EXPECT_EQ(Field(36), "256") << "the crop's right edge";

  auto* projection = dynamic_cast<Popup*>(d->ViewMngr().FindViewById(9));
  ASSERT_NE(projection, nullptr);
  EXPECT_EQ(projection->GetSelectedItem(), 0);
  projection->SelectItem(1);  // cylinder
  d->DoControl(projection);
  ASSERT_EQ(map->projection, 2);

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  TextureDialog_Hide();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  MapRecord* reopened = FirstMap(group);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->projection, 2);
  for (int slot = 0; slot < 3; ++slot) {
    ASSERT_NE(reopened->projectionChannels[slot], 0) << slot;
    EXPECT_NE(Channel_FindById(Element_GetChannels(group), reopened->projectionChannels[slot]), nullptr) << slot;
  }
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  const rendered_scene::Rgb cylinder = RenderFrameZero();
  ASSERT_EQ(cylinder.width, 320);
  // The stripes' colours, which the background (0, 64, 128) is not.
  auto striped = [](const std::uint8_t* p) { return p[1] < 30 && (p[0] > 200 || p[2] > 200); };
  int differing = 0, stripes = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      if (striped(flat.At(x, y))) ++stripes;
      if (std::memcmp(flat.At(x, y), cylinder.At(x, y), 3) != 0) ++differing;
    }
  EXPECT_GT(stripes, 200) << "the flat map's image is on the cube";
  EXPECT_GT(differing, 200) << "the cylinder lays the stripes otherwise on the cube";
}

}  // namespace
