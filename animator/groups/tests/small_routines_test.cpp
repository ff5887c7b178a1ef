// The list-box walk and the path curve set.
#include <gtest/gtest.h>

#include "animator/display/drawing/path_curve_set.h"
#include "animator/groups/list_box_cursor.h"

namespace {

TEST(ListBoxWalk, RowsInOrderRoundAgainWhenTheListWraps) {
  ListBox list;
  list.AddItem(FWStr<31>("one"), 1, nullptr);
  list.AddItem(FWStr<31>("two"), 2, nullptr);
  list.AddItem(FWStr<31>("two"), 3, nullptr);

  // A new cursor stands on the first row. The third Advance steps off the end and leaves nothing
  // current, which is why the fourth fails too.
  ListBoxItemCursor cursor(&list);
  ASSERT_NE(cursor.Current(), nullptr);
  EXPECT_EQ(cursor.Current()->GetId(), 1);
  EXPECT_TRUE(cursor.Advance());
  EXPECT_TRUE(cursor.Advance());
  EXPECT_EQ(cursor.Current()->GetId(), 3);
  EXPECT_FALSE(cursor.Advance());
  EXPECT_FALSE(cursor.Advance()) << "nothing current: false at once";
  // The answer is the zero-based row of the first match, 1 and not 2 for the doubled text. The
  // search still succeeds though the cursor has already run off the end.
  EXPECT_EQ(ListBoxFindText(&cursor, FWStr<31>("two")), 1);
  EXPECT_EQ(ListBoxFindText(&cursor, FWStr<31>("three")), -1);
  EXPECT_EQ(cursor.Last()->GetId(), 3);

  list.Items().SetWraps(true);
  // The traversal starts without a list; ListBoxFirstItem attaches it. After ids 1, 2 and 3 a
  // wrapping list yields 1 again, so a loop waiting for null would not end.
  ListTraversal<ListBoxItem> walk(nullptr);
  EXPECT_EQ(ListBoxFirstItem(&list, &walk)->GetId(), 1);
  ListBoxNextItem(&walk);
  ListBoxNextItem(&walk);
  EXPECT_EQ(ListBoxNextItem(&walk)->GetId(), 1);
}

TEST(ListBoxWalk, EmptyOrMissingListBoxes) {
  ListBox empty;
  ListBoxItemCursor cursor(&empty);
  EXPECT_EQ(cursor.Current(), nullptr);
  EXPECT_FALSE(cursor.Advance());
  EXPECT_EQ(cursor.Last(), nullptr);
  EXPECT_EQ(ListBoxFindText(&cursor, FWStr<31>("")), -1);
  ListBoxItemCursor none(static_cast<FWWindow*>(nullptr), 5);
  EXPECT_EQ(none.List(), nullptr);
  EXPECT_EQ(ListBoxFindText(&none, FWStr<31>("x")), -1);
  EXPECT_EQ(ListBoxFindText(nullptr, FWStr<31>("x")), -1);
}

TEST(PathCurves, SixOrThreeCurves) {
  CurveBlock* c[6];
  for (int i = 0; i < 6; ++i) c[i] = reinterpret_cast<CurveBlock*>(std::uintptr_t(0x100 * (i + 1)));  // only stored
  PathCurveSet set;
  // A value other than 0, so that the reset by the init call shows.
  set.word = 9;
  PathCurveSetInit(&set, c[0], c[1], c[2], c[3], c[4], c[5]);
  EXPECT_EQ(set.word, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(set.curves[i], c[i]);
  // Run on the set that already holds six curves: slots 3 to 5 have to be cleared, or the earlier
  // pointers would remain.
  PathCurveSetInitThree(&set, c[2], c[1], c[0]);
  EXPECT_EQ(set.curves[0], c[2]);
  EXPECT_EQ(set.curves[3], nullptr);
  EXPECT_EQ(set.curves[5], nullptr);
}

}  // namespace
