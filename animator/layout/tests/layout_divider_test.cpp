// Dragging the divider between two panes, on the scripted pointer.
#include "animator/layout/layout_hits.h"
#include "animator/layout/tests/layout_test_support.h"

namespace layout_test {
namespace {

class DividerTest : public LayoutDragTest {
 protected:
  void SetUp() override {
    LayoutDragTest::SetUp();
    Left().rect = FWRect(50, 40, 199, 300);
    Left().sizeLimits = FWRect(30, 0, -1, 0);  // minimum 30, no maximum
    TimeBarPane().sizeLimits = FWRect(40, 0, -1, 0);
  }
  LayoutPane& Left() { return Model()->grid.panes[2]; }
  bool Drag(std::int16_t to) {
    Left().rect.right = 199;
    TimeBarPane().rect.left = 200;
    Script(FWPoint(100, 199), {FWPoint(100, std::int16_t((199 + to) / 2)), FWPoint(100, to)});
    return Layout_DragDivider(Model(), nullptr, nullptr, FWPoint(100, 199), 2, 3);
  }
};

TEST_F(DividerTest, TheDividerMovesAndSnapsAtItsLimits) {
  struct Case {
    std::int16_t to;
    std::int16_t maximum;
    std::int16_t edge;
  };
  const Case cases[] = {
      {150, -1, 150},  // free
      {60, -1, 52},    // under the left pane's minimum: it closes to 2 pixels
      {690, -1, 697},  // past the right pane's minimum: 3 pixels before its edge
      {690, 300, 350}, // but never past the left pane's maximum width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Left().sizeLimits.right = c.maximum;
    ASSERT_TRUE(Drag(c.to));
    EXPECT_EQ(Left().rect.right, c.edge);
    EXPECT_EQ(TimeBarPane().rect.left, c.edge + 1);
  }
  // A release before the mouse moves, or back where it began, moves nothing.
  Script(FWPoint(100, 199), {});
  EXPECT_FALSE(Layout_DragDivider(Model(), nullptr, nullptr, FWPoint(100, 199), 2, 3));
  EXPECT_FALSE(Layout_DragDivider(Model(), nullptr, nullptr, FWPoint(100, 199), 2, 9));
}

}  // namespace
}  // namespace layout_test
