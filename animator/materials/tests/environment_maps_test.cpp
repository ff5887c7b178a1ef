// The maps and the camera the environment dialog lists.
#include "animator/materials/ibl/environment_maps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/object_list.h"

namespace {

// Gives each test a world element of its own beside the scene's elements. Maps and cameras that
// the tests create or take out are remembered in maps_ and removed_, because TearDown has to
// dispose of them itself.
class EnvironmentMapsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Element_InitFull(&worldElement_, kKindWorld);
  }
  void TearDown() override {
    // The maps are the test's: taken off their owners before these go.
    Element_SetTextureMaps(&worldElement_, nullptr);
    for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) Element_SetTextureMaps(e, nullptr);
    // Cameras a test took out of the element list are no longer reached by the loop above, so they
    // are deleted from this list while the scene is still up.
    for (Element* e : removed_) Element_Delete(e);
    for (MapRecord* m : maps_) MapRecordFree(m);
    SceneTest::TearDown();
  }
  Element* New(std::int32_t kind) { return Add(kind); }
  // Appends a map of the type to the element's map list.
  MapRecord* AddMap(Element* owner, std::int16_t type) {
    MapRecord* m = MapRecordCreate(nullptr, 2, 3, type, 3, nullptr);
    maps_.push_back(m);
    // The first map becomes the head of the list and later ones go after the last node, so the
    // list order is the order of the AddMap calls, which the expected results rely on.
    Atlas::ObjectNode* head = Element_GetTextureMaps(owner);
    if (!head) Element_SetTextureMaps(owner, m);
    else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), m);
    return m;
  }
  Element* world() { return &worldElement_; }
  Element worldElement_;
  std::vector<MapRecord*> maps_;
  std::vector<Element*> removed_;
};

// The camera's maps are added before the world's, and the kinds are mixed. An expected list that
// starts with the world's map therefore shows the order of collection, not the order of creation.
TEST_F(EnvironmentMapsTest, MapsSortIntoTheSixKindsInListOrderWorldFirst) {
  Element* world = this->world();
  Element* camera = New(kKindCamera);
  MapRecord* background1 = AddMap(camera, ImageKindMapType(kIBLBackground));
  AddMap(camera, 1);  // not an environment map
  MapRecord* foreground = AddMap(camera, ImageKindMapType(kIBLForeground));
  MapRecord* background2 = AddMap(camera, ImageKindMapType(kIBLBackground));
  MapRecord* environment = AddMap(world, ImageKindMapType(kIBLEnvironment));
  MapRecord* reflection = AddMap(world, ImageKindMapType(kIBLReflection));
  MapRecord* refraction = AddMap(world, ImageKindMapType(kIBLRefraction));
  MapRecord* worldReflection = AddMap(world, ImageKindMapType(kIBLWorldReflection));
  // The world is collected before the camera.
  MapRecord* worldBackground = AddMap(world, ImageKindMapType(kIBLBackground));

  EnvironmentCategories categories;
  categories[kIBLForeground].push_back(background1);  // stale: emptied first
  RecollectEnvironmentMaps(world, camera, categories);
  using V = std::vector<MapRecord*>;
  EXPECT_EQ(categories[kIBLBackground], (V{worldBackground, background1, background2}));
  EXPECT_EQ(categories[kIBLForeground], (V{foreground}));
  EXPECT_EQ(categories[kIBLReflection], (V{reflection}));
  EXPECT_EQ(categories[kIBLRefraction], (V{refraction}));
  EXPECT_EQ(categories[kIBLEnvironment], (V{environment}));
  EXPECT_EQ(categories[kIBLWorldReflection], (V{worldReflection}));

  // Without a world or a camera there is nothing to collect, but the categories filled above must
  // still be emptied.
  RecollectEnvironmentMaps(nullptr, nullptr, categories);
  for (const auto& category : categories) EXPECT_TRUE(category.empty());
}

