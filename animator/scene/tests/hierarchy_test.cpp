// Hierarchy bookkeeping, walks, element stacks and the constraint driver.
#include <vector>

#include "animator/scene/constraint_driver.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

using ::testing::_;
using ::testing::Return;

class HierarchyTest : public scene_test::SceneTest {
 protected:
  // Evaluation asks the rigging services for a dependency graph. The mock hands out a new
  // HierarchyGraph per call, so solve lists come from the parent links made in the tests.
  void SetUp() override {
    SceneTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
  }
  static void Link(Element* child, Element* parent) { Atlas::ObjectNodeSetParent(child, parent); }
  // Lists the stack from the bottom up. The top index is -1 for an empty stack, so the loop does
  // not run and the result is empty.
  static std::vector<Element*> Entries(const ElementStack& stack) {
    std::vector<Element*> out;
    for (int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) out.push_back(IntStack_At(stack, i));
    return out;
  }
  // Follows the sibling links as stored, without sorting, so a test can tell the order of the
  // child list from the order of a walk.
  static std::vector<Element*> Children(Element* e) {
    std::vector<Element*> out;
    for (Atlas::ObjectNode* c = Atlas::ObjectNodeFirstChild(e); c; c = Atlas::ObjectNodeNextSibling(c))
      out.push_back(static_cast<Element*>(c));
    return out;
  }
};

TEST_F(HierarchyTest, ChildListsRunAgainstGlobalOrderAndWalksComeOutInIt) {
  Element* root = Add(kKindEffector);
  Element* a = Add(kKindEffector);
  Element* b = Add(kKindEffector);
  Element* c = Add(kKindEffector);
  Element* grandchild = Add(kKindEffector);
  for (Element* e : {a, b, c}) Link(e, root);
  Link(grandchild, b);
  ASSERT_FALSE(Element_RenumberHierarchy());
  // The stored list reads c, b, a although the global order is a, b, c. The walks below have to
  // turn it round to come out in global order.
  EXPECT_EQ(Children(root), (std::vector<Element*>{c, b, a}));
  EXPECT_EQ(Atlas::ObjectNodeChildCount(root), 3);
  // The three children and the grandchild make 4. Depth counts the steps up to the root, so the
  // grandchild is at 2.
  EXPECT_EQ(Atlas::ObjectNodeDescendantCount(root), 4);
  EXPECT_EQ(Atlas::ObjectNodeDepth(grandchild), 2);

  // The stack holds the state of a walk between Begin and Next. Both walks run until Next returns
  // null, and the same stack then serves the next one.
  ElementStack walk;
  std::vector<Element*> seen;
  for (Element* e = HierarchyWalk_Begin(root, walk); e; e = HierarchyWalk_Next(walk)) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<Element*>{a, b, c}));
  seen.clear();
  for (Element* e = HierarchyWalkAll_Begin(root, walk); e; e = HierarchyWalkAll_Next(walk)) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<Element*>{a, b, grandchild, c}));
  EXPECT_EQ(HierarchyWalk_Begin(a, walk), nullptr) << "no children";

  ElementStack order;
  // The call also fills the stack: with an element, by that element and everything below it in
  // pre-order; with null, by the trees of all the roots.
  ASSERT_TRUE(Hierarchy_Contains(order, b));
  EXPECT_EQ(Entries(order), (std::vector<Element*>{b, grandchild}));
  Element* secondRoot = Add(kKindCamera);
  Element_RenumberHierarchy();
  ASSERT_TRUE(Hierarchy_Contains(order, nullptr));
  // Cameras come first in the global list; the last root is visited first.
  EXPECT_EQ(Entries(order), (std::vector<Element*>{root, a, b, grandchild, c, secondRoot}));
  // The climb from the grandchild passes to b, its only-child parent, and stops there because root
  // has three children.
  EXPECT_EQ(Element_ChainTop(grandchild), b) << "b's parent branches";
  IntStack_Reset(walk);
}

