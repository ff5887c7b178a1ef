// The strength palette in the started program: the group dialog's button
// shows it with the chosen map, its fill (answered in the value dialog) and
// invert change the map, and "W" switches it off and on.
#include <gtest/gtest.h>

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
#include "framework/controls/list_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

class StrengthPaletteProgram : public started_program::StartedProgram {
 protected:
  static void Press(FWWindow* window, std::int32_t id) { window->DoControl(window->ViewMngr().FindViewById(id)); }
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
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

}  // namespace
