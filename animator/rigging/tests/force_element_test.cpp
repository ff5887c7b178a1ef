// The force element: a new force's settings and channels, the stream form
// of its settings with its set references, the channel table, whether it
// can act, and its transform.
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/region_box.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/rotation_order.h"
#include "base/string_lists.h"

namespace {

// Creates forces in a scene with three selection sets and checks their defaults, stream form,
// channel table, region and transform. Sets are written as 1-based list positions, so reading
// leaves the pointers null until ForceElementResolveAll turns positions into sets. Written gives a
// force's settings as bytes, which several tests use to compare whole records, and Unusual
// supplies values that differ from the defaults. The fixture opens the resources and installs the
// forces before any force is made.
class ForceElementTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    Forces_Install();
    SelectionSet* after = nullptr;
    for (int i = 0; i < 3; ++i) {
      sets_.push_back(SelectionSet_Create(nullptr));
      // Each set goes behind the one before, so sets_[i] has the 1-based position i + 1; the
      // stream tests rely on this.
      after = SelectionSet_AddToList(after, sets_.back());
    }
  }
  void TearDown() override {
    // The forces hold plain pointers to the sets, so they go first, then the sets, and the force
    // kind is uninstalled only when no force is left.
    ElementList_DeleteAll();
    for (SelectionSet* set : sets_) {
      SelectionSet_RemoveFromList(set);
      SelectionSet_Free(set);
    }
    Forces_Uninstall();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  ForceElement* NewForce() { return Force_Record(Add(kKindForce)); }
  static double Current(Element* e, std::int32_t id) {
    // Starts at a value no checked channel has, so a read that stores nothing does not pass for
    // the expected 1.0.
    double v = -1;
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
    return v;
  }
  static std::vector<std::uint8_t> Written(const Element* force) {
    Atlas::Strm_MemoryStream s;
    ForceElementWrite(s, force);
    return {s.Data(), s.Data() + s.GetSize()};
  }
  // Every setting away from its default.
  void Unusual(ForceElement* f) {
    f->uniformScale = 1;
    f->useRegion = 1;
    f->affectedSet = sets_[1];
    f->forceType = kForceAttractor;
    f->limitSpeed = 1;
    f->useReferenceMass = 1;
    f->referenceMass = 2.5f;
    f->referenceArea = 0.75f;
    f->directionalAxis = 2;
    f->sampleSurface = 1;
    f->occlusion = 1;
    f->pointMode = 1;
    f->pointAxis = 1;
    f->attractTarget = 3;
    f->targetSet = sets_[2];
    f->contactMode = 1;
    f->useWeightMap = 1;
    f->noiseKind = 1;
    f->serial = 77;
    // Four different bytes make the byte order visible in the written record.
    f->reserved[0] = 0x01020304;
    f->reserved[2] = 9;
  }
  int resources_ = 0;
  std::vector<SelectionSet*> sets_;
};

TEST_F(ForceElementTest, ANewForceHasTheDefaultSettingsChannelsAndCountsTheForcesBefore) {
  ForceElement* first = NewForce();
  ForceElement* f = NewForce();
  ASSERT_NE(f, nullptr);
  // The serial is the number of forces that existed before, so it starts at 0, while the number in
  // the name starts at 1: the second force has serial 1 and name number 2.
  EXPECT_EQ(first->serial, 0);
  EXPECT_EQ(f->serial, 1);
  FWDynamicString name;
  Element_NumberedName(kKindNameList, 22, 2, name);
  EXPECT_EQ(Element_NameString(f), name);
  EXPECT_EQ(f->forceType, kForceDirectional);
  EXPECT_EQ(f->directionalAxis, 0);
  EXPECT_EQ(f->affectedSet, nullptr);
  EXPECT_EQ(f->targetSet, nullptr);
  EXPECT_EQ(f->useRegion + f->limitSpeed + f->useReferenceMass + f->sampleSurface + f->contactMode, 0);
  EXPECT_EQ(Element_GetRotationMode(f), Atlas::kRotateZXY);
  const ForceParameterBlock p = ForceReadChannels(f, nullptr);
  EXPECT_EQ(p.strength, 1.0f);
  EXPECT_EQ(p.maximumSpeed, 10.0f);
  EXPECT_EQ(p.sampleCount, 100);
  EXPECT_EQ(p.keepFactor, 1.0f);
  EXPECT_EQ(p.linearDrag, 0.5f);
  EXPECT_EQ(p.angularDrag, 0.5f);
  EXPECT_EQ(p.noiseAmplitude, 0.0f);
  EXPECT_EQ(p.noiseSize, 1.0f);
  EXPECT_EQ(p.noiseSpeed, 0.0f);
  EXPECT_EQ(p.falloffExponent, 0.5f);
  for (std::int32_t id : {1200, 1210, 1220}) EXPECT_EQ(Current(f, id), 1.0) << id;
  std::vector<std::int32_t> ids;
  for (Channel* c = Element_GetChannels(f); c; c = Channel_Next(c)) ids.push_back(c->id);
  // This is list order, not numeric order: 1970 leads, and 2120 stands between 2020 and 2030.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1970, 1010, 1120, 1130, 1140, 1200, 1210, 1220, 2000, 2010, 2020, 2120,
                                             2030, 2040, 2050, 2060, 2070, 2080, 2090, 2100, 2110}));
}

