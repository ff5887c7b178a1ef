// The row icon of a map in the element dialogs' texture lists, and the
// mapFlags bit that a row's second check stands for.
#include <gtest/gtest.h>

#include "animator/materials/maps/map_record_kinds.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/object_list.h"

namespace {

struct IconCase {
  std::int16_t role, projection, mapType;
  std::uint32_t mapFlags;
  std::int16_t icon;
};

TEST(MapRecordIcons, TheIconFollowsRoleProjectionAndLayering) {
  constexpr std::uint32_t kLayered = 1u << 16, kOtherLayering = 2u << 16;
  const IconCase cases[] = {
      {1, 1, 1, 0, 753}, {1, 2, 1, 0, 751}, {1, 3, 1, 0, 750}, {1, 4, 1, 0, 752}, {1, 1000, 9, 0, 754},
      {1, 6, 9, 0, 0},  // a camera's projection has no icon
      {2, 1, 1, 0, 753}, {2, 2, 1, 0, 751}, {2, 3, 1, 0, 750}, {2, 4, 1, 0, 0},
      {2, 7, 18, 0, 756}, {2, 8, 18, 0, 755}, {2, 9, 18, 0, 757}, {2, 1000, 1, 0, 754}, {2, 1001, 1, 0, 752},
      {4, 1, 1, 0, 753}, {4, 4, 1, 0, 752}, {4, 1000, 1, 0, 0},
      {3, 1, 1, 0, 0}, {0, 1, 1, 0, 0},
      // Layered maps of types other than 0, 11 and 18 to 23.
      {1, 1, 1, kLayered, 758}, {2, 3, 5, kLayered, 758}, {1, 1000, 9, kLayered, 759},
      {1, 1, 1, kOtherLayering, 753}, {1, 1, 0, kLayered, 753}, {1, 1, 11, kLayered, 753},
      {2, 7, 18, kLayered, 756}, {1, 1, 23, kLayered, 753}, {1, 1, 24, kLayered, 758},
      {4, 1, 1, kLayered, 753},  // group maps never show layers
  };
  for (const IconCase& c : cases) {
    MapRecord map;
    map.role = c.role;
    map.projection = c.projection;
    map.mapType = c.mapType;
    map.mapFlags = c.mapFlags;
    EXPECT_EQ(MapRecordGetIconID(&map), c.icon)
        << "role " << c.role << " projection " << c.projection << " type " << c.mapType << " flags " << c.mapFlags;
  }
  EXPECT_EQ(MapRecordGetIconID(nullptr), 0);
}

TEST(MapRecordIcons, TheSecondCheckIsTheEnvironmentCameraOrPlainListFlag) {
  Element camera, world, group;
  Atlas::ObjectNodeInit(&camera, kKindCamera, 3);
  Atlas::ObjectNodeInit(&world, kKindWorld, 3);
  Atlas::ObjectNodeInit(&group, kKindGroup, 3);
  struct Case {
    Element* owner;
    std::int16_t mapType;
    int bit;
  } cases[] = {
      {&camera, 9, 23}, {&camera, 21, 15}, {&camera, 18, 15}, {&camera, 11, 23}, {&world, 11, 15},
      {&world, 22, 15}, {&world, 23, 7},   {&group, 1, 7},     {&group, 11, 7},   {nullptr, 19, 15},
  };
  for (const Case& c : cases) {
    MapRecord map;
    map.owner = c.owner;
    map.mapType = c.mapType;
    EXPECT_EQ(MapRecordListFlagBit(map), c.bit) << "type " << c.mapType;
  }
}

}  // namespace
