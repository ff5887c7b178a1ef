// The light's object list: which elements a light reaches, and the entry
// operations.
#include "animator/elements/records/light_object_list.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/handoff/light_render_services.h"
#include "animator/scene/selection_set.h"

namespace {

using light_test::LightTest;

// Two cameras stand in for scene elements a light might reach: inSet_ is a member of set_,
// outside_ is in neither set. other_ stays empty and serves as a second, distinct entry.
class LightObjectListTest : public LightTest {
 protected:
  // The base set-up comes first and the base tear-down last, so the cameras and both sets are made
  // and released within the base fixture's lifetime.
  void SetUp() override {
    LightTest::SetUp();
    inSet_ = Add(kKindCamera);
    outside_ = Add(kKindCamera);
    set_ = SelectionSet_Create(nullptr);
    other_ = SelectionSet_Create(nullptr);
    SelectionSet_AddElement(set_, inSet_);
  }
  void TearDown() override {
    SelectionSet_Free(set_);
    SelectionSet_Free(other_);
    LightTest::TearDown();
  }
  Element* inSet_ = nullptr;
  Element* outside_ = nullptr;
  SelectionSet* set_ = nullptr;
  SelectionSet* other_ = nullptr;
};

// Each row builds a list with at most one entry and asks about both cameras, so a wrong mode shows
// up as a swapped pair of answers.
TEST_F(LightObjectListTest, TheModeAndTheActiveEntriesDecideWhatALightReaches) {
  struct Case {
    const char* what;
    std::uint16_t mode;
    std::uint32_t flags;  // of the one entry, none when 0xFF
    bool inSet, outside;
  };
  const Case cases[] = {
      {"mode 0 leaves out the active set", 0, 1, false, true},
      {"mode 0 with an inactive entry lights everything", 0, 0, true, true},
      {"mode 1 lights only the active set", 1, 1, true, false},
      {"mode 1 with inactive entries lights nothing", 1, 0, false, false},
      {"another mode lights everything", 2, 1, true, true},
      {"an empty list lights everything", 1, 0xFF, true, true},
  };
  for (const Case& c : cases) {
    LightObjectList list;
    LightObjectList_SetMode(&list, c.mode);
    // 0xFF means that no entry is added. That row keeps mode 1 and still expects both cameras lit,
    // so emptiness outranks the mode.
    if (c.flags != 0xFF) {
      LightObjectList_Add(&list, set_);
      // Entries count from 1. The stored flags replace those that Add gave, since a fresh entry
      // starts out active and the rows with flags 0 need an inactive one.
      LightObjectList_StoreFlags(&list, 1, c.flags);
    }
    EXPECT_EQ(LightObjectList_Applies(&list, inSet_), c.inSet) << c.what;
    EXPECT_EQ(LightObjectList_Applies(&list, outside_), c.outside) << c.what;
  }
}

TEST_F(LightObjectListTest, EntriesAreListedOnceAndTheInUseByteFollowsThem) {
  LightObjectList list;
  LightObjectList_SetMode(&list, 1);
  // Add answers the 1-based index of the new entry, or 0 when the set is already listed, so the
  // second set gets 2.
  EXPECT_EQ(LightObjectList_Add(&list, set_), 1);
  EXPECT_EQ(LightObjectList_Add(&list, set_), 0) << "a listed set is not added twice";
  EXPECT_EQ(LightObjectList_Add(&list, other_), 2);
  EXPECT_TRUE(LightObjectList_InUse(&list));
  EXPECT_EQ(LightObjectList_FlagsAt(&list, 2), kObjectEntryActive);
  // Two entries are listed, so index 3 lies past the end and answers null.
  EXPECT_EQ(LightObjectList_SelectionSetAt(&list, 3), nullptr);

  // Just the first entry is marked. Removing it moves other_ from index 2 to index 1.
  LightObjectList_StoreFlags(&list, 1, kObjectEntryActive | kObjectEntryMarked);
  EXPECT_TRUE(LightObjectList_RemoveMarked(&list));
  EXPECT_FALSE(LightObjectList_RemoveMarked(&list)) << "nothing marked is left";
  ASSERT_EQ(LightObjectList_Count(&list), 1);
  EXPECT_EQ(LightObjectList_SelectionSetAt(&list, 1), other_);

  EXPECT_TRUE(LightObjectList_Remove(&list, other_));
  EXPECT_FALSE(LightObjectList_InUse(&list)) << "removing the last entry clears the in-use byte";
  // The mode is still 1 here, which would leave outside_ unlit if the list had an active entry.
  EXPECT_TRUE(LightObjectList_Applies(&list, outside_)) << "after which the mode no longer matters";

  // 0x10001 keeps 0x0001 after the cut to 16 bits. The answer 1 is the mode stored at the top of
  // the test.
  EXPECT_EQ(LightObjectList_SetMode(&list, 0x10001), 1) << "answers the previous mode";
  EXPECT_EQ(LightObjectList_GetMode(&list), 1) << "keeps the low 16 bits";
}

TEST_F(LightObjectListTest, ANullListAnswersItsNeutralValues) {
  // A null list reads as mode 1 yet applies to everything, just as an empty list does.
  EXPECT_EQ(LightObjectList_GetMode(nullptr), 1);
  EXPECT_EQ(LightObjectList_Count(nullptr), 0);
  EXPECT_TRUE(LightObjectList_Applies(nullptr, inSet_));
  EXPECT_EQ(LightObjectList_SetMode(nullptr, 1), 0);
  EXPECT_EQ(LightObjectList_Add(nullptr, set_), 0);
  EXPECT_FALSE(LightObjectList_RemoveMarked(nullptr));
}

// The question goes through the render services instead of LightObjectList_Applies, with the list
// stored in the light itself. The added entry is active by default, so mode 1 lights members of
// set_ and no others.
TEST_F(LightObjectListTest, ALightReachesAGroupThroughItsListInTheRenderHandoff) {
  LightElement* l = NewLight();
  LightObjectList_SetMode(&l->objectList, 1);
  LightObjectList_Add(&l->objectList, set_);
  LightRenderServices& render = *LightRender::Get();
  EXPECT_TRUE(render.LightReachesGroup(l, inSet_));
  EXPECT_FALSE(render.LightReachesGroup(l, outside_));
}

}  // namespace