TEST_F(ForceElementTest, ANewForceTakesTheDefaultLinkBitsAndIsMarkedNew) {
  NewGroupPreferences defaults;
  // Bits 7 and 12 are set to show that they are not passed on. Bit 1 is left clear, so the masked
  // comparison below also shows that it is not switched on by itself.
  defaults.hierarchyWord = 1u << 0 | 1u << 2 | 1u << 6 | 1u << 7 | 1u << 12;
  ON_CALL(shell_, NewGroupDefaults()).WillByDefault(::testing::Return(defaults));
  const std::uint32_t word = Element_GetHierarchyFlags(NewForce());
  EXPECT_EQ(word & (1u << 0 | 1u << 1 | 1u << 2 | 1u << 6), 1u << 0 | 1u << 2 | 1u << 6);
  EXPECT_FALSE(word & 1u << 7) << "only bits 0, 1, 2 and 6 are taken";
  EXPECT_FALSE(word & 1u << 12);
  // Not part of the defaults above; creating the force sets this bit.
  EXPECT_TRUE(word & 1u << 29);
  EXPECT_TRUE(Element_HasDisplayOption(NewForce(), 1));
}

TEST_F(ForceElementTest, SettingsWriteSixtyNineBytesAndReadBackEveryField) {
  ForceElement* f = NewForce();
  Unusual(f);
  const std::vector<std::uint8_t> bytes = Written(f);
  ASSERT_EQ(bytes.size(), std::size_t(kForceSettingsSize));
  // A position takes four bytes with the low one last, so the field at 2 has its value in byte 5
  // and the one at 37 in byte 40. sets_[1] is written as 2, sets_[2] as 3.
  EXPECT_EQ(bytes[2 + 3], 2);   // the affected set's 1-based position
  EXPECT_EQ(bytes[37 + 3], 3);  // the target set's
  EXPECT_EQ(bytes[53], 1);      // occlusion
  EXPECT_EQ(bytes[54], 1);      // contact mode
  EXPECT_EQ(bytes[55], 0);
  EXPECT_EQ(bytes[56], 0);
  // The three reserved words fill bytes 57 to 68, which ends the record at 69.
  EXPECT_EQ(bytes[57], 1);      // the reserved words, big-endian
  EXPECT_EQ(bytes[60], 4);

  ForceElement* back = NewForce();
  Atlas::Strm_MemoryStream in(const_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()));
  ForceElementRead(in, back);
  EXPECT_EQ(back->affectedSet, nullptr) << "sets wait for the resolution";
  // Positions can be looked up only once the sets are in their list, hence this separate step
  // after reading.
  ForceElementResolveAll();
  EXPECT_EQ(back->affectedSet, sets_[1]);
  EXPECT_EQ(back->targetSet, sets_[2]);
  EXPECT_EQ(back->serial, 77);
  EXPECT_EQ(back->referenceMass, 2.5f);
  EXPECT_EQ(back->referenceArea, 0.75f);
  EXPECT_EQ(back->reserved[0], 0x01020304u);
  // Writing the copy again compares every streamed field, including those without a check of their
  // own.
  EXPECT_EQ(Written(back), bytes);
}

TEST_F(ForceElementTest, ACutRecordIsAReadErrorAndLeavesTheForceAsItWas) {
  ForceElement* f = NewForce();
  Unusual(f);
  std::vector<std::uint8_t> bytes = Written(f);
  // The cut falls inside the target set's position (bytes 37 to 40), after many fields have
  // already been readable. The unchanged bytes show that none of them was stored before the error.
  bytes.resize(40);
  ForceElement* back = NewForce();
  const std::vector<std::uint8_t> before = Written(back);
  Atlas::Strm_MemoryStream in(bytes.data(), std::uint32_t(bytes.size()));
  EXPECT_ANY_THROW(ForceElementRead(in, back));
  EXPECT_EQ(Written(back), before);
}

