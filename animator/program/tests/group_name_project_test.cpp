// Imported models renamed in the running program keep the names the user
// gave them through a save and an open: opening a project reads each model
// file's header again, and that header's name is the file's, not the user's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/files/project_state.h"
#include "simulation_road.h"
#include "started_program.h"

namespace {

class GroupNameProject : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    files_.next = (scratch_ / "named.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
  }
  void TearDown() override {
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  static std::vector<std::string> GroupNames() {
    std::vector<std::string> names;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Atlas::ObjectNodeKind(e) == kKindGroup) names.push_back(Element_NameString(e).CString());
    return names;
  }
};

TEST_F(GroupNameProject, RenamedImportedGroupsKeepTheirNamesThroughSaveAndOpen) {
  // A plain name, one cut to the element's 31 bytes, one with characters
  // outside ASCII (carried by 'unom' too), and one left as
  // imported (the model file's own name).
  const std::vector<std::string> given = {"floor", "a box whose name is longer than the field",
                                          "Würfel ünter", ""};
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string file = "model" + std::to_string(i);
    Element* group = simulation_road::ImportBox(scratch_ / (file + ".fact"), {1, 2, 3});
    ASSERT_NE(group, nullptr);
    if (!given[i].empty()) Element_SetName(group, FWDynamicString(given[i].c_str()));
    expected.push_back(Element_NameString(group).CString());
  }
  ASSERT_EQ(GroupNames(), expected);
  EXPECT_EQ(expected[0], "floor");

  const std::string project = files_.next;
  Menu(9);  // Save
  Menu(5);  // Close
  EXPECT_TRUE(GroupNames().empty());
  files_.next = project;
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  EXPECT_EQ(GroupNames(), expected);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
}

}  // namespace
