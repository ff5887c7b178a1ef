// The texture dialog in the running program: opened on a group's map it
// shows the map's values, its projection popup turns the flat map into a
// cylinder, and the project saved and opened again keeps the cylinder with
// its three channels and renders otherwise than the flat map did; on a flat
// square the preview of its fitted cylinder shows the renderer's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/tests/recording_engine.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/files/project_operations.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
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
  // A colour map of a width x height PNG at `image`, each column x of it
  // coloured (blue, green, red) = colour(x), fitted flat onto the group.
  static MapRecord* AddFittedMap(Element* group, const fs::path& image, int width, int height,
                                 const std::function<std::array<std::uint8_t, 3>(int)>& colour) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::array<std::uint8_t, 3> c = colour(x);
        std::copy(c.begin(), c.end(), &pixels[(std::size_t(y) * width + std::size_t(x)) * 4]);
      }
    std::string error;
    EXPECT_TRUE(FWWritePngBGRA(image.string(), pixels.data(), width, height, width * 4, error)) << error;
    MapRecord* map = MapRecordCreate(group, 1, 1, 5, 3, nullptr);
    Atlas::FS_Locator png(image.c_str());
    png.SetKind(Atlas::MakeFourCC("PNGf"));
    map->imageFile = png;
    map->imageRect = map->cropRect = FWRect(0, 0, width, height);
    Element_SetTextureMaps(group, Atlas::ListAppend(Element_GetTextureMaps(group), map));
    EXPECT_TRUE(MapRecordCreateChannels(*map, false));
    EXPECT_EQ(MapRecordFit(*map), 1);
    return map;
  }
  bool made_ = false;
};

