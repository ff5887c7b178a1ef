#include "animator/display/bounds/scene_bounds.h"

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/motion_path.h"
#include "animator/deformers/deform_gizmo_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/rigging/force_region_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/region_box.h"
#include "animator/scene/transform_access.h"
#include "animator/views/view_pass_filter.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"

namespace {

constexpr double kDefaultHalfSize = 100;

struct Walk {
  std::int32_t type;
  bool pointsOnly;
  std::int32_t filter;
  bool aimsAndPaths;  // false: positions only
  // Set while nothing but what the type leaves out is shown: then every
  // element of a counted kind is taken, shown or not.
  bool nothingElseShown = true;
  Atlas::Extent full{3}, geometry{3};
};

bool PositionalLight(const Element* light) {
  ElementsServices* elements = Elements::Get();
  const std::int32_t type = elements ? elements->LightGetType(light) : 0;
  return type != 1 && type != 4;
}

bool LightHasAimPoint(const Element* light) {
  ElementsServices* elements = Elements::Get();
  return elements && elements->Light_IsAimed(light);
}

void DecideFlag(Walk& w) {
  for (Element* e = Element_FirstFull(); e && w.nothingElseShown; e = Element_NextFull(e)) {
    if (!Element_IsShown(e) || !ElementShownInView(e, w.filter)) continue;
    const std::int32_t kind = e->kind;
    if (kind == kKindLight && !PositionalLight(e)) continue;
    if ((kind == kKindCamera || kind == kKindLight) && w.type == kBoundsWithoutCamerasAndLights) continue;
    w.nothingElseShown = false;
  }
}

// Whether the walk takes the element: shown (and selected for the
// selection), or anything while nothing else is shown.
bool Taken(const Walk& w, const Element* e) {
  if (!ElementShownInView(e, w.filter)) return false;
  if (w.nothingElseShown) return true;
  if (!Element_IsShown(e)) return false;
  return w.type != kBoundsSelection || Element_IsSelected(e);
}

bool Finite(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// A point that is no number in the world (a damaged channel, or a matrix
// that carries it past the largest double) would make the whole box one.
void AddPoint(Atlas::Extent& box, const Atlas::Matrix4& m, const double local[3]) {
  double x = local[0], y = local[1], z = local[2];
  Atlas::TransformPointInPlace(x, y, z, m);
  if (Finite(x, y, z)) box.Add(x, y, z);
}

Atlas::Matrix4 ParentWorld(const Element* e) {
  Atlas::Matrix4 m;
  Element_GetCachedMatrix4(e, &m);
  return m;
}

void AddWorldPosition(Atlas::Extent& box, Element* e) {
  double p[3];
  Element_GetPosition(e, nullptr, p);
  AddPoint(box, ParentWorld(e), p);
}

void AddAimPoint(Atlas::Extent& box, Element* e) {
  double aim[3];
  Element_GetRotation(e, nullptr, aim);
  AddPoint(box, ParentWorld(e), aim);
}

// Path 1 the position, 2 the aim; each only while the element shows it.
void AddPath(Walk& w, Element* e, int path) {
  if (!w.aimsAndPaths || !Element_HasDisplayOption(e, path)) return;
  Atlas::Matrix4 frame;
  Element_ComputeTransform(e, &frame);
  double min[3], max[3];
  if (!MotionPath_Bounds(e, path, &frame, min, max)) return;
  if (!Finite(min[0], min[1], min[2]) || !Finite(max[0], max[1], max[2])) return;
  w.full.Add(min[0], min[1], min[2]);
  w.full.Add(max[0], max[1], max[2]);
}

void AddCameraOrLight(Walk& w, Element* e, bool aimCounts) {
  AddWorldPosition(w.full, e);
  if (w.aimsAndPaths && aimCounts) AddAimPoint(w.full, e);
  AddPath(w, e, 1);
  if (aimCounts) AddPath(w, e, 2);
}

// A region box under the element's world matrix joins the full box and,
// unless it is the gizmo's, the geometry box.  A box with a corner that is
// not finite in the world (a damaged model or region, or one the matrix
// carries past the largest double) adds nothing.
void AddRegion(Walk& w, Element* e, const RegionBox& box, bool geometry = true) {
  if (box.kind < 0) return;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  double corners[8][3];
  for (int i = 0; i < 8; ++i) {
    double x = box.corners[i][0], y = box.corners[i][1], z = box.corners[i][2];
    Atlas::TransformPointInPlace(x, y, z, world);
    if (!Finite(x, y, z)) return;
    corners[i][0] = x, corners[i][1] = y, corners[i][2] = z;
  }
  for (const auto& c : corners) {
    w.full.Add(c[0], c[1], c[2]);
    if (geometry) w.geometry.Add(c[0], c[1], c[2]);
  }
}

// The deformation dialog's gizmo, while it shows a deformer of an element
// the view shows (and, for the selection, that is selected).
void AddGizmo(Walk& w) {
  DeformGizmoServices* gizmos = DeformGizmos::Get();
  if (w.pointsOnly || !gizmos) return;
  DeformerContext* context = gizmos->DeformGizmo_CurrentContext();
  Element* e = context ? gizmos->DeformGizmo_ContextElement(context) : nullptr;
  if (!e || !ElementShownInView(e, w.filter)) return;
  const bool counts = w.type == kBoundsSelection
                          ? Element_IsSelected(e)
                          : w.type == kBoundsEverything || w.type == kBoundsWithoutCamerasAndLights;
  if (!counts) return;
  RegionBox box;
  if (gizmos->DeformGizmo_Box(context, &box)) AddRegion(w, e, box, false);
}

// A deformed point list under the element's world matrix joins both boxes;
// false when there is none to take (or a deformer left it non-finite).
bool AddVertexList(Walk& w, Element* e, const VertexList* list) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  double min[3], max[3];
  if (!VertexList_GetBounds(list, world, min, max)) return false;
  if (!Finite(min[0], min[1], min[2]) || !Finite(max[0], max[1], max[2])) return false;
  for (Atlas::Extent* box : {&w.full, &w.geometry}) {
    box->Add(min[0], min[1], min[2]);
    box->Add(max[0], max[1], max[2]);
  }
  return true;
}

void AddGroup(Walk& w, Element* e) {
  if (Element_HasDeformations(e)) Group_DeformCaches(e);
  VertexList* deformed = Group_DeformedCorners(e);
  if (!deformed || !AddVertexList(w, e, deformed)) {
    RegionBox box;
    Group_GetBoundsRecord(e, &box);
    AddRegion(w, e, box);
  }
  AddPath(w, e, 1);
}

// A region effector that deforms frames its bent mesh, else its region box;
// the refresh tells which (its own deformers or an ancestor's it inherits).
void AddEffectorRegion(Walk& w, Element* e) {
  Element_RefreshGeometry(e);
  if (ElementsServices* elements = Elements::Get()) elements->Effector_ApplyDeformers(e);
  VertexList* list = nullptr;
  Element_GetVertexListInfo(e, nullptr, &list);
  if (list && AddVertexList(w, e, list)) return;
  AddRegion(w, e, e->kindData.boxRegion);
}

// An element's own points under its world matrix join the full box.
void AddLocalPoint(Walk& w, Element* e, const double local[3]) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  AddPoint(w.full, world, local);
}