TEST_F(ForceElementTest, SetPositionsOutsideTheListResolveToNone) {
  ForceElement* f = NewForce();
  // Three sets are in the list, so 4 is the first position past the end, and 0 stands for no set.
  for (std::int32_t position : {0, -1, 4, 1000}) {
    ForceSetAffectedSetByIndex(f, position);
    ForceSetTargetSetByIndex(f, position);
    EXPECT_EQ(f->affectedSet, nullptr) << position;
    EXPECT_EQ(f->targetSet, nullptr) << position;
  }
  ForceSetAffectedSetByIndex(f, 3);
  EXPECT_EQ(f->affectedSet, sets_[2]);
  EXPECT_EQ(ForceAffectedSetIndex(f), 3);
}

TEST_F(ForceElementTest, ForgettingASetClearsItAsAffectedAndAsTargetSet) {
  ForceElement* a = NewForce();
  ForceElement* b = NewForce();
  // The two forces hold the same sets in swapped roles, so one call must clear a different field
  // in each and leave the other field alone.
  a->affectedSet = sets_[0];
  a->targetSet = sets_[1];
  b->affectedSet = sets_[1];
  b->targetSet = sets_[0];
  ForceForgetSet(sets_[0], false);
  EXPECT_EQ(a->affectedSet, nullptr);
  EXPECT_EQ(a->targetSet, sets_[1]);
  EXPECT_EQ(b->affectedSet, sets_[1]);
  EXPECT_EQ(b->targetSet, nullptr);
  // Byte 40 is the low byte of the target set's position; 0 there reads back as no set.
  EXPECT_EQ(Written(b)[40], 0) << "a later write does not bring it back";
}

TEST_F(ForceElementTest, TheChannelTableHasEighteenRowsAndNoRowForTheNoiseFolder) {
  // The mask has 24 bits for 18 rows. All are set, yet the count is 18, so the six spare bits are
  // ignored.
  std::uint8_t mask[3] = {0xff, 0xff, 0xff};
  EXPECT_FALSE(ForceChannelIsEnabled(mask, 2070));
  EXPECT_TRUE(ForceChannelIsEnabled(mask, 2040));
  // Rows count from 1; 0 and 19 lie just outside the table and answer 0.
  EXPECT_EQ(ForceChannelAt(0), 0);
  EXPECT_EQ(ForceChannelAt(19), 0);
  EXPECT_EQ(ForceChannelAt(1), 1010);
  EXPECT_EQ(ForceChannelAt(18), 2110);
  EXPECT_EQ(ForceChannelCountEnabled(mask), 18);
  std::uint8_t none[3] = {};
  ForceChannelSetEnabled(none, 2120, true);  // bit 13
  // Bits fill each byte from the lowest up: bit 13 is byte 13 / 8 = 1, bit 13 % 8 = 5.
  EXPECT_EQ(none[1], 1 << 5);
  EXPECT_EQ(ForceChannelFirstEnabled(none), 2120);
  EXPECT_EQ(ForceChannelNameIdB(1030), 0);
  EXPECT_EQ(ForceChannelNameId(1030), 6);
  EXPECT_EQ(ForceChannelNameId(2120), 357);
}

TEST_F(ForceElementTest, AForceCanActWithAnAffectedSetAndWhatItsAttractorNeeds) {
  ForceElement* f = NewForce();
  struct Case {
    bool affected;
    std::int32_t type, target;
    bool targetSet, canAct;
  };
  // Without an affected set nothing acts. Type 2 also looks at attractTarget: 0 needs nothing
  // more, 1 needs a target set, and 2 cannot act without one here. Type 3 ignores the field, so a
  // target of 1 with no set does no harm.
  for (const Case& c : {Case{false, 0, 0, false, false}, Case{true, 0, 0, false, true}, Case{true, 3, 1, false, true},
                        Case{true, 2, 0, false, true}, Case{true, 2, 1, false, false}, Case{true, 2, 1, true, true},
                        Case{true, 2, 2, false, false}}) {
    f->affectedSet = c.affected ? sets_[0] : nullptr;
    f->forceType = c.type;
    f->attractTarget = c.target;
    f->targetSet = c.targetSet ? sets_[1] : nullptr;
    EXPECT_EQ(ForceCanAct(f), c.canAct) << c.type << " " << c.target;
  }
}

