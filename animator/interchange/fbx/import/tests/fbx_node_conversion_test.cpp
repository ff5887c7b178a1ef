// Nodes into elements: cameras' film and target, spot lights' cones and
// colours, skeleton chains with pivot offsets and auxiliary bones, rotation
// conversion, the world, the default light and the strength map colours.
#include "animator/interchange/fbx/import/fbx_node_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/effector_bone_maps.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/interchange/fbx/import/tests/fbx_import_test.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"

namespace {

using namespace Atlas::FbxTest;

double Position(Element* e, int axis) {
  return FbxImportTest::ConstantValue(e, 1010, axis);
}

class FbxNodes : public FbxImportTest {
 protected:
  // Without animation the channels hold constants, which ConstantValue and Position read. The
  // option is set after Load because Load resets the options.
  void Convert(const SceneSpec& spec, bool animation = false) {
    Load(spec);
    state_.options.animation = animation;
    FBXProcessNodes(state_);
  }
};

TEST_F(FbxNodes, ACameraWithApertureFormatFourGetsTheCustomFilmAndLooksAtItsTarget) {
  Convert(CameraScene());
  Element* camera = Named("Camera1");
  ASSERT_TRUE(camera);
  const CameraElement* c = Camera_Record(camera);
  ASSERT_TRUE(c);
  // Aperture format 4 has a fixed size but no preset of its own, so the camera carries its own
  // film with preset 0 and the size written out.
  EXPECT_EQ(c->ownFilmFormat, 1);
  EXPECT_EQ(c->filmFormat.filmPreset, 0);
  EXPECT_DOUBLE_EQ(c->filmFormat.filmWidth, 20.1168);
  EXPECT_DOUBLE_EQ(c->filmFormat.filmHeight, 15.0876);
  EXPECT_NEAR(Position(camera, 1), 5, 1e-9);
  EXPECT_NEAR(Position(camera, 2), -20, 1e-9);
  // The target node at (0, 0, -10) in the program's axes.
  EXPECT_NEAR(ConstantValue(camera, 1100, 2), 10, 1e-9);
  // The scene has no light: the default one stands at (-100, 100, -500).
  ASSERT_EQ(CountOfKind(kKindLight), 1);
  Element* light = Element_FirstOfKind(kKindLight);
  EXPECT_NEAR(Position(light, 0), -100, 1e-9);
  EXPECT_NEAR(Position(light, 2), -500, 1e-9);
}

// Format 0 takes the aperture passed in, in inches, and gives millimetres: 0.5 becomes 12.7 and
// 0.25 becomes 6.35. The other sized formats ignore the aperture. A width of -1 in the table marks
// a format whose code alone is checked, and an unnamed format must return false.
TEST(FbxFilm, ApertureFormatsGiveTheirCodesAndSizes) {
  struct Case {
    int format;
    bool named;
    std::int16_t code;
    double width, height;
  } cases[] = {{0, true, 0, 0.5 * 25.4, 0.25 * 25.4}, {4, true, 0, 20.1168, 15.0876}, {6, true, 0, 21, 11},
               {7, true, 0, 22, 18.59}, {10, true, 0, 52.83, 37.59}, {1, true, 3, -1, -1}, {11, true, 9, -1, -1},
               {12, false, 0, 0, 0}, {-1, false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    FbxFilm film;
    ASSERT_EQ(FBXFilmOfAperture(c.format, 0.5, 0.25, film), c.named);
    if (!c.named) continue;
    EXPECT_EQ(film.code, c.code);
    if (c.width >= 0) {
      EXPECT_DOUBLE_EQ(film.width, c.width);
      EXPECT_DOUBLE_EQ(film.height, c.height);
    }
  }
}

TEST_F(FbxNodes, ASpotLightOfEightDegreesHasNoSoftEdgeAndTakesItsColourAndIntensity) {
  Convert(SpotLightScene());
  Element* spot = Named("Spot");
  ASSERT_TRUE(spot);
  const LightElement* l = Light_Record(spot);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->type, kLightSpot);
  EXPECT_DOUBLE_EQ(ConstantValue(spot, 2010), 8);
  EXPECT_DOUBLE_EQ(ConstantValue(spot, 2000), 0);
  EXPECT_DOUBLE_EQ(ConstantValue(spot, 2040), 0.8);
  // A scene with a light gets no default one.
  EXPECT_EQ(CountOfKind(kKindLight), 1);
}

TEST_F(FbxNodes, UncheckedLightsGiveNoLightAndNoDefaultOne) {
  Load(SpotLightScene());
  // Convert cannot be used here: the box has to be cleared between Load, which resets it, and the
  // conversion.
  state_.options.lights = false;
  FBXProcessNodes(state_);
  EXPECT_EQ(CountOfKind(kKindLight), 0);
}

TEST_F(FbxNodes, ASkeletonChainsRootKeysItsPositionAndItsLimbsCarryTheirOffsetsAsPivots) {
  Convert(SkinnedScene(), true);
  Element* hip = Named("Hip");
  Element* knee = Named("Knee");
  Element* ankle = Named("Ankle");
  ASSERT_TRUE(hip && knee && ankle);
  EXPECT_EQ(Element_GetParent(knee), hip);
  EXPECT_EQ(Element_GetParent(ankle), knee);
  // The chain's root gets subtype 2 and the limbs below it subtype 4. The skin binding tests
  // further down depend on this difference.
  EXPECT_EQ(hip->kindData.subtype, 2);
  EXPECT_EQ(knee->kindData.subtype, 4);
  HierarchyLink link;
  Element_GetBaseFrame(knee, &link);
  // Knee's offset from Hip goes into its pivot, so its position channel can stay at 0. The root
  // has no such pivot and carries its place in its position keys.
  EXPECT_DOUBLE_EQ(link.poff[1], -1);
  Element_GetBaseFrame(hip, &link);
  EXPECT_DOUBLE_EQ(link.poff[1], 0);
  // The take moves Hip up 3 in a second; the limbs stay at 0.
  const int keys = KeyCount(hip, 1010);
  // One second at 30 frames gives keys from frame -1 to frame 29. Key 2 is therefore the take's
  // start, still at 0, and the last key is one frame short of the full rise of 3, about 2.9 if the
  // motion is linear.
  ASSERT_EQ(keys, 31);
  EXPECT_EQ(KeyValue(hip, 1010, 2, 1), 0);
  EXPECT_GT(KeyValue(hip, 1010, keys, 1), 2);
  for (int n = 1; n <= KeyCount(knee, 1010); ++n) EXPECT_EQ(KeyValue(knee, 1010, n, 1), 0) << n;
  // Knee's one child is its tip.
  EXPECT_DOUBLE_EQ(knee->kindData.directionVector[1], -1);
  EXPECT_DOUBLE_EQ(ConstantValue(knee, 2010), 1);
}

TEST_F(FbxNodes, ALimbWithSeveralBoneChildrenGetsAnAuxiliaryBoneForEach) {
  SceneSpec s;
  ModelSpec arm;
  arm.name = "Arm";
  arm.type = "LimbNode";
  s.models.push_back(arm);
  const char* names[] = {"Hand", "Thumb", "Finger"};
  for (int i = 0; i < 3; ++i) {
    ModelSpec c;
    c.name = names[i];
    // The first child is a plain null, so it gets no auxiliary bone, but it still takes up number
    // 1.
    c.type = i == 0 ? "Null" : "LimbNode";
    c.parent = "Arm";
    // The children sit at (0, 2, 0), (1, 2, 0) and (2, 2, 0), so each auxiliary bone can be told
    // from the others by its direction and its length.
    c.translation = {double(i), 2, 0};
    s.models.push_back(c);
  }
  Convert(s);
  Element* a = Named("Arm");
  ASSERT_TRUE(a);
  EXPECT_FALSE(Named("Arm aux-1"));
  // The number is the child's place among all children, counted from 1. For aux-2 the x offset is
  // 1 and the length is the root of 1 + 4, about 2.236; for aux-3 they are 2 and about 2.828.
  for (int i : {2, 3}) {
    Element* aux = Named(("Arm aux-" + std::to_string(i)).c_str());
    ASSERT_TRUE(aux) << i;
    EXPECT_EQ(Element_GetParent(aux), a);
    EXPECT_EQ(aux->kindData.subtype, 4);
    EXPECT_DOUBLE_EQ(aux->kindData.directionVector[0], i - 1);
    EXPECT_DOUBLE_EQ(ConstantValue(aux, 2010), std::hypot(i - 1, 2.0));
  }
}

TEST(FbxRotation, PreRotationCountsUnlessTheOrderIsSpheric) {
  KitSceneFile file;
  SceneSpec s;
  ModelSpec m;
  m.name = "N";
  m.preRotation = {0, 0, 90};
  m.rotation = {0, 0, 0};
  s.models.push_back(m);
  // The same spec is reused, so S keeps the pre-rotation of 90 and differs from N in its name and
  // rotation order alone. Since the node's own rotation is zero, whatever comes out is the
  // pre-rotation's share.
  m.name = "S";
  m.rotationOrder = 6;
  s.models.push_back(m);
  Atlas::KFbxScene& scene = file.Load(s);
  const FbxVec3 plain = FBXNodeRotation(KitSceneFile::Named(scene, "S"), {});
  const FbxVec3 pre = FBXNodeRotation(KitSceneFile::Named(scene, "N"), {});
  EXPECT_NEAR(plain[2], 0, 1e-9);
  EXPECT_NEAR(pre[2], 90, 1e-9);
}

TEST_F(FbxNodes, TheWorldTakesTheScenesFogAndAmbientColour) {
  Load(SpotLightScene());
  // Called directly, without converting nodes. No world was added beforehand, so the call has to
  // make the element as well as fill it.
  FBXImportWorldSettings(state_);
  Element* world = Element_FirstOfKind(kKindWorld);
  ASSERT_TRUE(world);
  const WorldElement* w = World_Record(world);
  EXPECT_EQ(w->optionWord & 1, 1);
  EXPECT_EQ(w->fogType, 2);  // the fixture's mode 1: exponential
  EXPECT_DOUBLE_EQ(ConstantValue(world, 2100), 10);
  EXPECT_DOUBLE_EQ(ConstantValue(world, 2110), 200);
}

TEST_F(FbxNodes, EachBoneOfTheSkinTakesTheMeshGroupsMapOfItsNameAndNoOther) {
  // The fixture installs cameras, lights, effectors and worlds but not groups, so the group's
  // routines are set before one is created.
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
  Load(SkinnedScene());
  Element* cube = Element_CreateNamed(kKindGroup, FWDynamicString("Cube"));
  ASSERT_TRUE(Group_Record(cube));
  Element_AddToScene(cube);
  GroupElement* g = Group_Record(cube);
  // The model file's group with its maps in another order than the bones,
  // and a map of no bone.
  std::map<std::string, GroupMapEntry*> maps;
  // Alphabetical order differs from the order of the chain, and Elbow matches no bone. Binding by
  // position instead of by name would give Hip the map of Ankle and fail below.
  for (const char* name : {"Ankle", "Elbow", "Hip", "Knee"}) {
    GroupMapEntry* entry = NewGroupMapEntry(cube);
    entry->entryKind = 1;
    entry->name.Set(name);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
    maps[name] = entry;
  }
  // These two fields are what the conversion searches for maps. Setting them by hand spares the
  // test a model file.
  state_.importedModel = cube;
  state_.modelGroups = {cube};
  FBXProcessNodes(state_);
  for (const char* bone : {"Hip", "Knee", "Ankle"}) {
    Element* effector = Named(bone);
    ASSERT_TRUE(effector) << bone;
    ASSERT_EQ(Atlas::ObjectNodeKind(effector), kKindEffector) << bone;
    const auto& bound = static_cast<EffectorElement*>(effector)->mapList;
    // A size of exactly one also shows that the Elbow map was not handed to some bone for want of
    // a better match.
    ASSERT_EQ(bound.size(), 1u) << bone;
    EXPECT_EQ(bound[0].group, cube) << bone;
    EXPECT_EQ(bound[0].map, maps[bone]) << bone;
  }
  // No groups service frees them here.
  for (auto& [name, entry] : maps) delete entry;
  // The group outlives this block, so its list must not keep pointing at the deleted entries.
  g->strengthMaps = nullptr;
}

// The maps scale a bone's pull only once the group is skinned to it: the
// limbs are bones and skin the group; the root is a cross and skins
// nothing; the bones the group hangs from cannot skin it, and the others
// still do.
struct SkinCase {
  // Name of the node the mesh is placed under, and below it the bones expected to skin the mesh
  // from there.
  const char* parent;
  std::set<std::string> skinning;
};
// GoogleTest finds this by argument lookup and uses it to describe a failing case.
void PrintTo(const SkinCase& c, std::ostream* os) { *os << "under '" << c.parent << "'"; }
class FbxSkinBinding : public FbxNodes, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(FbxSkinBinding, TheMeshGroupIsSkinnedToTheLimbBonesItDoesNotHangFrom) {
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
  SceneSpec spec = SkinnedScene();
  // The mesh comes first in the fixture's models. Moving it under a bone makes that bone and
  // everything above it an ancestor of the group.
  spec.models[0].parent = GetParam().parent;
  Load(spec);
  Element* cube = Element_CreateNamed(kKindGroup, FWDynamicString("Cube"));
  Element_AddToScene(cube);
  GroupElement* g = Group_Record(cube);
  ASSERT_TRUE(g);
  for (const char* name : {"Hip", "Knee", "Ankle"}) {
    GroupMapEntry* entry = NewGroupMapEntry(cube);
    entry->entryKind = 1;
    entry->name.Set(name);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
  }
  state_.importedModel = cube;
  state_.modelGroups = {cube};
  FBXProcessNodes(state_);
  std::set<std::string> skinning;
  for (const char* bone : {"Hip", "Knee", "Ankle"})
    if (EffectorFindSkinBinding(Named(bone), cube)) skinning.insert(bone);
  EXPECT_EQ(skinning, GetParam().skinning);
  // The group gets a skin when at least one bone binds to it. Under Ankle none does, and no empty
  // skin may be left behind.
  EXPECT_EQ(Element_GetSkin(cube) != nullptr, !skinning.empty());
  // No groups service frees them here.
  Atlas::ObjectNode* n = std::exchange(g->strengthMaps, nullptr);
  while (n) delete static_cast<GroupMapEntry*>(std::exchange(n, Atlas::ObjectNodeNext(n)));
}

// The chain runs Hip, Knee, Ankle. Under Knee, both Hip and Knee are above the mesh, which leaves
// Ankle; under Ankle, no limb is left. Test names may not be empty, so the case without a parent
// is called Top.
INSTANTIATE_TEST_SUITE_P(WhereTheMeshHangs, FbxSkinBinding,
                         ::testing::Values(SkinCase{"", {"Knee", "Ankle"}}, SkinCase{"Knee", {"Ankle"}},
                                           SkinCase{"Ankle", {}}),
                         [](const auto& info) { return std::string(*info.param.parent ? info.param.parent : "Top"); });

TEST_F(FbxNodes, AnEffectorTakesOneStrengthMapOfEachGroupAsABoneMap) {
  auto added = [](int kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  };
  Element* bone = added(kKindEffector);
  Element* camera = added(kKindCamera);
  Element* arm = added(kKindGroup);
  Element* leg = added(kKindGroup);
  GroupMapEntry armMap, armSecond, legMap;
  struct Case {
    const char* what;
    Element* effector;
    Element* group;
    GroupMapEntry* map;
    bool taken;
  };
  // The cases run in order on the same bone, and each relies on what the earlier ones bound, so
  // they cannot be reordered freely. A bind is refused when the group already has a map on this
  // bone or when the map itself is already bound. The fourth case shows the latter: leg has no map
  // yet, but armMap is taken.
  const Case cases[] = {
      {"a group's map", bone, arm, &armMap, true},
      {"the same map again", bone, arm, &armMap, false},
      {"a second map of the same group", bone, arm, &armSecond, false},
      {"the map under another group", bone, leg, &armMap, false},
      {"another group's map", bone, leg, &legMap, true},
      {"no effector", camera, arm, &armSecond, false},
      {"no map", bone, leg, nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Effector_BindStrengthMap(c.effector, c.group, c.map), c.taken) << c.what;
  const auto& maps = static_cast<EffectorElement*>(bone)->mapList;
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].group, arm);
  EXPECT_EQ(maps[0].map, &armMap);
  EXPECT_EQ(maps[1].group, leg);
  EXPECT_EQ(maps[1].map, &legMap);
}