TEST_F(HierarchyTest, ACycleIsReportedAndWalksBelowItEnd) {
  Element* a = Add(kKindEffector);
  Element* b = Add(kKindEffector);
  Link(a, b);
  Link(b, a);
  // Both elements have a parent, so neither counts as a root. The renumbering reports the cycle by
  // returning true, and the fill below starts nowhere and leaves an empty stack.
  EXPECT_TRUE(Element_RenumberHierarchy());
  ElementStack order;
  EXPECT_TRUE(Hierarchy_Contains(order, nullptr));
  EXPECT_EQ(IntStack_TopIndex(order), -1) << "no roots";
  EXPECT_NE(Element_TopAncestor(a), nullptr) << "climbing a cycle ends";
  // Takes the cycle apart again before the fixture is torn down.
  Link(a, nullptr);
  Link(b, nullptr);
}

TEST_F(HierarchyTest, ElementsReadInPreOrderHangFromTheirCountedParents) {
  // root(2) { x(1) { y(0) }, z(0) }, then another root w.
  Element* root = Add(kKindEffector);
  Element* x = Add(kKindEffector);
  Element* y = Add(kKindEffector);
  Element* z = Add(kKindEffector);
  Element* w = Add(kKindEffector);
  // The two stacks carry the open parents and their outstanding child counts from one call to the
  // next, so the whole stream must go through the same pair.
  ElementStack parents, counts;
  const std::pair<Element*, int32_t> stream[] = {{root, 2}, {x, 1}, {y, 0}, {z, 0}, {w, 0}};
  // y uses up the one place under x, so z goes back to root and fills its second place. With no
  // parent left open, w becomes a root, and the parents stack ends empty.
  for (auto [e, n] : stream) ASSERT_TRUE(Hierarchy_LinkFromPreorder(e, n, parents, counts));
  EXPECT_EQ(Element_GetParent(x), root);
  EXPECT_EQ(Element_GetParent(y), x);
  EXPECT_EQ(Element_GetParent(z), root);
  EXPECT_EQ(Element_GetParent(w), nullptr);
  EXPECT_EQ(IntStack_TopIndex(parents), -1);
}

TEST_F(HierarchyTest, SortsOrderByLabelNameVertexCountAndDistance) {
  std::vector<Element*> es;
  // The labels and the names are out of step on purpose of comparison: label order gives c, b, e,
  // d for these four, while name order gives b, c, d, e.
  for (auto [label, name] : {std::pair{9, "d"}, {3, "b"}, {0, "e"}, {1, "c"}}) {
    Element* e = Add(kKindEffector);
    Element_SetLabel(e, label);
    Element_SetName(e, FWStr<31>(name));
    es.push_back(e);
  }
  Element* sameLabel = Add(kKindEffector);
  Element_SetLabel(sameLabel, 3);
  Element_SetName(sameLabel, FWStr<31>("a"));
  ElementStack stack;
  ASSERT_TRUE(ElementStack_FillAll(stack));
  // Direction -1 puts the smaller labels first: 1, 3, 3, then 0 and 9. Of the two elements
  // labelled 3, the one named "a" comes before "b". Direction 1 brings label 9 to the front.
  ElementStack_SortByLabel(stack, -1);
  EXPECT_EQ(Entries(stack), (std::vector<Element*>{es[3], sameLabel, es[1], es[2], es[0]})) << "0 and 9 last";
  ElementStack_SortByLabel(stack, 1);
  EXPECT_EQ(IntStack_At(stack, 0), es[0]);
  ElementStack_SortByName(stack, -1);
  EXPECT_EQ(IntStack_At(stack, 0), sameLabel);

  // Distance: larger first, ties by address.
  Element* g1 = Add(kKindGroup);
  Element* g2 = Add(kKindGroup);
  Group_Record(g1)->sortDistance = 1;
  Group_Record(g2)->sortDistance = 5;
  // A result of -1 puts the first argument earlier, so distance 5 goes before distance 1.
  EXPECT_EQ(CompareByDistance(g2, g1), -1);
  // The address decides between equals, so two different elements never compare as equal and a
  // sort has one definite result.
  EXPECT_EQ(CompareByDistance(es[0], es[1]), es[0] < es[1] ? -1 : 1);
}

