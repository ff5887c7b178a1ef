/*
 * Marks channels as changed, flushes them and checks the messages, matrices and dependency edges
 * that result. Marking puts a channel in a pending list and posts one message; the flush then
 * notifies the owners and re-evaluates the elements that depend on them. Other tests call the
 * steps of that path directly: the channel classification, the notifiers, the collection of edges
 * and the re-evaluation. Mocked services stand in for rigging, views and deformers, and the ones a
 * test installs globally are taken out again at its end.
 */
#include <functional>
#include <memory>
#include <vector>

#include "animator/scene/deformation_records.h"
#include "animator/scene/channel_change.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/camera_view_sync_services.h"

using namespace scene_test;
using ::testing::_;
using ::testing::Return;

namespace {

// Replaces the dependency graph with a recording one. The graphs a test causes to be made write to
// the same edges_ and resets_, so a test can tell a new graph (graphsMade_) from a reused one
// (resets_).
class DirtyChannelsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([this](auto, auto) {
      ++graphsMade_;
      return std::make_unique<RecordingGraph>(&edges_, &resets_);
    });
  }

  // Codes and objects of the messages waiting, without the pending-channel
  // message itself.
  std::vector<std::pair<int32_t, intptr_t>> Posted() {
    // Objects are compared as integers because some codes carry a small number there instead of a
    // pointer, as in {28, 3}. Reading also empties the queue, so a second call sees only later
    // posts.
    std::vector<std::pair<int32_t, intptr_t>> out;
    for (const auto& m : Drain())
      if (m.code != kChangePendingChannels) out.push_back({m.code, reinterpret_cast<intptr_t>(m.object)});
    return out;
  }

  std::vector<RecordingGraph::Edge> edges_;
  int resets_ = 0;
  int graphsMade_ = 0;
};

using Posts = std::vector<std::pair<int32_t, intptr_t>>;

TEST_F(DirtyChannelsTest, AChannelIsPendingOnceAndPostsCode49Once) {
  Element* light = Add(kKindLight);
  Channel* c = AddChannel(light, 2100);
  DirtyChannels_AddObject(c);
  // The channel is already pending, so this adds neither a second entry nor a second message,
  // although it comes through the other function.
  DirtyChannels_Add(c, 7);
  EXPECT_EQ(DirtyChannels_Count(), 1);
  EXPECT_EQ(DirtyChannels_At(0), c);
  EXPECT_EQ(DirtyChannels_At(1), nullptr);
  // Taking the message off does not touch the pending list; the flush below still finds the
  // channel.
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 49);
  EXPECT_EQ(messages[0].mask, 0u);

  // A value without consequences for the views: the path window takes the
  // channel as its selection and the layout updates the channel's row.
  DirtyChannels_Flush();
  EXPECT_EQ(Posted(), (Posts{{4, 0}, {28, 3}}));
  EXPECT_EQ(windows_.pathSelected, (std::vector<int32_t>{2100}));
  EXPECT_EQ(DirtyChannels_Count(), 0);
}

TEST_F(DirtyChannelsTest, TwoPositionChannelsOfOneCameraNotifyItOnce) {
  // The light next to the camera makes the passes countable, since each one asks for the light's
  // type once.
  Element* camera = Add(kKindCamera);
  Add(kKindLight);
  // Once when the channels are notified (one notification for both), once
  // when the camera's dependants, the camera among them, are re-evaluated.
  EXPECT_CALL(elements_, LightGetType(_)).Times(2).WillRepeatedly(Return(1));
  DirtyChannels_AddObject(AddChannel(camera, 1030));
  DirtyChannels_AddObject(AddChannel(camera, 1040));
  DirtyChannels_Flush();
  EXPECT_EQ(Posted(), (Posts{{9, 0}, {1, 0}, {6, 0}, {4, 0}, {28, 3}}));
}