// Each category holds one map here, so the expected lists follow the order of the categories. The
// foreground map offAlone comes before the reflection map offLinked, though it was added later.
TEST_F(EnvironmentMapsTest, AContextClickTurnsTheMapsInTheClickedMapsStateOnly) {
  Element* camera = New(kKindCamera);
  MapRecord* onLinked = AddMap(camera, ImageKindMapType(kIBLBackground));
  MapRecord* offLinked = AddMap(world(), ImageKindMapType(kIBLReflection));
  MapRecord* onAlone = AddMap(world(), ImageKindMapType(kIBLEnvironment));
  MapRecord* offAlone = AddMap(camera, ImageKindMapType(kIBLForeground));
  // A set bit 0 of options means switched off, and a set bit 15 of mapFlags means linked. The four
  // maps cover the four combinations, so each switch splits them two and two: clicking offLinked
  // with the on switch picks both maps that are off.
  offLinked->options |= 1u;
  offAlone->options |= 1u;
  onLinked->mapFlags |= 1u << 15;
  offLinked->mapFlags |= 1u << 15;
  // Other bits play no part.
  onAlone->options |= 2u;
  onAlone->mapFlags |= 1u << 7;
  EnvironmentCategories categories;
  RecollectEnvironmentMaps(world(), camera, categories);

  using V = std::vector<MapRecord*>;
  EXPECT_EQ(EnvironmentMapsLike(categories, *onAlone, EnvironmentSwitch::kOn), (V{onLinked, onAlone}));
  EXPECT_EQ(EnvironmentMapsLike(categories, *offLinked, EnvironmentSwitch::kOn), (V{offAlone, offLinked}));
  EXPECT_EQ(EnvironmentMapsLike(categories, *onLinked, EnvironmentSwitch::kLinked), (V{onLinked, offLinked}));
  EXPECT_EQ(EnvironmentMapsLike(categories, *offAlone, EnvironmentSwitch::kLinked), (V{offAlone, onAlone}));
}

// The second argument is the wanted camera and the third the one the views look through. Each
// counts only if it is among the scene's cameras; otherwise the next choice is tried, ending with
// the first camera. The list passed in is replaced at each call by the cameras in the order they
// were added.
TEST_F(EnvironmentMapsTest, TheCameraIsTheWantedOneThenTheViewsThenTheFirst) {
  Element* world = this->world();
  Element* first = New(kKindCamera);
  Element* second = New(kKindCamera);
  Element* third = New(kKindCamera);
  std::vector<Element*> cameras{world};  // refilled
  using V = std::vector<Element*>;

  EXPECT_EQ(PickEnvironmentCamera(world, second, third, cameras), second);
  EXPECT_EQ(cameras, (V{first, second, third}));
  EXPECT_EQ(PickEnvironmentCamera(world, nullptr, third, cameras), third);
  EXPECT_EQ(PickEnvironmentCamera(world, world, nullptr, cameras), first);  // not a camera
  EXPECT_EQ(PickEnvironmentCamera(world, nullptr, world, cameras), first);  // the views look through no camera

  // A camera that left the scene is not kept.
  ElementList_Remove(second);
  removed_.push_back(second);
  EXPECT_EQ(PickEnvironmentCamera(world, second, nullptr, cameras), first);
  EXPECT_EQ(cameras, (V{first, third}));

  // No world means no camera, even when the wanted one is in the scene.
  EXPECT_EQ(PickEnvironmentCamera(nullptr, first, first, cameras), nullptr);
  EXPECT_TRUE(cameras.empty());
}

// A world alone is not enough: the result is null and the list stays empty, with no fallback to a
// first camera.
TEST_F(EnvironmentMapsTest, NoCameraInTheScene) {
  Element* world = this->world();
  std::vector<Element*> cameras;
  EXPECT_EQ(PickEnvironmentCamera(world, nullptr, nullptr, cameras), nullptr);
  EXPECT_TRUE(cameras.empty());
}

}  // namespace
