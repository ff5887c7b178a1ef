/*
 * Checks the group table of TW_Translator and the data of its current group. Groups are found by
 * key, while a group's id starts as its creation number, and parentId links groups by key.
 * SelectGroup makes a missing group and makes it current, and the point, polygon and name calls
 * then act on that one, so the order of calls matters in each test. Tables are built by hand and
 * compared after one operation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/translators/tw_translator.h"

namespace {

// Uses the translator's own walk, so the loop must not remove groups or start another walk.
std::vector<std::string> NamesInIdOrder(TW_Translator& translator) {
  std::vector<std::string> names;
  for (GroupSpace::Group* g = translator.FirstGroup(); g; g = translator.NextGroup()) names.push_back(g->name);
  return names;
}

TEST(TW_Translator, GroupTableOperations) {
  {
    SCOPED_TRACE("SelectGroup numbers by creation, not by key");
    TW_Translator t;
    t.SelectGroup(5);
    // Key 5 holds the first group made, so its id is 0.
    EXPECT_EQ(t.GetGroup(5)->id, 0);
    EXPECT_EQ(t.GetCurrentGroup(), 5);
    t.SelectGroup(5);
    EXPECT_EQ(t.GetGroupCount(), 1);
    EXPECT_EQ(t.GetGroup(4), nullptr);
  }
  {
    SCOPED_TRACE("RemoveGroup hands its children its parent");
    TW_Translator t;
    for (int id = 0; id < 4; ++id) t.SelectGroup(id);
    t.GetGroup(1)->parentId = 0;
    t.GetGroup(2)->parentId = 1;
    t.GetGroup(3)->parentId = 1;
    t.RemoveGroup(1);
    EXPECT_EQ(t.GetGroup(2)->parentId, 0);
    EXPECT_EQ(t.GetGroup(3)->parentId, 0);
    // Group 0 has no parent, so its children become roots with -1.
    t.RemoveGroup(0);
    EXPECT_EQ(t.GetGroup(2)->parentId, -1);
    EXPECT_EQ(t.GetGroupCount(), 2);
  }
  {
    SCOPED_TRACE("RemoveGroups at once ends as RemoveGroup one by one, parent cycles included");
    auto parents = [](bool atOnce) {
      TW_Translator t;
      for (int id = 0; id < 7; ++id) t.SelectGroup(id);
      // 0 <- 1 <- 2 <- 3, 1 <- 4, and 5 <-> 6 a cycle read from a file.
      for (auto [child, parent] : {std::pair{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 6}, {6, 5}})
        t.GetGroup(child)->parentId = parent;
      // Traced one by one: removing 1 gives 2 and 4 the parent 0, removing 2 gives 3 the parent 0,
      // and removing 6 gives 5 its parent, which is 5 itself. Groups 0, 3, 4 and 5 remain with the
      // parents -1, 0, 0 and 5.
      const std::vector<int> doomed{1, 2, 6};
      if (atOnce) {
        t.RemoveGroups(doomed);
      } else {
        for (int id : doomed) t.RemoveGroup(id);
      }
      std::vector<int> out;
      for (int id = 0; id < 7; ++id)
        if (GroupSpace::Group* g = t.GetGroup(id)) out.push_back(g->parentId);
      return out;
    };
    EXPECT_EQ(parents(true), (std::vector<int>{-1, 0, 0, 5}));
    EXPECT_EQ(parents(true), parents(false));
  }
  {
    SCOPED_TRACE("InsertGroupAt shifts the later groups and their parent ids");
    TW_Translator t;
    for (int id = 0; id < 3; ++id) t.SelectGroup(id);
    t.GetGroup(2)->parentId = 1;
    t.GetGroup(1)->parentId = 0;
    GroupSpace::Group* old1 = t.GetGroup(1);
    GroupSpace::Group* added = t.InsertGroupAt(1);
    EXPECT_EQ(t.GetGroup(1), added);
    EXPECT_EQ(t.GetGroup(2), old1);
    EXPECT_EQ(old1->id, 2);
    EXPECT_EQ(old1->parentId, 0);
    // The old group 2 is now 3, and its parent moved from 1 to 2; a parent before the insertion
    // point, such as 0, is left alone.
    EXPECT_EQ(t.GetGroup(3)->parentId, 2);
    // A position past the end appends, here at key 4.
    GroupSpace::Group* last = t.InsertGroupAt(99);
    EXPECT_EQ(t.GetGroup(4), last);
    EXPECT_EQ(t.GetGroupCount(), 5);
  }
  {
    SCOPED_TRACE("InsertGroupAt on keys that are not 0 .. count-1 loses no group");
    TW_Translator t;
    t.SelectGroup(1);
    t.SetGroupName("kept");
    GroupSpace::Group* added = t.InsertGroupAt(1);
    ASSERT_EQ(t.GetGroupCount(), 2);
    // The lone group at key 1 is first numbered 0, which leaves key 1 free for the new one.
    EXPECT_EQ(t.GetGroup(0)->name, "kept");
    EXPECT_EQ(t.GetGroup(1), added);
  }
  {
    SCOPED_TRACE("RemoveEmptyGroups only for DXF sources");
    TW_Translator t;
    t.sourceFormatCode = Atlas::MakeFourCC("OBJ0");
    t.SelectGroup(0);
    t.RemoveEmptyGroups();
    EXPECT_EQ(t.GetGroupCount(), 1);
    t.sourceFormatCode = Atlas::MakeFourCC("DXFO");
    t.SelectGroup(1);
    t.SetPoint(0, 1, 2, 3);
    t.RemoveEmptyGroups();
    EXPECT_EQ(t.GetGroupCount(), 1);
    // The surviving group keeps its key: removing empty groups does not renumber.
    EXPECT_NE(t.GetGroup(1), nullptr);
  }
  {
    SCOPED_TRACE("CenterEmptyGroupPivots centres a null group on its children's points");
    TW_Translator t;
    t.SelectGroup(0);
    t.SelectGroup(1);
    t.GetGroup(1)->parentId = 0;
    t.SetPoint(0, 0, 0, 0);
    t.SetPoint(1, 2, 4, 6);
    t.AddPolygon(0, {0, 1, 0}, {});
    t.GetGroup(1)->pivot = {7, 7, 7};
    t.CenterEmptyGroupPivots();
    // Group 0 has no points of its own, so it takes the middle of its child's points (0,0,0) and
    // (2,4,6). Group 1 has points and keeps its pivot.
    EXPECT_EQ(t.GetGroup(0)->pivot, (TW_Point3<float>{1, 2, 3}));
    EXPECT_EQ(t.GetGroup(1)->pivot, (TW_Point3<float>{7, 7, 7}));
  }
  {
    SCOPED_TRACE("RenumberGroups numbers 0 .. n-1 and follows the parents");
    TW_Translator t;
    t.SelectGroup(10);
    t.SelectGroup(20);
    t.SetPoint(0, 1, 1, 1);
    t.AddPolygon(0, {0}, {});
    t.SelectGroup(30);
    t.SetPoint(0, 1, 1, 1);  // points, no polygons: emptied
    t.GetGroup(20)->parentId = 10;
    t.GetGroup(30)->parentId = 99;  // no such group
    t.RenumberGroups();
    // Keys 10, 20 and 30 become 0, 1 and 2. The parent 10 follows to 0, and the parent 99, which
    // matches no group, becomes -1.
    EXPECT_EQ(t.GetGroup(1)->id, 1);
    EXPECT_EQ(t.GetGroup(1)->parentId, 0);
    EXPECT_EQ(t.GetGroup(2)->parentId, -1);
    EXPECT_TRUE(t.GetGroup(2)->points->items.empty());
    EXPECT_EQ(t.GetGroup(20), nullptr);
  }
  {
    SCOPED_TRACE("GetGroupMaterial and CountChildGroups");
    TW_Translator t;
    t.SelectGroup(0);
    EXPECT_EQ(t.GetGroupMaterial(), 0);
    // A polygon takes the material that is current when it is added, so this comes first.
    t.SetCurrentMaterial(3);
    t.AddPolygon(0, {0}, {});
    EXPECT_EQ(t.GetGroupMaterial(), 3);
    for (int id = 1; id < 4; ++id) t.SelectGroup(id);
    t.GetGroup(1)->parentId = 0;
    t.GetGroup(2)->parentId = 1;
    t.GetGroup(3)->parentId = 0;
    // -1 is the parent of every root but not a group, so it counts no children.
    EXPECT_EQ(t.CountChildGroups(-1, true), 0);
    EXPECT_EQ(t.CountChildGroups(0, false), 2);
    EXPECT_EQ(t.CountChildGroups(0, true), 3);
    // The loop above left group 3 current, and GetChildGroupCounts works on the current group.
    t.SetCurrentGroup(0);
    int direct = 0, all = 0;
    t.GetChildGroupCounts(&direct, &all);
    EXPECT_EQ(direct, 2);
    EXPECT_EQ(all, 3);
  }
}

// Parent ids come from files; a cycle among them must end the walks up and
// down the hierarchy.
TEST(TW_Translator, AParentCycleEndsTheHierarchyWalks) {
  TW_Translator t;
  t.SelectGroup(0);
  t.SelectGroup(1);
  t.SelectGroup(2);
  t.SetPoint(0, 2, 2, 2);
  t.AddPolygon(0, {0}, {});
  t.GetGroup(0)->parentId = 1;
  t.GetGroup(1)->parentId = 0;
  t.GetGroup(2)->parentId = 1;
  // Below 1 are 0 and 2, and below 0 is 1 again: the starting group is counted once through the
  // cycle, and the walk ends there.
  EXPECT_EQ(t.CountChildGroups(1, true), 3);
  t.CenterEmptyGroupPivots();
  EXPECT_EQ(t.GetGroup(1)->pivot, (TW_Point3<float>{2, 2, 2}));
}

// Every holder of a shared name gets a number, the first included. New names can clash in turn:
// with A, A_1, A the two A become A_1 and A_2, and the pair now called A_1 becomes A_1_1 and
// A_1_2.
TEST(TW_Translator, MakeGroupNamesUnique) {
  struct Case {
    std::vector<std::string> before, after;
  };
  const Case cases[] = {
      {{"A", "B", "A"}, {"A_1", "B", "A_2"}},
      {{"A", "A_1", "A"}, {"A_1_1", "A_1_2", "A_2"}},
      {{"A", "A", "A"}, {"A_1", "A_2", "A_3"}},
      {{"B", "A"}, {"B", "A"}},
      {{"X"}, {"X"}},
  };
  for (const Case& c : cases) {
    TW_Translator t;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      t.SelectGroup(static_cast<int>(i));
      t.SetGroupName(c.before[i].c_str());
    }
    t.MakeGroupNamesUnique();
    EXPECT_EQ(NamesInIdOrder(t), c.after);
  }
}

TEST(TW_Translator, BeginImportEmptiesGroupsCamerasAndMaterials) {
  TW_Translator t;
  t.SelectGroup(0);
  t.CurrentCamera();
  t.AddMaterial({});
  // Set away from 0 so that the reset by BeginImport can be seen.
  t.SetCurrentMaterial(1);
  t.BeginImport();
  EXPECT_EQ(t.GetGroupCount(), 0);
  EXPECT_EQ(t.GetCameraCount(), 0);
  EXPECT_EQ(t.GetMaterialCount(), 0);
  EXPECT_EQ(t.GetCurrentGroup(), -1);
  EXPECT_EQ(t.GetCurrentMaterial(), 0);
  EXPECT_EQ(t.FirstGroup(), nullptr);
}

TEST(TW_Translator, PointAttributesAndPolygonsOfTheCurrentGroup) {
  TW_Translator t;
  EXPECT_EQ(t.GetPointCount(), 0);  // no group: nothing to act on
  t.SetPoint(0, 1, 2, 3);
  t.SelectGroup(0);
  t.SetPoint(0, 1.5, 2, 3);
  // Copying to index 2 of a one-point list grows it to three points.
  t.CopyPoint(0, 2);
  EXPECT_EQ(t.GetPointCount(), 3);
  double x, y, z;
  t.GetPoint(2, &x, &y, &z);
  EXPECT_EQ(x, 1.5);
  EXPECT_FALSE(t.HasNormals());
  t.SetNormal(0, 0, 0, 1);
  t.SetTexCoord(0, 0.5f, 0.25f, 0);
  EXPECT_FALSE(t.HasNormals()) << "one normal for three points is not a list per point";
  EXPECT_FALSE(t.HasTexCoords());
  for (int i = 1; i < 3; ++i) {
    t.SetNormal(i, 0, 0, 1);
    t.SetTexCoord(i, 0.5f, 0.25f, 0);
  }
  EXPECT_TRUE(t.HasNormals());
  EXPECT_TRUE(t.HasTexCoords());
  t.SetCurrentMaterial(2);
  t.AddPolygonWithColor(0, {0, 1, 2}, {1, 2, 3, 4}, 9, 8, 7, 6);
  EXPECT_TRUE(t.HasColors());  // at the polygon's number
  unsigned char a, r, g, b;
  t.GetColor(0, &a, &r, &g, &b);
  EXPECT_EQ(a, 9);
  // Moves the current material away from the polygon's, so that the next call can be seen to set
  // it back to 2 as well as return it.
  t.SetCurrentMaterial(0);
  std::vector<unsigned long> corners;
  EXPECT_EQ(t.GetPolygon(0, corners), 2);
  EXPECT_EQ(t.GetCurrentMaterial(), 2);
  BabelLib::Bab_ARGB color;
  t.GetPolygonColor(0, &color);
  EXPECT_EQ(color, (BabelLib::Bab_ARGB{1, 2, 3, 4}));
  t.ClearGroup(0);
  EXPECT_EQ(t.GetPolygonCount(), 0);
}

TEST(TW_Translator, GroupsTakenOverAreNotFreed) {
  auto* group = new GroupSpace::Group;
  {
    TW_Translator t;
    t.SelectGroup(0);
    t.InsertGroup(3, group);
    // The id is the creation number again: this is the second group, though its key is 3.
    EXPECT_EQ(group->id, 1);
    t.InsertGroup(3, nullptr);  // the id is taken: nothing
    EXPECT_EQ(t.GetGroup(3), group);
    // Fetched before ForgetGroups, which empties the table without deleting; after that the test
    // owns both groups and must delete them.
    GroupSpace::Group* first = t.GetGroup(0);
    t.ForgetGroups();
    EXPECT_EQ(t.GetGroupCount(), 0);
    delete first;
  }
  // Reading the name after the translator is gone shows that its destructor left the forgotten
  // group alone.
  EXPECT_EQ(group->name, "default group");
  delete group;
}

}  // namespace
