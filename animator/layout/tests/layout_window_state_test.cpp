// The layout window taking its state back from a project: values it has no
// room for leave its own.
#include "animator/layout/layout_window_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/files/layout_state_chunks.h"
#include "animator/layout/tests/layout_test_support.h"
#include "framework/headless/headless_window_system.h"

namespace layout_test {
namespace {

class LayoutWindowStateTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    LayoutWindowState_Install();
    OpenWindow();
  }
  void TearDown() override {
    CloseWindow();
    LayoutStateOwner::Install(nullptr);
    LayoutTest::TearDown();
    FWSetWindowSystem(nullptr);
  }
  // Pane 1 stored with the given rectangle; its width afterwards.
  std::int32_t WidthAfterApplying(const FWRect& stored) {
    LayoutStateServices* owner = LayoutStateOwner::Get();
    LayoutStateRecord state = owner->GatherLayoutState();
    for (LayoutStateRow& row : state.rows)
      if (row.id == Model()->grid.panes[1].id) row.rect = stored;
    owner->ApplyLayoutState(state);
    return Model()->grid.panes[1].rect.Width();
  }
};

TEST_F(LayoutWindowStateTest, AStoredPaneWidthIsTakenOnlyWhereTheWindowHoldsIt) {
  const struct {
    const char* name;
    FWRect frame;
    FWRect stored;
    bool taken;
  } cases[] = {
      {"inside the frame", FWRect(0, 0, 600, 400), FWRect(0, 20, 80, 300), true},
      {"wider than the frame", FWRect(0, 0, 600, 400), FWRect(0, 20, 700, 300), false},
      {"from one 16-bit end to the other", FWRect(0, 0, 600, 400), FWRect(-32767, 20, 32767, 300), false},
      {"turned inside out", FWRect(0, 0, 600, 400), FWRect(300, 20, -300, 300), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceGrid(FWRect(0, 0, 600, 400));
    Model()->grid.frame = c.frame;
    const std::int32_t before = Model()->grid.panes[1].rect.Width();
    const std::int32_t after = WidthAfterApplying(c.stored);
    if (c.taken) {
      EXPECT_EQ(after, c.stored.Width());
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_GE(Model()->grid.panes[1].rect.right, Model()->grid.panes[1].rect.left);
  }
}

}  // namespace
}  // namespace layout_test
