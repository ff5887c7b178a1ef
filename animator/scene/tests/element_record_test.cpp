/*
 * Exercises single element records outside a scene: creation defaults, names, flags, transform
 * modes, copying, matrices, parent walks and freeing. Tests get their elements from Make, which
 * notes each one for deletion in TearDown. Records come in three storage classes, full, light and
 * small, and an accessor asked for a field that a class lacks gives a fixed, neutral answer.
 * Preferences, plug-in events and subsystem calls go to mocks, which have to be set up before the
 * call they are meant to affect.
 */
#include <string>

#include "animator/scene/deformation_records.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/math/matrix.h"

using namespace scene_test;
using ::testing::_;
using ::testing::Return;

namespace {

class ElementRecordTest : public SceneTest {
 protected:
  // A record of each storage class, not in the scene, freed at the end.
  Element* Make(int32_t kind) {
    Element* e = Element_Create(kind);
    // TearDown deletes what is listed here, so a test must not delete an element from Make itself,
    // or it would be freed twice.
    made_.push_back(e);
    return e;
  }
  void TearDown() override {
    // Runs before the base class takes its support down. A test that links an element to something
    // on its own stack has to undo that link before it ends.
    for (Element* e : made_) Element_Delete(e);
    made_.clear();
    SceneTest::TearDown();
  }
  std::vector<Element*> made_;
};

// Copies the name into a std::string, so that it can be compared and its bytes counted. A null
// element gives the empty string.
std::string NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name.CString();
}

TEST_F(ElementRecordTest, InitialisersGiveTheDefaultsOfTheirClass) {
  Element* camera = Make(kKindCamera);
  Element* material = Make(kKindMaterial);
  Element* sound = Make(kKindSound);

  EXPECT_EQ(Atlas::ObjectNodeClass(camera), kStorageFull);
  EXPECT_EQ(Atlas::ObjectNodeClass(material), kStorageLight);
  EXPECT_EQ(Atlas::ObjectNodeClass(sound), kStorageSmall);
  for (Element* e : {camera, material, sound}) {
    EXPECT_EQ(Element_GetFlags(e) & 1u, 1u) << "visible at creation";
    EXPECT_EQ(Element_GetLabel(e), 0);
    EXPECT_FALSE(Element_IsSelected(e));
  }
  // The link mode and base frame are checked on the camera alone, the one full record of the
  // three.
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(camera), 1);
  HierarchyLink link;
  Element_GetBaseFrame(camera, &link);
  EXPECT_EQ(link.pres[0], 1.0);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(link.restMatrix));
}

TEST_F(ElementRecordTest, NewElementsAreAnimationLockedWhileThePreferenceIsOff) {
  // The preference counts at creation: bit 2 is set on elements made while it is off and clear on
  // one made after it is turned on.
  ON_CALL(shell_, NewElementsAnimated()).WillByDefault(Return(false));
  EXPECT_TRUE(Element_FlagBit2(Make(kKindCamera)));
  EXPECT_TRUE(Element_FlagBit2(Make(kKindWorld)));
  ON_CALL(shell_, NewElementsAnimated()).WillByDefault(Return(true));
  EXPECT_FALSE(Element_FlagBit2(Make(kKindCamera)));
}

TEST_F(ElementRecordTest, NamesKeepTheirFirst31BytesAndNeverSplitACharacter) {
  Element* e = Make(kKindCamera);
  // Of these 40 digits the first 31 are kept, so the name ends with the fourth 0.
  Element_SetName(e, FWStr<63>("0123456789012345678901234567890123456789"));
  EXPECT_EQ(NameOf(e), "0123456789012345678901234567890");

  // 30 ASCII bytes, then a two-byte character that would end at byte 32.
  Element_SetName(e, FWStr<63>("012345678901234567890123456789\xC3\xA9z"));
  // A cut at 31 would keep \xC3 without its \xA9, so the whole character is dropped and 30 bytes
  // remain. The z after it is not moved up into the free byte.
  EXPECT_EQ(NameOf(e), "012345678901234567890123456789");

  // The raw form starts with a length byte, here 35, followed by the text. The limit of 31 applies
  // to it as well.
  uint8_t raw[40] = {35};
  for (int i = 1; i <= 35; ++i) raw[i] = 'a';
  Element_SetNameRaw(e, raw);
  EXPECT_EQ(NameOf(e).size(), 31u);
}