// Effectors by subtype: 1 its region, 2 its origin, 3 the origin and its end
// vector, 4 the origin and the end of its length (2010) along z.
void AddEffector(Walk& w, Element* e) {
  const double origin[3] = {0, 0, 0};
  switch (Element_GetSubtype(e)) {
    case 1: AddEffectorRegion(w, e); break;
    case 2: AddLocalPoint(w, e, origin); break;
    case 3:
      AddLocalPoint(w, e, origin);
      AddLocalPoint(w, e, e->kindData.directionVector);
      break;
    case 4: {
      double end[3] = {0, 0, 0};
      if (Channel* c = Channel_FindById(Element_GetChannels(e), 2010)) Channel_GetCurrentValue(c, ValueTypeDouble, &end[2]);
      AddLocalPoint(w, e, origin);
      AddLocalPoint(w, e, end);
      break;
    }
    default: break;
  }
  AddPath(w, e, 1);
}

void Corners(const Atlas::Extent& box, double min[3], double max[3]) {
  box.GetMinCorner(min[0], min[1], min[2]);
  box.GetMaxCorner(max[0], max[1], max[2]);
}

void Bounds(bool aimsAndPaths, std::int32_t request, std::int32_t filter, double min[3], double max[3],
            double geometryMin[3], double geometryMax[3]) {
  Walk w{request & 0x7fff, (request & kBoundsPointsOnly) != 0, filter, aimsAndPaths};
  DecideFlag(w);
  const bool withCamerasAndLights = w.type != kBoundsWithoutCamerasAndLights;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    switch (e->kind) {
      case kKindCamera:
        if (withCamerasAndLights && Taken(w, e)) AddCameraOrLight(w, e, true);
        break;
      case kKindLight:
        if (withCamerasAndLights && PositionalLight(e) && Taken(w, e)) AddCameraOrLight(w, e, LightHasAimPoint(e));
        break;
      case kKindLightingStage:
        if (withCamerasAndLights && Taken(w, e)) {
          AddWorldPosition(w.full, e);
          AddPath(w, e, 1);
        }
        break;
      case kKindGroup:
        if (!w.pointsOnly && Taken(w, e)) AddGroup(w, e);
        break;
      case kKindEffector:
        if (!w.pointsOnly && Taken(w, e)) AddEffector(w, e);
        break;
      case kKindSmoke:
        if (!w.pointsOnly && Taken(w, e)) {
          AddRegion(w, e, e->kindData.boxRegion);
          AddPath(w, e, 1);
        }
        break;
      case kKindForce:
        if (!w.pointsOnly && Taken(w, e)) {
          if (ForceRegionServices* forces = ForceRegions::Get()) {
            RegionBox box;
            forces->Force_GetRegion(e, &box);
            AddRegion(w, e, box);
          }
          AddPath(w, e, 1);
        }
        break;
      default: break;
    }
  }
  AddGizmo(w);
  for (int i = 0; i < 3; ++i) min[i] = -kDefaultHalfSize, max[i] = kDefaultHalfSize;
  if (w.full.IsSet()) Corners(w.full, min, max);
  if (geometryMin && geometryMax && w.geometry.IsSet()) Corners(w.geometry, geometryMin, geometryMax);
}

}  // namespace

void Scene_GetBounds(std::int32_t request, std::int32_t viewFilter, double min[3], double max[3],
                     double geometryMin[3], double geometryMax[3]) {
  Bounds(true, request, viewFilter, min, max, geometryMin, geometryMax);
}

void Scene_GetPositionBounds(std::int32_t request, std::int32_t viewFilter, double min[3], double max[3],
                             double geometryMin[3], double geometryMax[3]) {
  Bounds(false, request, viewFilter, min, max, geometryMin, geometryMax);
}
