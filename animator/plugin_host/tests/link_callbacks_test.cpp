// The link, limits and map attribute callbacks on a scene of a group, an
// effector and a camera.
#include <limits>

#include "animator/plugin_host/geometry_callbacks.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/link_dialog_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/scene/element_access.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

// Drives PlugInHostCallbackModel the way a plug-in does, with a code, a block size and a block,
// then checks the answer and what the block or the scene holds afterwards. The fixture puts
// distinctive link and joint values on the effector, leaves the camera as it was added, and makes
// one instance owned by the group, which the tests pass as refcon. The double defined first
// records the two link calls in order. It is installed only in the test that sets a link, and only
// after that test has seen the answer given without it.
class LinkDouble : public LinkDialogServices {
 public:
  void LinkFreeTransformChannels(Element* element) override { calls.push_back({"free", element}); }
  void LinkApplyDialog(Element* element) override { calls.push_back({"apply", element}); }
  struct Call {
    std::string what;
    Element* element;
    // Compares the name and the element pointer, so a whole list of calls can be checked at once,
    // order included.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
};

class LinkCallbackTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    group_ = Add(kKindGroup);
    effector_ = Add(kKindEffector);
    camera_ = Add(kKindCamera);
    instance_ = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/cube.plm"), 0, PlugInHostCallbackModel,
                                  group_, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
    GroupPlugIns::Install(&groups_);
    // The link is read, changed in a few places and written back, so the components not named here
    // keep the values the scene gave them. The joint below is handled the same way.
    HierarchyLink link;
    Element_GetBaseFrame(effector_, &link);
    link.loff[0] = 1;
    link.loff[1] = 2;
    link.loff[2] = 3;
    link.poff[2] = -4;
    Element_SetBaseFrame(effector_, link);
    JointConstraint joint;
    Element_GetPivotRecord(effector_, &joint);
    joint.jointType = 2;
    joint.jointFlags = 1u << 1 | 1u << 15 | 1u << 3;
    joint.pmin[0] = -1;
    joint.rmax[2] = 90;
    joint.stif[1] = 0.5;
    joint.vscs[0] = 0.25;
    joint.grvt[1] = -9.8;
    Element_SetPivotRecord(effector_, joint);
  }
  void TearDown() override {
    PlugInFreeAll();
    GroupPlugIns::Install(nullptr);
    // Cleared here because the double is a local of the test that installs it, and the installed
    // pointer must not outlive that test.
    LinkDialogs::Install(nullptr);
    SceneTest::TearDown();
  }
  // Refills the whole block before the call, so a null record afterwards means the callback wrote
  // none, and a pointer from an earlier call cannot be mistaken for a new one.
  std::int32_t Record(std::uint32_t code, PlugInObjectId object, HostRecordBlock* b) {
    *b = HostRecordBlock{instance_, object, nullptr};
    return PlugInHostCallbackModel(code, sizeof *b, b);
  }

  Element* group_ = nullptr;
  Element* effector_ = nullptr;
  Element* camera_ = nullptr;
  PlugInInstance* instance_ = nullptr;
  plugin_test::GroupPlugInsDouble groups_;
};

