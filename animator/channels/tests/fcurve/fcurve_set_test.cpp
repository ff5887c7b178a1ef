// The channels shown together: keys, hues, scales and the outline rows
// that carry a key; and the pre-order walk over the outline's nodes.
#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/fcurve_set.h"
#include "base/color.h"
#include "framework/channel_tree.h"
#include "framework/controls/outline_view.h"

namespace {

// These addresses point at no channel and must not be dereferenced; they serve only as distinct
// identities to store and compare. Fake(1) is 0x1000 and Fake(2) is 0x2000, while Fake(0) would be
// null.
Channel* Fake(int n) { return reinterpret_cast<Channel*>(std::uintptr_t(0x1000 * n)); }

TEST(FCurveSet, AddingKeysHuesAndTheSameChannelTwice) {
  FCurveSet set;
  CurveSet_Clear(set);
  // The first add takes key 1 and moves nextKey on to 2. The repeat with scale 1.0 returns 0, uses
  // up no key and leaves the stored scale at 2.5.
  EXPECT_EQ(CurveSet_AddChannel(set, Fake(1), 2.5), 1);
  EXPECT_EQ(CurveSet_AddChannel(set, Fake(1), 1.0), 0) << "already there";
  EXPECT_EQ(set.entries.size(), 1u);
  EXPECT_EQ(set.nextKey, 2);
  EXPECT_EQ(CurveSet_Scale(set, 1), 2.5);
  EXPECT_EQ(CurveSet_Flags(set, 1), kCurveEntryShown | kCurveEntryChanged);
  EXPECT_EQ(CurveSet_KeyOfChannel(set, Fake(1)), 1);
  // Hues 0, 60, ... 300, then 0 again for the seventh after a clear.
  set.nextHue = 120;
  // Clearing has to rewind both counters: the next add must get key 1 again, and its hue must be 0
  // rather than the 120 just planted.
  CurveSet_Clear(set);
  for (int n = 0; n < 7; ++n) {
    const std::int32_t key = CurveSet_AddChannel(set, Fake(n + 1), 1);
    ASSERT_EQ(key, n + 1);
    FWColor colour;
    CurveSet_Colour(set, key, colour);
    Atlas::ColorARGB hue;
    // For n = 6 the expression gives (6 % 6) * 60 = 0, so the seventh channel shares the first
    // one's hue while still having a key of its own.
    Atlas::HueToColor(hue, (n % 6) * 60.0);
    EXPECT_EQ(colour.Word(), FWColor::RGB(hue.red, hue.green, hue.blue).Word()) << n;
  }
}

TEST(FCurveSet, AbsentKeysReadAsDefaultsAndWritesToThemDoNothing) {
  FCurveSet set;
  CurveSet_AddChannel(set, Fake(1), 3);
  EXPECT_EQ(CurveSet_Scale(set, 9), 1.0);
  EXPECT_EQ(CurveSet_Channel(set, 9), nullptr);
  EXPECT_EQ(CurveSet_Flags(set, 9), 0u);
  EXPECT_FALSE(CurveSet_Contains(set, 9));
  // None of the three setters may create the entry for key 9; the Contains check further down
  // would find it.
  CurveSet_SetFlags(set, 9, 7);
  CurveSet_SetScale(set, 9, 7);
  CurveSet_SetColour(set, 9, kFWBlack);
  // Starting from black makes an untouched output distinguishable from the white that a blank
  // entry holds.
  FWColor colour = kFWBlack;
  CurveSet_Colour(set, 9, colour);
  EXPECT_EQ(colour.Word(), kFWBlack.Word()) << "left as it was";
  EXPECT_FALSE(CurveSet_Contains(set, 9));
  // Looked up for writing, an absent key gets a blank white entry.
  FCurveEntry& e = CurveSet_Entry(set, 9);
  EXPECT_EQ(e.colour.Word(), 0xFFFFFFFFu);
  EXPECT_EQ(e.flags, 0u);
  // A blank entry stores scale 0, unlike the 1.0 that CurveSet_Scale answers when there is no
  // entry.
  EXPECT_EQ(e.scale, 0);
  EXPECT_EQ(e.channel, nullptr);
  EXPECT_EQ(&CurveSet_Entry(set, 1), &set.entries.at(1)) << "a present key is not replaced";
  EXPECT_EQ(CurveSet_Scale(set, 1), 3);
}

// root(a, folder(b, c), d) as top-level rows a, folder, d.
class OutlineRows : public ::testing::Test {
 protected:
  // Ids 1 and 3 are on top-level rows, and id 1 is repeated on c inside the folder, so one key is
  // carried both by the root and by a nested row.
  void SetUp() override {
    a = Item(1), b = Item(2), c = Item(1), d = Item(3);
    folder = new FWChannelFolder;
    folder->LinkAfter(a);
    d->LinkAfter(folder);
    folder->AddLastChild(b);
    folder->AddLastChild(c);
    outline.SetRoot(a);
  }
  // The root is read before the outline lets go of it, since Root() asks the outline. The rows are
  // then gathered in preorder and deleted backwards, which frees children before the folder that
  // holds them.
  void TearDown() override {
    FWChannelNode* root = Root();
    outline.SetRoot(nullptr);
    for (FWChannelNode* n : Walk(root, true)) deleted.push_back(n);
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) delete *it;
  }
  static FWChannelItem* Item(std::int32_t id) {
    auto* item = new FWChannelItem;
    item->SetId(id);
    return item;
  }
  FWChannelNode* Root() const { return dynamic_cast<FWChannelNode*>(outline.GetRoot()); }
  // The nodes are collected into a vector first, so a caller can delete them without the walk
  // having to step on from a freed node. A null root gives an empty vector.
  static std::vector<FWChannelNode*> Walk(FWChannelNode* root, bool onward) {
    std::vector<FWChannelNode*> seen;
    PreorderTraversal<FWChannelNode> walk(root, onward);
    for (FWChannelNode* n = walk.First(); n; n = walk.Next()) seen.push_back(n);
    return seen;
  }