TEST_F(DirtyChannelsTest, TransformChannelsAreThePositionRotationSecondPointAndScaleIds) {
  Element* group = Add(kKindGroup);
  // The false cases sit close to true ones: 1140 counts but 1150 does not, 1220 but not 1230. A
  // single range from 1010 to 1260 would therefore be wrong.
  const struct {
    int32_t id;
    bool transform;
  } cases[] = {{1010, true}, {1080, true}, {1140, true}, {1220, true}, {1260, true},
               {1150, false}, {1230, false}, {1000, false}, {2000, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Channel_IsTransform(AddChannel(group, c.id)), c.transform) << c.id;
  EXPECT_FALSE(Channel_IsTransform(nullptr));
}

TEST_F(DirtyChannelsTest, WhichChannelsMoveOtherElements) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* handle = Add(kKindIKHandle);
  // Owner kind, id and channel group decide together. Id 2000 in group 10 moves nothing for a
  // light but does for a group element, and for the light the same id in group 99 does.
  const struct {
    Element* owner;
    int32_t id;
    int16_t group;
    bool affects;
  } cases[] = {
      {light, 1010, 1, true},  {light, 2000, 99, true}, {light, 2000, 10, false}, {group, 2000, 10, true},
      {group, 2000, 12, true}, {group, 2000, 2, false}, {handle, 2010, 1, true},  {handle, 2040, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Channel_AffectsDependants(AddChannel(c.owner, c.id, c.group)), c.affects)
        << c.id << " group " << c.group;
}

TEST_F(DirtyChannelsTest, NotifiersPostByKindAndChannel) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* smoke = Add(kKindSmoke);
  Element* world = Add(kKindWorld);
  // The order of the posts is part of the expectation. Posts with one code and different objects
  // do not collapse, so {14, 5}, {14, 16} and {14, 3} stay three messages.
  const struct {
    Element* element;
    int32_t id;
    int16_t group;
    Posts posts;
  } cases[] = {
      {light, 1000, 1, {{9, 0}, {6, 0}, {1, 0}}},
      {light, 2040, 1, {{6, 0}, {1, 0}}},
      {light, 2080, 1, {{1, 0}}},
      {light, 2190, 1, {}},
      {light, 1010, 1, {{9, 0}, {6, 0}, {1, 0}, {14, 4}}},
      {light, 7770, 10, {{1, 4}}},
      {group, 2000, 12, {{9, 0}, {1, 0}, {43, 0}, {13, 413}, {14, 413}}},
      {group, 2000, 2, {{14, 5}, {14, 16}, {14, 3}}},
      {group, 2010, 2, {{1, 0}, {14, 5}, {14, 16}, {14, 3}}},
      {smoke, 2050, 1, {{12, 409}}},
      {world, 2030, 1, {{14, 13}}},
      {world, 2035, 1, {}},
  };
  for (const auto& c : cases) {
    Channel* channel = AddChannel(c.element, c.id, c.group);
    ChannelChange_Notify(c.element, channel);
    // This must empty the queue for each case: a leftover {1, 0} would swallow the same post of
    // the next case.
    auto posts = Posted();
    // The deformation message carries the element's address, which differs from run to run, so it
    // is set to 0 to match the table.
    for (auto& p : posts)
      if (p.first == kChangeDeformation) p.second = 0;  // the group itself
    EXPECT_EQ(posts, c.posts) << c.id << " group " << c.group;
  }
}

TEST_F(DirtyChannelsTest, EffectorLengthAndEndVectorFollowTheirChannels) {
  Element* effector = Add(kKindEffector);
  Channel* length = AddChannel(effector, 2010);
  Channel* end = AddChannel(effector, 2070);

  effector->kindData.storedLength = -1.0;  // not set yet: take the channel's
  WithValue(length, 4.0);
  ChannelChange_Effector(effector, length);
  EXPECT_EQ(effector->kindData.storedLength, 4.0);
  WithValue(length, 6.0);
  // The old length comes from storedLength, which the first call set to 4.0, and the new one from
  // the channel. The children are rescaled from 4 to 6.
  EXPECT_CALL(elements_, Effector_RescaleChildren(effector, 4.0, 6.0));
  ChannelChange_Effector(effector, length);

  // The first change of 2070 makes the stored end vector the channel's value.
  effector->kindData.directionVector[2] = 2.0;
  // The value flows from the element to the channel this time: the channel must read back the 2.0
  // put in directionVector.
  ChannelChange_Effector(effector, end);
  double stored[3] = {0, 0, 0};
  Channel_GetCurrentValue(end, ValueTypeThree, stored);
  EXPECT_EQ(stored[2], 2.0);
  Channel_Evaluate(end, nullptr, ValueTypeThree, stored);
  EXPECT_EQ(Channel_MainKeyCount(end), 1) << "no keys: the channel holds the end vector";
  // The bit records that the first change has happened. With it set, the next call goes the other
  // way, from the channel to the children.
  EXPECT_TRUE(effector->kindData.optionWord & (1u << 30));
  // Later changes move a bone's children to the new end.
  effector->kindData.subtype = 4;
  WithVector(end, 0, 0, 3.0);
  EXPECT_CALL(elements_, Effector_MoveChildrenTo(effector, _));
  ChannelChange_Effector(effector, end);
}

