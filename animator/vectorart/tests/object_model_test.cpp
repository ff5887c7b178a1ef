/*
 * Exercises the object trees of the two sides, DObject and AObject: creation, nesting, reordering,
 * duplication and destruction. Ids are shared handles found by key; destroying an object makes all
 * its ids stale at once, and a later purge drops the stale entries from the key table. A path or
 * group created with a null parent starts from the side's current container, and creating a
 * container moves that, so the order of create and setContainer calls shapes each tree. This state
 * is global, so the fixture empties both sides around each test.
 */
#include <gtest/gtest.h>

#include <random>

#include "animator/vectorart/parsed_art.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

using DId = Id<DObject>;
using AId = Id<AObject>;
using DGroup = Group<DObject>;

class VectorArtObjectModel : public ::testing::Test {
 protected:
  // Emptying before as well as after keeps the exact keys and totals below independent of what ran
  // earlier.
  void SetUp() override {
    testing::emptySide<DObject>();
    testing::emptySide<AObject>();
  }
  void TearDown() override {
    testing::emptySide<DObject>();
    testing::emptySide<AObject>();
  }
  // The cast result is dereferenced unchecked, so the id must be live and name a container; a
  // stale id or a path would give a null pointer.
  static DGroup& group(const DId& id) { return *deref_cast<DGroup>(id); }
  // Copies the ids out, from back() up to infront(), so the result stays fixed while the tree
  // changes.
  static std::vector<DId> children(const DId& id) {
    const DGroup& g = group(id);
    return std::vector<DId>(g.back(), g.infront());
  }
};

TEST_F(VectorArtObjectModel, EmptySideHasOnlyTheNullEntryAndKeysStartAtOne) {
  EXPECT_EQ(total<DObject>(), 1u);
  EXPECT_FALSE(fromKey<DObject>(0).isValid());
  EXPECT_TRUE(fromKey<DObject>(0) == DId::NullId);
  const DId document = Document<DObject>::create();
  EXPECT_EQ(toKey(document), 1u);
  const DId a = DPath::create(DId::NullId);
  const DId b = DPath::create(DId::NullId);
  // b is the newest object and so holds the highest key, which the reuse below depends on.
  ASSERT_EQ(toKey(b), toKey(a) + 1);
  b->destroy();
  // destroy() alone leaves the key occupied; purge() removes the entry and frees the number.
  purge<DObject>();
  EXPECT_EQ(toKey(DPath::create(DId::NullId)), toKey(a) + 1);  // the highest key is handed out again
}

TEST_F(VectorArtObjectModel, PathWithoutContainerMakesDocumentAndLayer) {
  const DId path = DPath::create(DId::NullId);
  // The single create call built the chain document, layer, path and left the layer as the current
  // container.
  const DId layer = path->parent();
  ASSERT_NE(deref_cast<Layer<DObject>>(layer), nullptr);
  const DId document = layer->parent();
  ASSERT_NE(deref_cast<Document<DObject>>(document), nullptr);
  EXPECT_TRUE(getContainer<DObject>() == layer);
  EXPECT_EQ(group(document).numberOfChildren(), 1u);
  EXPECT_TRUE(path->document() == document);
  // childOf looks through all ancestors, so the document two levels up counts, but an object is
  // not a child of itself.
  EXPECT_TRUE(path->childOf(document));
  EXPECT_FALSE(path->childOf(path));
  EXPECT_FALSE(path->childOf(DId::NullId));
}

TEST_F(VectorArtObjectModel, ContainerFollowsNesting) {
  const DId document = Document<DObject>::create();
  const DId layer = Layer<DObject>::create(DId::NullId);
  // The layer became current when it was created, so the group lands in it and then becomes
  // current itself.
  const DId g = DGroup::create(DId::NullId);
  EXPECT_TRUE(getContainer<DObject>() == g);
  // A layer made inside a group still hangs directly under the document.
  const DId inner = Layer<DObject>::create(DId::NullId);
  EXPECT_TRUE(inner->parent() == document);
  // Creating inner moved the current container there, so it is set back to g before climbing.
  setContainer(g);
  EXPECT_TRUE(elevateContainer<DObject>() == layer);
  EXPECT_TRUE(elevateContainer<DObject>() == document);
  // Nothing lies above the document: the call returns null but leaves the document current.
  EXPECT_TRUE(elevateContainer<DObject>() == DId::NullId);
  EXPECT_TRUE(getContainer<DObject>() == document);
  const DId path = DPath::create(DId::NullId);
  // A path cannot hold children and a null id names nothing, so neither this call nor the next one
  // moves the container.
  setContainer(path);
  EXPECT_TRUE(getContainer<DObject>() == document);
  setContainer(DId::NullId);
  EXPECT_TRUE(getContainer<DObject>() == document);
  document->destroy();
  EXPECT_FALSE(getContainer<DObject>().isValid());  // a destroyed container counts as none
}

