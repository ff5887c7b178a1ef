// What a replay does besides restoring: the follow-up of group channels,
// model files taken out with their groups, the busy cursor.
#include "animator/files/tests/element_record_fixture.h"
#include "animator/feedback/busy_cursor_services.h"

namespace {

using element_records_test::ElementRecordTest;
using ::testing::_;

// Counts cursor calls instead of showing anything. The cancel check does nothing, so a replay is
// not interrupted from here.
class CountingCursor : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t id, std::int32_t) override { pushed.push_back(id); }
  void AnimateBusyCursor() override { ++animated; }
  void User_PopCursor() override { ++popped; }
  void User_CheckCancel() override {}
  std::vector<std::int16_t> pushed;
  int animated = 0;
  int popped = 0;
};

class UndoReplayFollowUpTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    BusyCursor::Install(&cursor_);
  }
  // The cursor is a member of the fixture, so it is uninstalled before it is destroyed.
  void TearDown() override {
    BusyCursor::Install(nullptr);
    ElementRecordTest::TearDown();
  }
  CountingCursor cursor_;
};

TEST_F(UndoReplayFollowUpTest, ARestoredTransformChannelRebuildsTheGroupOnce) {
  auto* group = Make<GroupElement>(kKindGroup);
  Channel* x = WithValue(ChannelOf(group, 1030), 1);
  Channel* other = WithValue(ChannelOf(group, 2000), 1);
  Undo_BeginStep();
  // Both channels hold 1 when recorded and 5 when the undo runs.
  Undo::Get()->Undo_RecordChannelCurrentValue(group, 1030);
  Undo::Get()->Undo_RecordChannelCurrentValue(group, 2000);
  Undo_EndStep();
  WithValue(x, 5);
  WithValue(other, 5);
  // The expectations must be set before the replay. Two channels of the group come back, yet the
  // mark and the rebuild are each expected once.
  EXPECT_CALL(groups_, MarkPlugInChannelChanged(group, 4)).Times(1);
  EXPECT_CALL(deformers_, Element_RefreshDeformedGeometry(group)).Times(1);
  Undo_PerformStep();
  double v = 0;
  Channel_GetScalar(x, &v);
  EXPECT_EQ(v, 1);
  // The busy cursor is up for the replay, advanced for each record, and
  // taken down again.
  ASSERT_FALSE(cursor_.pushed.empty());
  EXPECT_EQ(cursor_.pushed[0], 7000);
  // Each push needs its pop, however many pushes the replay makes.
  EXPECT_EQ(cursor_.popped, int(cursor_.pushed.size()));
  // The step holds two records, hence at least two advances.
  EXPECT_GE(cursor_.animated, 2);
}

TEST_F(UndoReplayFollowUpTest, UndoingAModelFilesCreationTakesItsGroupsWithIt) {
  auto* other = Make<GroupElement>(kKindGroup);
  auto* file = Make<ModelFileElement>(kKindModelFile);
  auto* top = Make<GroupElement>(kKindGroup);
  auto* child = Make<GroupElement>(kKindGroup);
  // Both groups belong to the file, one as the child of the other, while the first group has no
  // model file. Of three groups only that one may remain, so the count is 1.
  top->modelFile = file;
  child->modelFile = file;
  Atlas::ObjectNodeSetParent(child, top);
  Undo_BeginStep();
  Undo::Get()->Undo_RecordCreation(file);
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(Element_CountOfKind(kKindModelFile), 0);
  EXPECT_EQ(Element_CountOfKind(kKindGroup), 1);
  EXPECT_EQ(Element_FirstOfKind(kKindGroup), other);
}

}  // namespace
