// Model plug-in groups: the change marks a scene change leaves in the state
// of a group's plug-in instance, and the count callbacks that answer a
// plug-in's questions about the groups below its own.
#include <gtest/gtest.h>

#include "animator/groups/tests/group_scene.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "animator/scene/fact_records.h"
#include "animator/groups/group_count_callbacks.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/groups/model_plugin_attachment.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_start.h"
#include "base/object_list.h"

namespace {

// Groups with or without a plug-in, for the tests of marks and counts. The default dependencies of
// -1 give a group without an instance, so State must not be asked of it; 0 gives an instance that
// depends on nothing.
class ModelPlugInGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGroupScene();
  }
  void TearDown() override { groups_.Clear(); }
  GroupElement* NewGroup(Element* parent = nullptr, int dependencies = -1) { return groups_.Add(parent, dependencies); }
  static std::uint32_t State(const GroupElement* g) { return g->plugIn->stateFlags; }

  SceneGroups groups_;
};

TEST_F(ModelPlugInGroups, EachChangeKindMakesItsBitDueByTheDependencyBits) {
  // A bit of -1 means that nothing is marked. Kinds 0 and 7 stay at -1 even with all three
  // dependency bits set, and 0x10 shows that an edit ignores bits above the third.
  const struct Case {
    std::int16_t kind;
    int dependencies;
    std::int32_t bit;
  } cases[] = {
      {1, 0, 3}, {1, 7, 3},                          // own settings: always a reset
      {2, 4, 3}, {2, 3, -1},                         // hierarchy: dependency bit 2
      {3, 1, 2}, {3, 6, -1},                         // time: bit 0, a new 'SETM'
      {4, 2, 3}, {4, 4, 3}, {4, 1, -1},              // transforms: bit 1 or 2
      {5, 1, 3}, {5, 2, 3}, {5, 4, 3}, {5, 0x10, -1},  // edits: bit 0, 1 or 2
      {6, 4, 3}, {6, 3, -1},                         // element access: bit 2
      {7, 7, -1}, {0, 7, -1},
  };
  for (const Case& c : cases) {
    // Each case gets a new group because marks add up in the state, and an earlier one would hide
    // a missing one.
    GroupElement* g = NewGroup(nullptr, c.dependencies);
    EXPECT_EQ(ModelPlugInChangeBit(g, c.kind), c.bit) << c.kind << " with " << c.dependencies;
    MarkModelPlugInChange(g, c.kind);
    // The negative case is kept away from the shift, which is undefined for a negative count; for
    // bit 3 the expected state is 8.
    EXPECT_EQ(State(g), c.bit < 0 ? 0u : 1u << c.bit) << c.kind << " with " << c.dependencies;
  }
  GroupElement* plain = NewGroup();
  EXPECT_EQ(ModelPlugInChangeBit(plain, 1), -1) << "a group without a plug-in";
  EXPECT_EQ(ModelPlugInChangeBit(nullptr, 1), -1);
  MarkModelPlugInChange(plain, 1);  // nothing to mark, nothing breaks
}

TEST_F(ModelPlugInGroups, AnInstanceIsMarkedForAResetAndKind1ClearsItsGeometryBit) {
  GroupElement* g = NewGroup(nullptr, 0);
  g->plugIn->stateFlags = 1u << 0;
  // Passing the instance's node instead of the group bypasses the dependencies: they are 0 here,
  // yet kind 5 still sets bit 3, so the state goes from 1 to 9. Kind 1 then clears bit 0 and
  // leaves 8.
  MarkModelPlugInChange(&g->plugIn->node, 5);
  EXPECT_EQ(State(g), (1u << 0) | (1u << 3));
  MarkModelPlugInChange(&g->plugIn->node, 1);
  EXPECT_EQ(State(g), 1u << 3);
}

