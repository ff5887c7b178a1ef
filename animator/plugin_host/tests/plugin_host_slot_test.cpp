// The plug-in host in the scene's slot: what the scene asks of it reaches
// the instances.
#include "animator/plugin_host/plugin_host_slot.h"

#include "animator/channels/channel.h"
#include "animator/plugin_host/plugin_flare_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/channel_change.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "framework/draw/image_buffer.h"

namespace plugin_test {
namespace {

class HostSlotTest : public PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    Scene_Start();
    PlugInHost_Install();
    group_ = Group_KindRoutines().Create(nullptr);
  }
  void TearDown() override {
    Element_SetPlugInInstance(group_, nullptr);
    Group_KindRoutines().Free(group_);
    PlugInHost_Remove();
    ChangeQueue_Clear();
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  Element* group_ = nullptr;
};

TEST_F(HostSlotTest, AChangeOfAPlugInChannelOfAGroupSendsLoadChannels) {
  PlugInInstance* instance = Probe("");
  Element_SetPlugInInstance(group_, instance);
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = 3020;
  d.group = 11;
  d.element = group_;
  d.unit = 5;
  Channel* channel = Channel_Create(d);
  ChannelChange_Group(group_, channel);
  std::vector<std::string> log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "LCHN 80"), log.end());
  // A channel of another group number does not.
  channel->group = 2;
  ChannelChange_Group(group_, channel);
  log = TakeLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "LCHN 80"), log.end());
  Channel_Free(channel);
}

// The views reach the flare plug-ins through the host; an area outside the
// lens-flare image is refused before the plug-in is called.
TEST_F(HostSlotTest, TheViewsFlareCallsComeWithTheHostAndGoWithIt) {
  PlugInFlareServices* flares = PlugInFlares::Get();
  ASSERT_NE(flares, nullptr);
  PlugInInstance* instance = Probe("");
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  EXPECT_FALSE(flares->PlugInCallGenerateFlare(instance, image, FWRect(4, 4, 12, 12)));
  EXPECT_TRUE(TakeLog().empty()) << "nothing sent";
  PlugInHost_Remove();
  EXPECT_EQ(PlugInFlares::Get(), nullptr);
  PlugInHost_Install();
}

TEST_F(HostSlotTest, TheSceneReadsTheFlagWordsAndSetsTheChannelTime) {
  PlugInInstance* instance = Probe("");
  instance->stateFlags = 1u << 31;
  instance->capabilityFlags = 1u << 2;
  PluginHostServices* host = PluginHost::Get();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->PlugInInstance_FlagWord(instance, 1), 1u << 31);
  EXPECT_EQ(host->PlugInInstance_FlagWord(instance, 2), 1u << 2);
  EXPECT_EQ(host->PlugInInstance_FlagWord(instance, 3), 0u);
  Element_SetPlugInInstance(group_, instance);
  EXPECT_FALSE(Group_ShowsPlugInGeometry(group_));
  EXPECT_TRUE(Group_PlugInFlag2(group_));
  host->PlugInSetTime(instance, 3, 7, 0.25);
  EXPECT_EQ(instance->timeMode, 3);
  EXPECT_EQ(instance->frame, 7);
  EXPECT_EQ(instance->time, 0.25);
}

TEST_F(HostSlotTest, ACopyForANewOwnerIsLive) {
  PlugInInstance* instance = Probe("");
  PlugInInstance* copy = PluginHost::Get()->PlugInInstance_Copy(instance, group_);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, instance);
  EXPECT_TRUE(PlugInIsLiveInstance(copy));
  EXPECT_EQ(copy->element, group_);
}

// The kit's blocks of the scene callbacks pass the host's checks: each
// answers as its handler decides, not with a size refusal.
TEST_F(HostSlotTest, APlugInCallsTheSceneCallbacksThroughTheKit) {
  PlugInInstance* instance = Probe(
      "call INIT AOBJ GRUP\ncall INIT PIRQ\ncall INIT SYNC 9 1\ncall INIT SYNC 1 1\ncall INIT OSYN 2147483000\n");
  PlugInCallInit(instance);  // answers what its last callback answered
  const std::vector<std::string> log = TakeLog();
  for (const char* line : {"AOBJ id 0", "AOBJ -> 3", "PIRQ -> 0", "SYNC -> 3", "SYNC -> 0", "OSYN -> 3"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line << " in " << ::testing::PrintToString(log);
}

}  // namespace
}  // namespace plugin_test