TEST_F(HierarchyTest, FillsAndReorderingsWriteOnlyWhatTheStackHolds) {
  Element* material = Add(kKindMaterial);
  Element* plain = Add(kKindGroup);
  Element* linked = Add(kKindGroup);
  Element* camera = Add(kKindCamera);
  Group_SetLinkedMaterial(linked, material);
  ElementStack stack;
  ASSERT_TRUE(ElementStack_FillAll(stack));
  ElementStack_FillMaterials(stack);
  // The material leads, followed by the group linked to it; the remaining elements come after
  // them.
  EXPECT_EQ(Entries(stack), (std::vector<Element*>{material, linked, plain, camera}));
  // A shorter stack keeps its length.
  stack.Clear();
  // Only the number of entries matters here. Both cameras are overwritten, and the fill stops
  // after two elements instead of growing the stack to four.
  ElementStack_Push(stack, camera);
  ElementStack_Push(stack, camera);
  ElementStack_FillMaterials(stack);
  EXPECT_EQ(Entries(stack), (std::vector<Element*>{material, linked}));

  ASSERT_TRUE(ElementStack_FillHierarchy(stack));
  EXPECT_EQ(IntStack_At(stack, 0), material) << "light-weight elements first";
  EXPECT_EQ(IntStack_TopIndex(stack), 3);

  // Flagged elements are taken once: the bit flips as they go in.
  Element_SetFlagBit16(plain, true);
  stack.Clear();
  // Looks for elements whose bit 16 is set and clears it on the way in. A second call with the
  // same arguments would therefore not take plain again.
  ASSERT_TRUE(ElementStack_PushFlagged(stack, 16, true));
  EXPECT_EQ(Entries(stack), (std::vector<Element*>{plain}));
  EXPECT_FALSE(Element_FlagBit16(plain));
  IntStack_Reset(stack);
}

TEST_F(HierarchyTest, TheHierarchyOrderPutsEveryElementAfterItsDescendants) {
  Element* root = Add(kKindEffector);
  Element* child = Add(kKindEffector);
  Link(child, root);
  // The order is returned by reference, and the child comes before its root, the opposite of the
  // pre-order walks.
  ElementStack& order = ElementStack_RenumberAndOrder();
  EXPECT_EQ(Entries(order), (std::vector<Element*>{child, root}));
  // An element added or removed is in the order the views draw next.
  Element* later = Add(kKindEffector);
  // No renumbering is asked for between the changes and the reads, so adding, removing and
  // inserting must each be enough to bring the order up to date.
  EXPECT_EQ(Entries(ElementStack_HierarchyOrder()), (std::vector<Element*>{child, root, later}));
  // Removal takes the element off the list without destroying it, which is why the same pointer
  // can be inserted again below.
  ElementList_Remove(later);
  EXPECT_EQ(Entries(ElementStack_HierarchyOrder()), (std::vector<Element*>{child, root}));
  ElementList_InsertAfter(later, root);
  EXPECT_EQ(Entries(ElementStack_HierarchyOrder()), (std::vector<Element*>{child, root, later}));
}

TEST_F(HierarchyTest, EvaluatingForAGrandchildUpdatesTheWholeTreeOfItsRootParentsFirst) {
  Element* root = Add(kKindEffector);
  Element* child = Add(kKindEffector);
  Element* grandchild = Add(kKindEffector);
  Element* other = Add(kKindEffector);
  Link(child, root);
  Link(grandchild, child);
  Element_RenumberHierarchy();
  for (Element* e : {root, child, grandchild, other}) {
    Element_SetOptionBlock(e, 1);  // position from channel 1010
    WithVector(AddChannel(e, 1010), 1, 0, 0);
  }
  std::vector<Element*> solved;
  // The list handed over on entering the solve shows which elements are evaluated and in what
  // order, before any of them is worked on.
  ON_CALL(host_, PlugIn_EnterSolve(_)).WillByDefault([&](const DependencyList& list) {
    for (const auto& entry : list) solved.push_back(static_cast<Element*>(entry.node));
  });
  Constraints_EvaluateForRoot(grandchild);
  EXPECT_EQ(solved, (std::vector<Element*>{root, child, grandchild}));
  // Every channel says 1 along X, and parents are placed first: root lands at 1, child at 1 + 1 =
  // 2 and grandchild at 2 + 1 = 3. In another order a child would build on an old parent matrix.
  EXPECT_EQ(grandchild->transform.m[kWorldMatrixIndex].m[3][0], 3) << "each one step further along X";
  // This element also has a channel value of 1, so a world position still at 0 shows that it was
  // not evaluated.
  EXPECT_EQ(other->transform.m[kWorldMatrixIndex].m[3][0], 0) << "another tree is left alone";
}