TEST_F(ModelPlugInGroups, AChildsTransformMarksEveryPlugInAncestorThatDependsOnIt) {
  GroupElement* top = NewGroup(nullptr, 2);
  GroupElement* middle = NewGroup(top, 1);  // time only: not marked by a transform
  GroupElement* lower = NewGroup(middle, 4);
  GroupElement* child = NewGroup(lower, 0);
  // The walk passes over middle, which does not depend on transforms, and still reaches top. An
  // ancestor without the right bits is left unmarked but does not end the walk.
  MarkPlugInChannelChanged(child, 4);
  EXPECT_EQ(State(child), 0u) << "the child itself does not depend on transforms";
  EXPECT_EQ(State(lower), 1u << 3);
  EXPECT_EQ(State(middle), 0u);
  EXPECT_EQ(State(top), 1u << 3);
  GroupElement* sibling = NewGroup(top, 7);
  EXPECT_EQ(State(sibling), 0u) << "not an ancestor";
}

// A plug-in group with shown, hidden and render-hidden groups below it and
// groups taken by other plug-in groups.
class GroupCounts : public ModelPlugInGroups {
 protected:
  void SetUp() override {
    ModelPlugInGroups::SetUp();
    //  plugIn
    //  +- shown
    //  |  +- deep (shown)
    //  |  +- hidden
    //  +- takenEarlier (shown, controller above the plug-in group)
    //  +- takenLater (shown, controller deeper than the plug-in group)
    //  +- unrendered (shown, render bit 29 clear)
    //     +- renderedHidden (hidden, bit 29 set)
    above_ = NewGroup(nullptr, 0);
    plugIn_ = NewGroup(above_, 0);
    shown_ = NewGroup(plugIn_);
    deep_ = NewGroup(shown_);
    hidden_ = NewGroup(shown_);
    takenEarlier_ = NewGroup(plugIn_);
    takenLater_ = NewGroup(plugIn_);
    unrendered_ = NewGroup(plugIn_);
    renderedHidden_ = NewGroup(unrendered_);
    // This group lies three levels below the plug-in group and has an instance of its own, so it
    // can be the controller that comes later than the asking group.
    later_ = NewGroup(deep_, 0);
    // Each line clears a single bit, so a hidden group keeps its render bit and an unrendered one
    // stays visible. That lets the two callbacks give different answers for the same tree.
    hidden_->flagWord &= ~(1u << kFlagVisible);
    renderedHidden_->flagWord &= ~(1u << kFlagVisible);
    unrendered_->flagWord &= ~(1u << kFlagActive);
    // A controller is only a pointer: the group keeps its place in the hierarchy and is still met
    // below plugIn_.
    takenEarlier_->plugInParent = above_;
    takenLater_->plugInParent = later_;
  }
  GroupElement *above_, *plugIn_, *shown_, *deep_, *hidden_, *takenEarlier_, *takenLater_, *unrendered_,
      *renderedHidden_, *later_;
};

TEST_F(GroupCounts, MinusOneCountsTheConsideredGroupsBelowAndTheDirectOnesInTheOutCount) {
  // The odd start value shows that the callback sets the out count and does not add to it.
  std::int32_t children = -5;
  // Shown: shown, deep, later, takenEarlier, takenLater, unrendered.
  EXPECT_EQ(CountVisibleGroupsBelow(plugIn_, plugIn_, -1, &children).count, 6);
  // The direct children are shown, takenEarlier, takenLater and unrendered; deep and later are in
  // the total of 6 but not here.
  EXPECT_EQ(children, 4);
  // Rendering: every group but unrendered (hidden and renderedHidden count).
  EXPECT_EQ(CountRenderGroupsBelow(plugIn_, plugIn_, -1, &children).count, 7);
  // Eight groups lie below and only unrendered drops out, which leaves 7 in all and 3 direct ones.
  // Its child renderedHidden is still counted, so a group left out does not cut off those below
  // it.
  EXPECT_EQ(children, 3);
  EXPECT_EQ(CountVisibleGroupsBelow(renderedHidden_, renderedHidden_, -1, &children).count, 0);
  EXPECT_EQ(children, 0) << "zeroed first";
}

