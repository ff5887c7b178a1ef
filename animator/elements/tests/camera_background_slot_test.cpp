// A camera's background source as the camera window sees it: the footage
// of its match-move record, else its first rotoscope layer.
#include <gtest/gtest.h>

#include <memory>

#include "animator/elements/camera_background_services.h"
#include "animator/elements/camera_background_slot.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/light_record/rotoscope_layer_record.h"
#include "animator/elements/match_move_record.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/materials/texture_map_record.h"

namespace {

using camera_test::CameraTest;

class CameraBackgroundSlotTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    CameraBackgrounds_Install();
  }
  void TearDown() override {
    CameraBackgrounds::Install(nullptr);
    CameraTest::TearDown();
  }
};

TEST_F(CameraBackgroundSlotTest, TheMatchMoveFootageComesBeforeTheLayersAndFillsTheFrame) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  ASSERT_NE(slot, nullptr);
  CameraElement* camera = NewCamera();
  const FWRect frame(77, 20, 423, 280);
  FWRect image(1, 1, 1, 1), placed(1, 1, 1, 1);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), 0) << "no source";
  EXPECT_EQ(image, FWRect(1, 1, 1, 1)) << "untouched";
  EXPECT_EQ(slot->CameraMatchMove(camera), nullptr);
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), nullptr);

  RotoscopeLayer* layer = RotoscopeLayerCreate(camera, 2);
  layer->imageRect = FWRect(0, 0, 640, 480);
  layer->scaleX = 0.5;
  camera->rotoscopeLayers = RotoscopeLayerInsert(camera->rotoscopeLayers, layer, nullptr);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundLayer);
  EXPECT_EQ(image, layer->imageRect);
  EXPECT_EQ(placed.Width(), frame.Width() / 2) << "the layer places itself";
  EXPECT_EQ(slot->CameraRotoscopeLayer(camera), layer);

  camera->matchMove = std::make_unique<MatchMoveRecord>();
  camera->matchMove->rect = FWRect(0, 0, 720, 486);
  EXPECT_EQ(slot->CameraBackgroundRects(camera, 0, frame, &image, &placed), kBackgroundMatchMove);
  EXPECT_EQ(image, FWRect(0, 0, 720, 486));
  EXPECT_EQ(placed, frame);
  EXPECT_EQ(slot->CameraMatchMove(camera), camera->matchMove.get());
  EXPECT_EQ(slot->CameraBackgroundRects(nullptr, 0, frame, &image, &placed), 0) << "no camera";
}

// A background map record: its image file shown, drawn for the view when
// it is of the projected forms and the camera does not show it in mode 1.
TEST_F(CameraBackgroundSlotTest, ABackgroundMapGivesItsFileAndIsDrawnForTheViewInItsProjectedForms) {
  CameraBackgroundServices* slot = CameraBackgrounds::Get();
  CameraElement* camera = NewCamera();
  VideoImage::Vid_FileLocator file;
  std::int32_t mode = -1;
  bool drawnForView = true;
  EXPECT_FALSE(slot->ViewElementMap(camera, &file, &mode, &drawnForView)) << "no picture source";
  EXPECT_FALSE(slot->CameraBackgroundViewDependent(camera));

  auto map = std::make_unique<TextureMapRecord>();
  Atlas::ObjectNodeInit(map.get(), kObjectTextureMap, 0);
  map->images[0] = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/scratch/plate.png"));
  camera->pictureSource = map.get();
  struct Case {
    std::int16_t type;
    std::int32_t pictureMode;
    bool drawnForView;
  };
  for (const Case& c : {Case{0, 0, false}, {20, 0, false}, {21, 0, true}, {22, 2, true}, {23, 0, true},
                        {24, 0, false}, {21, 1, false}, {23, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.type) + " in mode " + std::to_string(c.pictureMode));
    map->settings.usageType = c.type;
    camera->pictureMode = c.pictureMode;
    ASSERT_TRUE(slot->ViewElementMap(camera, &file, &mode, &drawnForView));
    EXPECT_TRUE(file == map->images[0]);
    EXPECT_EQ(mode, c.pictureMode);
    EXPECT_EQ(drawnForView, c.drawnForView);
    EXPECT_EQ(slot->CameraBackgroundViewDependent(camera), c.drawnForView);
  }
  // Another object as the picture source is no map.
  Atlas::ObjectNode other;
  Atlas::ObjectNodeInit(&other, 15, 0);
  camera->pictureSource = &other;
  EXPECT_FALSE(slot->ViewElementMap(camera, &file, &mode, &drawnForView));
  EXPECT_FALSE(slot->CameraBackgroundViewDependent(camera));
  camera->pictureSource = nullptr;
}

}  // namespace