TEST_F(ElementRecordTest, AccessorsAnswerNeutrallyWhereTheClassLacksTheField) {
  Element* material = Make(kKindMaterial);
  Element* sound = Make(kKindSound);
  Element* camera = Make(kKindCamera);

  // A light-weight element is never pickable.
  Element_SetLocked(material, false);
  // The write above had no effect, because the light class answers locked whatever is set. The
  // full camera keeps its value, and the small sound answers unlocked.
  EXPECT_TRUE(Element_IsLocked(material));
  Element_SetLocked(camera, true);
  EXPECT_TRUE(Element_IsLocked(camera));
  EXPECT_FALSE(Element_IsLocked(sound));

  // A neutral answer is not the same for each class: for bit 29 the sound says true and the
  // material false.
  EXPECT_TRUE(Element_FlagBit29(sound));
  EXPECT_FALSE(Element_FlagBit29(material));
  Element_SetFlagBit19(material, true);
  EXPECT_FALSE(Element_FlagBit19(material));
  Element_SetRotationMode(sound, 5);
  EXPECT_EQ(Element_GetRotationMode(sound), 0);

  EXPECT_EQ(Element_GetChannels(sound), nullptr);
  EXPECT_EQ(Element_GetFlags(nullptr), 0u);
  EXPECT_FALSE(Element_IsVisible(nullptr));
  EXPECT_EQ(NameOf(nullptr), "");
  JointConstraint joint;
  // Preset to a value other than 0, so that the check below proves the call wrote the record even
  // for an element without a pivot.
  joint.jointType = 7;
  Element_GetPivotRecord(material, &joint);
  EXPECT_EQ(joint.jointType, 0);
}

TEST_F(ElementRecordTest, ActiveBitChangesTellThePlugIns) {
  Element* camera = Make(kKindCamera);
  // Three calls give two events: off to on, on to on, on to off. The expectation is set after
  // Make, so nothing sent during creation can count towards it.
  EXPECT_CALL(host_, PluginHost_NotifyElement(camera, nullptr, 20006)).Times(2);
  Element_SetFlagBit29(camera, true);
  Element_SetFlagBit29(camera, true);  // no change, no event
  Element_SetFlagBit29(camera, false);
}

TEST_F(ElementRecordTest, TransformModesFollowTheLastChannelOfEachField) {
  struct Case {
    std::vector<int32_t> ids;
    uint32_t modes;  // position | rotation << 4 | second << 8 | scale << 12
  };
  // Each hexadecimal digit is one field. In the second case 1010 gives position 1, 1120 to 1140
  // rotation 3, 1020 second point 1 and 1230 scale 1, packed as 0x1131.
  const Case cases[] = {
      {{1030, 1040, 1050, 1100}, 0x0012},
      {{1010, 1120, 1130, 1140, 1020, 1230}, 0x1131},
      {{1150, 1060, 1200}, 0x2250},
      {{1240, 1100}, 0x0010},  // 1100 met last
      {{}, 0},
  };
  for (const Case& c : cases) {
    // A fresh element for each case, since channels left from the case before would take part in
    // the result.
    Element* e = Make(kKindEffector);
    for (int32_t id : c.ids) AddChannel(e, id);
    Element_DeriveTransformModes(e);
    EXPECT_EQ(Element_GetOptionBits(e), c.modes);
  }
}

TEST_F(ElementRecordTest, DisplayOptionsNeedAPositionOrRotationModeOf1Or2) {
  Element* e = Make(kKindCamera);
  Element_SetDisplayOption(e, 1, true);
  Element_SetDisplayOption(e, 2, true);
  Element_SetOptionBlock(e, 0x0031);  // position 1, rotation 3
  EXPECT_TRUE(Element_HasDisplayOption(e, 1));
  EXPECT_FALSE(Element_HasDisplayOption(e, 2));
  // Position mode 0 now hides option 1, while rotation mode 2 brings out option 2 without its
  // being set again. The stored choice therefore survives a mode that hides it.
  Element_SetOptionBlock(e, 0x0020);
  EXPECT_FALSE(Element_HasDisplayOption(e, 1));
  EXPECT_TRUE(Element_HasDisplayOption(e, 2));
  EXPECT_FALSE(Element_HasDisplayOption(e, 3));
}