TEST_F(GroupCounts, MinusTwoCountsOnlyTheDirectChildren) {
  std::int32_t children = -5;
  // In this form the answer and the out count are the same number, whereas -1 gives the whole
  // depth in the answer.
  EXPECT_EQ(CountVisibleGroupsBelow(plugIn_, plugIn_, -2, &children).count, 4);
  EXPECT_EQ(children, 4);
  // The first argument is where counting starts and the second is the group that asks. The start's
  // own render bit does not matter, only that of its child.
  EXPECT_EQ(CountRenderGroupsBelow(unrendered_, plugIn_, -2, &children).count, 1)
      << "the render form counts a hidden group with bit 29";
  EXPECT_EQ(children, 1);
}

TEST_F(GroupCounts, NthSkipsAGroupWhoseControllerComesLater) {
  std::vector<Element*> found;
  // Numbers start at 1 and the first missing group ends the walk; the limit of 20 stops a callback
  // that never runs out. The out count may be null.
  for (std::int32_t n = 1;; ++n) {
    Element* g = CountVisibleGroupsBelow(plugIn_, plugIn_, n, nullptr).group;
    if (!g) break;
    found.push_back(g);
    ASSERT_LT(n, 20);
  }
  // The -1 form counts 6 groups here but only 5 can be fetched, since takenLater is skipped. The
  // total is therefore not the highest number that finds a group.
  EXPECT_EQ(found.size(), 5u);
  EXPECT_EQ(std::count(found.begin(), found.end(), takenLater_), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), takenEarlier_), 1);
  EXPECT_EQ(CallCountCallback(plugIn_, plugIn_, 6, CountVisibleGroupsBelow).group, nullptr);
  // With the asking group as controller the skipped group becomes available, so a sixth one
  // exists.
  takenLater_->plugInParent = plugIn_;  // taken by the asking group itself
  EXPECT_NE(CallCountCallback(plugIn_, plugIn_, 6, CountVisibleGroupsBelow).group, nullptr);
  EXPECT_EQ(CallCountCallback(plugIn_, plugIn_, 1, nullptr).group, nullptr) << "no callback, no answer";
}

// A plug-in's selector is its own: one that asks for no count, or for a
// group far past the last, answers nothing in either form.
TEST_F(GroupCounts, SelectorsOutsideTheFormsAnswerNothing) {
  // The values lie on both sides of the valid forms: 0, below -2, and past the last group, with
  // both ends of the integer range. Even then the out count must be zeroed.
  for (const std::int32_t n : {0, -3, INT32_MIN, 100, INT32_MAX}) {
    SCOPED_TRACE(n);
    for (const GroupCountCallback callback : {CountVisibleGroupsBelow, CountRenderGroupsBelow}) {
      std::int32_t children = -5;
      const GroupCount answer = callback(plugIn_, plugIn_, n, &children);
      EXPECT_EQ(answer.count, 0);
      EXPECT_EQ(answer.group, nullptr);
      EXPECT_EQ(children, 0);
    }
  }
}

TEST_F(GroupCounts, TheCallbackIsTheHostsEnumerationOnlyWhileItsScopeLasts) {
  EXPECT_EQ(GroupEnumeration::Get(), nullptr);
  {
    // The scope object is itself the enumerator, so its address is what the host sees, and its
    // destructor ends that.
    CountCallbackScope scope(CountRenderGroupsBelow);
    GroupEnumerator* enumeration = GroupEnumeration::Get();
    ASSERT_EQ(enumeration, &scope);
    EXPECT_EQ(enumeration->Count(plugIn_), 7);
    EXPECT_NE(enumeration->Nth(plugIn_, 1), nullptr);
    EXPECT_EQ(enumeration->Nth(plugIn_, 9), nullptr);
    {
      // A null callback hides the outer scope instead of passing through to it, and the outer one
      // is back once this scope ends.
      CountCallbackScope none(nullptr);
      EXPECT_EQ(GroupEnumeration::Get(), nullptr);
    }
    EXPECT_EQ(GroupEnumeration::Get(), &scope);
  }
  EXPECT_EQ(GroupEnumeration::Get(), nullptr);
}

