// The rotoscope control's mode menu: its resource and what a command does
// to the view element's mode.
#include "animator/views/rotoscope_popups.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/view_element.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"

namespace {

// A camera's mode kept here; other kinds have none.
class ModeDouble : public CameraBackgroundServices {
 public:
  std::int32_t CameraBackgroundRects(const Element*, double, const FWRect&, FWRect*, FWRect*) override { return 0; }
  const MatchMoveRecord* CameraMatchMove(const Element*) override { return nullptr; }
  const RotoscopeLayer* CameraRotoscopeLayer(const Element*) override { return nullptr; }
  bool RotoscopeMode(const Element* e, std::int32_t* out) override {
    if (!e || e->kind != kKindCamera) return false;
    *out = mode;
    return true;
  }
  bool SetRotoscopeMode(Element* e, std::int32_t m) override {
    if (!e || e->kind != kKindCamera || m < 0 || m > 2) return false;
    mode = m;
    return true;
  }
  std::int32_t mode = 0;
};

class RotoscopePopupsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    CameraBackgrounds::Install(&backgrounds);
    camera.kind = kKindCamera;
    light.kind = kKindLight;
  }
  void TearDown() override {
    ViewElement_Reset();
    CameraBackgrounds::Install(nullptr);
    ViewsTest::TearDown();
  }
  ModeDouble backgrounds;
  Element camera, light;
};

TEST_F(RotoscopePopupsTest, ACommandGivesTheViewElementsCameraItsMode) {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  ASSERT_NE(FWReadMenuResource(511, table, count, nullptr, nullptr, true), nullptr);
  EXPECT_EQ(count, 3) << "one entry a mode";
  SetViewElement(&camera);
  for (std::int32_t command : {3, 1, 2}) {
    EXPECT_TRUE(RotoscopeModeChoose(command)) << command;
    EXPECT_EQ(backgrounds.mode, command - 1);
  }
  for (std::int32_t command : {0, 4}) {
    EXPECT_FALSE(RotoscopeModeChoose(command)) << command;
    EXPECT_EQ(backgrounds.mode, 1);
  }
  SetViewElement(&light);
  EXPECT_FALSE(RotoscopeModeChoose(1)) << "a light has no mode";
  EXPECT_FALSE(RotoscopePopupB(nullptr)) << "nor a menu";
  ViewElement_Reset();
  EXPECT_FALSE(RotoscopeModeChoose(1));
  EXPECT_FALSE(RotoscopePopupB(nullptr)) << "no view element, no menu";
  EXPECT_EQ(backgrounds.mode, 1);
}

}  // namespace
