/*
 * Exercises the registry that keeps elements in one global list and, for registered kinds, in a
 * list per kind as well. Tests insert elements, then read both lists back through GlobalOrder and
 * KindOrder. Positions count from 1, and 0 or null means not found. Position lookups build a cache
 * on the third request and report this on standard output, so the number and order of lookups
 * matter in the tests that capture it. Removing an element does not free it; that is a separate
 * step.
 */
#include <string>
#include <vector>

#include "animator/scene/tests/scene_test_support.h"

using namespace scene_test;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class RegistryTest : public SceneTest {
 protected:
  std::vector<Element*> GlobalOrder() {
    std::vector<Element*> order;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) order.push_back(e);
    return order;
  }
  // Element_FirstOfKind resets the kind's caches, so this helper must not be called between
  // lookups whose cache output is being compared.
  std::vector<Element*> KindOrder(int32_t kind) {
    std::vector<Element*> order;
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) order.push_back(e);
    return order;
  }
  // A record of a kind no start-up registers, freed by the test.
  Element* Unregistered(uint16_t kind) {
    // Bypasses Element_Create and fills in a small record directly. The test has to take it out of
    // the list and free it with a plain delete.
    auto* e = new Element;
    Element_InitSmall(e, kind);
    return e;
  }
};

TEST_F(RegistryTest, DefaultPlacesKeepTheGlobalListGroupedInKindOrder) {
  Element* material = Add(kKindMaterial);
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* camera = Element_Create(kKindCamera);
  // Place 0 asks for the default place. Cameras order before lights, so this one lands between the
  // material and the light although it is inserted last.
  ElementList_Insert(camera, 0);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{material, camera, light, group}));

  Element* light2 = Add(kKindLight);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{material, camera, light, light2, group}));

  // Lookups by id and by position within a kind.
  EXPECT_EQ(Element_FindById(Atlas::ObjectNodeID(light2)), light2);
  EXPECT_EQ(Element_FindById(12345), nullptr);
  // The kind has two lights, so position 2 is the last valid one and 3 gives null.
  EXPECT_EQ(Element_NthOfKind(kKindLight, 2), light2);
  EXPECT_EQ(Element_NthOfKind(kKindLight, 3), nullptr);
  EXPECT_EQ(Element_IndexInKind(light2), 2);
  EXPECT_EQ(Element_IndexInKind(camera), 1);
  EXPECT_EQ(Element_CountOfKind(kKindLight), 2);
  EXPECT_EQ(Element_NthInScene(2), camera);
  EXPECT_EQ(Element_IndexInGlobalList(group), 5);
  EXPECT_EQ(Element_CountInScene(), 5);
  EXPECT_TRUE(Element_KindHasAny(kKindGroup));
  EXPECT_FALSE(Element_KindHasAny(kKindSound));
  // Kind 99 is not registered; counting gives 0 and a lookup gives null instead of failing.
  EXPECT_EQ(Element_CountOfKind(99), 0);
  EXPECT_EQ(Element_NthOfKind(99, 1), nullptr);
}

TEST_F(RegistryTest, ExplicitPlacesAndUnregisteredKinds) {
  Element* material = Add(kKindMaterial);
  Element* group = Add(kKindGroup);
  Element* front = Element_Create(kKindGroup);
  // An explicit place overrides the kind order: this group goes before the material, and the
  // material inserted below goes after the group.
  ElementList_Insert(front, kInsertFront);
  Element* end = Element_Create(kKindMaterial);
  ElementList_Insert(end, kInsertEnd);
  Element* second = Element_Create(kKindLight);
  ElementList_Insert(second, 1);  // after the first element
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{front, second, material, group, end}));
  // Kind lists are appended to whatever the global place.
  EXPECT_EQ(KindOrder(kKindGroup), (std::vector<Element*>{group, front}));

  // An unregistered kind orders last: after the tail, in no kind list.
  Element* stray = Unregistered(99);
  ElementList_Insert(stray, 0);
  EXPECT_EQ(GlobalOrder().back(), stray);
  EXPECT_EQ(Element_IndexInKind(stray), 0);
  // Taken out before the delete, or the global list would end in a pointer to freed memory.
  ElementList_Remove(stray);
  delete stray;
  EXPECT_EQ(GlobalOrder().back(), end);
}