TEST_F(DirtyChannelsTest, CollectionAddsTheEdgesOfEveryKindOfDependency) {
  Element* parent = Add(kKindGroup);
  Element* child = Add(kKindGroup);
  Element* loner = Add(kKindEffector);
  Element* light = Add(kKindLight);
  Element* material = Add(kKindMaterial);
  Element* handle = Add(kKindIKHandle);
  Element* target = Add(kKindEffector);
  Element* bone = Add(kKindEffector);
  Atlas::ObjectNodeSetParent(child, parent);
  // The parent link and the child count are set separately here. The collection needs the count
  // too, as it decides whether the parent gets a root edge.
  Atlas::ObjectNodeSetChildCount(parent, 1);
  Atlas::ObjectNodeSetAttachment(child, light, kAttachLightOrMaterial);
  Atlas::ObjectNodeSetAttachment(parent, material, kAttachLightOrMaterial);
  Atlas::ObjectNodeSetAttachment(target, handle, kAttachIKHandle);
  ON_CALL(rigging_, IKHandleGetEndEffector(handle)).WillByDefault(Return(bone));
  Group_SetLinkedMaterial(parent, material);  // in link mode 2, the group's own settings
  MockDeformers deformers;
  // The mock and the skin are locals of this test, so both are detached again at the end, before
  // they go out of scope.
  Deformers::Install(&deformers);
  SkinData skin;
  Element_SetSkin(loner, &skin);
  EXPECT_CALL(deformers, Skin_CollectBones(_)).WillRepeatedly(Return(std::vector<Element*>{bone}));

  DependencyList list;
  // Without a starting element the collection covers the whole scene, so unrelated elements such
  // as the loner and the handle appear in one run.
  ASSERT_TRUE(Constraints_Collect(nullptr, &list));
  // Looks for an edge anywhere in the record, so the checks depend on neither the order of
  // collection nor repeats.
  auto has = [&](Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) {
    for (const auto& e : edges_)
      if (e.from == from && e.to == to && e.type == type) return true;
    return false;
  };
  EXPECT_TRUE(has(parent, child, 1));
  EXPECT_TRUE(has(light, child, 4));
  EXPECT_FALSE(has(material, parent, 4)) << "material link mode 2";
  EXPECT_TRUE(has(handle, target, 2));
  EXPECT_TRUE(has(handle, bone, 3));
  EXPECT_TRUE(has(bone, loner, 6));
  EXPECT_TRUE(has(loner, nullptr, 0));
  EXPECT_FALSE(has(parent, nullptr, 0)) << "a root with children has no root edge";
  // A sound is no valid starting point, and the collection reports that by returning false.
  EXPECT_FALSE(Constraints_Collect(Add(kKindSound), &list));
  Element_SetSkin(loner, nullptr);
  Deformers::Install(nullptr);
}

