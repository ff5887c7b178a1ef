#pragma once
// The export's tests over a fresh scene: named groups in a hierarchy, and
// what a builder writes read back by the tests' own U3D reader.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

// The cancel key, pressed at every poll while `pressed` is set.
class ShockWaveCancelKey final : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    if (pressed) throw User_KeyCancelX();
  }
  bool pressed = false;
};

class ShockWaveSceneTest : public scene_test::SceneTest {
 protected:
  Element* Group(const char* name, Element* parent = nullptr, bool visible = true) {
    Element* e = Add(kKindGroup);
    Element_SetName(e, FWStr<63>(name));
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
    Element_SetVisible(e, visible);
    return e;
  }
  // A display mesh of the unit quad (0, 1, 2, 3) in red.
  static std::unique_ptr<GroupDisplayMesh> UnitQuad() {
    auto mesh = std::make_unique<GroupDisplayMesh>();
    mesh->vertices = VertexList_New(12, 0);
    for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
      mesh->vertices->PushBack(p.data());
    mesh->faceSet = std::make_unique<PolygonSet>();
    mesh->faceSet->Add({0, 1, 2, 3}, {255, 255, 0, 0}, 0, Fxyz{});
    return mesh;
  }
  // A colour channel of the element holding (r, g, b).
  static void Colour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Channel* c = AddChannelOfKind(e, id, ChannelColour);
    const std::uint8_t argb[4] = {255, r, g, b};
    Channel_StoreValue(c, KeyAll, ValueTypeColour, argb);
    Channel_StoreCurrent(c, ValueTypeColour, argb);
  }
  // Animated exports' render range: frames 1 to 3 at 24 frames a second;
  // the time before is returned for the tear-down to put back.
  static ProjectTime AnimateFramesOneToThree(double currentTime) {
    const ProjectTime saved = gProjectTime;
    gProjectTime.framesPerSecond = 24;
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 3;
    gProjectTime.currentTime = currentTime;
    return saved;
  }
  // Every file the tests read must be sound.
  static u3d_reference::File Checked(const std::vector<std::uint8_t>& bytes) {
    const u3d_reference::File f = u3d_reference::Read(bytes);
    for (const std::string& e : f.errors) ADD_FAILURE() << e;
    return f;
  }
  static u3d_reference::File Written(const ShockWaveSceneBuilder& b) {
    Atlas::Strm_MemoryStream s;
    b.Write(s);
    return Checked(std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size()));
  }
};