TEST(FbxStrengthMaps, ColoursStepAroundTheHueInEightsAndStartAgain) {
  // The sequence is kept between calls, so without the reset the first colour would depend on the
  // tests run before.
  FBXResetStrengthMapColor();
  const std::uint32_t first = FBXNextStrengthMapColor();
  EXPECT_EQ(first, 0x0000ffffu);  // red reversed: blue, green, red, alpha
  std::uint32_t seen = first;
  // With the first call this makes eight colours, 45 degrees of hue apart, each compared with the
  // one before it. The ninth call must come round to the first.
  for (int i = 1; i < 8; ++i) {
    const std::uint32_t c = FBXNextStrengthMapColor();
    EXPECT_NE(c, seen) << i;
    seen = c;
  }
  EXPECT_EQ(FBXNextStrengthMapColor(), first);
}

TEST(FbxColours, ComponentsAreClampedAndTruncated) {
  // The result starts with a constant 255, followed by red, green and blue. 0.5 x 255 is 127.5 and
  // is cut to 127, not rounded to 128; -1 is clamped to 0 and 2 to 255.
  EXPECT_EQ(FBXColourBytes(0.5, -1, 2), (std::array<std::uint8_t, 4>{255, 127, 0, 255}));
  // NaN must come out as 0, since converting it to an integer is undefined. 0.999 x 255 is
  // 254.745, which gives 254.
  EXPECT_EQ(FBXColourBytes(std::nan(""), 1, 0.999), (std::array<std::uint8_t, 4>{255, 0, 255, 254}));
}

}  // namespace
