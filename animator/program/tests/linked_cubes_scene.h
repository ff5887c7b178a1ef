#pragma once
// A scene for the material dialog's roads: two cubes apart across the
// camera's view, both linked to one red material, rendered once before the
// edit; afterwards each cube's red is checked darker than it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "animator/channels/channel_reads.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/program/tests/rendered_scene_fixture.h"

namespace rendered_scene {

class LinkedCubesTest : public RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override { output.qualityLevel = 7; }
  // The material's base colour amount (channel 2210).
  static double Amount(Element* material) {
    double v = -1;
    ChannelList_ValueAt(Element_GetChannels(material), 2210, 0.0, ValueTypeDouble, &v);
    return v;
  }
  Element* Cube(const char* name) {
    return Import(name, [](const std::filesystem::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  }
  // The scene in the open project, rendered: its material, or null with a
  // failure.  `groups_` and `before_` keep the cubes' columns and picture.
  Element* MakeLinkedCubes() {
    gProjectTime.rangeMode = 3;  // the current frame only
    MapsOff();
    Element* left = Cube("left.fact");
    Element* right = Cube("right.fact");
    if (!left || !right) return nullptr;
    SetThree(left, 1010, 0, 0, 1.5);
    SetThree(right, 1010, 0, 0, -1.5);
    AimCameraAtOrigin();
    Element* material = Element_Create(kKindMaterial);
    Element_AddToScene(material);
    SetColour(material, 2010, 255, 0, 0);
    Surface_SetFlgc(material, 1 << 7);
    if (!GroupsLinkMaterial(material, {left, right})) {
      ADD_FAILURE() << LastAlert();
      return nullptr;
    }
    before_ = RenderFrameZero();
    groups_ = RedRunMiddles(before_, 120);
    EXPECT_EQ(groups_.size(), 2u) << "both cubes red in the middle row";
    return groups_.size() == 2 ? material : nullptr;
  }
  static std::int32_t GroupsLinkedTo(const Element* material) {
    std::int32_t linked = 0;
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
      linked += Group_GetLinkedMaterial(g) == material;
    return linked;
  }
  void ExpectBothDarker(const Rgb& picture, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(picture.width, 320);
    for (int x : groups_) {
      const std::uint8_t* was = before_.At(x, 120);
      const std::uint8_t* now = picture.At(x, 120);
      EXPECT_LT(now[0] + 20, was[0]) << "red at " << x << ": " << int(was[0]) << " then " << int(now[0]);
    }
  }
  Rgb before_;
  std::vector<int> groups_;
};

}  // namespace rendered_scene