TEST_F(VectorArtObjectModel, DestroyInvalidatesEveryCopyUntilPurge) {
  const DId path = DPath::create(DId::NullId);
  const unsigned key = toKey(path);
  DId copy = path;
  DId assigned;
  assigned = copy;
  // Construction, assignment and a vector fill must all yield ids that share one validity state,
  // so one destroy reaches every copy.
  std::vector<DId> many(5, path);
  path->setName("stale");
  const DId layer = path->parent();
  deref(copy)->destroy();
  for (const DId* id : std::vector<const DId*>{&path, &copy, &assigned, &many[3]}) {
    EXPECT_FALSE(id->isValid());
    // A stale id still dereferences, to the side's one placeholder object, so a call through it
    // needs no null test. deref_cast gives a null pointer instead.
    EXPECT_EQ(&**id, &Object<DObject>::NullObject());
    EXPECT_EQ(deref_cast<DPath>(*id), nullptr);
    EXPECT_EQ(toKey(*id), key);
  }
  EXPECT_EQ(group(layer).numberOfChildren(), 0u);
  // Until purge the table still leads from the key to the stale entry; afterwards the lookup falls
  // back to the null entry, whose key is 0.
  const DId found = fromKey<DObject>(key);
  EXPECT_FALSE(found.isValid());
  EXPECT_EQ(toKey(found), key);
  purge<DObject>();
  EXPECT_EQ(toKey(fromKey<DObject>(key)), 0u);
  // A setter through a stale id changes only the placeholder.
  many[0]->setName("placeholder");
  EXPECT_EQ(Object<DObject>::NullObject().getName(), "placeholder");
  // The placeholder is shared by the whole side, so its name is put back for whoever reads it
  // next.
  Object<DObject>::NullObject().setName("");
}

TEST_F(VectorArtObjectModel, IdEquality) {
  EXPECT_TRUE(DId() == DId());
  const DId path = DPath::create(DId::NullId);
  DId stale = path;
  // Invalidating one copy also reaches the other, and the two still compare equal.
  invalidate(stale);
  EXPECT_FALSE(path.isValid());
  EXPECT_TRUE(stale == path);
  EXPECT_TRUE(path != DId::NullId || !path.isValid());
}

TEST_F(VectorArtObjectModel, StaleIdsJoinNoTreeAndCopyNothing) {
  const DId g = DGroup::create(DId::NullId);
  const DId path = DPath::create(DId::NullId);
  path->destroy();
  DId target = g;
  // This runs on the placeholder, which must neither enter g nor be given a parent itself.
  path->reparent(target);
  EXPECT_EQ(group(g).numberOfChildren(), 0u);
  EXPECT_FALSE(Object<DObject>::NullObject().parent().isValid());
  const unsigned before = total<DObject>();
  DId parent = g;
  // Copying a stale object returns null and adds no entry, so the total stays the same.
  EXPECT_TRUE(path->duplicate(parent) == DId::NullId);
  EXPECT_EQ(total<DObject>(), before);
  EXPECT_EQ(group(g).numberOfChildren(), 0u);
}

TEST_F(VectorArtObjectModel, ReorderTable) {
  const DId parent = DGroup::create(DId::NullId);
  const DId a = DPath::create(DId::NullId), b = DPath::create(DId::NullId), c = DPath::create(DId::NullId);
  using Ids = std::vector<DId>;
  // A size mismatch returns from the lambda before the loop could index past the shorter list.
  auto expectOrder = [&](const Ids& order) {
    const Ids now = children(parent);
    ASSERT_EQ(now.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(now[i] == order[i]) << "position " << i;
  };
  // In this listing the front is position 0: {a, b, c} becomes {c, a, b}. bringForward trades
  // places with the neighbour before, sendBackward with the one after.
  c->bringToFront();
  expectOrder({c, a, b});
  c->sendToBack();
  expectOrder({a, b, c});
  b->bringForward();
  expectOrder({b, a, c});
  // c is already last, and further down b is already first: a step past either end changes
  // nothing.
  c->sendBackward();
  expectOrder({b, a, c});
  b->bringForward();
  expectOrder({b, a, c});
  // Each removal after the reorders removes exactly the child named.
  a->destroy();
  expectOrder({b, c});
  b->destroy();
  expectOrder({c});
}

TEST_F(VectorArtObjectModel, RemovingTheFirstRenumbersTheRest) {
  const DId parent = DGroup::create(DId::NullId);
  const DId a = DPath::create(DId::NullId), b = DPath::create(DId::NullId), c = DPath::create(DId::NullId);
  // With a gone, b and c move from positions 1 and 2 to 0 and 1. If c still remembered position 2,
  // the next destroy would miss it.
  a->destroy();
  c->destroy();
  const std::vector<DId> left = children(parent);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0] == b);
}

