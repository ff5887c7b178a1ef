// The effector record: its defaults and channels, the region and matrices of
// each subtype, the layout rows and the copy.
#include "animator/elements/effector_element.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

#include <cmath>
#include <vector>

#include "animator/channels/channel_prefs.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/object_file_records.h"
#include "animator/elements/records/effector_links.h"
#include "animator/files/effector_style_chunks.h"
#include "animator/files/object_record_services.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/fact_records.h"
#include "animator/elements/tests/effector_test_support.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/region_box.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/shell_services.h"

namespace {

using effector_test::EffectorTest;

// Checks the effector record directly, without a dialog: what a new one holds, how its region and
// bone tip follow from its data, and what survives a copy or a trip through the object file
// records. The region depends on the subtype together with the box, the direction vector or angles
// and channel 2010, so tests change those and ask for the region or tip again. Elements made with
// Element_Create are deleted by the tests that make them. Preferences, rigid-body services and
// object record services are shared by the whole program, so whatever a test replaces must be put
// back.
class EffectorElementTest : public EffectorTest {
 protected:
  void TearDown() override {
    // The channel test changes the global creation modes; without the reset, later tests would get
    // other channels.
    AnimationPrefs_Reset();
    EffectorTest::TearDown();
  }
  // Collects the ids in chain order, so comparing the result checks the order of the channels as
  // well as their presence.
  static std::vector<std::int32_t> Ids(Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  // The channel has to exist already, since the result of ChannelById is used as it comes.
  static void SetScalar(Element* e, std::int32_t id, double v) {
    Channel* c = ChannelById(e, id);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &v);
    Channel_SetTiming(c, 0, 0, 0.0);
  }
  // The six numbers are the low corner's x, y, z followed by the high corner's, not a corner and a
  // size.
  static void ExpectBox(const RegionBox& r, const double expected[6], const char* what) {
    double box[6];
    RegionGetBoxDoubles(r, box);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-9) << what << " coordinate " << i;
  }
};

TEST_F(EffectorElementTest, AnUnnamedEffectorIsNumberedAfterTheEffectorsInTheScene) {
  NewEffector();
  NewEffector();
  Element* third = NewEffector();
  FWDynamicString name;
  // Two effectors are there already, so the third is shown as number 3.
  Element_GetName(third, name);
  EXPECT_STREQ(name.CString(), "Effector 3");
}

TEST_F(EffectorElementTest, ANewEffectorIsAHundredUnitRegionAboutItsOrigin) {
  EffectorElement* e = NewEffector();
  EXPECT_EQ(Element_GetSubtype(e), kEffectorSubtypeRegion);
  // Bits 31 and 0 are set. Bit 31 is kBoneOffsetFromVector, so a new effector's offset comes from
  // its direction vector.
  EXPECT_EQ(e->kindData.optionWord, 0x80000001u);
  EXPECT_EQ(e->kindData.directionVector[2], 1.0);
  EXPECT_EQ(e->kindData.storedLength, -1.0);
  EXPECT_EQ(e->showRegion, 1);
  EXPECT_EQ(EffectorGetSetMode(e), 1);
  EXPECT_EQ(e->boneColor.red, 127);
  EXPECT_EQ(e->boneColor.alpha, 255);
  RegionBox r;
  EffectorGetRegion(e, &r);
  // A corner of -50 and a size of 100 give -50 to 50 on each axis.
  const double hundred[6] = {-50, -50, -50, 50, 50, 50};
  EXPECT_EQ(r.kind, 3);
  ExpectBox(r, hundred, "region");
  const double unit[6] = {-0.5, -0.5, -0.5, 0.5, 0.5, 0.5};
  // The same element is converted twice. Its stored box of 100 units has no effect on a cross or a
  // joint, which both get the unit box.
  for (std::int16_t subtype : {kEffectorSubtypeCross, kEffectorSubtypeJoint}) {
    Element_ConvertSubtype(e, subtype);
    EffectorGetRegion(e, &r);
    ExpectBox(r, unit, subtype == kEffectorSubtypeCross ? "cross" : "joint");
    EXPECT_EQ(r.value, 1);
  }
}

