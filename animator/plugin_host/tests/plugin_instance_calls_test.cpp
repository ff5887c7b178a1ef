// The instance calls sent to the probe: what each record carries, which
// answers count as good, and which are reported.
#include "animator/plugin_host/plugin_instance_calls.h"

#include "animator/channels/curves/project_time.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_element.h"

namespace plugin_test {
namespace {

// Sends instance calls to a probe plug-in whose answers are scripted by the text given to Probe.
// Three results are checked: the boolean each call returns, the alerts gathered in feedback_, and
// the lines in which the probe logs the records it received. Taking the log also empties it, so a
// test that takes it just before a call sees only the lines that follow.
class InstanceCallTest : public PlugInHostTest {
 protected:
  void TearDown() override {
    // The project timing is global and some tests change it, so it goes back to its defaults after
    // each one.
    gProjectTime = ProjectTime{};
    PlugInHostTest::TearDown();
  }
  // Compares whole lines: a search for "LCHN 80" does not match a longer line that starts that
  // way.
  bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

TEST_F(InstanceCallTest, InfoUnsupportedKeepsThePresetIdentityAndCountsAsGood) {
  PlugInInstance* instance = Probe("chek INFO 3\n");
  PlugInInfoRecord info;
  EXPECT_TRUE(PlugInCallInfo(instance, &info));
  // The probe did not support the call, so this identity was put into the record before it was
  // sent.
  EXPECT_EQ(info.id, Atlas::MakeFourCC("????"));
  EXPECT_TRUE(feedback_.alerts.empty());
  // A plug-in that answers fills it.
  PlugInInstance* other = Probe("", kPlugInKindModel, PlugInHostCallbackModel, "other.plm");
  EXPECT_TRUE(PlugInCallInfo(other, &info));
  EXPECT_EQ(info.id, Atlas::MakeFourCC("PROB"));
}

TEST_F(InstanceCallTest, ChannelCallsCountTwoAndEightAsGoodAndReportOthers) {
  struct Case {
    int answer;
    bool good;
    bool reported;
  } cases[] = {{0, true, false}, {2, true, false}, {8, true, false}, {4, false, true}, {9, false, true}};
  // One scripted answer serves all three channel calls, so a reported answer leaves three alerts,
  // one per call. The alerts are cleared in each pass to keep that count exact.
  for (const Case& c : cases) {
    const std::string a = std::to_string(c.answer);
    PlugInInstance* instance = Probe("answer LCHN " + a + "\nanswer ICHN " + a + "\nanswer UCHN " + a + "\n",
                                     kPlugInKindModel, PlugInHostCallbackModel, "p" + a + ".plm");
    feedback_.alerts.clear();
    EXPECT_EQ(PlugInLoadChannels(instance), c.good) << c.answer;
    EXPECT_EQ(PlugInCallInitChannels(instance), c.good) << c.answer;
    EXPECT_EQ(PlugInCallUpdateChannels(instance), c.good) << c.answer;
    ASSERT_EQ(feedback_.alerts.size(), c.reported ? 3u : 0u) << c.answer;
    if (c.reported) {
      EXPECT_NE(feedback_.alerts[0].text.find("could not be loaded"), std::string::npos);
    }
  }
}

TEST_F(InstanceCallTest, ChannelRecordsCarryTheProjectTiming) {
  gProjectTime.framesPerSecond = 25;
  gProjectTime.frameCount = 50;
  gProjectTime.startTime = 2;
  // The end is the start of the last frame: 50 frames at 25 per second lie 49 steps of 0.04 apart,
  // so 2 + 1.96 = 3.96.
  gProjectTime.endTime = 2 + 49.0 / 25;
  PlugInInstance* instance = Probe("");
  TakeLog();
  EXPECT_TRUE(PlugInCallInitChannels(instance));
  EXPECT_TRUE(PlugInLoadChannels(instance));
  EXPECT_TRUE(PlugInCallUpdateChannels(instance));
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "ICHN 72")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "ICHN frames 0 49 start 2 duration 0.04")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "LCHN 80"));
  EXPECT_TRUE(Logged(log, "LCHN duration 0.04"));
  // The update record keeps its frames and start at 0 although the project starts at 2; only the
  // duration follows the project.
  EXPECT_TRUE(Logged(log, "UCHN frames 0 0 start 0 duration 0.04"));
}

TEST_F(InstanceCallTest, SetModelOnlyWhenTransformsAreStaleAndClearsTheBit) {
  // With 9 scripted, a call that reaches the plug-in fails, so the true from the first call
  // already means that nothing was sent.
  PlugInInstance* instance = Probe("answer SETM 9\n");
  TakeLog();
  EXPECT_TRUE(PlugInCallSetModel(instance, 5, 0.5));
  EXPECT_TRUE(TakeLog().empty());
  instance->stateFlags |= 1u << kPlugInTransformsStale;
  EXPECT_FALSE(PlugInCallSetModel(instance, 5, 0.5));
  // The bit is cleared although the call failed, so another call would not be sent until the
  // transforms are marked stale again.
  EXPECT_FALSE(instance->stateFlags & (1u << kPlugInTransformsStale));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
}

