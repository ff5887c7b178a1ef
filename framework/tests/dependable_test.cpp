#include "framework/dependable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/headless_fixture.h"

namespace {

using Log = std::vector<std::string>;

struct Node : Dependable {
  Node(Log* log, std::string name, bool detaches = true) : log(log), name(std::move(name)), detaches(detaches) {}
  bool Update(Dependable* sender, std::int32_t message) override {
    if (sender == this) {
      if (message == kChangedMessage && resend) Changed(this, kChangedMessage);  // re-entrant: dropped
      // Last: a dependant may delete this object while it is told.
      return Dependable::Update(sender, message);
    }
    log->push_back(name + "<" + static_cast<Node*>(sender)->name + ":" + std::to_string(message));
    if (message == kClosingMessage && detaches) RemoveDependent(sender, this);
    return answer;
  }
  Log* log;
  std::string name;
  bool detaches;
  bool answer = true;
  bool resend = false;
};

TEST(Dependable, ChangeNoticesReachDependantsTransitivelyUnlessOneAnswersFalse) {
  Log log;
  Node a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
  a.AddDependent(&b);
  b.AddDependent(&c);
  a.AddDependent(&d);
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"b<a:0", "c<b:0", "d<a:0"}));

  log.clear();
  b.answer = false;
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"b<a:0", "d<a:0"}));
}

// A dependant may stop depending while it is told of a change: the walk goes
// on to the others, and the removed one is not told again.
TEST(Dependable, ADependantMayDetachWhileItIsToldOfAChange) {
  Log log;
  struct Leaving : Node {
    using Node::Node;
    bool Update(Dependable* sender, std::int32_t message) override {
      bool goOn = Node::Update(sender, message);
      if (sender != this && message == kChangedMessage) RemoveDependent(sender, this);
      return goOn;
    }
  };
  Node a(&log, "a"), c(&log, "c"), d(&log, "d");
  Leaving b(&log, "b");
  a.AddDependent(&b);
  b.AddDependent(&c);
  a.AddDependent(&d);
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"b<a:0", "c<b:0", "d<a:0"}));
  EXPECT_EQ(a.DependentCount(), 1u);

  log.clear();
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"d<a:0"}));
  Dependable::Changed(&a, kClosingMessage);
  EXPECT_FALSE(a.HasDependents());
}

// A dependant that closes while it is told of a change: it tells its own
// dependants it closes, they leave it, and it leaves what it depends on.  The
// walk stands on the nodes of its dependants meanwhile.
struct SelfClosing : Node {
  SelfClosing(Log* log, std::string name, Dependable* dependsOn) : Node(log, std::move(name)), dependsOn(dependsOn) {}
  bool Update(Dependable* sender, std::int32_t message) override {
    bool goOn = Node::Update(sender, message);
    if (sender != this && message == kChangedMessage && closeOnChange) {
      Changed(this, kClosingMessage);
      RemoveDependent(dependsOn, this);
      if (deleteOnClose) delete this;
      // Going on: the walk would next step into the closed one's dependants.
      return true;
    }
    return goOn;
  }
  Dependable* dependsOn;
  bool closeOnChange = true;
  bool deleteOnClose = false;
};

TEST(Dependable, ADependantMayCloseOrBeDeletedWhileItIsToldOfAChange) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "closed");
    Log log;
    // e does not leave b itself: the closing takes its node.
    Node a(&log, "a"), c(&log, "c"), e(&log, "e", false), d(&log, "d");
    auto* b = new SelfClosing(&log, "b", &a);
    b->deleteOnClose = deleted;
    a.AddDependent(b);
    b->AddDependent(&e);
    b->AddDependent(&c);
    a.AddDependent(&d);
    Dependable::Changed(&a, kChangedMessage);
    // e and c hear of the closing, not of the change; d is still told.
    EXPECT_EQ(log, (Log{"b<a:0", "e<b:1", "c<b:1", "d<a:0"}));
    EXPECT_EQ(a.DependentCount(), 1u);
    if (!deleted) {
      EXPECT_FALSE(b->HasDependents());
      b->closeOnChange = false;
      b->AddDependent(&c);
      EXPECT_EQ(b->DependentCount(), 1u);
      delete b;
    }
    log.clear();
    Dependable::Changed(&a, kChangedMessage);
    EXPECT_EQ(log, (Log{"d<a:0"}));
  }
}

// The object that changed or closes is deleted by one of its dependants:
// the notice stops there, and nothing touches the deleted object.
TEST(Dependable, TheNotifiedObjectMayBeDeletedDuringItsOwnNotice) {
  struct Deleter : Node {
    using Node::Node;
    bool Update(Dependable* sender, std::int32_t message) override {
      Node::Update(sender, message);
      if (sender != this && victim) {
        Dependable* v = victim;
        victim = nullptr;
        delete v;
      }
      return true;
    }
    Dependable* victim = nullptr;
  };
  for (std::int32_t message : {kChangedMessage, kClosingMessage}) {
    SCOPED_TRACE(message);
    Log log;
    auto* a = new Node(&log, "a");
    Node c(&log, "c");
    Deleter b(&log, "b");
    b.victim = a;
    a->AddDependent(&b);
    b.AddDependent(&c);
    a->AddDependent(&c);
    Dependable::Changed(a, message);
    EXPECT_EQ(log, (Log{"b<a:" + std::to_string(message)}));
  }
}