TEST_F(EffectorElementTest, ANewEffectorTakesTheDefaultLinkBitsAndShowsItsPath) {
  NewGroupPreferences defaults;
  // Bits 0 and 7 are to be taken over; bits 29 and 12 are set as well to show that the word is
  // filtered and not copied whole.
  defaults.hierarchyWord = 1u << 0 | 1u << 7 | 1u << 29 | 1u << 12;
  // Has to be set before NewEffector, because the defaults are read while the element is made.
  ON_CALL(shell_, NewGroupDefaults()).WillByDefault(::testing::Return(defaults));
  EffectorElement* e = NewEffector();
  const std::uint32_t word = Element_GetHierarchyFlags(e);
  EXPECT_TRUE(word & 1u << 0);
  EXPECT_TRUE(word & 1u << 7) << "takes deformation from its ancestors as new elements do";
  EXPECT_FALSE(word & 1u << 29);
  EXPECT_FALSE(word & 1u << 12) << "only the link bits are taken";
  EXPECT_TRUE(Element_HasDisplayOption(e, 1));
}

TEST_F(EffectorElementTest, ABoneRegionIsTheUnitBoxScaledByItsLengthAndTurnedByItsOffset) {
  EffectorElement* bone = NewEffector(kEffectorSubtypeBone);
  // With length 4 the unit box of -0.5 to 0.5 grows to -2 to 2.
  SetScalar(bone, 2010, 4);
  RegionBox r;
  EffectorGetRegion(bone, &r);
  const double four[6] = {-2, -2, -2, 2, 2, 2};
  ExpectBox(r, four, "along z");
  // Starts with nines, so a coordinate the call failed to write would show. The direction (0, 0,
  // 1) at length 4 puts the tip at (0, 0, 4).
  double tip[3] = {9, 9, 9};
  EffectorBoneTip(bone, tip);
  EXPECT_NEAR(tip[0], 0, 1e-12);
  EXPECT_NEAR(tip[1], 0, 1e-12);
  EXPECT_NEAR(tip[2], 4, 1e-12);

  // Turned onto +x by the joint vector.
  bone->kindData.directionVector[0] = 1, bone->kindData.directionVector[2] = 0;
  // The vector is now (1, 0, 0), so the same length of 4 lies along x and z falls to 0.
  EffectorBoneTip(bone, tip);
  EXPECT_NEAR(tip[0], 4, 1e-12);
  EXPECT_NEAR(tip[2], 0, 1e-12);
  // Bit 31 clear: the offset angles turn it instead.
  bone->kindData.optionWord &= ~kBoneOffsetFromVector;
  // The vector still points along x, so a tip that leaves the x axis proves that the angles are
  // now in charge.
  bone->kindData.orientationAngles[0] = 90;
  EffectorBoneTip(bone, tip);
  // A length of 4 within the y-z plane means that nothing is left along x. The next check uses the
  // absolute value, so the direction of the turn is left open.
  EXPECT_NEAR(std::hypot(tip[1], tip[2]), 4, 1e-12);
  EXPECT_NEAR(std::fabs(tip[1]), 4, 1e-9) << "a quarter turn about x takes z to y";

  // For a subtype other than bone, or for null, the output is not written, so callers must give it
  // a value beforehand.
  double untouched[3] = {7, 8, 9};
  EffectorBoneTip(NewEffector(kEffectorSubtypeJoint), untouched);
  EffectorBoneTip(nullptr, untouched);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[2], 9);
}

TEST_F(EffectorElementTest, ANullEffectorHasAnEmptyRegionOfValueOne) {
  RegionBox r;
  // Starts from a filled region, so the kind of -1 below must have been written by the call.
  RegionSetUnitBox(&r, 0);
  EffectorGetRegion(nullptr, &r);
  EXPECT_EQ(r.kind, -1);
  EXPECT_EQ(r.value, 1);
}

