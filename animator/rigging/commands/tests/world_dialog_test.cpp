// The world dialog, headless, on a new world: the fog fields' sign rule,
// the colour buttons that switch their part on, and the option word, fog
// curve and colour source undone through the scene's replay.
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/files/undo_transfers.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/world_record.h"
#include "animator/shell/dialog_notices.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogWorld;

class WorldDialogTest : public rigging_test::RiggingDialogTest {
 protected:
  void SetUp() override {
    RiggingDialogTest::SetUp();
    Worlds_Install();
    ASSERT_TRUE(WorldDialogCreate());
    ASSERT_NE(WorldDialog(), nullptr);
    WorldDialog_Install();
    world_ = Add(kKindWorld);
    ASSERT_NE(World_Record(world_), nullptr);
    ASSERT_TRUE(OpenInEditorSlot<WorldEditorTag>(world_));
    DeliverNotices();
    ASSERT_EQ(WorldDialog()->ShownElement(), world_);
  }
  void TearDown() override {
    WorldEditor::Install(nullptr);
    WorldDialogDestroy();
    RiggingDialogTest::TearDown();
  }
  static D& Dialog() { return *WorldDialog(); }
  static void Type(std::int32_t item, const char* text) {
    FWSetEditTextString(&Dialog(), item, FWStr<255>(text), nullptr);
    Dialog().HandleControl(Dialog().ViewMngr().FindViewById(item));
  }
  static void Click(std::int32_t item) { Dialog().DoControl(Dialog().ViewMngr().FindViewById(item)); }
  // The curve at time 0 (the current values wait for the scene's evaluation).
  double Value(std::int32_t id) const {
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(world_), id), &t, ValueTypeDouble, &v);
    return v;
  }
  std::uint32_t Colour(std::int32_t id) const {
    ChannelTiming t;
    t.mode = 2;
    std::uint8_t argb[4] = {};
    Channel_Evaluate(Channel_FindById(Element_GetChannels(world_), id), &t, ValueTypeColour, argb);
    return std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
  }
  WorldElement* W() const { return World_Record(world_); }

  Element* world_ = nullptr;
};

TEST_F(WorldDialogTest, FogFieldsTakeNoNegative) {
  Type(D::kFogStart, "7");
  ASSERT_EQ(Value(2100), 7.0);
  Type(D::kFogStart, "-5");
  EXPECT_EQ(Value(2100), 0.0);
  Type(D::kFogEnd, "20");
  EXPECT_EQ(Value(2110), 20.0);
  Type(D::kFogEndAmount, "0.5");
  EXPECT_EQ(Value(2130), 0.5);
  Undo_PerformStep();
  EXPECT_EQ(Value(2130), 1.0);
}

TEST_F(WorldDialogTest, AColourSwitchesItsPartOnInOneStep) {
  struct Case {
    const char* what;
    std::int32_t button, check, channel;
    std::int32_t bit;
  };
  const Case cases[] = {
      {"fog", D::kFogColour, D::kFogOn, 2140, 1},
      {"background", D::kBackgroundColour, D::kBackgroundOn, 2410, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t before = Colour(c.channel);
    ASSERT_EQ(W()->optionWord & c.bit, 0);
    const std::int32_t depth = Undo_Depth();
    FWSetColorButtonColor(&Dialog(), c.button, 0xFF808080, nullptr);
    Click(c.button);
    EXPECT_EQ(Colour(c.channel), 0xFF808080u);
    EXPECT_EQ(W()->optionWord & c.bit, c.bit);
    EXPECT_TRUE(FWGetCheckBoxValue(&Dialog(), c.check));
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    EXPECT_EQ(Colour(c.channel), before);
    EXPECT_EQ(W()->optionWord & c.bit, 0);
  }
}

TEST_F(WorldDialogTest, RecordFieldsUndo) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<std::int32_t()> read;
  };
  auto popup = [](std::int32_t item, std::int32_t entry) {
    FWSetPopupValue(&Dialog(), item, entry, nullptr);
    Click(item);
  };
  auto check = [](std::int32_t item) {
    FWSetCheckBoxValue(&Dialog(), item, true, nullptr);
    Click(item);
  };
  const Case cases[] = {
      {"fog on", [&] { check(D::kFogOn); }, [this] { return W()->optionWord; }},
      {"background on", [&] { check(D::kBackgroundOn); }, [this] { return W()->optionWord; }},
      {"fog curve", [&] { popup(D::kFogType, 3); }, [this] { return std::int32_t(W()->fogType); }},
      {"colour source", [&] { popup(D::kFogColourSource, 2); }, [this] { return std::int32_t(W()->fogColourSource); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = c.read();
    c.change();
    EXPECT_NE(c.read(), before);
    Undo_PerformStep();
    EXPECT_EQ(c.read(), before);
  }
}

}  // namespace
