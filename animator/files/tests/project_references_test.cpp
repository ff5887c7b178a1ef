/*
 * Checks how ResolveProjectReferences turns the numbers that stand in pointer fields after a load
 * into elements. A number counts from 1 among the elements of one kind, in the order they were
 * added, so tests add elements through PlainKinds, store numbers and then resolve. A number of 0,
 * or one with no element, must end as null. The last test registers its own steps to check their
 * order and what a cancel does.
 */
#include "animator/files/project_references.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection_set.h"

using namespace project_test;

namespace {

class GroupRoutines : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return Group_Create(name); }
  void Copy(const Element*, Element*) override {}
  void Free(Element* e) override { Group_Free(e); }
};

class ProjectReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the plain group routines that the constructor of kinds_ has already set, because
    // Group_Record needs groups made by Group_Create.
    Element_SetKindRoutines(kKindGroup, &groups_);
    ProjectResolvers_Reset();
  }
  void TearDown() override {
    SelectionSet_FreeAll();
    ProjectResolvers_Reset();
  }
  // Declared before kinds_ and so destroyed after it: the destructor of kinds_ deletes the
  // elements and still needs these routines to free the groups.
  GroupRoutines groups_;
  PlainKinds kinds_{{kKindModelFile, kKindGroup, kKindLight, kKindMaterial}};
  FeedbackScope ui_;
};

TEST_F(ProjectReferencesTest, SelectionSetEntriesResolveOrAreEmptied) {
  kinds_.Add(kKindLight);
  Element* second = kinds_.Add(kKindLight);
  SelectionSet* set = SelectionSet_Create(nullptr);
  SelectionSet_PushFront(set);
  SelectionSet_AppendEntry(set, StoredNumber<Element>(2), kKindLight, 1);
  SelectionSet_AppendEntry(set, StoredNumber<Element>(5), kKindLight, 1);  // no fifth light
  SelectionSet_AppendEntry(set, StoredNumber<Element>(0), kKindLight, 1);
  ResolveProjectReferences();
  // Entries that cannot be resolved are emptied but stay in the list, so the others keep their
  // places.
  ASSERT_EQ(set->entries.size(), 3u);
  EXPECT_EQ(set->entries[0].element, second);
  EXPECT_EQ(set->entries[0].flags, 1);
  for (int i : {1, 2}) {
    EXPECT_EQ(set->entries[i].flags, 0);
    EXPECT_EQ(set->entries[i].kind, 0);
    EXPECT_EQ(set->entries[i].element, nullptr);
  }
}

TEST_F(ProjectReferencesTest, GroupMaterialsAndModelFileLinksResolveByIndex) {
  Element* material = kinds_.Add(kKindMaterial);
  Element* withMaterial = kinds_.Add(kKindGroup);
  Element* without = kinds_.Add(kKindGroup);
  Element* missing = kinds_.Add(kKindGroup);
  Group_Record(withMaterial)->linkedMaterial = StoredNumber<Element>(1);
  Group_Record(missing)->linkedMaterial = StoredNumber<Element>(7);
  kinds_.Add(kKindModelFile);
  Element* file2 = kinds_.Add(kKindModelFile);
  const std::int32_t number = 2;
  Element_AssignLinkValues(without, nullptr, &number, nullptr, nullptr);

  ResolveProjectReferences();
  EXPECT_EQ(Group_GetLinkedMaterial(withMaterial), material);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(withMaterial, kAttachLightOrMaterial), material);
  EXPECT_EQ(Group_Record(without)->linkedMaterial, nullptr) << "index 0 is no material";
  EXPECT_EQ(Group_Record(missing)->linkedMaterial, nullptr);
  Element* source = nullptr;
  Element_GetDeformLinks(without, &source, nullptr, nullptr, nullptr);
  EXPECT_EQ(source, file2);
}

TEST_F(ProjectReferencesTest, StepsRunInOrderWithTheFinishLastAndACancelStopsThem) {
  std::vector<int> ran;
  // Registered out of order on purpose; the steps must run in their fixed order, not in that of
  // registration.
  for (ResolveStep step : {kResolveEffectSelectionSet, kResolveIKHandles, kResolvePathWindow, kResolveRadiosity})
    ProjectResolvers_Register(step, [&ran, step] { ran.push_back(step); });
  ProjectResolvers_RegisterFinish([&ran] { ran.push_back(0); });
  ResolveProjectReferences();
  EXPECT_EQ(ran, (std::vector<int>{kResolveIKHandles, kResolveRadiosity, kResolvePathWindow,
                                   kResolveEffectSelectionSet, 0}));
  EXPECT_EQ(ui_.feedback.phaseDepth, 0);

  ran.clear();
  // Lets as many polls pass as the number of this step and cancels on the next. The later steps
  // and the finish must then not run, and the progress phase must still be closed.
  CancelAfter cancel(kResolveIKHandles);  // pressed before the step after it
  EXPECT_THROW(ResolveProjectReferences(), User_KeyCancelX);
  EXPECT_EQ(ran, std::vector<int>{kResolveIKHandles});
  EXPECT_EQ(ui_.feedback.phaseDepth, 0);
}

}  // namespace
