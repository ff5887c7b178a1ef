/*
 * Checks a rigid body settings record: its defaults, its 76-byte serialized form, its ordering and
 * its undo. Most tests write a record to a memory stream, sometimes patch bytes in the result,
 * read it back and compare. In memory the exclusion is a pointer, in the bytes an integer code, so
 * a record that was read has its exclusion only after RigidBodyPropertiesResolveAll has run. The
 * selection sets that exclusions name come from the base fixture.
 */
#include "animator/dynamics/sessions/rigid_body_properties.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "base/files/fs_exceptions.h"

namespace {

using dynamics_test::DynamicsTest;

class RigidBodyPropertiesTest : public DynamicsTest {
 protected:
  // An effector with a record; the record goes with the test.
  EffectorElement* Effector() {
    auto* e = Make<EffectorElement>(kKindEffector);
    e->rigidBody = RigidBodies::Get()->RigidBodyProperties_New();
    // The element keeps a bare pointer while owned_ holds the ownership, so the record lives until
    // TearDown even if the test changes the element.
    owned_.emplace_back(e->rigidBody);
    return e;
  }
  void TearDown() override {
    // The effectors drop their pointers before owned_ frees the records, so the base teardown
    // never meets an element with a dangling record.
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Atlas::ObjectNodeKind(e) == kKindEffector) static_cast<EffectorElement*>(e)->rigidBody = nullptr;
    owned_.clear();
    DynamicsTest::TearDown();
  }
  static std::vector<std::uint8_t> Written(const RigidBodyProperties& p) {
    Atlas::Strm_MemoryStream s;
    RigidBodyPropertiesWrite(&p, s);
    return Bytes(s);
  }
  static RigidBodyProperties ReadBack(std::vector<std::uint8_t> bytes) {
    // The bytes were taken by value, so they stay alive for the whole read. The returned record
    // still needs its exclusion resolved once it sits in an element.
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    RigidBodyProperties p;
    RigidBodyPropertiesRead(&p, s);
    return p;
  }

  std::vector<std::unique_ptr<RigidBodyProperties>> owned_;
};

TEST_F(RigidBodyPropertiesTest, ANewRecordHasTheDefaultsAndItsFormIs76BytesEveryTime) {
  std::unique_ptr<RigidBodyProperties> p(RigidBodies::Get()->RigidBodyProperties_New());
  EXPECT_TRUE(IsZeroWord(p.get()));
  EXPECT_EQ(p->density, 1.0);
  EXPECT_EQ(p->friction, 0.5);
  EXPECT_EQ(p->margin, 0.02);
  EXPECT_EQ(p->damping, 0.0);
  EXPECT_EQ(p->restitution, 0.0f);
  EXPECT_FALSE(p->rebuildShape);
  EXPECT_FALSE(p->startAsleep);
  EXPECT_EQ(p->exclusion, nullptr);
  // Asked twice so that a size call which altered the record would show; the stream written
  // afterwards must have the same length.
  EXPECT_EQ(RigidBodyPropertiesSize(p.get()), 76);
  EXPECT_EQ(RigidBodyPropertiesSize(p.get()), 76);
  EXPECT_EQ(Written(*p).size(), 76u);
}

TEST_F(RigidBodyPropertiesTest, TheWrittenFormMatchesItsReviewedFile) {
  RigidBodyProperties p;
  p.kind = kRigidBodyKinematic;
  p.exclusion = sets[2];
  p.rebuildShape = true;
  p.restitution = 0.5f;
  p.density = 2.5;
  p.friction = 0.75;
  p.margin = 0.04;
  p.damping = 0.125;
  p.reserved[0] = 1.0;
  ExpectGolden("bull.bin", Written(p));
}

TEST_F(RigidBodyPropertiesTest, OnlyGroupsAndEffectorsHaveARecord) {
  EXPECT_EQ(RigidBodyPropertiesOf(nullptr), nullptr);
  EXPECT_EQ(RigidBodyPropertiesOf(Make<CameraElement>(kKindCamera)), nullptr);
  EXPECT_EQ(RigidBodyPropertiesOf(Make<LightElement>(kKindLight)), nullptr);
  EffectorElement* e = Effector();
  EXPECT_EQ(RigidBodyPropertiesOf(e), e->rigidBody);
}

TEST_F(RigidBodyPropertiesTest, TheExclusionIsStoredAsACodeAndResolvedAfterTheRead) {
  // Code 0 means no exclusion and 1 the parent marker, while sets count from 3, so sets[2] is 2 +
  // 3 = 5.
  struct Case {
    Atlas::ObjectNode* exclusion;
    std::int32_t code;
  } cases[] = {{nullptr, 0}, {RigidBodyParentMarker(), 1}, {sets[0], 3}, {sets[2], 5}};
  for (const Case& c : cases) {
    EffectorElement* e = Effector();
    e->rigidBody->exclusion = c.exclusion;
    e->rigidBody->kind = kRigidBodyDynamic;
    e->rigidBody->friction = 0.25;
    const auto bytes = Written(*e->rigidBody);
    EXPECT_EQ(Word(bytes, 4), c.code);
    *e->rigidBody = ReadBack(bytes);
    // The call takes no record, so the one just read must already be stored in an element of the
    // scene to be reached.
    RigidBodyPropertiesResolveAll();
    EXPECT_EQ(e->rigidBody->exclusion, c.exclusion) << c.code;
    EXPECT_TRUE(IsOne(e->rigidBody));
    EXPECT_EQ(e->rigidBody->friction, 0.25);
  }
}

