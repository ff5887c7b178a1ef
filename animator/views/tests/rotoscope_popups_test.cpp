// The rotoscope control's mode menu: its resource and what a command does
// to the view element's mode.
#include "animator/views/rotoscope_popups.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window.h"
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
    // The kind is checked before anything is written, so for a light or a null element *out keeps
    // what the caller put there.
    if (!e || e->kind != kKindCamera) return false;
    *out = mode;
    return true;
  }
  // Modes run from 0 to 2. A refused call leaves mode as it was, which is what the out-of-range
  // commands are checked against.
  bool SetRotoscopeMode(Element* e, std::int32_t m) override {
    if (!e || e->kind != kKindCamera || m < 0 || m > 2) return false;
    mode = m;
    return true;
  }
  bool RotoscopeSources(const Element* e, std::vector<RotoscopeSourceChoice>* out) override {
    if (!e || e->kind != kKindCamera) return false;
    // The entries are blank; what the double supplies is their number, sourceCount.
    out->assign(std::size_t(sourceCount), RotoscopeSourceChoice{});
    return true;
  }
  // Index 0 stands for no picture and 1 to sourceCount for a source, hence the inclusive upper
  // bound. A negative index is not refused here, so command 0, which would give -1, has to be
  // turned down before it reaches this call.
  bool ChooseRotoscopeSource(Element* e, std::int32_t index) override {
    if (!e || e->kind != kKindCamera || index > sourceCount) return false;
    chosen = index;
    return true;
  }
  std::int32_t mode = 0;
  // The -1 differs from each value the cases expect, so the first case's 0 shows that the call
  // arrived.
  std::int32_t sourceCount = 3, chosen = -1;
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
    // The view element may still point at camera or light, which are members, so it is reset
    // before they are destroyed.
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
  // The commands give modes 2, 0 and 1 in turn. Ending on 1 rather than the initial 0 lets the
  // refusals below be told from a reset.
  for (std::int32_t command : {3, 1, 2}) {
    EXPECT_TRUE(RotoscopeModeChoose(command)) << command;
    EXPECT_EQ(backgrounds.mode, command - 1);
  }
  // Less one, these would be modes -1 and 3, just outside the range on either side.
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

// Command 1 turns the picture off, n the (n - 1)-th source; the window is
// told to drop its images and the project that it changed.
TEST_F(RotoscopePopupsTest, ASourceCommandShowsThatSourceAndMarksTheProjectChanged) {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  ASSERT_NE(FWReadMenuResource(512, table, count, nullptr, nullptr, true), nullptr);
  EXPECT_EQ(count, 1) << "the entry that turns the picture off; the sources are added";
  SetViewElement(&camera);
  // Discards what has been queued so far, so that each case below counts just its own changes.
  TakeChanges();
  struct Case {
    // The value expected after the command. The two refused cases expect 1, left there by command
    // 2 before them.
    std::int32_t command, chosen;
    bool taken;
  };
  for (const Case& c : {Case{1, 0, true}, {4, 3, true}, {2, 1, true}, {5, 1, false}, {0, 1, false}}) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RotoscopeSourceChoose(c.command), c.taken);
    EXPECT_EQ(backgrounds.chosen, c.chosen);
    const std::vector<PostedChange> changes = TakeChanges();
    if (!c.taken) {
      EXPECT_TRUE(changes.empty());
      continue;
    }
    // The order matters too: the camera's change comes first, then the project's.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].code, kChangeCameraDisplayMode);
    EXPECT_EQ(changes[0].object, reinterpret_cast<std::intptr_t>(&camera)) << "an object: the images are dropped";
    EXPECT_EQ(changes[1].code, kChangeModified);
  }
  SetViewElement(&light);
  EXPECT_FALSE(RotoscopeSourceChoose(1)) << "no sources to choose from";
  EXPECT_FALSE(RotoscopePopup(nullptr));
  ViewElement_Reset();
  EXPECT_FALSE(RotoscopePopup(nullptr));
}

}  // namespace