TEST_F(ElementRecordTest, CopyCommonKeepsTheTargetsOwnLinksChildrenAndAttachments) {
  Element* parent = Make(kKindGroup);
  Element* source = Make(kKindGroup);
  Element* target = Make(kKindGroup);
  Element* child = Make(kKindGroup);
  Element* attached = Make(kKindLight);
  Atlas::ObjectNodeSetParent(source, parent);
  Element_SetName(source, FWStr<31>("Source"));
  Element_SetLabel(source, 7);
  Element_SetRotationMode(source, 3);
  int32_t two = 22, three = 33;
  Element_AssignLinkValues(source, nullptr, &two, &three, nullptr);
  // The target gets its own second value but no third, so the copy can be seen to keep 99 and to
  // take over 33.
  int32_t targetTwo = 99;
  Element_AssignLinkValues(target, nullptr, &targetTwo, nullptr, nullptr);
  target->firstChild = child;
  Atlas::ObjectNodeSetAttachment(target, attached, kAttachLightOrMaterial);
  WithVector(AddChannel(source, 1010), 4.0, 0, 0);
  // A negative name index -n refers to run-time entry n, so -1 means the entry "custom" added
  // next. The assertions on the returned numbers guard that pairing.
  AddChannel(source, 2000, 1, -1);  // a run-time name
  ASSERT_EQ(ChannelNameTable().AddEditable(FWStr<31>("custom")), 1);
  AddChannel(target, 3000, 1, -2);  // the target's own run-time name
  ASSERT_EQ(ChannelNameTable().AddEditable(FWStr<31>("own")), 2);

  Element_CopyCommon(source, target);

  EXPECT_EQ(NameOf(target), "Source");
  EXPECT_EQ(Element_GetLabel(target), 7);
  EXPECT_EQ(Element_GetParent(target), parent);
  EXPECT_EQ(Element_GetRotationMode(target), 3);
  int32_t v2 = 0, v3 = 0;
  Element_GetDeformLinks(target, nullptr, &v2, &v3, nullptr);
  EXPECT_EQ(v2, 99) << "the second link value is the target's own";
  EXPECT_EQ(v3, 33);
  EXPECT_EQ(target->firstChild, child);
  EXPECT_EQ(Element_GetAttachment(target, kAttachLightOrMaterial), attached);

  // Channels are merged: the target gains 2000 and still has its own 3000 with index -2. The
  // source's index stays -1, so the new entry belongs to the copy alone.
  Channel* copied = Channel_FindById(Element_GetChannels(target), 2000);
  ASSERT_NE(copied, nullptr);
  EXPECT_LT(copied->nameIndex, 0);
  EXPECT_NE(copied->nameIndex, -1) << "the copy has its own run-time name entry";
  FWStr<31> text;
  ChannelNameTable().Get(copied->nameIndex, text);
  EXPECT_STREQ(text.CString(), "custom");
  EXPECT_EQ(Channel_FindById(Element_GetChannels(target), 3000)->nameIndex, -2);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(source), 2000)->nameIndex, -1);
  // The child is in made_ too and is deleted on its own. Cutting the link keeps the target from
  // being deleted with a child still attached.
  target->firstChild = nullptr;
}