TEST_F(RigidBodyPropertiesTest, CodesNamingNoSetDecodeToNone) {
  // 2 lies between the marker and the first set, and 6 is one past the code of sets[2].
  for (std::int32_t code : {2, 6, 99, -1}) {
    EffectorElement* e = Effector();
    auto bytes = Written(*e->rigidBody);
    // The code is big-endian at offset 4. Bytes 5 and 6 stay zero because a new record has no
    // exclusion: 99 gives 00 00 00 63, and -1 gives FF 00 00 FF, which is still negative.
    bytes[4] = std::uint8_t(std::uint32_t(code) >> 24);
    bytes[7] = std::uint8_t(code);
    *e->rigidBody = ReadBack(bytes);
    RigidBodyPropertiesResolveAll();
    EXPECT_EQ(e->rigidBody->exclusion, nullptr) << code;
  }
}

TEST_F(RigidBodyPropertiesTest, AKindThatIsNoneOfTheThreeReadsAsStatic) {
  const struct {
    std::int32_t stored, read;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {0x7fffffff, 0}};
  for (const auto& c : cases) {
    auto bytes = Written(RigidBodyProperties{});
    // The kind fills bytes 0 to 3, highest byte first, with shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = std::uint8_t(std::uint32_t(c.stored) >> (24 - 8 * i));
    EXPECT_EQ(ReadBack(bytes).kind, c.read) << c.stored;
  }
}

TEST_F(RigidBodyPropertiesTest, TheReservedBytesAreWrittenZeroAndIgnoredOnReading) {
  RigidBodyProperties p;
  p.restitution = 0.75f;
  p.density = 3.0;
  p.reserved[1] = 7.0;
  auto bytes = Written(p);
  // These fourteen bytes are padding in the form and are separate from the reserved array, whose
  // value 7.0 must survive the round trip below.
  for (int i = 14; i < 28; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (int i = 14; i < 28; ++i) bytes[i] = 0xAB;
  const RigidBodyProperties back = ReadBack(bytes);
  EXPECT_EQ(back.restitution, 0.75f);
  EXPECT_EQ(back.density, 3.0);
  EXPECT_EQ(back.reserved[1], 7.0);
}

TEST_F(RigidBodyPropertiesTest, AFormCutAnywhereFailsToRead) {
  const auto bytes = Written(RigidBodyProperties{});
  // Tries each length from 0 to 75, so a cut inside a field fails just like one between two
  // fields.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + n);
    EXPECT_THROW(ReadBack(cut), Atlas::Env_ExceptionX) << n;
  }
}

TEST_F(RigidBodyPropertiesTest, TheSeparatorCodeLeavesADecodedExclusionAlone) {
  RigidBodyProperties p;
  p.exclusion = sets[1];
  RigidBodyPropertiesDecodeExclusion(&p, 2);
  EXPECT_EQ(p.exclusion, sets[1]);
  RigidBodyPropertiesDecodeExclusion(&p, 1);
  EXPECT_EQ(p.exclusion, RigidBodyParentMarker());
}

TEST_F(RigidBodyPropertiesTest, OrderComparesExclusionFrictionMarginRestitutionOnly) {
  RigidBodyProperties a, b;
  // Density takes no part in the order, so neither record is less and the two count as equivalent.
  b.density = 5.0;
  EXPECT_FALSE(RigidBodyPropertiesLess(a, b));
  EXPECT_FALSE(RigidBodyPropertiesLess(b, a));
  b.margin = 0.03;
  EXPECT_TRUE(RigidBodyPropertiesLess(a, b));
  // The exclusion outranks the margin: b still has the larger margin, 0.03 against 0.02, yet now
  // sorts first.
  a.exclusion = RigidBodyParentMarker();
  b.exclusion = sets[0];
  EXPECT_TRUE(RigidBodyPropertiesLess(b, a));  // the marker comes last
}

TEST_F(RigidBodyPropertiesTest, DeletingASetClearsEveryExclusionNamingItAndUndoRestoresThem) {
  EffectorElement* a = Effector();
  EffectorElement* b = Effector();
  EffectorElement* other = Effector();
  a->rigidBody->exclusion = b->rigidBody->exclusion = sets[1];
  other->rigidBody->exclusion = sets[2];
  {
    // The scope closes the undo step before Undo_PerformStep runs, so the clearing of both records
    // is undone as one step.
    SceneUndoStep step;
    Dynamics_ForgetSelectionSet(sets[1]);
  }
  EXPECT_EQ(a->rigidBody->exclusion, nullptr);
  EXPECT_EQ(b->rigidBody->exclusion, nullptr);
  EXPECT_EQ(other->rigidBody->exclusion, sets[2]);
  Undo_PerformStep();
  EXPECT_EQ(a->rigidBody->exclusion, sets[1]);
  EXPECT_EQ(b->rigidBody->exclusion, sets[1]);
}

// Undo keeps the set itself: removing a set before it leaves the record
// naming the same set, not the one that moved into its place.
TEST_F(RigidBodyPropertiesTest, UndoNamesTheSameSetAfterAnEarlierSetWasRemoved) {
  EffectorElement* e = Effector();
  e->rigidBody->exclusion = sets[2];
  // Recorded before the change, since undo has to bring back the exclusion held at this moment.
  RigidBodyPropertiesRecordUndo(e->rigidBody, e);
  e->rigidBody->exclusion = nullptr;
  SelectionSet_RemoveFromList(sets[0]);
  SelectionSet_Free(sets[0]);
  // Erasing shifts the vector, so the set that was sets[2] is sets[1] in the final check. An undo
  // that kept the position or the code would miss it.
  sets.erase(sets.begin());
  Undo_PerformStep();
  EXPECT_EQ(e->rigidBody->exclusion, sets[1]);
}

}  // namespace