TEST_F(VectorArtObjectModel, ReparentRefusals) {
  const DId outer = DGroup::create(DId::NullId);
  const DId inner = DGroup::create(DId::NullId);
  const DId path = DPath::create(DId::NullId);
  const DId layer = outer->parent();
  // A group moved into its own descendant would form a loop cut off from the layer, so the call
  // leaves the old parent in place.
  DId target = inner;
  outer->reparent(target);  // into its own child
  EXPECT_TRUE(outer->parent() == layer);
  DId pathId = path;
  inner->reparent(pathId);  // into a path
  EXPECT_TRUE(inner->parent() == outer);
  DId self = outer;
  outer->reparent(self);
  EXPECT_TRUE(outer->parent() == layer);
  // inner is still the current container, so it now holds {path, sibling}, and the move below has
  // a visible effect.
  const DId sibling = DPath::create(DId::NullId);
  DId same = inner;
  path->reparent(same);  // to its own parent: moves to the end
  const std::vector<DId> now = children(inner);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_TRUE(now[0] == sibling);
  EXPECT_TRUE(now[1] == path);
}

TEST_F(VectorArtObjectModel, DuplicateCopiesSubtreeInOrderWithNewKeys) {
  const DId layer = Layer<DObject>::create(DId::NullId);
  const DId g = DGroup::create(DId::NullId);
  const DId path = DPath::create(DId::NullId);
  path->setName("p");
  const DId sub = DGroup::create(DId::NullId);
  DPath::create(DId::NullId);
  // duplicate fills in a null parent variable. Here it yields the layer, which both holds g and is
  // the current container; without this call the current container would be sub.
  setContainer(layer);
  DId parent;
  const DId copy = g->duplicate(parent);
  EXPECT_TRUE(parent == layer);
  EXPECT_TRUE(copy->parent() == layer);
  EXPECT_NE(toKey(copy), toKey(g));
  const std::vector<DId> copied = children(copy);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_NE(deref_cast<DPath>(copied[0]), nullptr);
  EXPECT_EQ(copied[0]->getName(), "p");
  EXPECT_NE(toKey(copied[0]), toKey(path));
  ASSERT_NE(deref_cast<DGroup>(copied[1]), nullptr);
  EXPECT_NE(toKey(copied[1]), toKey(sub));
  EXPECT_EQ(group(copied[1]).numberOfChildren(), 1u);
  // Two paths under g and two under its copy; the groups themselves are not leaves.
  EXPECT_EQ(group(layer).numberOfLeafs(), 4u);

  const unsigned before = total<DObject>();
  // The null constant, unlike a null variable, is not filled in: nothing is created and null comes
  // back.
  EXPECT_TRUE(g->duplicate(DId::NullId) == DId::NullId);
  EXPECT_EQ(total<DObject>(), before);
}

TEST_F(VectorArtObjectModel, DuplicateIntoItselfEnds) {
  const DId g = DGroup::create(DId::NullId);
  DPath::create(DId::NullId);
  DId self = g;
  // The copy becomes a child of the very group being copied. It takes only the path that was there
  // before, so g ends with two children and the copy with one.
  const DId copy = g->duplicate(self);
  EXPECT_TRUE(copy->parent() == g);
  EXPECT_EQ(group(g).numberOfChildren(), 2u);
  EXPECT_EQ(group(copy).numberOfChildren(), 1u);
}

TEST_F(VectorArtObjectModel, LeafCountThroughLayers) {
  const DId document = Document<DObject>::create();
  Layer<DObject>::create(DId::NullId);
  for (int i = 0; i < 3; ++i) DPath::create(DId::NullId);
  // The empty second layer adds a child to the document but no leaf.
  Layer<DObject>::create(DId::NullId);
  EXPECT_EQ(group(document).numberOfLeafs(), 3u);
  EXPECT_EQ(group(document).numberOfChildren(), 2u);
}

TEST_F(VectorArtObjectModel, DestroyingAGroupDestroysItsDescendants) {
  const DId layer = Layer<DObject>::create(DId::NullId);
  const DId g = DGroup::create(DId::NullId);
  const DId path = DPath::create(DId::NullId);
  DGroup::create(DId::NullId);
  const DId deep = DPath::create(DId::NullId);
  // Without this the last path would land in the nested group and be destroyed along with g.
  setContainer(layer);
  DPath::create(DId::NullId);
  g->destroy();
  EXPECT_FALSE(path.isValid());
  EXPECT_FALSE(deep.isValid());
  EXPECT_EQ(group(layer).numberOfChildren(), 1u);
  purge<DObject>();
  EXPECT_EQ(total<DObject>(), 1u + 3u);  // document, layer, the other path
}

