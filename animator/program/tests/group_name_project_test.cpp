// Imported models changed in the running program keep what the user gave
// them (name, shown, samples, flag word) through a save and an open: opening
// a project reads each model file's header again, and that header holds the
// file's values, not the user's.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/files/project_state.h"
#include "simulation_road.h"
#include "started_program.h"

namespace {

// Every test starts in a new, open project at files_.next and may itself close and reopen it;
// TearDown closes whatever is open then and deletes the application before the base class cleans
// up.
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
  // Names come in the order of the element list, so comparing two results checks the order of the
  // groups as well as their text.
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
  // Filled with names read back from the elements, not with `given`. The second name has 41 bytes
  // and is shortened when set, and the empty entry stands for a name known only after the import.
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string file = "model" + std::to_string(i);
    Element* group = simulation_road::ImportBox(scratch_ / (file + ".fact"), {1, 2, 3});
    ASSERT_NE(group, nullptr);
    // An empty entry skips the rename, which leaves the name the import gave.
    if (!given[i].empty()) Element_SetName(group, FWDynamicString(given[i].c_str()));
    expected.push_back(Element_NameString(group).CString());
  }
  // Shows that the list holds the groups in import order before the save, so a difference after
  // the open comes from the save or the open.
  ASSERT_EQ(GroupNames(), expected);
  // Guards the test itself: if setting a name did nothing, `expected` would hold the imported
  // names and the later comparison would prove nothing.
  EXPECT_EQ(expected[0], "floor");

  // The path is kept here and set again before the open, so the open does not depend on what the
  // menu commands between leave in files_.next.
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

// What the project stores of a group that its model file's header also holds.
struct HeldSettings {
  bool shown = false;
  std::int16_t samples = 0;
  std::uint32_t flagWord = 0;
  std::uint32_t optionWord = 0;
  bool operator==(const HeldSettings&) const = default;
};

// Visibility is read from the element, the other three values from the source part of the group's
// record. The result is a plain copy and stays usable after the group is gone.
HeldSettings HeldSettingsOf(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return {Element_IsVisible(group), g->source.samples, g->source.flagWord, g->source.optionWord};
}

TEST_F(GroupNameProject, ImportedGroupsKeepTheirShownSamplesAndFlagsThroughSaveAndOpen) {
  struct Change {
    const char* what;
    void (*apply)(Element*);
  };
  // The first entry changes nothing and serves as the baseline. The others each touch one value,
  // so a failure names the setting that was lost; the two flag cases set 0x40000 and 0x8000 in the
  // flag word, the fog case sets 4 in the option word.
  const Change changes[] = {
      {"left as imported", [](Element*) {}},
      {"hidden", [](Element* e) { Element_SetVisible(e, false); }},
      {"no samples", [](Element* e) { Group_Record(e)->source.samples = 0; }},
      {"four samples", [](Element* e) { Group_Record(e)->source.samples = 4; }},
      {"single sided (flag bit 18)", [](Element* e) { Group_Record(e)->source.flagWord |= 1u << 18; }},
      {"flag bit 15", [](Element* e) { Group_Record(e)->source.flagWord |= 1u << 15; }},
      {"left out of the fog", [](Element* e) { Group_Record(e)->source.optionWord |= 1u << 2; }},
  };
  std::vector<Element*> groups;
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    Element* group = simulation_road::ImportBox(scratch_ / ("held" + std::to_string(i) + ".fact"), {1, 1, 1});
    ASSERT_NE(group, nullptr);
    groups.push_back(group);
  }
  // Taken before any change is applied. All boxes are imported with the same size, so the first
  // one stands for the imported values of the rest.
  const HeldSettings imported = HeldSettingsOf(groups[0]);
  std::vector<HeldSettings> before;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    changes[i].apply(groups[i]);
    before.push_back(HeldSettingsOf(groups[i]));
    // A change that equals the imported value would survive even if the project stored nothing.
    // Were the import to give four samples already, the "four samples" case would fail here.
    if (i > 0) {
      EXPECT_FALSE(before[i] == imported) << changes[i].what << ": changes nothing";
    }
  }

  const std::string project = files_.next;
  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = project;
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  // The pointers in `groups` are stale after the close, so the reopened groups are gathered afresh
  // and matched with `before` by their place in the list.
  std::vector<const Element*> reopened;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Atlas::ObjectNodeKind(e) == kKindGroup) reopened.push_back(e);
  ASSERT_EQ(reopened.size(), groups.size());
  for (std::size_t i = 0; i < reopened.size(); ++i) {
    const HeldSettings after = HeldSettingsOf(reopened[i]);
    // Compared field by field, not with the struct's ==, so the message tells which value was lost
    // for which change.
    EXPECT_EQ(after.shown, before[i].shown) << changes[i].what;
    EXPECT_EQ(after.samples, before[i].samples) << changes[i].what;
    EXPECT_EQ(after.flagWord, before[i].flagWord) << changes[i].what;
    EXPECT_EQ(after.optionWord, before[i].optionWord) << changes[i].what;
  }
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
}

}  // namespace