TEST_F(EffectorElementTest, TheTransformChannelsFollowThePreferencesAndTheKindChannelsFollowThem) {
  struct Case {
    const char* what;
    std::int32_t positionMode, secondPointMode;
    std::vector<std::int32_t> ids;
  };
  const std::vector<std::int32_t> kind = {2000, 2010, 2020, 2030, 2040, 2050, 2060, 2070};
  const std::vector<std::int32_t> turn = {1120, 1130, 1140, 1200, 1210, 1220};
  // The head is taken by value, so the shared lists stay unchanged. For example, the head 1000,
  // 1970, 1010 gets six turn ids and eight kind ids, 17 in all.
  auto join = [&](std::vector<std::int32_t> head) {
    head.insert(head.end(), turn.begin(), turn.end());
    head.insert(head.end(), kind.begin(), kind.end());
    return head;
  };
  const Case cases[] = {
      {"a position vector, no second point", 1, 0, join({1000, 1970, 1010})},
      {"position components, no second point", 2, 0, join({1000, 1970, 1030, 1040, 1050})},
      {"a second-point vector", 1, 1, join({1000, 1970, 1010, 1020})},
      {"second-point components", 1, 2, join({1000, 1970, 1010, 1060, 1070, 1080})},
  };
  for (const Case& c : cases) {
    // Both modes are read when an effector is made, so they are set before NewEffector. Position
    // mode 1 gives the single channel 1010, mode 2 gives 1030, 1040 and 1050; second-point mode 0
    // gives no channel, 1 gives 1020, and 2 gives 1060 to 1080.
    AnimationPrefs().newPositionMode = c.positionMode;
    AnimationPrefs().newSecondPointMode = c.secondPointMode;
    EXPECT_EQ(Ids(NewEffector()), c.ids) << c.what;
  }
  EffectorElement* e = NewEffector();
  EXPECT_EQ(Scalar(e, 1000), 1.0);
  EXPECT_EQ(Scalar(e, 2010), 1.0);
  EXPECT_EQ(Scalar(e, 2050), 10.0);
  EXPECT_EQ(Scalar(e, 2060), 0.5);
  // Two of the kind channels hang below others: 2040 below 2030, and 2070 below 2000.
  EXPECT_EQ(ChannelById(e, 2040)->parent, ChannelById(e, 2030));
  EXPECT_EQ(ChannelById(e, 2070)->parent, ChannelById(e, 2000));
  EXPECT_EQ(ChannelById(e, 2010)->nameIndex, 201);
  EXPECT_EQ(ChannelById(e, 2070)->nameIndex, 244);
}

TEST_F(EffectorElementTest, TheLayoutRowsAreTwelveAndOnlyTheirIdsHaveBits) {
  EXPECT_EQ(EffectorRowCount(), 12);
  struct Case {
    std::int32_t row, id;
  };
  // Rows count from 1 to 12; 0, 13 and -1 lie outside and give the id 0.
  for (const Case& c : {Case{0, 0}, Case{1, 1000}, Case{3, 1020}, Case{12, 2000}, Case{13, 0}, Case{-1, 0}})
    EXPECT_EQ(EffectorRowId(c.row), c.id) << c.row;
  // Two bytes hold 16 bits for 12 rows. With all of them set the count must still be 12, so the
  // spare bits are ignored.
  std::vector<std::uint8_t> rows(2, 0xFF);
  EXPECT_FALSE(EffectorIsRowShown(rows, 1030)) << "not a row, whatever the bits";
  EXPECT_EQ(EffectorShownRowCount(rows), 12);
  std::fill(rows.begin(), rows.end(), 0);
  // With nothing shown the answer is 0, which is not a row's id.
  EXPECT_EQ(EffectorFirstShownRow(rows), 0);
  EffectorSetRowShown(rows, 1210, true);
  EffectorSetRowShown(rows, 1030, true);
  // Bit 11 lies in byte 11 / 8 = 1 at position 11 % 8 = 3, so the byte is 8. Setting 1030 changed
  // nothing, as it has no row.
  EXPECT_EQ(rows[1], 1u << (11 % 8)) << "row 1210 keeps bit 11";
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(EffectorFirstShownRow(rows), 1210);
  EXPECT_EQ(EffectorShownRowCount(rows), 1);
  EXPECT_EQ(EffectorRowNameIndex(1210), 33);
  EXPECT_EQ(EffectorRowNameIndex(2010), 0) << "a channel but no row";
  EXPECT_EQ(EffectorChannelNameIndex(2010), 201);
}

TEST_F(EffectorElementTest, ACopiedBoneKeepsItsListsAndColoursButNotItsSkinBindings) {
  EffectorElement* bone = NewEffector(kEffectorSubtypeBone);
  Element* group = Add(kKindGroup);
  SelectionSet* set = SelectionSet_Create(nullptr);
  GroupMapEntry* map = NewGroupMapEntry(group);
  EffectorAddSet(bone, set);
  // Set to 0 because a new effector starts at 1; a copy that skipped the mode would otherwise go
  // unnoticed.
  EffectorSetSetMode(bone, 0);
  ASSERT_TRUE(EffectorMapListAdd(bone, map));
  ASSERT_TRUE(EffectorAddSkinBinding(bone, group));
  const Atlas::ColorARGB red{255, 200, 10, 10}, green{255, 10, 200, 10};
  EffectorSetBoneColors(bone, &red, &green);
  bone->falloffShape = 2;
  bone->kindData.directionVector[1] = 3;

  // The target starts as a region, so the copy has to change its subtype too.
  EffectorElement* copy = NewEffector();
  CopyEffectorElement(bone, copy);
  EXPECT_EQ(Element_GetSubtype(copy), kEffectorSubtypeBone);
  // The copy refers to the same set and map objects as the source. Sets are looked up from index
  // 1, maps from index 0.
  EXPECT_EQ(EffectorSetAt(copy, 1), set);
  EXPECT_EQ(EffectorGetSetMode(copy), 0);
  EXPECT_EQ(EffectorMapAt(copy, 0), map);
  EXPECT_FALSE(EffectorFindSkinBinding(copy, group));
  Atlas::ColorARGB normal, selected;
  Element_GetBoneColors(copy, &normal, &selected);
  // The two colours differ in green, 10 against 200, so swapping normal and selected would fail.
  EXPECT_EQ(normal.green, 10);
  EXPECT_EQ(selected.green, 200);
  EXPECT_EQ(copy->falloffShape, 2);
  EXPECT_EQ(copy->kindData.directionVector[1], 3);
  SelectionSet_Free(set);
  delete map;
}