TEST_F(HierarchyTest, TheSolverRunsEachRelationsAction) {
  Element* handle = Add(kKindIKHandle);
  Element* chain = Add(kKindEffector);
  Element* light = Add(kKindLight);
  Element* stage = Add(kKindLightingStage);
  Atlas::ObjectNode node;  // a constraint node
  // The chain has no parent, so this X of 4 should reach its world matrix unchanged, which the
  // last line checks.
  chain->transform.m[2].m[3][0] = 4;
  const DependencyList list = {
      {chain, nullptr, kRelationNone},
      {handle, nullptr, kRelationNone},
      {chain, handle, kRelationIKTarget},
      {light, nullptr, kRelationNone},
      {stage, nullptr, kRelationIgnored},
      {chain, &node, kRelationConstraintNode},
  };
  ::testing::InSequence order;
  EXPECT_CALL(host_, PlugIn_EnterSolve(_));
  EXPECT_CALL(rigging_, IKHandleToggleFollow(handle));  // an IK handle record toggles first
  // The handle answers that it is inactive, and the expected sequence goes straight on to the
  // light.
  EXPECT_CALL(rigging_, IKHandleIsActive(handle)).WillOnce(Return(false));
  EXPECT_CALL(elements_, Light_UpdateDerived(light));
  // The stage's entry carries kRelationIgnored, yet its derived data is still updated: that step
  // depends on the element, not on the relation.
  EXPECT_CALL(elements_, LightingStage_UpdateDerived(stage));  // after any relation
  EXPECT_CALL(rigging_, ConstraintCollectTargets(&node));
  EXPECT_CALL(host_, PlugIn_LeaveSolve());
  Constraints_SolveList(list);
  EXPECT_EQ(chain->transform.m[kWorldMatrixIndex].m[3][0], 4);
}

TEST_F(HierarchyTest, ASolveThatThrowsStillLeavesTheHostsGuard) {
  Element* handle = Add(kKindIKHandle);
  EXPECT_CALL(rigging_, IKHandleToggleFollow(handle)).WillOnce(::testing::Throw(std::runtime_error("solver")));
  // Leaving must happen although the toggle throws, and the exception must still reach the caller.
  // Otherwise the host would stay in its solving state after a failed solve.
  EXPECT_CALL(host_, PlugIn_LeaveSolve());
  EXPECT_THROW(Constraints_SolveList({{handle, nullptr, 0}}), std::runtime_error);
}

TEST_F(HierarchyTest, EvaluatingForAModelFileStartsAtItsFirstGroup) {
  Element* modelFile = Add(kKindModelFile);
  Element* before = Add(kKindCamera);  // cameras come before groups in the global list
  Element* group = Add(kKindGroup);
  // Ties the group to the model file. The evaluation uses this link to find where in the global
  // list to start.
  Element_AssignLinkValues(group, &modelFile, nullptr, nullptr, nullptr);
  // Entries are kept as plain nodes, without a cast to Element, since a solve list can also hold
  // constraint nodes.
  std::vector<Atlas::ObjectNode*> solved;
  ON_CALL(host_, PlugIn_EnterSolve(_)).WillByDefault([&](const DependencyList& list) {
    // The current object is set only for the length of the evaluation: it is the model file during
    // the solve and null again afterwards.
    EXPECT_EQ(Constraints_CurrentObject(), modelFile);
    for (const auto& entry : list) solved.push_back(entry.node);
  });
  Constraints_EvaluateForObject(modelFile);
  ASSERT_FALSE(solved.empty());
  EXPECT_EQ(solved.front(), group);
  EXPECT_EQ(std::count(solved.begin(), solved.end(), before), 0);
  EXPECT_EQ(Constraints_CurrentObject(), nullptr);
  solved.clear();
  // No group is linked to this second model file, so there is no starting point and the recorder
  // above is not called with any entry.
  Constraints_EvaluateForObject(Add(kKindModelFile));
  EXPECT_TRUE(solved.empty()) << "no element follows it";
}

}  // namespace
