// The texture dialog's small map operations: the projection and fit
// popups both ways, two-bit choices, the reference popup and the notices.
#include "animator/materials/texture_ui/map_dialog_operations.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/elements/records/camera_record.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/views/TriD/trid_texture.h"
#include "framework/draw/image_buffer.h"

namespace {

TEST(MapDialogOperations, ProjectionPopupBothWays) {
  struct Case {
    std::int16_t projection;
    std::int32_t index;
  } shown[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {1001, 3}, {7, 4}, {8, 5}, {9, 6}, {5, 0}, {6, 0}, {1000, 0}};
  for (const Case& c : shown) EXPECT_EQ(ProjectionPopupIndex(c.projection), c.index) << c.projection;
  MapRecord texture, reflection;
  texture.role = 1;
  reflection.role = 2;
  EXPECT_EQ(MapRecordProjectionPopupIndex(nullptr), 0);
  reflection.projection = 1001;
  EXPECT_EQ(MapRecordProjectionPopupIndex(&reflection), 3);
  struct Back {
    std::int32_t index;
    std::int16_t texture, reflection, none;
  } back[] = {{0, 1, 1, 1}, {1, 2, 2, 2}, {2, 3, 3, 3}, {3, 4, 1001, 4},
              {4, 0, 7, 0}, {5, 0, 8, 0}, {6, 0, 9, 0},   {7, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Back& b : back) {
    EXPECT_EQ(ProjectionFromPopupIndex(&texture, b.index), b.texture) << b.index;
    EXPECT_EQ(ProjectionFromPopupIndex(&reflection, b.index), b.reflection) << b.index;
    EXPECT_EQ(ProjectionFromPopupIndex(nullptr, b.index), b.none) << b.index;
  }
  // Every code with an item comes back as itself for a reflection map.
  for (std::int16_t p : {1, 2, 3, 7, 8, 9, 1001})
    EXPECT_EQ(ProjectionFromPopupIndex(&reflection, ProjectionPopupIndex(p)), p);
}

TEST(MapDialogOperations, FitPopupAndTwoBitChoices) {
  MapRecord map;
  const std::uint32_t b12 = 1u << 12, b13 = 1u << 13;
  struct Case {
    std::uint32_t flags;
    std::int32_t index;
  } cases[] = {{0, 0}, {b13, 1}, {b12, 2}, {b12 | b13, 2}};
  for (const Case& c : cases) {
    map.mapFlags = c.flags | 0x5;
    EXPECT_EQ(MapRecordFitPopupIndex(&map), c.index) << c.flags;
  }
  EXPECT_EQ(MapRecordFitPopupIndex(nullptr), 0);
  std::uint32_t flags = b12 | b13 | 0x5;
  SetFitBitsFromPopupIndex(2, &flags);
  EXPECT_EQ(flags, b12 | 0x5) << "storing item 2 clears bit 13";
  SetFitBitsFromPopupIndex(1, &flags);
  EXPECT_EQ(flags, b13 | 0x5);
  SetFitBitsFromPopupIndex(0, &flags);
  EXPECT_EQ(flags, 0x5u);

  struct Choice {
    std::int32_t value;
    std::uint32_t a, b;
  } choices[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const Choice& c : choices) {
    std::uint32_t word = 0xFFFFFFFFu;
    SetTwoBitChoice(c.value, &word, 16, 17);
    EXPECT_EQ((word >> 16) & 1u, c.a) << c.value;
    EXPECT_EQ((word >> 17) & 1u, c.b) << c.value;
    EXPECT_EQ(word | (3u << 16), 0xFFFFFFFFu) << "other bits untouched";
  }
}

TEST(MapDialogOperations, TheReferenceChoiceByRoleAndOwner) {
  Element light, material;
  Element_InitFull(&light, kKindLight);
  Element_InitFull(&material, kKindMaterial);
  GroupElement group;
  Element_InitFull(&group, kKindGroup);
  struct Case {
    const char* what;
    Element* owner;
    std::int16_t role, projection;
    bool offered, second;
  } cases[] = {
      {"light", &light, 1, 1, false, false},
      {"material", &material, 1, 1, true, true},
      {"material reflection", &material, 2, 1, false, false},
      {"material camera projection", &material, 1, 6, false, false},
      {"group without a second source", &group, 1, 1, true, false},
      {"no owner", nullptr, 1, 1, false, false},
  };
  for (const Case& c : cases) {
    MapRecord map;
    map.owner = c.owner, map.role = c.role, map.projection = c.projection;
    bool second = !c.second;
    EXPECT_EQ(MapRecordHasReferenceChoice(&map, &second), c.offered) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
  }
  bool second = true;
  EXPECT_FALSE(MapRecordHasReferenceChoice(nullptr, &second));
  EXPECT_FALSE(second);
}

void DeleteTexture(Engine3D::TriD_Texture* t) { delete t; }

bool RedrawPosted() {
  ChangeMessage m;
  bool posted = false;
  while (ChangeQueue_TakeNext(&m)) posted = posted || m.code == kChangeRedrawViews;
  return posted;
}

TEST(MapDialogOperations, TheViewsRedrawOnlyForAMapTheyShow) {
  CameraElement camera;
  Element_InitFull(&camera, kKindCamera);
  camera.cameraFlags = 1u << 5;  // shows its textures
  MapRecord map;
  map.owner = &camera;
  ChangeQueue_Clear();
  // Without a display texture, or one without an image: nothing.
  MapRecordNotifyDisplay(&map);
  EXPECT_FALSE(RedrawPosted());
  map.displayTexture = MapDisplayTexture(new Engine3D::TriD_Texture, DeleteTexture);
  MapRecordNotifyDisplay(&map);
  EXPECT_FALSE(RedrawPosted());
  map.displayTexture->SetImage(Engine3D::TriD_ImageSource(), std::make_unique<ImageBuffer>(FWRect(0, 0, 4, 4), 32));
  MapRecordNotifyDisplay(&map);
  EXPECT_TRUE(RedrawPosted());
  camera.cameraFlags = 0;
  MapRecordNotifyDisplay(&map);
  EXPECT_FALSE(RedrawPosted()) << "a camera that does not show its textures";
  map.owner = nullptr;
  MapRecordNotifyDisplay(&map);
  EXPECT_FALSE(RedrawPosted());
  map.displayTexture->DropImage();
}

TEST(MapDialogOperations, AGroupMapEntrysMapMarksItsEntryAndRedraws) {
  GroupElement group;
  Element_InitFull(&group, kKindGroup);
  MapRecord entryMap, ownMap;
  entryMap.owner = ownMap.owner = &group;
  GroupMapEntry* entry = NewGroupMapEntry(&group);
  entry->entryKind = 2;
  entry->map = &entryMap;
  group.strengthMaps = entry;
  ChangeQueue_Clear();
  MapRecordNotifyOwner(&ownMap);
  EXPECT_FALSE(entry->changed) << "a map of the group's own list";
  EXPECT_FALSE(RedrawPosted());
  MapRecordNotifyOwner(&entryMap);
  EXPECT_TRUE(entry->changed);
  EXPECT_TRUE(RedrawPosted());
  MapRecordNotifyOwner(nullptr);
  group.strengthMaps = nullptr;
  entry->map = nullptr;
  delete entry;
}

class Displayed : public DisplayedMapServices {
 public:
  const MapRecord* DisplayedImageMap(const Element*) override { return shown; }
  const MapRecord* shown = nullptr;
};

TEST(MapDialogOperations, TheOwnersCurrentMapIsAFrameMapItShows) {
  Displayed displayed;
  DisplayedMaps::Install(&displayed);
  Element camera, group;
  Element_InitFull(&camera, kKindCamera);
  Element_InitFull(&group, kKindGroup);
  MapRecord map;
  map.owner = &camera;
  map.mapType = 21;
  displayed.shown = &map;
  EXPECT_TRUE(MapRecordIsOwnersCurrentMap(&map));
  map.mapType = 5;
  EXPECT_FALSE(MapRecordIsOwnersCurrentMap(&map)) << "not a frame map";
  map.mapType = 23;
  map.owner = &group;
  EXPECT_FALSE(MapRecordIsOwnersCurrentMap(&map)) << "a group shows no frame maps";
  map.owner = &camera;
  displayed.shown = nullptr;
  EXPECT_FALSE(MapRecordIsOwnersCurrentMap(&map));
  EXPECT_FALSE(MapRecordIsOwnersCurrentMap(nullptr));
  DisplayedMaps::Install(nullptr);
}

}  // namespace