TEST_F(InstanceCallTest, SetModelCarriesTheFrameDurationAndIdentities) {
  gProjectTime.framesPerSecond = 30;
  PlugInInstance* instance = Probe("");
  instance->stateFlags |= 1u << kPlugInTransformsStale;
  TakeLog();
  EXPECT_TRUE(PlugInCallSetModel(instance, 7, 0.2));
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "SETM 840")) << ::testing::PrintToString(log);
  // Frame 7 arrives as 6 because the record counts from 0, and the duration is 1 / 30.
  EXPECT_TRUE(Logged(log, "SETM frame 6 time 0.2 duration 0.0333333 identities 6"));
  // Given matrices take their slots; the others stay identities.
  double scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  const double* given[4] = {scale, nullptr, nullptr, nullptr};
  // The call before cleared the bit; without setting it again nothing would be sent.
  instance->stateFlags |= 1u << kPlugInTransformsStale;
  EXPECT_TRUE(PlugInCallSetModel(instance, 7, 0.2, given));
  // One given matrix lowers the count from 6 to 4, so it shows in two of the slots counted.
  EXPECT_TRUE(Logged(TakeLog(), "SETM frame 6 time 0.2 duration 0.0333333 identities 4"));
}

// Reports three groups whatever element is asked about. Nth returns null because the test needs
// only the count.
class CountingEnumerator : public GroupEnumerator {
 public:
  std::int32_t Count(Element*) override { return 3; }
  Element* Nth(Element*, std::int32_t) override { return nullptr; }
};

TEST_F(InstanceCallTest, GenerateModelCarriesTheGroupsOptionBits) {
  GroupElement group;
  Element_InitFull(&group, kKindGroup);
  PlugInInstance* instance = Probe("");
  instance->element = &group;
  TakeLog();
  EXPECT_TRUE(PlugInCallGenerateModel(instance));
  group.material.optionWord |= 1u << 15;
  CountingEnumerator enumerator;
  GroupEnumeration::Install(&enumerator);
  EXPECT_TRUE(PlugInCallGenerateModel(instance));
  GroupEnumeration::Install(nullptr);
  group.material.optionWord &= ~((1u << 15) | (1u << 13));
  EXPECT_TRUE(PlugInCallGenerateModel(instance));
  const auto log = TakeLog();
  EXPECT_TRUE(Logged(log, "GENM 56")) << ::testing::PrintToString(log);
  // The three lines tie option bits to flags. The untouched word gives 40000000, adding bit 15
  // gives c0000000, and clearing bits 15 and 13 gives 0. So bit 15 shows as 80000000 and bit 13 as
  // 40000000. The group count is 3 only while the enumerator is installed.
  EXPECT_TRUE(Logged(log, "GENM groups 0 flags 40000000")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "GENM groups 3 flags c0000000"));
  EXPECT_TRUE(Logged(log, "GENM groups 0 flags 0"));
  // The group is a local of this test, so the instance is pointed at another element before the
  // group is destroyed.
  instance->element = &box_;
}

TEST_F(InstanceCallTest, InterfaceCancelledIsASilentFailure) {
  PlugInInstance* instance = Probe("answer INTF 4\ninfoflags 0x1\n");
  // Answer 4 fails without an alert here, whereas the channel calls report the same answer.
  EXPECT_FALSE(PlugInCallInterface(instance));
  EXPECT_TRUE(feedback_.alerts.empty());
  PlugInInstance* failing = Probe("answer INTF 9\n", kPlugInKindModel, PlugInHostCallbackModel, "f.plm");
  EXPECT_FALSE(PlugInCallInterface(failing));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
}

TEST_F(InstanceCallTest, CapabilitiesAfterAGoodInit) {
  struct Case {
    const char* flags;
    std::uint32_t capabilities;
  } cases[] = {{"0", 0x1}, {"0x01", 0}, {"0x1F", 0x17}};
  for (const Case& c : cases) {
    PlugInInstance* instance = Probe(std::string("infoflags ") + c.flags + "\n", kPlugInKindModel,
                                     PlugInHostCallbackModel, std::string("c") + c.flags + ".plm");
    ASSERT_TRUE(PlugInCallInit(instance));
    PlugInApplyInfoFlags(instance);
    EXPECT_EQ(instance->capabilityFlags, c.capabilities) << c.flags;
  }
}

TEST_F(InstanceCallTest, InitFailureIsReportedAndFinishNever) {
  PlugInInstance* instance = Probe("answer INIT 9\nanswer FINI 9\n");
  EXPECT_FALSE(PlugInCallInit(instance));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
  // The failure shows in the result alone; the single alert is still the one from the failed init.
  EXPECT_FALSE(PlugInCallFinish(instance));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
}

}  // namespace
}  // namespace plugin_test
