// The strength palette in the started program: the group dialog's button
// shows it with the chosen map, its fill (answered in the value dialog) and
// invert change the map, and "W" switches it off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/groups/group_dialog.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/palette_key_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/display/mesh/display_mesh.h"
#include "framework/event.h"
#include "framework/controls/list_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

class StrengthPaletteProgram : public started_program::StartedProgram {
 protected:
  static void Press(FWWindow* window, std::int32_t id) { window->DoControl(window->ViewMngr().FindViewById(id)); }
  // A click of the pointer in a view window at a point of the window.
  static void PressInView(TWWindowView* view, FWPoint at) {
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    FWPoint global = at;
    view->LocalToGlobal(global);
    const FWPixelPoint screen = ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{global.h, global.v});
    ws.ScriptPointer({FWPointerState{screen, true}, FWPointerState{screen, true}, FWPointerState{screen, false}});
    FWEvent press(kMouseDownEvent, view, 0);
    press.where = at;
    press.globalWhere = global;
    view->DoMouseDown(&press);
    ws.EndPointerScript();
  }
};

TEST_F(StrengthPaletteProgram, TheGroupDialogShowsTheMapInThePaletteWhichFillsAndInvertsIt) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "strength.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(group, 0));

  TWPaletteStrength* palette = GetStrengthPalette();
  ASSERT_NE(palette, nullptr) << "made at start-up";
  EXPECT_FALSE(palette->IsVisible());
  AnswerReturn();
  Press(GroupDialog(), 78);  // a new map
  auto* list = dynamic_cast<ListBox*>(GroupDialog()->ViewMngr().FindViewById(1061));
  ASSERT_NE(list, nullptr);
  list->SelectItem(0);
  Press(GroupDialog(), 80);  // show it in the palette
  auto* map = static_cast<GroupMapEntry*>(Group_Record(group)->strengthMaps);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_EQ(palette->map, map);
  ASSERT_FALSE(map->data.empty());

  Press(palette, 12);  // invert: a new map is full, so it empties
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(map->data.size(), 0));
  AnswerReturn();      // the fill's proposed 100 per cent
  Press(palette, 13);
  EXPECT_EQ(map->data, std::vector<std::uint8_t>(map->data.size(), 255));

  PaletteKeys::Get()->StrengthPalette_ToggleActive();
  EXPECT_FALSE(palette->active);
  PaletteKeys::Get()->StrengthPalette_ToggleActive();
  EXPECT_TRUE(palette->active);

  // A stroke in the front view at the corner x = y = 1 paints strength 0
  // there (front and back alike, culling off) and nowhere else.
  TWWindowView* front = FindTWWindowViewByKind(3);
  ASSERT_NE(front, nullptr);
  StrengthPaletteSetStrength(palette, 0);
  StrengthPaletteSetRadius(palette, 3);
  palette->cullFaces = false;
  // Zoomed so that the cube fills a good part of the view.
  front->GetViewSet().Record(front->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 40);
  ASSERT_TRUE(front->GetShadeRec().DrawComplete(front->GetViewSet(), nullptr, front->GetKind(), front->GetViewOptions()));
  const double corner[3] = {1, 1, 1};
  double h = 0, v = 0;
  front->GetViewSet().Current().PointToWindow(&h, &v, corner);
  FWPoint at;
  at.Set(int(std::lround(h)), int(std::lround(v)));
  ASSERT_TRUE(front->GetDrawArea().Contains(at));
  PressInView(front, at);
  const VertexList* vertices = Group_GetModel(group)->vertices.get();
  ASSERT_EQ(std::size_t(vertices->Count()), map->data.size());
  int painted = 0;
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    double p[4];
    vertices->Get(i, p);
    const bool under = std::abs(p[0] - 1) < 1e-3 && std::abs(p[1] - 1) < 1e-3;
    painted += under;
    EXPECT_EQ(map->data[std::size_t(i)], under ? 0 : 255) << i << " at " << p[0] << "," << p[1] << "," << p[2] << " pressed " << at.h << "," << at.v;
  }
  EXPECT_GT(painted, 0);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

}  // namespace