TEST_F(VectorArtObjectModel, SidesShareNothing) {
  const DId parsed = Document<DObject>::create();
  const AId translated = Document<AObject>::create();
  EXPECT_EQ(toKey(parsed), 1u);
  EXPECT_EQ(toKey(translated), 1u);
  parsed->destroy();
  EXPECT_TRUE(translated.isValid());
  EXPECT_TRUE(getContainer<AObject>() == translated);
  EXPECT_STREQ(ObjectType<AObject>::typeToName(translated->type()), "Document");
  EXPECT_STREQ(ObjectType<DObject>::typeToName(ObjectType<DObject>::kDocument), "Document");
  EXPECT_STREQ(ObjectType<DObject>::typeToName(static_cast<ObjectType<DObject>::Types>(42)), "Unknown");
  EXPECT_FALSE(ObjectType<DObject>::isContainer(ObjectType<DObject>::kPath));
  EXPECT_TRUE(ObjectType<AObject>::isContainer(ObjectType<AObject>::kGroup));
}

TEST_F(VectorArtObjectModel, CloneAndLayerAttributes) {
  const DId layerId = Layer<DObject>::create(DId::NullId);
  Layer<DObject>& layer = *deref_cast<Layer<DObject>>(layerId);
  EXPECT_TRUE(layer.getVisible());
  EXPECT_EQ(layer.getDimPercent(), 50);
  layer.setColor(Color(1, 2, 3));
  layer.setDimPercent(20);
  // Gives the layer a child, so the duplicate has to carry contents as well as attributes.
  DPath::create(DId::NullId);
  DId document = layerId->parent();
  const DId copy = layerId->duplicate(document);
  const Layer<DObject>& copied = *deref_cast<Layer<DObject>>(copy);
  EXPECT_EQ(copied.getColor(), Color(1, 2, 3));
  EXPECT_EQ(copied.getDimPercent(), 20);
  EXPECT_EQ(copied.numberOfChildren(), 1u);
}

// Random steps over ids copied, kept and dropped in odd orders: the sanitizer
// run watches for use after free and leaks.
TEST_F(VectorArtObjectModel, RandomStepsThenPurgeKeepLiveCount) {
  // A fixed seed repeats the same sequence of steps on every run.
  std::mt19937 random(116);
  Document<DObject>::create();
  Layer<DObject>::create(DId::NullId);
  std::vector<DId> held;  // live and stale alike
  for (int step = 0; step < 10000; ++step) {
    const int what = static_cast<int>(random() % 7);
    // Both ids may be live, stale or null; calls through the last two end at the placeholder.
    DId any = held.empty() ? DId() : held[random() % held.size()];
    DId other = held.empty() ? DId() : held[random() % held.size()];
    switch (what) {
      case 0:
        held.push_back(DPath::create(any));
        break;
      case 1:
        held.push_back(DGroup::create(any));
        break;
      case 2:
        any->reparent(other);
        break;
      case 3:
        any->bringForward();
        other->sendToBack();
        break;
      case 4: {
        DId parent;
        // A duplicate copies a whole subtree, so running it one time in eight slows the growth of
        // the tree.
        if (random() % 8 == 0) held.push_back(any->duplicate(parent));
        break;
      }
      case 5:
        if (random() % 4 == 0) any->destroy();
        break;
      case 6:
        // This drops an id, not its object, which stays in the tree. As purge is rare, stale
        // entries pile up in between.
        if (!held.empty()) held.erase(held.begin() + static_cast<long>(random() % held.size()));
        if (random() % 50 == 0) purge<DObject>();
        break;
    }
    if (held.size() > 400) held.erase(held.begin(), held.begin() + 200);
    // With no container left, a document is made here about half the time; otherwise a later
    // create may have to build one itself.
    if (!getContainer<DObject>().isValid() && random() % 2) Document<DObject>::create();
  }
  purge<DObject>();
  unsigned live = 0;
  // A stale entry that survived purge adds 100000 and spoils the sum: with 7 live and 1 stale, the
  // table holds 9 entries against an expected 100008.
  for (auto& [key, id] : idSpace<DObject>())
    if (key != 0) live += id.isValid() ? 1 : 100000;
  EXPECT_EQ(total<DObject>(), live + 1);
  // Every live object is reachable from a root without a parent.
  for (auto& [key, id] : idSpace<DObject>())
    if (key != 0) {
      const DId top = id->document();
      EXPECT_TRUE(top.isValid());
      EXPECT_FALSE(top->parent().isValid());
    }
}

}  // namespace
}  // namespace VUZ