// Rigid-body properties as one number, counting the records alive.
class CountedBodies : public RigidBodyServices {
 public:
  // The pointer really addresses a double on the heap, so this may be used only on records made by
  // RigidBodyProperties_New below.
  static double& Of(RigidBodyProperties* p) { return *reinterpret_cast<double*>(p); }
  RigidBodyProperties* RigidBodyProperties_New() override {
    ++alive;
    // Starts at 1, so that the 7 written by the test can be told from an untouched record.
    return reinterpret_cast<RigidBodyProperties*>(new double(1));
  }
  void RigidBodyProperties_Copy(const RigidBodyProperties* a, RigidBodyProperties* b) override {
    Of(b) = *reinterpret_cast<const double*>(a);
  }
  void RigidBodyProperties_Free(RigidBodyProperties* p) override {
    --alive;
    // Deletes through the double again, to match the type that was allocated.
    delete &Of(p);
  }
  int alive = 0;
};

TEST_F(EffectorElementTest, AnEffectorsRigidBodyRecordIsMadeCopiedAndFreedWithIt) {
  CountedBodies bodies;
  // Must be installed before the elements are made, since each asks for its record on creation.
  RigidBodies::Install(&bodies);
  auto* source = static_cast<EffectorElement*>(Element_Create(kKindEffector));
  auto* target = static_cast<EffectorElement*>(Element_Create(kKindEffector));
  ASSERT_NE(source->rigidBody, nullptr);
  ASSERT_NE(target->rigidBody, nullptr);
  EXPECT_NE(source->rigidBody, target->rigidBody);
  CountedBodies::Of(source->rigidBody) = 7;
  CopyEffectorElement(source, target);
  EXPECT_EQ(CountedBodies::Of(target->rigidBody), 7);
  EXPECT_NE(source->rigidBody, target->rigidBody) << "the copy owns a record of its own";
  Element_Delete(source);
  Element_Delete(target);
  // Two records were made and each element frees its own, so the count returns to 0.
  EXPECT_EQ(bodies.alive, 0);
  // The services object is local to the test, so it is taken out before it goes out of scope,
  // after both elements are gone.
  RigidBodies::Install(nullptr);
}

TEST_F(EffectorElementTest, EachSubtypeCrossesTheObjectFileHeaderAndStyleRecords) {
  // Kept so that the services installed earlier, if there were some, are put back at the end.
  ObjectRecordServices* before = ObjectRecords::Get();
  ObjectFileRecords_Install();
  ObjectRecordServices& records = ObjectRecords::Require("effector records");
  for (std::int16_t subtype : {kEffectorSubtypeRegion, kEffectorSubtypeJoint, kEffectorSubtypeBone,
                               kEffectorSubtypeCross}) {
    EffectorElement* e = NewEffector(subtype);
    // On x, corner -1 and size 3 end at 2; on z, corner 2 and size 0.5 end at 2.5. The y axis
    // keeps its default of -50 to 50.
    e->kindData.boxCorner[0] = -1, e->kindData.boxSize[0] = 3;
    e->kindData.boxCorner[2] = 2, e->kindData.boxSize[2] = 0.5;
    // The box was edited in place, so the region has to be set from it before the records are
    // filled.
    EffectorSetRegionFromBox(e);
    e->kindData.directionVector[1] = 4;
    // Only the joint is hidden, so both states of the header's bit 31 are covered.
    Element_SetVisible(e, subtype != kEffectorSubtypeJoint);
    GroupInfoRecord header;
    EffectorStyleRecord style;
    records.EffectorFillGroupHeader(e, &header);
    records.EffectorStyleMake(e, &style);
    const float box[6] = {-1, -50, 2, 2, 50, 2.5f};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(header.box[k], box[k]) << subtype << " box " << k;
    EXPECT_EQ((header.flags >> 31) != 0, subtype == kEffectorSubtypeJoint) << subtype << ": hidden as bit 31";

    // A new element with default values, so each changed value found in it must have come out of
    // the records.
    EffectorElement* back = static_cast<EffectorElement*>(Element_Create(kKindEffector));
    // Both records are needed: the header brings the visibility, the style brings the subtype and
    // the direction vector.
    records.EffectorFromGroupHeader(back, header);
    records.EffectorStyleApply(back, style);
    EXPECT_EQ(Element_GetSubtype(back), subtype);
    EXPECT_EQ(Element_IsVisible(back), subtype != kEffectorSubtypeJoint) << subtype;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(back->kindData.boxCorner[k], e->kindData.boxCorner[k]) << subtype << " corner " << k;
      EXPECT_EQ(back->kindData.boxSize[k], e->kindData.boxSize[k]) << subtype << " size " << k;
    }
    RegionBox a, b;
    EffectorGetRegion(e, &a);
    EffectorGetRegion(back, &b);
    EXPECT_TRUE(RegionEquals(a, b)) << subtype;
    // The vector is compared only for joints and bones; nothing is claimed about it for the other
    // subtypes.
    if (subtype == kEffectorSubtypeJoint || subtype == kEffectorSubtypeBone) {
      EXPECT_EQ(back->kindData.directionVector[1], 4) << subtype;
    }
    Element_Delete(back);
  }
  ObjectRecords::Install(before);
}

