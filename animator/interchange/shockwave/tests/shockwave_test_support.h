#pragma once
// The export's tests over a fresh scene: named groups in a hierarchy, and
// what a builder writes read back by the tests' own U3D reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

class ShockWaveSceneTest : public scene_test::SceneTest {
 protected:
  Element* Group(const char* name, Element* parent = nullptr, bool visible = true) {
    Element* e = Add(kKindGroup);
    Element_SetName(e, FWStr<63>(name));
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
    Element_SetVisible(e, visible);
    return e;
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