TEST_F(ForceElementTest, TheAxisInUseFollowsTheType) {
  ForceElement* f = NewForce();
  // The two axis fields differ, so taking the wrong one shows. A drag force uses neither and
  // answers 0 although both are set.
  f->directionalAxis = 2;
  f->pointAxis = 1;
  EXPECT_EQ(ForceAxisInUse(f), 2);
  f->forceType = kForcePoint;
  EXPECT_EQ(ForceAxisInUse(f), 1);
  f->forceType = kForceDrag;
  EXPECT_EQ(ForceAxisInUse(f), 0);
  EXPECT_FALSE(ForceIsDirectional(f));
}

TEST_F(ForceElementTest, TheMatrixAloneLeavesTheRecordAndSetTransformStoresIt) {
  ForceElement* f = NewForce();
  const double position[3] = {1, 2, 3}, rotation[3] = {0, 0, 90}, scale[3] = {2, 2, 2};
  // A byte copy taken first, to prove that computing the matrix has no side effect on the force.
  TransformRecord before = f->transform;
  const Atlas::Matrix4 m = ForceTransformMatrix(f, position, rotation);
  EXPECT_EQ(std::memcmp(&before, &f->transform, sizeof before), 0);
  // The translation is in row 3 and the rows hold the turned axes. A turn of 90 about z sends x to
  // (0, 1, 0), so m[0][1] is 1, within rounding.
  EXPECT_DOUBLE_EQ(m.m[3][0], 1);
  EXPECT_DOUBLE_EQ(m.m[3][2], 3);
  EXPECT_NEAR(m.m[0][1], 1, 1e-6);  // x turns onto y
  ForceSetTransform(f, position, rotation, scale);
  // The stored local matrix equals the one computed without any scale, so the scale of 2 is not
  // multiplied in but kept apart in ownScale.
  EXPECT_EQ(std::memcmp(&f->transform.m[kLocalMatrixIndex], &m, sizeof m), 0);
  EXPECT_EQ(f->transform.ownScale[0], 2);
}

TEST_F(ForceElementTest, ACopyTakesEverySettingButTheReservedWords) {
  ForceElement* f = NewForce();
  Unusual(f);
  ForceElement* c = NewForce();
  ForceElementCopy(f, c);
  std::vector<std::uint8_t> expected = Written(f);
  // The new force's reserved words are zero and the copy leaves them so; bytes 57 onwards are
  // therefore cleared in the expectation. Everything before must match, the serial 77 included.
  std::fill(expected.begin() + 57, expected.end(), 0);
  EXPECT_EQ(Written(c), expected);
}

TEST_F(ForceElementTest, TheObjectRecordIsTheSettingsThenTheCurrentParameters) {
  ForceElement* f = NewForce();
  // Differs from the default strength of 1, so the bytes show that the current channel value is
  // written. 4.0f is 0x40800000.
  double strength = 4;
  Channel_StoreCurrent(Channel_FindById(Element_GetChannels(f), 2010), ValueTypeDouble, &strength);
  Atlas::Strm_MemoryStream s;
  ForceObjectRecordWrite(s, f);
  // The settings are followed by 13 values of four bytes: 69 + 52 = 121 bytes.
  ASSERT_EQ(s.GetSize(), std::uint32_t(kForceSettingsSize + 13 * 4));
  const std::uint8_t* p = s.Data() + kForceSettingsSize;
  EXPECT_EQ(p[0], 0x40);  // 4.0f big-endian
  EXPECT_EQ(p[1], 0x80);
  // The sample count is the third value, in bytes 8 to 11. As an integer 100 it ends in 100; as a
  // float its last byte would be 0.
  EXPECT_EQ(p[11], 100);  // the sample count as an integer
}

TEST_F(ForceElementTest, TheRegionIsTheUnitBoxOnlyWhileTheForceUsesIt) {
  ForceElement* f = NewForce();
  RegionBox region;
  ForceRegionOf(f, &region);
  RegionBox empty;
  // The cleared box is the reference for both byte comparisons, first equal and then, once
  // useRegion is set, different.
  RegionClear(&empty);
  EXPECT_EQ(std::memcmp(&region, &empty, sizeof region), 0);
  f->useRegion = 1;
  ForceRegionOf(f, &region);
  EXPECT_NE(std::memcmp(&region, &empty, sizeof region), 0);
}

}  // namespace