TEST_F(TextureDialogInProgram, AGroupsFlatMapBecomesACylinderThatTheReopenedProjectKeeps) {
  Element* cube = Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  ASSERT_NE(cube, nullptr);
  // Stripes of red and blue, 32 pixels wide: any change of projection moves them.
  MapRecord* map = AddFittedMap(cube, folder_ / "checker.png", 256, 128, [](int x) {
    const bool red = (x / 32) % 2 == 0;
    return std::array<std::uint8_t, 3>{std::uint8_t(red ? 0 : 255), 0, std::uint8_t(red ? 255 : 0)};
  });
  if (HasFailure()) return;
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

// A 64 x 32 picture, blue but for a green band over its middle columns
// (24 to 39).
bool InTheBand(double u) {
  const double column = (u - std::floor(u)) * 64;
  return column >= 24 && column < 40;
}

// The colour the texture dialog's preview gives the square's point (x, 0,
// z): the coordinates its drawing hands the engine, interpolated over the
// drawn triangle that holds the point.  -1 off every triangle, else 1 for
// the band, 0 for the blue.
int PreviewBandAt(const drawer_test::RecordingEngine& engine, double x, double z) {
  for (const auto& draw : engine.draws) {
    const std::size_t per = std::size_t(draw.kind);
    for (std::size_t i = 0; i + per <= draw.indices.size(); i += per)
      for (std::size_t k = 1; k + 1 < per; ++k) {
        const std::uint32_t t[3] = {draw.indices[i], draw.indices[i + k], draw.indices[i + k + 1]};
        auto px = [&](int c) { return double(engine.vertexArray[3 * t[c]]); };
        auto pz = [&](int c) { return double(engine.vertexArray[3 * t[c] + 2]); };
        const double d = (pz(1) - pz(2)) * (px(0) - px(2)) + (px(2) - px(1)) * (pz(0) - pz(2));
        if (std::fabs(d) < 1e-9) continue;
        const double a = ((pz(1) - pz(2)) * (x - px(2)) + (px(2) - px(1)) * (z - pz(2))) / d;
        const double b = ((pz(2) - pz(0)) * (x - px(2)) + (px(0) - px(2)) * (z - pz(2))) / d;
        if (a < 0 || b < 0 || a + b > 1) continue;
        const std::vector<float>& uv = engine.texCoords[0];
        return InTheBand(a * uv[3 * t[0]] + b * uv[3 * t[1]] + (1 - a - b) * uv[3 * t[2]]) ? 1 : 0;
      }
  }
  return -1;
}

// A flat square on the ground takes a cylinder fitted about an axis in its
// own plane: every point on one side of the axis is seen from it at one
// angle, so the renderer lays one column of the picture over each half.
// The dialog's preview of the same map shows the same colours there.
TEST_F(TextureDialogInProgram, ThePreviewOfAFlatSquaresFittedCylinderShowsTheRenderersColours) {
  Element* square = Import("square.fact", [](const fs::path& file) { group_file::WriteSquareObjectFile(file, 100, 0); });
  ASSERT_NE(square, nullptr);
  MapRecord* map = AddFittedMap(square, folder_ / "band.png", 64, 32, [](int x) {
    const bool band = InTheBand((x + 0.5) / 64);
    return std::array<std::uint8_t, 3>{std::uint8_t(band ? 0 : 255), std::uint8_t(band ? 255 : 0), 0};
  });
  if (HasFailure()) return;
  TextureDialog_OpenForMap(map);
  DFWDialogTexture* d = TextureDialog();
  ASSERT_NE(d, nullptr);
  auto* projection = dynamic_cast<Popup*>(d->ViewMngr().FindViewById(9));
  ASSERT_NE(projection, nullptr);
  projection->SelectItem(1);  // cylinder, fitted anew
  d->DoControl(projection);
  ASSERT_EQ(map->projection, 2);

  // The preview's layer as the dialog sets it for its texel.
  Atlas::Matrix4 toTexture;
  double sizes[3] = {1, 1, 1}, amount = 1;
  TextureSpaceTransform(map->owner, *map, MapTime(), nullptr, nullptr, &toTexture, sizes, &amount, false);
  // The square's own mesh, as the preview draws it.
  GroupDisplayMesh* mesh = Group_GetModel(square);
  ASSERT_TRUE(mesh && mesh->vertices && mesh->faceSet);
  drawer_test::RecordingEngine preview;
  preview.cullMode = 0;
  GeometryDrawer drawer(&preview, true);
  drawer.vertices = mesh->vertices.get();
  drawer.polygons = mesh->faceSet.get();
  drawer.AppendProjection();
  const float layer[3] = {float(sizes[0]), float(sizes[1]), float(sizes[2])};
  ASSERT_TRUE(drawer.SetProjectionForMapCode(map->projection, toTexture, MapRecordTexelMode(*map), layer, false));
  ASSERT_TRUE(drawer.Draw(8));
  TextureDialog_Hide();

  UseTestOutput();
  gProjectTime.rangeMode = 3;  // the current frame alone
  SwitchMaps(true);
  AimCameraAtOrigin();
  SetThree(Element_FirstOfKind(kKindCamera), 1010, 0, 260, 1);  // above the square
  const rendered_scene::Rgb picture = RenderFrameZero();
  ASSERT_EQ(picture.width, 320);
  // The square is what the map colours; the background is dark.
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y)[1] + picture.At(x, y)[2] > 100) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GT(right - left, 60) << "the square is in the picture";
  // Points off the axis (x = 0) and off the square's edges.  The grid is
  // the same turned or mirrored, so how the camera turns the square does
  // not matter.  The cylinder's half turn spans the picture, so the angles
  // of the two halves, a quarter turn either way, both meet its middle.
  for (const double x : {-40.0, -25.0, -12.0, 12.0, 25.0, 40.0})
    for (const double z : {-40.0, -25.0, -12.0, 12.0, 25.0, 40.0}) {
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
      const std::uint8_t* p = picture.At(left + int((x + 50) / 100 * (right - left)),
                                         top + int((z + 50) / 100 * (bottom - top)));
      const bool band = p[1] > 150 && p[2] < 100;
      EXPECT_TRUE(band) << "rendered " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
      EXPECT_EQ(PreviewBandAt(preview, x, z), band ? 1 : 0) << "the preview";
    }
}

}  // namespace
