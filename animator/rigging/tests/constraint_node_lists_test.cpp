// The constraint list of an element: its engine order, the channels removing
// a constraint takes with it, the marks of its target channels, and the spare
// element record.
#include "animator/rigging/constraint_node_lists.h"

#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_name.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

// Runs the constraint list functions on bare nodes, then on the channels of a scene element, then
// checks the spare element record. OrderEngine gives a node a fixed priority, Nodes keeps nodes
// and engines alive while the list links them by raw pointer, and Order turns a list back into
// insertion indices for comparison. ConstraintChannelsTest shares one owner, engine, node and undo
// log within a test, so channels are freed between cases. SpareElementTest unlinks and frees the
// records it put in the scene before the resources close.
class OrderEngine : public ConstraintEngine {
 public:
  explicit OrderEngine(std::int32_t order, Element* element = nullptr) : order_(order) { owner = element; }
  void Write(Atlas::Strm_Stream&) override {}
  void Read(Atlas::Strm_Stream&, std::int32_t) override {}
  std::int32_t GetPriority() const override { return order_; }

 private:
  std::int32_t order_;
};

// Nodes with engines of the given order values, not linked.
struct Nodes {
  std::vector<std::unique_ptr<OrderEngine>> engines;
  std::vector<std::unique_ptr<ConstraintNode>> nodes;
  // The returned pointer stays good while the vectors grow, since they hold unique_ptrs and only
  // those move. The node's index here is its insertion order, which the expected lists use.
  ConstraintNode* Add(std::int32_t order) {
    engines.push_back(std::make_unique<OrderEngine>(order));
    nodes.push_back(std::make_unique<ConstraintNode>());
    nodes.back()->engine = engines.back().get();
    return nodes.back().get();
  }
  // Compares addresses; -1 marks a node that did not come from this object, so a stray link shows
  // up as a mismatch in the expected order.
  int IndexOf(const Atlas::ObjectNode* node) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].get() == node) return int(i);
    return -1;
  }
};

// Node indices in list order, checking the back links on the way.
std::vector<int> Order(const Nodes& nodes, const ConstraintNode* head) {
  std::vector<int> out;
  const Atlas::ObjectNode* previous = nullptr;
  for (const Atlas::ObjectNode* n = head; n; previous = n, n = n->next) {
    // The head is compared with null, so a head that still points back to a former neighbour fails
    // too.
    EXPECT_EQ(n->previous, previous);
    out.push_back(nodes.IndexOf(n));
  }
  return out;
}

