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

}  // namespace
