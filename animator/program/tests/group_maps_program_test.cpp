// A group's strength maps and dialog settings in the started program: maps
// made and copied in the group dialog, their names answered in the name
// dialog, a setting changed; the project saved, closed and opened again
// through the File menu keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/groups/group_dialog.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/shell/element_editor_services.h"
#include "base/object_list.h"
#include "framework/controls/check_box.h"
#include "framework/controls/list_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

struct SavedMap {
  std::string name;
  std::vector<std::uint8_t> bytes;
  bool on = true;
  bool operator==(const SavedMap&) const = default;
};

class GroupMapsProgram : public started_program::StartedProgram {
 protected:
  static std::vector<SavedMap> Maps(Element* group) {
    std::vector<SavedMap> out;
    for (Atlas::ObjectNode* n = Group_Record(group)->strengthMaps; n; n = Atlas::ObjectNodeNext(n)) {
      auto* e = static_cast<GroupMapEntry*>(n);
      out.push_back({e->name.CString(), e->data, (e->flags & 1u) != 0});
    }
    return out;
  }
  static void Press(std::int32_t id) { GroupDialog()->DoControl(GroupDialog()->ViewMngr().FindViewById(id)); }
};

TEST_F(GroupMapsProgram, TwoStrengthMapsAndAChangedSettingAreSavedAndOpenedAgain) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "maps.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  group_file::WriteCubeObjectFile(scratch_ / "box.fact", 2);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "box.fact").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(group, 0));
  ASSERT_TRUE(IsGroupDialogElement(group));

  // A new map under the offered name, then its copy under the name offered
  // for the copy.
  AnswerReturn();
  Press(78);
  auto* list = dynamic_cast<ListBox*>(GroupDialog()->ViewMngr().FindViewById(1061));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Maps(group).size(), 1u) << "the name dialog answered";
  list->SelectItem(0);
  AnswerReturn();
  Press(84);
  ASSERT_EQ(Maps(group).size(), 2u);
  // The copy painted down at its first vertex and switched off by its
  // check mark, and the fog box unticked.
  static_cast<GroupMapEntry*>(Atlas::ObjectNodeNext(Group_Record(group)->strengthMaps))->data[0] = 7;
  list->ClickMark(1, FWOutlineView::kHitCheck, FWRect(), 0);
  FWSetCheckBoxValue(GroupDialog(), 19, false, nullptr);
  Press(19);
  const std::vector<SavedMap> before = Maps(group);
  EXPECT_EQ(before[0].name, "Strength Map");
  EXPECT_EQ(before[1].name, "Strength Map copy");
  ASSERT_FALSE(before[1].bytes.empty());
  EXPECT_EQ(before[1].bytes[0], 7);
  EXPECT_TRUE(before[0].on);
  EXPECT_FALSE(before[1].on);
  ASSERT_TRUE(Group_GetSourceOptions(group) & 4u);

  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* reopened = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Maps(reopened), before);
  EXPECT_TRUE(Group_GetSourceOptions(reopened) & 4u) << "the fog box's bit";
  Menu(5);
}

}  // namespace