TEST_F(RegistryTest, PositionLookupsBuildTheVectorOnTheThirdRequestOnly) {
  Element* a = Add(kKindLight);
  Element* b = Add(kKindLight);
  Element_FirstOfKind(kKindLight);  // a walk resets the kind's caches

  CaptureStdout();
  EXPECT_EQ(Element_NthOfKind(kKindLight, 1), a);
  EXPECT_EQ(Element_NthOfKind(kKindLight, 2), b);
  EXPECT_EQ(GetCapturedStdout(), "") << "the first two lookups walk";

  CaptureStdout();
  // This is the third lookup since the reset, so it builds the vector and prints. The two after it
  // read the vector and print nothing, which leaves a single line of output.
  EXPECT_EQ(Element_NthOfKind(kKindLight, 2), b);
  EXPECT_EQ(Element_NthOfKind(kKindLight, 1), a);
  EXPECT_EQ(Element_NthOfKind(kKindLight, 2), b);
  EXPECT_EQ(GetCapturedStdout(), "vecBuild 1 (type 4), size = 2, vecOk = 0\n");

  // Adding resets the caches. Naming the new light counted the lights
  // through the vector first: one more hit.
  Add(kKindLight);
  CaptureStdout();
  // Two walks, then the building lookup. The printed 4 is made up of the three lookups in the
  // block above, the building one included, and the one made while naming the new light.
  for (int i = 0; i < 3; ++i) Element_NthOfKind(kKindLight, 3);
  EXPECT_EQ(GetCapturedStdout(), "vecBuild 2 (type 4), size = 3, vecOk = 4\n");
}

TEST_F(RegistryTest, PositionZeroOnTheBuildingLookupReportsTheVectorError) {
  Add(kKindLight);
  Element_FirstOfKind(kKindLight);
  // These two use up the lookups that walk, so the request for position 0 is the one that builds
  // the vector.
  Element_NthOfKind(kKindLight, 1);
  Element_NthOfKind(kKindLight, 1);
  CaptureStdout();
  // Position 0 turns into vector index -1, which is outside a vector of size 1. The lookup prints
  // the error and returns null.
  EXPECT_EQ(Element_NthOfKind(kKindLight, 0), nullptr);
  const std::string out = GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("vecBuild 1 (type 4), size = 1"));
  EXPECT_THAT(out, HasSubstr("index -1 Lookup Vector Error 1, 1\n"));
}

TEST_F(RegistryTest, IndexLookupsUseTheMapAndMissWalkToZero) {
  Element* a = Add(kKindCamera);
  Element* b = Add(kKindCamera);
  Element* detached = Element_Create(kKindCamera);
  Element_ListHead();
  CaptureStdout();
  // The global map follows the same pattern: two lookups walk and the third builds. Its size is 2
  // because the detached camera was never inserted.
  EXPECT_EQ(Element_IndexInGlobalList(b), 2);
  EXPECT_EQ(Element_IndexInGlobalList(a), 1);
  EXPECT_EQ(Element_IndexInGlobalList(b), 2);
  EXPECT_EQ(GetCapturedStdout(), "global mapBuild 1 (size 2), mapOk = 0\n");

  CaptureStdout();
  // The map has no entry for this element, so the lookup prints the mismatch and, having found
  // nothing in the list either, returns 0.
  EXPECT_EQ(Element_IndexInGlobalList(detached), 0);
  EXPECT_THAT(GetCapturedStdout(), HasSubstr("Lookup (built = 0) Map Error, map size 2, 2, found = 0\n"));
  EXPECT_EQ(Element_IndexInKind(detached), 0);
  Element_Delete(detached);
}