TEST(ConstraintListMerge, HighestOrderFirstAndAfterEquals) {
  struct Case {
    std::vector<std::int32_t> orders;  // in insertion order
    std::vector<int> expected;         // insertion indices in list order
  };
  const Case cases[] = {
      {{5}, {0}},
      {{5, 3, 3}, {0, 1, 2}},         // the second 3 after the first
      {{5, 3, 3, 7}, {3, 0, 1, 2}},   // a higher value becomes the head
      {{5, 1, 3}, {0, 2, 1}},         // between a higher and a lower node
      {{2, 2, 2}, {0, 1, 2}},         // equals keep their order
      {{4, 6, 5, 6}, {1, 3, 2, 0}},   // after an equal head, before a lower one
      {{-1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    Nodes nodes;
    ConstraintNode* head = nullptr;
    // The merge may return the new node as head, so the result must be kept. With {5, 3, 3, 7} the
    // 7 goes in front and the list reads 3, 0, 1, 2; the old head would no longer reach it.
    for (std::int32_t order : c.orders) head = ConstraintListMerge(head, nodes.Add(order));
    EXPECT_EQ(Order(nodes, head), c.expected) << "case of " << c.orders.size() << " nodes, first " << c.orders[0];
  }

  // A node without engine counts as 0: after the 0s, before the negatives.
  Nodes nodes;
  ConstraintNode* head = ConstraintListMerge(nullptr, nodes.Add(0));
  head = ConstraintListMerge(head, nodes.Add(-2));
  ConstraintNode* bare = nodes.Add(0);
  // The engine Add made stays owned by nodes.engines; only the link is cut, before the merge reads
  // the priority. Node 2 then lands between node 0 (0) and node 1 (-2).
  bare->engine = nullptr;
  head = ConstraintListMerge(head, bare);
  EXPECT_EQ(Order(nodes, head), (std::vector<int>{0, 2, 1}));
}

TEST(ConstraintListLinkNode, CountsFromOneAndAnswersTheHeadForZero) {
  Nodes nodes;
  ConstraintNode* head = nullptr;
  // Falling values make list order equal insertion order, so position 3 is nodes[2] and position 4
  // lies just past the end.
  for (std::int32_t order : {3, 2, 1}) head = ConstraintListMerge(head, nodes.Add(order));
  EXPECT_EQ(ConstraintListLinkNode(head, 0), head);
  EXPECT_EQ(ConstraintListLinkNode(head, -4), head);
  EXPECT_EQ(ConstraintListLinkNode(head, 1), head);
  EXPECT_EQ(ConstraintListLinkNode(head, 3), nodes.nodes[2].get());
  EXPECT_EQ(ConstraintListLinkNode(head, 4), nullptr);
  EXPECT_EQ(ConstraintListLinkNode(nullptr, 1), nullptr);

  EXPECT_EQ(GetLinkedElement(nullptr), 0);
  head->channelId = 1970;
  EXPECT_EQ(GetLinkedElement(head), 1970);
  EXPECT_EQ(ConstraintNodeElement(nullptr), nullptr);
  // The element is reached through the engine, so a node without one has no element, just like a
  // null node.
  head->engine = nullptr;
  EXPECT_EQ(ConstraintNodeElement(head), nullptr);
}

class ConstraintChannelsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Undo::Install(&undo_);
    owner_ = Add(kKindEffector);
    // The engine carries the owner, and this is the way the calls under test get from the node
    // alone to the channels. It is made after owner_ exists for that reason.
    engine_ = std::make_unique<OrderEngine>(1, owner_);
    node_.engine = engine_.get();
  }
  void TearDown() override {
    // Takes the log out of use before the fixture that holds it is destroyed.
    Undo::Install(nullptr);
    SceneTest::TearDown();
  }
  Channel* Make(std::int32_t id, Channel* parent, std::int16_t kind = ChannelScalar) {
    return channel_test::AppendChannel(owner_, kind, id, parent);
  }
  // The owner's channels: 1010, the folder 1960 with the given children and,
  // under the first child, 1971.
  void MakeChannels(const std::vector<std::int32_t>& children, bool withFolder = true) {
    Make(1010, nullptr);
    if (!withFolder) return;
    Channel* folder = Make(kConstraintFolderChannel, nullptr, ChannelFolder);
    for (std::size_t i = 0; i < children.size(); ++i) {
      // The first child is a folder so that it can hold 1971. Removing that child then has to take
      // a grandchild along, not just a single channel.
      Channel* child = Make(children[i], folder, i == 0 ? ChannelFolder : ChannelScalar);
      if (i == 0) Make(1971, child);
    }
  }
  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    // The walk goes into folders: 1971 comes right after its parent 1970 in the expected lists.
    for (Channel* c = Element_GetChannels(owner_); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }

  scene_test::UndoLog undo_;
  Element* owner_ = nullptr;
  std::unique_ptr<OrderEngine> engine_;
  ConstraintNode node_;
};

TEST_F(ConstraintChannelsTest, ApplyRemovesTheOwnChannelAndAnUnreferencedFolder) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> children;  // of the folder 1960; the first holds 1971
    bool withFolder;
    std::int32_t channelId;
    std::vector<std::int32_t> left;
  };
  // In the first case 1970 goes with its child 1971, but 1980 keeps the folder 1960 alive. In the
  // second the folder is left empty by the removal and goes too. With channelId 0 only an empty
  // folder is removed.
  const Case cases[] = {
      {"own channel with others beside it", {1970, 1980}, true, 1970, {1010, 1960, 1980}},
      {"own channel the last one", {1970}, true, 1970, {1010}},
      {"no own channel, folder empty", {}, true, 0, {1010}},
      {"no own channel, folder referenced", {1970}, true, 0, {1010, 1960, 1970, 1971}},
      {"own channel missing", {1980}, true, 1970, {1010, 1960, 1980, 1971}},
      {"no folder", {}, false, 0, {1010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeChannels(c.children, c.withFolder);
    node_.channelId = c.channelId;
    ConstraintItemApply(&node_, false);
    EXPECT_EQ(Ids(), c.left);
    // With false as second argument the channels still go, but nothing reaches the undo log.
    EXPECT_TRUE(undo_.records.empty());
    // The owner is reused, so its channels are freed here and the list head replaced; otherwise
    // the next case would append to this one's.
    Element_SetChannels(owner_, ChannelList_Free(Element_GetChannels(owner_)));
  }
}

TEST_F(ConstraintChannelsTest, ApplyRecordsWhatItRemovesWhenAsked) {
  MakeChannels({1970});
  node_.channelId = 1970;
  // Fetched before the call, because afterwards the id is no longer in the list. Only the address
  // is compared later.
  Channel* own = Channel_FindById(Element_GetChannels(owner_), 1970);
  undo_.Undo_BeginStep();
  ConstraintItemApply(&node_, true);
  undo_.Undo_EndStep();
  // One tree record covers 1970 together with 1971. The folder gets its own record, filed under
  // the owner with the folder's id as field.
  ASSERT_EQ(undo_.Of("tree").size(), 1u);
  EXPECT_EQ(undo_.Of("tree")[0].object, own);
  ASSERT_EQ(undo_.Of("whole").size(), 1u);
  EXPECT_EQ(undo_.Of("whole")[0].object, owner_);
  EXPECT_EQ(undo_.Of("whole")[0].field, kConstraintFolderChannel);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1010}));

  // A folder still referenced is neither removed nor recorded.
  Element_SetChannels(owner_, ChannelList_Free(Element_GetChannels(owner_)));
  MakeChannels({1970, 1980});
  // Empties the log so that the counts below belong to the second removal alone.
  undo_.records.clear();
  undo_.Undo_BeginStep();
  ConstraintItemApply(&node_, true);
  undo_.Undo_EndStep();
  EXPECT_EQ(undo_.Of("tree").size(), 1u);
  EXPECT_TRUE(undo_.Of("whole").empty());
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1010, 1960, 1980}));
  Element_SetChannels(owner_, ChannelList_Free(Element_GetChannels(owner_)));

  // Without an engine nothing happens.
  MakeChannels({});
  node_.engine = nullptr;
  ConstraintItemApply(&node_, true);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1010, 1960}));
  Element_SetChannels(owner_, ChannelList_Free(Element_GetChannels(owner_)));
}