  FWOutlineView outline;
  FWChannelItem *a, *b, *c, *d;
  FWChannelFolder* folder;
  std::vector<FWChannelNode*> deleted;
};

TEST_F(OutlineRows, TheWalkIsPreorderAndGoesOnPastTheRootOnlyWhenAsked) {
  EXPECT_EQ(Walk(a, true), (std::vector<FWChannelNode*>{a, folder, b, c, d}));
  EXPECT_EQ(Walk(a, false), std::vector<FWChannelNode*>{a}) << "a childless root, then none";
  EXPECT_EQ(Walk(folder, false), (std::vector<FWChannelNode*>{folder, b, c}));
  EXPECT_TRUE(Walk(nullptr, true).empty());
}

TEST_F(OutlineRows, RemovingAKeyDeletesEveryRowCarryingItAndMovesTheRoot) {
  FCurveSet set;
  // Entries exist for keys 1 and 3 but not for 2, the id on row b.
  CurveSet_Entry(set, 1), CurveSet_Entry(set, 3);
  CurveSet_Remove(set, 7, &outline);
  EXPECT_EQ(Walk(Root(), true), (std::vector<FWChannelNode*>{a, folder, b, c, d})) << "no row carries 7";
  // Key 1 sits on a, the root, and on c inside the folder. Both rows go, which leaves folder, b
  // and d.
  ASSERT_TRUE(CurveSet_Remove(set, 1, &outline));
  EXPECT_FALSE(CurveSet_Contains(set, 1));
  EXPECT_EQ(Root(), folder) << "the root row went: the next one is the root";
  EXPECT_EQ(Walk(Root(), true), (std::vector<FWChannelNode*>{folder, b, d}));
  set.entries.at(3).flags |= kCurveEntryMarked;
  EXPECT_TRUE(CurveSet_RemoveSelected(set, &outline));
  EXPECT_FALSE(CurveSet_RemoveSelected(set, &outline)) << "nothing marked is left";
  // Row d went with key 3. Row b stays although the set is now empty, because its key 2 was never
  // in the set.
  EXPECT_EQ(Walk(Root(), true), (std::vector<FWChannelNode*>{folder, b}));
  EXPECT_TRUE(set.entries.empty());
}

}  // namespace
