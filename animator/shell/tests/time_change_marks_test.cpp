// A new scene time, whether played, scrubbed or stepped, tells every group's
// model plug-in of it (change kind 3), so that the next regeneration sends
// it the frame.
#include <gtest/gtest.h>

#include "animator/channels/curves/timing.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/tests/project_test_support.h"

namespace {

using ::testing::_;

class TimeChangeMarks : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    Groups::Install(&groups_);
  }
  void TearDown() override {
    Groups::Install(nullptr);
    ProjectTest::TearDown();
  }
  static Element* Added(int kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }
  scene_test::NiceMockGroups groups_;
};

TEST_F(TimeChangeMarks, EveryWayTheTimeChangesMarksEachGroupOnce) {
  Element* first = Added(kKindGroup);
  Element* light = Added(kKindLight);
  Element* second = Added(kKindGroup);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(second, nullptr);
  // A played frame, a time change of the slider or a step (the change
  // message), and the scene brought to the current time.
  EXPECT_CALL(groups_, MarkPlugInChannelChanged(first, 3)).Times(3);
  EXPECT_CALL(groups_, MarkPlugInChannelChanged(second, 3)).Times(3);
  EXPECT_CALL(groups_, MarkPlugInChannelChanged(light, _)).Times(0);
  ChannelTiming frame;
  ChannelTiming_Init(&frame, 2, 0, 7, 7 / 30.0, 1 / 30.0);
  App_UpdateSceneToPlayedFrame(frame);
  ChangeQueue_Clear();
  Element_PostChange(kChangeCurrentTime, nullptr, 0xfffff);
  App_ProcessChangeMessage();
  App_UpdateSceneToCurrentTime();
}

}  // namespace
