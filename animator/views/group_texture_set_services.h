#pragma once
// What the views' scene pass asks of the group drawing code: the shading
// state of a pass for groups drawn in modes 7 to 9 (textures and shader
// programs), and the strength palette's painting.  While nothing is
// installed, modes 7 to 9 draw untextured and no group is painted.
#include <cstdint>
#include <memory>

#include "base/service_slot.h"

struct Element;
struct VertexColorList;
class GeometryDrawer;
namespace Engine3D {
class TriD_Engine;
}

// The shading state of one scene pass.
class GroupTextureSet {
 public:
  virtual ~GroupTextureSet() = default;
  virtual void RegisterGroup(Element* group) = 0;
  // Draws the group's mesh as the drawer holds it in mode 7-9; false when
  // the drawer's interrupt stopped it.
  virtual bool DrawGroup(Element* group, GeometryDrawer& drawer, std::int32_t mode) = 0;
};

// The group being painted with the strength palette.
struct StrengthPaint {
  const VertexColorList* colours = nullptr;  // one per vertex; null: no array active
  std::uint8_t paint[3] = {0, 0, 0};         // the paint colour, RGB bytes
  bool outline = false;                      // the mesh is outlined as well
};

class GroupTextureSetServices {
 public:
  virtual ~GroupTextureSetServices() = default;
  // The state for a pass of the engine at a frame (0-based).
  virtual std::unique_ptr<GroupTextureSet> GroupTextureSet_Create(Engine3D::TriD_Engine* engine,
                                                                  std::int32_t frame) = 0;
  // True, with what is painted, for the group being strength-painted.
  virtual bool Group_StrengthPaint(const Element* group, StrengthPaint* out) = 0;
};

using GroupTextureSets = ServiceSlot<GroupTextureSetServices>;
