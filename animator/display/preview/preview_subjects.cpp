/*
 * Answers a dialog preview's questions about its element by passing them to the group, force,
 * material and view colour services. One mask bit decides whether a group means its model or its
 * texture map, and bounds and vertices both follow it, so the framing matches what is drawn.
 * Services that may be absent are tested for null and replaced by defaults.
 */
#include "animator/display/preview/preview_subjects.h"

#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/materials/material_preview_sizes.h"
#include "animator/rigging/force_region_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/shell/drag_routines.h"
#include "animator/views/group_display_test_services.h"
#include "animator/views/view_colours.h"

namespace {

// The views' colour entries: background and elements.
constexpr int kBackgroundEntry = 5, kElementEntry = 4;

// Without the service a value-initialised record stands in, so the queries below still have an
// answer.
GroupDisplayTests TestsOf(const Element* group) {
  GroupDisplayTestServices* tests = GroupDisplayTesting::Get();
  return tests ? tests->Group_DisplayTests(group) : GroupDisplayTests{};
}

Engine3D::Fcolor ViewColour(int entry) {
  const FWColor c = GetViewColor(entry);
  Engine3D::Fcolor f;
  f.SetRGBBytes(c.red, c.green, c.blue);
  return f;
}

void GroupBounds(Element* group, std::uint32_t mask, RegionBox* region) {
  if (MaskSelectsModel(mask)) {
    Group_GetBoundsRecord(group, region);
    return;
  }
  // The list is null for a group without a display mesh, and that null goes on to
  // RegionFromVertexList.
  RegionFromVertexList(region, 0, PreviewGroupVertices(group, mask), nullptr);
}

}  // namespace

bool PreviewSubjectBounds(Element* element, std::uint32_t mask, RegionBox* region) {
  const std::int32_t kind = element ? element->kind : 0;
  switch (kind) {
    case kKindCamera:
    case kKindModelFile:
    case kKindLight:
    case kKindWorld:
    case kKindIKHandle:
    case kKindLightingStage:
      RegionSetUnitBox(region, 0);
      return true;
    case kKindGroup:
      GroupBounds(element, mask, region);
      return true;
    case kKindEffector:
    case kKindSmoke:
      Group_GetReferenceBox(element, region);
      return true;
    case kKindMaterial: {
      const double* s = MaterialPreviewSizes();
      RegionSetCenteredBox(region, 0, s[0], s[1], s[2]);
      return true;
    }
    case kKindForce:
      // Initialised before the service is asked for, so the region is set up even when there is
      // none; the answer is true either way.
      RegionInit(region, 0);
      if (ForceRegionServices* forces = ForceRegions::Get()) forces->Force_GetRegion(element, region);
      return true;
    default:
      // The region is filled although the answer is false, so a caller that ignores the result
      // still has a box to frame.
      RegionSetUnitBox(region, 0);
      return false;
  }
}

VertexList* PreviewGroupVertices(Element* group, std::uint32_t mask) {
  GroupDisplayMesh* mesh = Group_GetModel(group);
  if (!mesh) return nullptr;
  // The result is borrowed from the mesh, which keeps ownership, and may be null when the mesh has
  // no vertices.
  if (MaskSelectsModel(mask)) return mesh->vertices.get();
  // Without a list of its own texture positions a group's maps lie on the
  // model itself, as the views show them; the preview drew nothing.
  if (VertexList* texture = UVListMapList(mesh->textureVertices, 0)) return texture;
  return mesh->vertices.get();
}

bool PreviewGroupIsSmoothShaded(const Element* group) {
  const GroupDisplayMesh* mesh = Group_GetModel(group);
  // The mesh is tested first because it can be null; stored normals count only while the group's
  // own test does not turn them off.
  return mesh && mesh->vertexNormals && !TestsOf(group).normalsOff;
}

bool PreviewGroupIsOneSided(const Element* group) { return TestsOf(group).backFaceCulling; }
bool PreviewGroupShowsVertexColours(const Element* group) { return TestsOf(group).vertexColours; }
bool PreviewGroupShowsFaceColours(const Element* group) { return TestsOf(group).colourFlag; }

Engine3D::Fcolor PreviewBackgroundColour() { return ViewColour(kBackgroundEntry); }
Engine3D::Fcolor PreviewElementColour() { return ViewColour(kElementEntry); }