TEST_F(GroupCounts, AttachingGivesTheInstanceTheGroupAndTheModelCallback) {
  PlugInInstance instance;
  AttachModelPlugIn(shown_, &instance);
  EXPECT_EQ(instance.element, shown_);
  EXPECT_EQ(instance.elementKind, kKindGroup);
  EXPECT_EQ(instance.callback, &PlugInHostCallbackModel);
  EXPECT_EQ(shown_->plugIn, &instance);
  // The instance is local to the test while the group lives on in the fixture, so the pointer is
  // cleared before the instance goes.
  shown_->plugIn = nullptr;
  // A null on either side leaves the other untouched.
  AttachModelPlugIn(nullptr, &instance);
  AttachModelPlugIn(deep_, nullptr);
  EXPECT_EQ(deep_->plugIn, nullptr);
}

// Clearing every controller keeps those of groups below a plug-in group,
// and only while plug-in instances exist.
TEST_F(GroupCounts, ClearingControllersSparesTheGroupsBelowPlugInGroups) {
  // This group stands at the top level with no plug-in group above it, so clearing does not spare
  // it.
  GroupElement* loose = NewGroup();
  loose->plugInParent = plugIn_;
  ClearGroupController(nullptr);
  EXPECT_EQ(loose->plugInParent, plugIn_) << "no live instances: nothing cleared";
  // Listing the instance makes it count as live. It is taken out again straight after the
  // clearing, so the shared list keeps no pointer to it.
  PlugInListInsertAfter(nullptr, plugIn_->plugIn);
  ClearGroupController(nullptr);
  PlugInListRemove(plugIn_->plugIn);
  EXPECT_EQ(loose->plugInParent, nullptr);
  EXPECT_EQ(takenEarlier_->plugInParent, above_);
  EXPECT_EQ(takenLater_->plugInParent, later_);
  // Naming a group clears its controller even below a plug-in group; the sparing applies to the
  // null form.
  ClearGroupController(takenLater_);
  EXPECT_EQ(takenLater_->plugInParent, nullptr);
}

// The group side of the plug-in callbacks, through the installed slot.
class GroupPlugInAnswers : public GroupCounts {
 protected:
  // Fetches the header record for an element. The block is filled with 0xCD first so that a byte
  // the slot fails to write shows up, and the record is copied out by memcpy instead of being read
  // through a cast pointer.
  GroupInfoRecord Header(Element* e) {
    alignas(8) std::uint8_t block[608];
    std::memset(block, 0xCD, sizeof block);
    slot_.FillObjectHeaderRecord(e, block);
    GroupInfoRecord r;
    std::memcpy(&r, block, sizeof r);
    return r;
  }
  GroupPlugInSlot slot_;
};

TEST_F(GroupPlugInAnswers, TheGeometryWordIsMarkedSetAndDecidesTheTextureSwitchOnlyThen) {
  EXPECT_FALSE(slot_.Group_TextureCoordinateSwitch(plugIn_));
  plugIn_->coordinateList = 1;
  EXPECT_TRUE(slot_.Group_TextureCoordinateSwitch(plugIn_)) << "'dtxl' while the word is not set";
  // Setting the word also sets its kGeometrySet bit. From then on the word alone decides the
  // switch, although coordinateList is still 1.
  slot_.Group_SetGeometryWord(plugIn_, kGeometryNormals);
  EXPECT_EQ(slot_.Group_GeometryWord(plugIn_), kGeometryNormals | kGeometrySet);
  EXPECT_FALSE(slot_.Group_TextureCoordinateSwitch(plugIn_)) << "the word without texture coordinates";
  slot_.Group_SetGeometryWord(plugIn_, kGeometryTexture);
  EXPECT_TRUE(slot_.Group_TextureCoordinateSwitch(plugIn_));
  EXPECT_EQ(slot_.Group_GeometryWord(nullptr), 0u);
  slot_.Group_SetGeometryWord(nullptr, 1);
}

TEST_F(GroupPlugInAnswers, TheGeneratingElementBecomesTheController) {
  slot_.Group_SetGeneratingElement(shown_, plugIn_);
  EXPECT_EQ(shown_->plugInParent, plugIn_);
  // The new controller lies below above_, so it comes later for that group and shown_ is refused
  // to it.
  EXPECT_FALSE(GroupAvailableTo(shown_, above_)) << "taken by a later plug-in group";
  EXPECT_TRUE(GroupAvailableTo(shown_, plugIn_));
  slot_.Group_SetGeneratingElement(shown_, nullptr);
  EXPECT_EQ(shown_->plugInParent, nullptr);
}

