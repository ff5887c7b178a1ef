// Glow layers through the program's save and open: a layer with its radius,
// intensity and a member element comes back from the reopened project, and
// closing the project lets it go; two layers and the world's GI set come
// back in their order, and a world record cut short fails the open.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/elements/effector_tools.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/world_record.h"
#include "animator/shell/glow_layers.h"

namespace {

// Each test sets files_.next before a menu command that needs a path, then checks the global glow
// list and the scene after the command returns.
class GlowLayersProjectTest : public started_program::StartedProgram {
 protected:
  // Copies the text out of the local dynamic string, so callers compare names by content and the
  // result outlives `read`.
  static std::string Name(const GlowLayer* layer) {
    FWDynamicString read;
    GlowLayer_GetName(layer, read);
    return read.CString();
  }
  // A project with the glow layers "Neon" (6.5, 0.75) and "Haze" (2, 0.25)
  // and the world's GI set "Lit", saved as `file`.
  void SaveTwoLayersAndAGISet(const std::string& file) {
    // The path has to be in place before Menu(1) creates the project there. An ASSERT in this
    // helper ends the helper alone, so callers test HasFatalFailure() before they go on.
    files_.next = file;
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    Element* member = EffectorCreateFor(nullptr);
    ASSERT_NE(member, nullptr);
    const FWStr<63> neon("Neon"), haze("Haze");
    GlowLayer* first = GlowLayer_New(&neon, 6.5, 0.75);
    ASSERT_TRUE(GlowLayer_AddMember(first, member));
    GlowLayers_Append(first);
    // "Haze" gets no member and differs from "Neon" in every value, so layers that came back
    // swapped or merged would show.
    GlowLayers_Append(GlowLayer_New(&haze, 2, 0.25));
    const FWStr<63> other("Other"), lit("Lit");
    // "Other" goes in first to push "Lit" to the second place. A GI reference that came back as
    // simply the first set in the list would then be caught.
    SelectionSet_AddToList(nullptr, SelectionSet_Create(&other));
    SelectionSet* set = SelectionSet_Create(&lit);
    SelectionSet_AddElementOnce(set, member, kKindEffector, 1);
    // The list head at this point is "Other", and the new set has to land behind it; the next line
    // confirms that as index 2, counted from 1.
    SelectionSet_AddToList(SelectionSet_ListHead(), set);
    ASSERT_EQ(SelectionSet_AtIndex(2), set);
    WorldElement* world = World_Record(Element_FirstOfKind(kKindWorld));
    ASSERT_NE(world, nullptr);
    // The world refers to the set by pointer, which cannot outlast the close. After the reopen it
    // has to point at the newly built set instead.
    world->giSet = set;
    Menu(9);  // Save
    Menu(5);  // Close
  }
};

TEST_F(GlowLayersProjectTest, AGlowLayerSavedAndOpenedAgainKeepsItsValuesAndItsMember) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "glow.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* member = EffectorCreateFor(nullptr);
  ASSERT_NE(member, nullptr);
  const FWStr<63> name("Neon");
  GlowLayer* layer = GlowLayer_New(&name, 6.5, 0.75);
  ASSERT_TRUE(GlowLayer_AddMember(layer, member));
  GlowLayers_Append(layer);

  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  // With the list empty after the close, a layer found after the open can have come from the file
  // alone.
  EXPECT_EQ(GlowLayers_Head(), nullptr);
  files_.next = project;
  Menu(2);  // Open
  // Reports the text of each alert before the ASSERT below can end the test without giving a
  // reason.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  GlowLayer* back = GlowLayers_Head();
  ASSERT_NE(back, nullptr);
  // No node follows the head, so the layer came back once and not twice.
  EXPECT_EQ(Atlas::ObjectNodeNext(back), nullptr);
  FWDynamicString read;
  GlowLayer_GetName(back, read);
  EXPECT_EQ(std::string(read.CString()), "Neon");
  // Exact comparison is sound here: 6.5 and 0.75 are sums of powers of two, so neither float nor
  // double storage rounds them.
  EXPECT_EQ(back->radius, 6.5);
  EXPECT_EQ(back->intensity, 0.75);
  ASSERT_EQ(GlowLayer_MemberCount(back), 1);
  // The member has to point at the effector of the reopened scene; a right count alone would not
  // show that the reference was joined up again.
  EXPECT_EQ(back->members[0].element, Element_FirstOfKind(kKindEffector));
  Menu(5);
}

TEST_F(GlowLayersProjectTest, TwoLayersAndTheWorldsGISetComeBackInTheirOrder) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "two glows.prj").string();
  SaveTwoLayersAndAGISet(project);
  // A failed ASSERT in the helper returns from the helper only; without this line the test would
  // go on with a project that was never saved.
  if (HasFatalFailure()) return;
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  GlowLayer* first = GlowLayers_Head();
  ASSERT_NE(first, nullptr);
  auto* second = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(first));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeNext(second), nullptr);
  EXPECT_EQ(Name(first), "Neon");
  EXPECT_EQ(first->radius, 6.5);
  EXPECT_EQ(first->intensity, 0.75);
  EXPECT_EQ(GlowLayer_MemberCount(first), 1);
  EXPECT_EQ(Name(second), "Haze");
  EXPECT_EQ(second->radius, 2);
  EXPECT_EQ(second->intensity, 0.25);
  EXPECT_EQ(GlowLayer_MemberCount(second), 0);
  const WorldElement* world = World_Record(Element_FirstOfKind(kKindWorld));
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->giSet, nullptr);
  // Compares with the set now at index 2, since the pointer from before the close means nothing
  // any more.
  EXPECT_EQ(world->giSet, SelectionSet_AtIndex(2)) << "the second set, as saved";
  FWDynamicString name;
  NamedEntry_GetName(world->giSet, name);
  EXPECT_EQ(std::string(name.CString()), "Lit");
  EXPECT_EQ(SelectionSet_Count(world->giSet), 1);
  Menu(5);
}

TEST_F(GlowLayersProjectTest, AWorldRecordCutShortFailsTheOpenAndLeavesTheFile) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "cut world.prj").string();
  SaveTwoLayersAndAGISet(project);
  if (HasFatalFailure()) return;
  std::vector<char> bytes;
  {
    // The block closes the input stream before the same path is opened for writing below.
    std::ifstream in(project, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string tag = "gill";
  const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  // If the tag were not found, the erase below would start beyond the end of the vector.
  ASSERT_NE(at, bytes.end());
  // Ten bytes stay from the tag on: 4 of id, 4 of size and 2 of content. Everything after them
  // goes too, so the read meets the end of the file inside this chunk.
  bytes.erase(at + 10, bytes.end());  // the GI chunk's header and two of its twelve bytes
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the open reads it.
  std::ofstream(project, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  // Counted just before the open, so alerts from the earlier steps do not enter the comparison.
  const std::size_t alerts = feedback_.alerts.size();
  files_.next = project;
  Menu(2);  // Open
  EXPECT_EQ(feedback_.alerts.size(), alerts + 1) << "one read error";
  EXPECT_FALSE(Project_State().open);
  EXPECT_EQ(GlowLayers_Head(), nullptr) << "nothing of the cut project stays";
  // Reads the file once more to show that the failed open wrote nothing to it: it must still equal
  // the cut bytes, not the project first saved.
  std::ifstream again(project, std::ios::binary);
  const std::vector<char> after{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()};
  EXPECT_EQ(after, bytes);
}

}  // namespace
