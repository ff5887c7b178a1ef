// The strength brush in a 3-D view: a drag over a group's vertices paints
// the palette's map where the user pressed, as one undo step; the context
// drags change the radius and strength; an inactive palette leaves the
// press to the view.
#include "animator/palettes/strength/strength_view_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "animator/groups/tests/strength_fixture.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "framework/event.h"

namespace {

class StrengthViewBrush : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    StrengthViewBrush_Install(true);
    palette = StrengthPaletteCreate();
    ASSERT_NE(palette, nullptr);
    // A front view at 10 pixels a unit: the grid's vertices lie 10 apart
    // on the view's middle row.
    view = MakeShownView(3, 10, 10, 400, 300);
    ViewRecord& r = view->GetViewSet().Record(view->GetCurrentViewIndex());
    r.SetOriginAndScale(0, 0, 10);
    ASSERT_TRUE(view->GetShadeRec().DrawComplete(view->GetViewSet(), nullptr, view->GetKind(), view->GetViewOptions()));
    group.AddGrid(11, 1, -5, 0);
    map = group.Map(std::uint8_t(0));
    palette->Show();
    StrengthPaletteSetMap(palette, map);
    palette->strength = 100;
    palette->radius = 4;
    Pump();
    TakeChanges();
  }
  void TearDown() override {
    StrengthViewBrush_Install(false);
    CursorIdlers_Remove(kBrushIdlerCode);
    ViewsTest::TearDown();
  }
  // Where the user sees vertex i of the grid.
  FWPoint Seen(int i) {
    const double p[3] = {double(i - 5), 0, 0};
    double h = 0, v = 0;
    view->GetViewSet().Current().PointToWindow(&h, &v, p);
    return FWPoint(std::int16_t(std::lround(v)), std::int16_t(std::lround(h)));
  }
  // A press at `from`, the pointer moved to `to` and released there.
  bool Drag(FWPoint from, FWPoint to, std::uint16_t modifiers) {
    std::vector<FWPointerState> script{PointerAt(view, from.h, from.v, true)};
    for (int i = 1; i <= 10; ++i)
      script.push_back(PointerAt(view, from.h + (to.h - from.h) * i / 10, from.v + (to.v - from.v) * i / 10, true));
    // Held at the end a while: each poll of the button and of the place
    // takes a state of the script.
    for (int i = 0; i < 6; ++i) script.push_back(PointerAt(view, to.h, to.v, true));
    script.push_back(PointerAt(view, to.h, to.v, false));
    ws->ScriptPointer(script);
    FWEvent e(kMouseDownEvent, view, modifiers);
    e.where = from;
    FWPoint global = from;
    view->LocalToGlobal(global);
    e.globalWhere = global;
    const bool handled = view->DoMouseDown(&e);
    ws->EndPointerScript();
    return handled;
  }

  StrengthUndoLog undo;
  StrengthGroup group;
  TWPaletteStrength* palette = nullptr;
  TWWindowView* view = nullptr;
  GroupMapEntry* map = nullptr;
};

TEST_F(StrengthViewBrush, ADragPaintsTheVerticesUnderItAsOneUndoStep) {
  palette->strength = 50;
  auto* brush = static_cast<BrushIdler*>(CursorIdlers_Find(kBrushIdlerCode));
  ASSERT_NE(brush, nullptr);
  brush->window = view;  // the circle shown over the view
  ASSERT_TRUE(Drag(Seen(2), Seen(4), 0));
  EXPECT_EQ(brush->window, nullptr) << "the circle came off before the view was drawn again";
  EXPECT_EQ(brush->cursor, Seen(4)) << "where the stroke ended";
  EXPECT_FALSE(brush->suspended);
  const std::vector<std::uint8_t> painted{0, 0, 127, 127, 127, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(map->data, painted);
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].object, map);
  EXPECT_EQ(undo.records[0].field, kFieldEntryBytes);
  EXPECT_EQ(undo.records[0].bytes, std::vector<std::uint8_t>(11, 0)) << "the map before the stroke";
  bool posted = false;
  for (const PostedChange& c : TakeChanges()) posted |= c.code == 1 && c.mask == 0x7fffff00u;
  EXPECT_TRUE(posted);
  EXPECT_EQ(view->GetShadeRec().GetOverlayProc(), nullptr) << "the view's overlay is put back";
}

// With face culling on, only the vertices whose normals face the view are
// painted; with it off, every vertex under the stroke.
TEST_F(StrengthViewBrush, CullingLeavesTheVerticesFacingAwayFromTheView) {
  group.SetNormals({{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1},
                    {0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}});
  palette->strength = 100;
  palette->cullFaces = true;
  ASSERT_TRUE(Drag(Seen(0), Seen(10), 0));
  const std::uint8_t facing = map->data[0];
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(map->data[i], i % 2 == 0 ? facing : 255 - facing) << i;
  palette->cullFaces = false;
  ASSERT_TRUE(Drag(Seen(0), Seen(10), 0));
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(11, 255));
}

// Context and Shift drags the radius by the vertical travel, context and
// Control the strength; neither paints.
TEST_F(StrengthViewBrush, ContextDragsSetTheRadiusAndTheStrength) {
  const FWPoint at = Seen(5);
  ASSERT_TRUE(Drag(at, FWPoint(std::int16_t(at.v + 6), at.h), kContextModifier | kShiftModifier));
  EXPECT_EQ(palette->radius, 10);
  ASSERT_TRUE(Drag(at, FWPoint(std::int16_t(at.v - 20), at.h), kContextModifier | kShiftModifier));
  EXPECT_EQ(palette->radius, 1) << "never below one pixel";
  palette->strength = 40;
  ASSERT_TRUE(Drag(at, FWPoint(std::int16_t(at.v + 25), at.h), kContextModifier | kControlModifier));
  EXPECT_NEAR(palette->strength, 65, 1e-3);
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(11, 0));
  EXPECT_TRUE(undo.records.empty());
}

// Undo that cannot record throws out of the stroke: the view keeps no
// overlay of the stroke's, and the circle follows the mouse again.
TEST_F(StrengthViewBrush, AStrokeThatThrowsPutsTheViewBack) {
  struct FullUndo : StrengthUndoLog {
    void Undo_RecordObject(Atlas::ObjectNode*, std::int32_t, std::int32_t, const void*) override {
      throw std::bad_alloc();
    }
  } full;
  palette->strength = 50;
  EXPECT_THROW(Drag(Seen(2), Seen(4), 0), std::bad_alloc);
  ws->EndPointerScript();
  EXPECT_EQ(view->GetShadeRec().GetOverlayProc(), nullptr);
  auto* brush = static_cast<BrushIdler*>(CursorIdlers_Find(kBrushIdlerCode));
  ASSERT_NE(brush, nullptr);
  EXPECT_FALSE(brush->suspended);
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(11, 0));
}

// Inactive ("W"), hidden, or holding an image map: the press is the view's.
TEST_F(StrengthViewBrush, WithoutAnActivePaletteThePressIsLeftToTheView) {
  StrengthPaletteSetActive(palette, false);
  Drag(Seen(5), Seen(5), 0);
  StrengthPaletteSetActive(palette, true);
  palette->Hide();
  Drag(Seen(5), Seen(5), 0);
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(11, 0));
  EXPECT_TRUE(undo.records.empty());
}

}  // namespace