TEST_F(RegistryTest, RemovingTheOnlyElementEmptiesEveryKindList) {
  Element* light = Add(kKindLight);
  ElementList_Remove(light);
  EXPECT_EQ(Element_ListHead(), nullptr);
  EXPECT_EQ(Element_FirstOfKind(kKindLight), nullptr);
  // The kind's tail must be cleared along with its head. Otherwise the next light would be
  // appended behind an element that has left the list.
  EXPECT_EQ(Element_Registry().FindType(kKindLight)->last_, nullptr);
  EXPECT_EQ(light->previous, nullptr);
  EXPECT_EQ(light->next, nullptr);
  Element_Delete(light);
}

TEST_F(RegistryTest, RemovalRelinksNeighboursInBothLists) {
  Element* l1 = Add(kKindLight);
  Element* l2 = Add(kKindLight);
  Element* l3 = Add(kKindLight);
  Element* g = Add(kKindGroup);
  // The order covers three cases of the global list: l2 has neighbours on both sides, l1 is the
  // head by then, and g is the tail.
  for (Element* gone : {l2, l1, g}) {
    ElementList_Remove(gone);
    EXPECT_EQ(Element_NextOfKindLink(gone), nullptr);
    Element_Delete(gone);
  }
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{l3}));
  EXPECT_EQ(KindOrder(kKindLight), (std::vector<Element*>{l3}));
  EXPECT_EQ(Element_PrevOfKindLink(l3), nullptr);
}

TEST_F(RegistryTest, CountsAndIndexesByStorageClass) {
  Add(kKindMaterial);
  Add(kKindWorld);
  Element* sound = Add(kKindSound);
  Element* camera = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Add(kKindModelFile);
  // Of the six elements just the camera and the light are full. Five have channels, since the
  // sound alone has none.
  EXPECT_EQ(Element_CountAll(), 2) << "materials, worlds, model files and sounds are not full";
  EXPECT_EQ(Element_CountWithChannels(), 5);
  EXPECT_EQ(Element_IndexAmongAnimated(light), 4) << "material, world, camera, light; the sound is skipped";
  EXPECT_EQ(Element_IndexAmongAnimated(sound), 0);
  EXPECT_EQ(Element_IndexAmongFull(light), 2);
  EXPECT_EQ(Element_IndexAmongFull(sound), 0);
  EXPECT_EQ(Element_NthFull(1), camera);
  EXPECT_EQ(Element_NthAnimated(4), light);
  // Five elements can be animated, so position 9 is past the end and gives null.
  EXPECT_EQ(Element_NthAnimated(9), nullptr);
  EXPECT_EQ(Element_FirstFull(), camera);
  EXPECT_EQ(Element_LastFull(), light);
  EXPECT_EQ(Element_PrevFull(light), camera);
  EXPECT_EQ(Element_NextFull(light), nullptr);
  EXPECT_EQ(Element_NextAnimated(camera), light);
}

TEST_F(RegistryTest, MovingAndReorderingLeaveTheKindListsAlone) {
  Element* c1 = Add(kKindCamera);
  Element* c2 = Add(kKindCamera);
  Element* g = Add(kKindGroup);
  // The order goes from c1, c2, g to c2, g, c1, while the camera list still starts with c1. A null
  // target below moves the element to the front.
  ElementList_MoveAfter(c1, g);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c2, g, c1}));
  EXPECT_EQ(Element_NthOfKind(kKindCamera, 1), c1);
  ElementList_MoveAfter(c1, nullptr);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c1, c2, g}));

  // A partial list is allowed: g and c1 end up in the given order, and c2, which is not named,
  // stays ahead of them.
  ElementList_Reorder({g, c1});
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c2, g, c1}));
  ElementList_Reorder({c1, g, c2});
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c1, g, c2}));
  // The tail has to follow the reorder, because elements placed at the end are linked behind it.
  EXPECT_EQ(Element_Registry().tail_, c2);
  EXPECT_EQ(KindOrder(kKindCamera), (std::vector<Element*>{c1, c2}));
}