TEST_F(ConstraintChannelsTest, TargetsLockChannelsWithFlagZeroAndUnlockTheOthers) {
  Channel* locked = Make(2001, nullptr);
  Channel* unlocked = Make(2002, nullptr);
  Channel* untouched = Make(2010, nullptr);
  // Each channel starts in the state opposite to its target and carries one unrelated bit. This
  // shows that the lock bit changes and that bits 0 and 4 survive.
  unlocked->flags = ChannelLockedBit | 1u;
  locked->flags = 1u << 4;
  untouched->flags = 1u << 4;
  node_.channelTargets = {{2001, 0}, {2002, 1}, {2003, 0}};  // 2003 is missing
  ConstraintTargetsOfElement(&node_);
  EXPECT_EQ(locked->flags, ChannelLockedBit | (1u << 4));
  EXPECT_EQ(unlocked->flags, 1u);
  EXPECT_EQ(untouched->flags, 1u << 4);

  // A null node and a node without engine do nothing.
  ConstraintTargetsOfElement(nullptr);
  // This target would lock 2010 if the node had an engine, so the unchanged flags prove the early
  // return.
  node_.channelTargets = {{2010, 0}};
  node_.engine = nullptr;
  ConstraintTargetsOfElement(&node_);
  EXPECT_EQ(untouched->flags, 1u << 4);
  Element_SetChannels(owner_, ChannelList_Free(Element_GetChannels(owner_)));
}

class SpareElementTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The spare record's name is built from a string list, so the resources must be open before a
    // record is made.
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    Element_RegisterKind(11);
  }
  void TearDown() override {
    // Each element is unlinked before it is freed, so the scene list never points to a freed
    // record.
    for (Element* e : inScene_) {
      ElementList_Remove(e);
      TranslatorScratchElementFree(e);
    }
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  static std::string Name(const Element* e) {
    FWStr<63> name;
    Element_GetName(e, name);
    return std::string(name.Data(), name.Length());
  }

  int resources_ = 0;
  std::vector<Element*> inScene_;
};

TEST_F(SpareElementTest, NumbersTheUnnamedRecordAfterTheRecordsOfItsKind) {
  for (const char* name : {"first", "second"}) {
    FWStr<31> text(name);
    // The record comes back unlinked; adding it to the scene is what makes it count in the number
    // given to the next unnamed one.
    inScene_.push_back(TranslatorHelpersInit(&text));
    Element_AddToScene(inScene_.back());
  }
  EXPECT_EQ(Name(inScene_[0]), "first");

  Element* spare = TranslatorHelpersInit(nullptr);
  FWStr<63> expected;
  GetIndStringToFWString(expected, 30009, 19);
  // Two records of the kind are in the scene, so the unnamed one is number 2 + 1 = 3. The expected
  // name is built from the same string, which keeps the test independent of its wording.
  FWStr<15> three("3");
  ASSERT_TRUE(expected.SubstituteParam(three, 0));
  EXPECT_EQ(Name(spare), std::string(expected.Data(), expected.Length()));
  EXPECT_NE(Name(spare).find('3'), std::string::npos);
  EXPECT_EQ(Atlas::ObjectNodeKind(spare), 11);
  EXPECT_EQ(Atlas::ObjectNodeClass(spare), kStorageMinimal);
  EXPECT_EQ(spare->previous, nullptr);
  EXPECT_EQ(spare->next, nullptr);
  EXPECT_EQ(spare->data, 0u);
  EXPECT_EQ(spare->flagWord, 1u);
  EXPECT_EQ(spare->label, 0);
  EXPECT_NE(spare->id, inScene_[0]->id);
  EXPECT_NE(spare->id, inScene_[1]->id);
  // The spare was never added to the scene, so it is freed without unlinking and TearDown does not
  // know it. The null result lets a caller clear its pointer in one step.
  EXPECT_EQ(TranslatorScratchElementFree(spare), nullptr);
  EXPECT_EQ(TranslatorScratchElementFree(nullptr), nullptr);
}

}  // namespace