TEST_F(DirtyChannelsTest, AFlushBuildsOneGraphForAllItsChannelsAndDropsIt) {
  Element* parent = Add(kKindGroup);
  Element* child = Add(kKindGroup);
  Atlas::ObjectNodeSetParent(child, parent);
  DirtyChannels_AddObject(ChannelOf(parent, 1010));
  Channel* childPosition = ChannelOf(child, 1010);
  DirtyChannels_AddObject(childPosition);
  Element_SetOptionBlock(child, 1);  // position from channel 1010
  WithVector(childPosition, 0, 0, 2.0);
  DirtyChannels_Flush();
  // Row 3 of a matrix holds the translation, so m[3][2] is z. The parent adds no offset, which is
  // why local and world z are both 2.
  EXPECT_EQ(child->transform.m[kLocalMatrixIndex].m[3][2], 2.0) << "the child group was updated";
  EXPECT_EQ(child->transform.m[kWorldMatrixIndex].m[3][2], 2.0) << "and placed in the world";
  // Two pending channels need two collections: the first makes the graph, the second resets it and
  // fills it again, hence one graph and one reset.
  EXPECT_EQ(graphsMade_, 1);
  EXPECT_EQ(resets_, 1) << "the second collection reuses the kept graph";
  EXPECT_EQ(DirtyChannels_Count(), 0);

  // Outside a flush every collection makes its own graph.
  DependencyList list;
  Constraints_Collect(nullptr, &list);
  // The count rises from 1 to 2 only because the flush let go of its graph; a graph still kept
  // would have been reused.
  EXPECT_EQ(graphsMade_, 2);
}

TEST_F(DirtyChannelsTest, ChannelsChangedDuringAFlushWaitForTheNextOne) {
  Element* camera = Add(kKindCamera);
  Element* other = Add(kKindCamera);
  Channel* later = AddChannel(other, 2000);
  // The changed camera has to be the view's element, so that its channel leads to the projection
  // reset and from there into the callback.
  ON_CALL(views_, GetViewElement()).WillByDefault(Return(camera));
  // The camera view's reset marks another channel while the flush runs.
  struct ResettingSync : CameraViewSyncServices {
    std::function<void()> reset;
    int resets = 0;
    void CameraView_ResetProjection() override { ++resets, reset(); }
    void View_SyncToViewElement(std::int32_t) override {}
    void View_UpdateProjection(std::int32_t) override {}
    void View_SetFromViewElement(std::int32_t, bool) override {}
    bool ViewCamera_HoldsRecord(const void*) override { return false; }
  } sync;
  sync.reset = [&] { DirtyChannels_AddObject(later); };
  CameraViewSync::Install(&sync);
  DirtyChannels_AddObject(AddChannel(camera, 2000));
  // Removes the message posted by the first mark. If it still waited, the mark made during the
  // flush would collapse into it, and the count of 1 below would prove nothing.
  Drain();
  DirtyChannels_Flush();
  CameraViewSync::Install(nullptr);
  EXPECT_EQ(sync.resets, 1);
  // The late channel is neither handled in the running flush nor lost when the list is emptied;
  // its own message announces the next flush.
  EXPECT_EQ(DirtyChannels_Count(), 1);
  EXPECT_EQ(DirtyChannels_At(0), later);
  const auto messages = Drain();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](auto& m) { return m.code == 49; }), 1);
}

TEST_F(DirtyChannelsTest, ReevaluationBringsEachDependantUpToDate) {
  Element* handle = Add(kKindIKHandle);
  Element* chain = Add(kKindEffector);
  Atlas::ObjectNodeSetAttachment(chain, handle, kAttachIKHandle);
  // With no end effector the handle reaches the chain only through the attachment and the chain
  // root.
  ON_CALL(rigging_, IKHandleGetEndEffector(handle)).WillByDefault(Return(nullptr));
  ON_CALL(rigging_, IKHandleGetChainRoot(handle)).WillByDefault(Return(chain));
  EXPECT_CALL(rigging_, IKHandleToggleFollow(handle)).Times(::testing::AtLeast(1));
  Channel* c = AddChannel(chain, 1010);
  Element_SetOptionBlock(chain, 1);  // position from channel 1010
  // The solver moves the chain: its matrices follow the solved position.
  EXPECT_CALL(rigging_, IKHandleSolve(handle)).WillOnce([&](Element*) {
    // The solver's result goes into the channel, not into a matrix. The world y of 3 can appear
    // only if the chain is evaluated again after the solve.
    WithVector(c, 0, 3.0, 0);
    return true;
  });
  EXPECT_CALL(host_, PlugInCollectSolved(_));
  Element_ReevaluateDependants(c);
  EXPECT_EQ(chain->transform.m[kWorldMatrixIndex].m[3][1], 3.0);
}

}  // namespace