TEST_F(LinkCallbackTest, TheLinkRecordOfAnEffectorAndTheDefaultsOfACamera) {
  HostRecordBlock b;
  ASSERT_EQ(Record(kHost_GLNK, effector_->id, &b), 0);
  ASSERT_NE(b.record, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(b.record);
  double loff[3];
  // Read at a fixed byte offset because a plug-in depends on the layout: the typed reads below
  // would still pass if the field moved.
  std::memcpy(loff, bytes + 104, sizeof loff);
  EXPECT_EQ(loff[0], 1);
  EXPECT_EQ(loff[2], 3);
  const auto* record = static_cast<const PlugInLinkRecord*>(b.record);
  EXPECT_EQ(record->jointType, 2);
  EXPECT_EQ(record->positionMinimum[0], -1);
  EXPECT_EQ(record->rotationMaximum[2], 90);
  EXPECT_EQ(record->pivotOffset[2], -4);

  ASSERT_EQ(Record(kHost_GLNK, camera_->id, &b), 0);
  record = static_cast<const PlugInLinkRecord*>(b.record);
  EXPECT_EQ(record->linkOffset[0], 0);
  // With four values to a row, entries 0 and 5 are the first two on the diagonal, so 1 in both
  // fits an identity matrix.
  EXPECT_EQ(record->restMatrix[0], 1);
  EXPECT_EQ(record->restMatrix[5], 1);
  EXPECT_EQ(record->pivotScale[2], 1);
  EXPECT_EQ(record->jointType, 0);
}

TEST_F(LinkCallbackTest, RecordCallbacksOfAnInstanceNotOnAGroupWriteNothing) {
  // The object asked for is still the effector; only the owner of the instance changes. The answer
  // remains 0, so a caller has to test the record for null and cannot go by the answer.
  instance_->element = camera_;
  HostRecordBlock b;
  for (std::uint32_t code : {kHost_GLNK, kHost_TATR, kHost_BATR}) {
    EXPECT_EQ(Record(code, effector_->id, &b), 0);
    EXPECT_EQ(b.record, nullptr);
  }
}

TEST_F(LinkCallbackTest, MapAttributesAskTheTextureAndBumpMaps) {
  HostRecordBlock b;
  std::int32_t kind = 0;
  ASSERT_EQ(Record(kHost_TATR, 0, &b), 0);
  // The leading 32-bit integer tells the two answers apart.
  std::memcpy(&kind, b.record, sizeof kind);
  EXPECT_EQ(kind, 5);
  ASSERT_EQ(Record(kHost_BATR, 0, &b), 0);
  std::memcpy(&kind, b.record, sizeof kind);
  EXPECT_EQ(kind, 1);
}

TEST_F(LinkCallbackTest, LimitsCarryTheJointValuesAndFourFlags) {
  HostLimitsBlock b{};
  b.refcon = instance_;
  b.object = effector_->id;
  // All bits are set beforehand, so the comparison below also proves that the callback replaces
  // the word and does not merely add bits to it.
  b.flags = 0xFFFFFFFF;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_GLMT, sizeof b, &b), 0);
  EXPECT_EQ(b.positionMinimum[0], -1);
  EXPECT_EQ(b.rotationMaximum[2], 90);
  EXPECT_EQ(b.stiffness[1], 0.5);
  EXPECT_EQ(b.viscosity[0], 0.25);
  EXPECT_EQ(b.gravity[1], -9.8);
  EXPECT_EQ(b.flags, 1u << 0 | 1u << 2);  // joint flags 1 and 15; 3 is not passed on
  b.object = 0x7FFFFFF0;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_GLMT, sizeof b, &b), 3);
}

TEST_F(LinkCallbackTest, SettingTheLinkMovesTheOffsetAndAppliesTheLink) {
  PlugInLinkRecord record{};
  record.linkOffset[0] = 7;
  record.linkOffset[1] = 8;
  record.linkOffset[2] = 9;
  record.pivotOffset[0] = 99;  // not taken
  HostSetLinkBlock b{instance_, effector_->id, &record, 1, 0};
  // Without the link code nothing is stored.
  EXPECT_EQ(PlugInHostCallbackModel(kHost_SLNK, sizeof b, &b), 8);
  HierarchyLink link;
  Element_GetBaseFrame(effector_, &link);
  EXPECT_EQ(link.loff[0], 1);

  LinkDouble links;
  LinkDialogs::Install(&links);
  // One bad component out of three is enough for a refusal.
  PlugInLinkRecord notANumber = record;
  notANumber.linkOffset[1] = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    PlugInObjectId object;
    const PlugInLinkRecord* record;
    std::int32_t one;
  } const refused[] = {{effector_->id, &record, 0}, {effector_->id, nullptr, 1}, {0x7FFFFFF0, &record, 1},
                       {effector_->id, &notANumber, 1}};
  // Each case spoils one thing and keeps the rest valid. The link code is installed by now, so the
  // 3 expected here is a different refusal from the 8 above.
  for (const Case& c : refused) {
    HostSetLinkBlock bad{instance_, c.object, c.record, c.one, 0};
    EXPECT_EQ(PlugInHostCallbackModel(kHost_SLNK, sizeof bad, &bad), 3);
  }
  // Checked before the good call, which shows that the refusals reached neither link function.
  EXPECT_TRUE(links.calls.empty());
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SLNK, sizeof b, &b), 0);
  Element_GetBaseFrame(effector_, &link);
  EXPECT_EQ(link.loff[0], 7);
  EXPECT_EQ(link.loff[2], 9);
  EXPECT_EQ(link.poff[0], 0);
  const std::vector<LinkDouble::Call> expected = {{"free", effector_}, {"apply", effector_}};
  EXPECT_EQ(links.calls, expected);
}

}  // namespace