TEST(Dependable, ClosingNoticeLeavesNoDependantsEvenWhenTheyDoNotDetach) {
  Log log;
  Node a(&log, "a"), b(&log, "b"), c(&log, "c", false), d(&log, "d");
  a.AddDependent(&b);
  a.AddDependent(&c);
  a.AddDependent(&d);
  Dependable::Changed(&a, kClosingMessage);
  EXPECT_EQ(log, (Log{"b<a:1", "c<a:1", "d<a:1"}));
  EXPECT_FALSE(a.HasDependents());
}

TEST(Dependable, ReferencesAreToldOfTheClosingFirst) {
  Log log;
  struct Ref : ReferenceLink {
    Log* log;
    explicit Ref(Log* l) : log(l) {}
    bool Notify(Dependable*, std::int32_t message) override {
      log->push_back("ref:" + std::to_string(message));
      return true;
    }
  } r1(&log), r2(&log);
  Node a(&log, "a"), b(&log, "b");
  a.AddDependent(&b);
  a.AddReference(&r1);
  a.AddReference(&r2);
  Dependable::Changed(&a, kClosingMessage);
  EXPECT_EQ(log, (Log{"ref:1", "ref:1", "b<a:1"}));
}

TEST(Dependable, ReentrantNoticesTaggedReferencesAndCyclesAreSafe) {
  Log log;
  Node a(&log, "a"), b(&log, "b");
  a.resend = true;
  a.AddDependent(&b);
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"b<a:0"}));

  auto* tagged = reinterpret_cast<Dependable*>(std::uintptr_t{5});
  Dependable::Changed(tagged, kChangedMessage);
  Dependable::RemoveDependent(tagged, &a);
  Dependable::RemoveDependent(&a, tagged);
  EXPECT_EQ(a.DependentCount(), 1u);

  // Nothing depends on itself; b depends on a and a on b: each is told
  // once, the walk ends.
  EXPECT_FALSE(a.AddDependent(&a));
  log.clear();
  b.AddDependent(&a);
  Dependable::Changed(&a, kChangedMessage);
  EXPECT_EQ(log, (Log{"b<a:0", "a<b:0"}));
}

class DeferredDeletion : public HeadlessTest {};

TEST_F(DeferredDeletion, ScheduledObjectsGoInOrderAtTheNextFlushOrIdlePass) {
  Log log;
  struct Dialog {
    Log* log;
    std::string name;
    ~Dialog() { log->push_back(name); }
  };
  FWDeleteLater(new Dialog{&log, "first"});
  FWDeleteLater(new Dialog{&log, "second"});
  EXPECT_TRUE(FWGetIdleDeleter().IsRegistered());
  FWFlushDeferredDeletes();
  EXPECT_EQ(log, (Log{"first", "second"}));
  EXPECT_FALSE(FWGetIdleDeleter().IsRegistered());
  FWFlushDeferredDeletes();
  EXPECT_EQ(log.size(), 2u);

  FWDeleteLater(new Dialog{&log, "third"});
  FWRunIdleProcesses();
  EXPECT_EQ(log.back(), "third");
  EXPECT_EQ(FWGetIdleDeleter().PendingCount(), 0u);
}

struct Item : TreeNode<Item> {
  explicit Item(int id, std::vector<int>* deleted = nullptr) : id(id), deleted(deleted) {}
  ~Item() override {
    if (deleted) deleted->push_back(id);
  }
  int id;
  std::vector<int>* deleted;
};

std::vector<int> Children(const Item& parent) {
  std::vector<int> ids;
  for (Item* c = parent.FirstChild(); c; c = c->NextPeer()) ids.push_back(c->id);
  return ids;
}

TEST(TreeNode, LinksUnlinksAndDeletesChildrenLastFirst) {
  std::vector<int> deleted;
  Item root(0);
  auto* one = new Item(1, &deleted);
  auto* two = new Item(2, &deleted);
  auto* three = new Item(3, &deleted);
  root.AddLastChild(two);
  root.AddFirstChild(one);
  root.AddLastChild(three);
  EXPECT_EQ(Children(root), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(root.LastChild(), three);
  EXPECT_EQ(three->PrevPeer(), two);

  one->Unlink();
  EXPECT_EQ(Children(root), (std::vector<int>{2, 3}));
  EXPECT_EQ(one->GetParent(), nullptr);
  EXPECT_EQ(two->PrevPeer(), nullptr);
  two->AddLastChild(one);

  root.DeleteChildren();
  EXPECT_EQ(deleted, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(root.FirstChild(), nullptr);
}

}  // namespace