TEST_F(RegistryTest, InsertAfterPlacesTheElementAfterTheNearestOfItsKind) {
  Element* c1 = Add(kKindCamera);
  Element* l1 = Add(kKindLight);
  Element* c2 = Element_Create(kKindCamera);
  // In the camera list c2 goes behind c1, the nearest camera before its global place.
  ElementList_InsertAfter(c2, l1);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c1, l1, c2}));
  EXPECT_EQ(KindOrder(kKindCamera), (std::vector<Element*>{c1, c2}));
  Element* c0 = Element_Create(kKindCamera);
  ElementList_InsertAfter(c0, nullptr);
  EXPECT_EQ(GlobalOrder().front(), c0);
  Element* c3 = Element_Create(kKindCamera);
  // Here the kind list follows the global place: c3 goes between c1 and c2 in both lists.
  // ElementList_Insert, by contrast, appends to the kind list, and last_ stays c2 because c3 is
  // not at the end.
  ElementList_InsertAfterId(c3, Atlas::ObjectNodeID(c1));
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{c0, c1, c3, l1, c2}));
  EXPECT_EQ(KindOrder(kKindCamera), (std::vector<Element*>{c0, c1, c3, c2}));
  EXPECT_EQ(Element_Registry().FindType(kKindCamera)->last_, c2);
}

TEST_F(RegistryTest, TheSceneStackSavesAndRestoresTheWholeRegistry) {
  ElementList_PopScene();  // empty stack: nothing
  Element* camera = Add(kKindCamera);
  // Sets the current lists aside and starts with empty ones, so the camera cannot be reached until
  // the scene is popped.
  ElementList_PushScene();
  EXPECT_EQ(Element_ListHead(), nullptr);
  EXPECT_EQ(Element_FirstOfKind(kKindCamera), nullptr);
  Element* merged = Add(kKindCamera);
  // Reaches the current scene only: merged gets the bit, while the camera set aside on the stack
  // does not.
  Element_SetFlagBitAll(16, true);
  // The pop drops merged from the registry but leaves its record alive, so it can still be read
  // and then added to the restored scene.
  ElementList_PopScene();
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{camera}));
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 1);
  EXPECT_FALSE(Element_FlagBit16(camera));
  EXPECT_TRUE(Element_FlagBit16(merged));
  Element_AddToScene(merged);
  EXPECT_EQ(GlobalOrder(), (std::vector<Element*>{camera, merged}));
}

TEST_F(RegistryTest, TheReplayIdMapFindsRegisteredIdsAndForgetsRemovedElements) {
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  EXPECT_EQ(Element_FindByIdFast(Atlas::ObjectNodeID(b)), b);  // no map: the walk
  ElementIdMap_Begin();
  // Gives the element a new id and enters it in the open map. The other group, not registered this
  // way, is still found by its id.
  Element_SetIdAndRegister(a, 501);
  EXPECT_EQ(Element_FindByIdFast(501), a);
  EXPECT_EQ(Element_FindByIdFast(Atlas::ObjectNodeID(b)), b);
  // Removal also has to drop the map entry, or the lookup of 501 would return an element that is
  // no longer in the scene.
  ElementList_Remove(a);
  EXPECT_EQ(Element_FindByIdFast(501), nullptr);
  ElementIdMap_End();
  Element_Delete(a);
}

TEST_F(RegistryTest, RegistrationGivesEachKindOneOrder) {
  EXPECT_EQ(Element_KindOrder(kKindMaterial), 0);
  EXPECT_EQ(Element_KindOrder(kKindModelFile), 11);
  // Kind 2 is not registered and gets the largest order, which is what places elements of such
  // kinds after the others.
  EXPECT_EQ(Element_KindOrder(2), INT32_MAX);
  EXPECT_EQ(Element_RegisterKind(kKindCamera), 3);  // again: the same order
  // Orders 0 to 11 are taken, so a kind registered now gets 12. Registering the camera again uses
  // up no number.
  EXPECT_EQ(Element_RegisterKind(40), 12);
  EXPECT_EQ(Element_KindOrder(40), 12);
}

}  // namespace