TEST_F(ElementRecordTest, WorldMatricesAreTheIdentityForSkinnedAndOtherElements) {
  Element* e = Make(kKindGroup);
  e->transform.m[kWorldMatrixIndex].m[3][0] = 5.0;
  Atlas::Matrix4 m;
  Element_GetWorldMatrix(e, &m);
  EXPECT_EQ(m.m[3][0], 5.0);
  SkinData skin;
  Element_SetSkin(e, &skin);
  Element_GetWorldMatrix(e, &m);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(m));
  // Detached before skin goes out of scope, and so that the position check below sees the
  // element's own matrix again.
  Element_SetSkin(e, nullptr);
  Element_GetWorldMatrix(Make(kKindMaterial), &m);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(m));

  // The offset is added to the world translation: x stays 5 and y goes from 0 to 2.
  e->link.loff[1] = 2.0;
  Element_GetWorldPosition(e, &m);
  EXPECT_EQ(m.m[3][0], 5.0);
  EXPECT_EQ(m.m[3][1], 2.0);
  EXPECT_FALSE(Element_GetCachedMatrix0(e, &m));
}

TEST_F(ElementRecordTest, MarkedBranchesAndDeformingAncestorsFollowTheParents) {
  Element* root = Make(kKindGroup);
  Element* middle = Make(kKindGroup);
  Element* leaf = Make(kKindGroup);
  Atlas::ObjectNodeSetParent(middle, root);
  Atlas::ObjectNodeSetParent(leaf, middle);
  EXPECT_FALSE(Element_InMarkedBranch(leaf));
  // The mark sits two levels up and is found by following the parents. For the folded children the
  // mark is not enough; root also needs a descendant count above 0.
  Element_SetHierarchyFlags(root, 1u << kHierMarkBranch);
  EXPECT_TRUE(Element_InMarkedBranch(leaf));
  EXPECT_FALSE(Element_ShowsFoldedChildren(root));
  Atlas::ObjectNodeSetDescendantCount(root, 2);
  EXPECT_TRUE(Element_ShowsFoldedChildren(root));

  // Parent links that loop do not hang the walk.
  Element_SetHierarchyFlags(root, 0);
  Atlas::ObjectNodeSetParent(root, leaf);
  EXPECT_FALSE(Element_InMarkedBranch(leaf));
  // All three elements defer to an ancestor, so none of them can be the answer. The walk goes
  // leaf, middle, root and back to leaf, and has to give up with null.
  Element_SetHierarchyFlags(leaf, 1u << kHierDeformFromAncestor);
  Element_SetHierarchyFlags(middle, 1u << kHierDeformFromAncestor);
  Element_SetHierarchyFlags(root, 1u << kHierDeformFromAncestor);
  EXPECT_EQ(Element_FindDeformingAncestor(leaf), nullptr);
}

TEST_F(ElementRecordTest, FreePartsHandsEachOwnedListToItsSubsystem) {
  NiceMockDeformers deformers;
  Deformers::Install(&deformers);
  Element* e = Make(kKindGroup);
  // Made-up addresses that the mocks compare but never follow. Nothing called in this test may
  // dereference them.
  auto* data = reinterpret_cast<DeformerContext*>(0x20);
  auto* buffer = reinterpret_cast<GeometryBuffer*>(0x30);
  Atlas::ObjectNode constraint;
  Element_SetDeformerData(e, data);
  Element_SetDeformedGeometry(e, buffer);
  Element_SetLinkedObject(e, &constraint);
  AddChannel(e, 1010);
  {
    ::testing::InSequence order;
    // The sequence fixes the order: deformer data first, then the constraints, then the geometry
    // buffer, which is freed before it is deleted.
    EXPECT_CALL(deformers, DeformerContextDelete(data));
    EXPECT_CALL(rigging_, ConstraintListFree(&constraint)).WillOnce(Return(nullptr));
    EXPECT_CALL(deformers, GeometryBufferFree(buffer));
    EXPECT_CALL(deformers, GeometryBufferDelete(buffer));
  }
  Element_FreeParts(e);
  // The cleared fields matter because TearDown still deletes this element; a pointer left behind
  // could be handed to its subsystem a second time.
  EXPECT_EQ(Element_GetDeformerData(e), nullptr);
  EXPECT_EQ(Element_GetDeformedGeometry(e), nullptr);
  EXPECT_EQ(Element_GetChannels(e), nullptr);
  EXPECT_EQ(Element_GetLinkedObject(e), nullptr);
  // The mock is local to this test, so it must be uninstalled before it is destroyed.
  Deformers::Install(nullptr);
}

}  // namespace