// An object file's damaged numbers (not finite, or a box whose size is
// past what a double holds) leave the effector's box and vector as they
// were; the sound parts of the same records are still taken.
TEST_F(EffectorElementTest, DamagedObjectFileNumbersKeepTheBoxAndTheVector) {
  ObjectRecordServices* before = ObjectRecords::Get();
  ObjectFileRecords_Install();
  ObjectRecordServices& records = ObjectRecords::Require("effector records");
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EffectorElement* e = static_cast<EffectorElement*>(Element_Create(kKindEffector));
  // Differs from the default vector (0, 0, 1), so a vector that was kept can be told from one that
  // was reset.
  e->kindData.directionVector[2] = -4;
  GroupInfoRecord header;
  // Five sound ones and a single NaN: one bad number must reject the whole box. A corner of 1
  // taken from here would fail the -50 checks below.
  for (float& v : header.box) v = 1;
  header.box[4] = std::numeric_limits<float>::quiet_NaN();
  header.flags |= 1u << 31;
  records.EffectorFromGroupHeader(e, header);
  EXPECT_FALSE(Element_IsVisible(e)) << "the flags are read";
  const struct {
    double corners[6];
    double boneEnd[3];
  } cases[] = {
      {{-1, -1, -1, 1, inf, 1}, {0, nan, 1}},
      {{nan, 0, 0, 1, 1, 1}, {-inf, 0, 0}},
      {{-1.5e308, 0, 0, 1.5e308, 1, 1}, {0, 0, 1}},
  };
  // Box and vector are judged separately. In the third case each corner is finite, but the x size
  // 1.5e308 - (-1.5e308) = 3e308 is beyond a double's limit of about 1.8e308, so the box is
  // refused while the vector (0, 0, 1) is taken.
  for (const auto& c : cases) {
    EffectorStyleRecord style;
    style.style = kEffectorSubtypeJoint;
    std::copy(c.corners, c.corners + 6, style.corners);
    std::copy(c.boneEnd, c.boneEnd + 3, style.boneEnd);
    records.EffectorStyleApply(e, style);
    // The subtype is taken even though the box of the same record is refused.
    EXPECT_EQ(Element_GetSubtype(e), kEffectorSubtypeJoint);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(e->kindData.boxCorner[k], -50) << c.corners[k] << " corner " << k;
      EXPECT_EQ(e->kindData.boxSize[k], 100) << c.corners[k] << " size " << k;
    }
    const bool vectorSound = std::isfinite(c.boneEnd[0]) && std::isfinite(c.boneEnd[1]) && std::isfinite(c.boneEnd[2]);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(e->kindData.directionVector[k], vectorSound ? c.boneEnd[k] : (k == 2 ? -4 : 0)) << "vector " << k;
    // The third case stores its vector, so (0, 0, -4) is put back after each case to keep the
    // starting point the same.
    e->kindData.directionVector[0] = 0, e->kindData.directionVector[1] = 0, e->kindData.directionVector[2] = -4;
  }
  Element_Delete(e);
  ObjectRecords::Install(before);
}

}  // namespace