TEST_F(GroupPlugInAnswers, TheHeaderCountsChildrenByTheInstalledCallbackElseByTheHierarchy) {
  GroupInfoRecord r = Header(plugIn_);
  EXPECT_EQ(r.fileNumber1, Atlas::ObjectNodeDescendantCount(plugIn_));
  EXPECT_EQ(r.fileNumber2, 4) << "four direct children";
  {
    CountCallbackScope scope(CountVisibleGroupsBelow);
    r = Header(plugIn_);
    EXPECT_EQ(r.fileNumber1, 6);
    EXPECT_EQ(r.fileNumber2, 4);
    // Both scopes end at the closing brace, the inner one first, so the count after it comes from
    // the hierarchy again.
    CountCallbackScope inner(CountRenderGroupsBelow);
    EXPECT_EQ(Header(plugIn_).fileNumber1, 7) << "the innermost callback answers";
  }
  EXPECT_EQ(Header(plugIn_).fileNumber1, Atlas::ObjectNodeDescendantCount(plugIn_));
  EXPECT_EQ(r.reserved854, 0) << "the tail of the block is not left as it was";
}

TEST_F(GroupPlugInAnswers, TheHeaderTakesTheShownBit29AndMatrix1TimesMatrix6) {
  // A scale of 2 times a shift of 5 keeps the shift at 5; in the reverse order it would be scaled
  // to 10. The 5 expected below therefore fixes the order of the product.
  for (int i = 0; i < 3; ++i) plugIn_->transform.m[0].m[i][i] = 2;
  plugIn_->transform.m[5].m[3][0] = 5;
  GroupInfoRecord r = Header(plugIn_);
  EXPECT_EQ(r.flags >> 31, 0u) << "bit 29 set: shown";
  EXPECT_DOUBLE_EQ(r.matrix1.m[0][0], 2);
  EXPECT_DOUBLE_EQ(r.matrix1.m[3][0], 5);
  // Bit 31 of the record has the opposite sense: it is set when the group's render bit is clear.
  plugIn_->flagWord &= ~(1u << kFlagActive);
  EXPECT_EQ(Header(plugIn_).flags >> 31, 1u);
  // The render bit is restored first so that only the visibility differs in the last check.
  plugIn_->flagWord |= 1u << kFlagActive;
  plugIn_->flagWord &= ~(1u << kFlagVisible);
  EXPECT_EQ(Header(plugIn_).flags >> 31, 0u) << "the views' visibility does not count";

  // A null element still gets a complete record, with zero coordinates and identity matrices.
  const GroupInfoRecord none = Header(nullptr);
  EXPECT_EQ(none.coordinateCount, 0);
  EXPECT_TRUE(none.matrix1.Equals(Atlas::kIdentityMatrix4));
  EXPECT_TRUE(none.matrix4.Equals(Atlas::kIdentityMatrix4));
}

TEST_F(GroupPlugInAnswers, TheBlurRecordShowsTheGroupsOwnBlurMode) {
  alignas(8) std::uint8_t block[144];
  plugIn_->source.method = 2;
  plugIn_->source.threshold = 0.5f;
  slot_.FillGroupBlurRecord(plugIn_, block);
  MatrixRecord blur;
  std::memcpy(&blur, block, sizeof blur);
  // Method 2 must set all three bits together, so the masked value is compared with the whole
  // mask.
  EXPECT_EQ(blur.flags & (1u << 31 | 1u << 28 | 1u << 30), 1u << 31 | 1u << 28 | 1u << 30);
  EXPECT_FLOAT_EQ(blur.threshold, 0.5f);
  plugIn_->source.method = 0;
  // The same block is filled again without being cleared, so bit 31 from the first record must be
  // actively overwritten.
  slot_.FillGroupBlurRecord(plugIn_, block);
  std::memcpy(&blur, block, sizeof blur);
  EXPECT_EQ(blur.flags & (1u << 31), 0u);
}

}  // namespace
