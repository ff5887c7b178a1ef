/*
 * Turns the kit's node tree into scene elements in one depth-first walk, then walks the same tree
 * again to tie mesh groups to their bones. Each converter either makes a new element or, for a
 * motion-only import, finds a shown one by name, stores its values read at time 0 and hands it to
 * the sampler when animation is wanted. All channel writes end in one store routine, which writes
 * a constant or a key. The import state carries the shared data: the running group counter, the
 * map from node to element and the skins waiting to be bound. Both walks must start with the
 * counter at 0 and visit meshes in the same order, or groups and nodes no longer match.
 */
#include "animator/interchange/fbx/import/fbx_node_conversion.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/effector_bone_maps.h"
#include "animator/elements/records/light_record.h"
#include "animator/handoff/film_formats.h"
#include "animator/interchange/fbx/import/fbx_motion_sampling.h"
#include "animator/interchange/fbx/import/fbx_skin_binding.h"
#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"
#include "animator/translators/fbx/fm_fbx_importer.h"
#include "animator/translators/translator_status.h"
#include "base/color.h"
#include "base/math/matrix4.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"
#include "framework/platform_utilities.h"

using Atlas::FbxMatrix;
using Atlas::KFbxNode;
using Atlas::KTime;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// These id triples are in x, y, z order, because they are indexed with the vector's component.
constexpr std::int32_t kPositionIds[3] = {1030, 1040, 1050};
constexpr std::int32_t kRotationIds[3] = {1120, 1130, 1140};
constexpr std::int32_t kScaleIds[3] = {1200, 1210, 1220};
constexpr std::int32_t kTargetIds[3] = {1240, 1250, 1260};
constexpr std::int16_t kSubtypeCross = 2, kSubtypeBone = 4;

double Curve(const KFbxNode& node, const char* group, const char* channel, const char* axis, KTime t) {
  return node.GetCurve(group, channel, axis).Evaluate(t);
}

FbxVec3 Triple(const KFbxNode& node, const char* channel, KTime t) {
  return {Curve(node, "Transform", channel, "X", t), Curve(node, "Transform", channel, "Y", t),
          Curve(node, "Transform", channel, "Z", t)};
}

FbxVec3 Three(const Atlas::KFbxVector4& v) { return {v[0], v[1], v[2]}; }
// Mirrors z between the kit's axes and the program's; applying it twice gives the input back. The
// same mirror is why rotations elsewhere negate x and y but keep z.
FbxVec3 Flip(const FbxVec3& v) { return {v[0], v[1], -v[2]}; }

// The translation turned by the Euler angles of the parent's global matrix
// (the program's matrix, rotation order 1, radians).
FbxVec3 TurnedByParent(const KFbxNode& node, KTime t, const FbxVec3& v) {
  const KFbxNode* parent = node.GetParent();
  if (!parent) return v;
  // Only the angles of the parent's global matrix are used, so its translation and scale do not
  // reach the result.
  const FbxVec3 angles = Three(parent->GetGlobalFromCurrentTake(t).GetR());
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, Atlas::kRotateXYZ, angles[0] * kRadiansPerDegree, angles[1] * kRadiansPerDegree,
                           angles[2] * kRadiansPerDegree);
  Atlas::Vector3 p(v[0], v[1], v[2]);
  p.TransformPoint(m);
  return {p.x, p.y, p.z};
}

// A null element or an id the element lacks gives null, which Store ignores, so callers may offer
// values to kinds without that channel.
Channel* ChannelOf(Element* e, std::int32_t id) { return e ? Channel_FindById(Element_GetChannels(e), id) : nullptr; }

// The value as the channel's constant, or keyed at the time: the first key
// of a fresh sampling replaces the channel's keys, later ones join them.
// The import is no undo step of its own, so no key records one.
void Store(Channel* c, std::int16_t type, const void* value, const FbxKey* key) {
  if (!c) return;
  if (!key) {
    // Without a key the value goes to every key and to the current value, so a channel that was
    // animated becomes flat.
    Channel_StoreValue(c, KeyAll, type, value);
    Channel_StoreCurrent(c, type, value);
    return;
  }
  // Key 0 is written right after the deletion, so this relies on one key remaining there to be
  // moved to the new time.
  if (key->replace) {
    Channel_DeleteKeys(c, KeyAll, 0);
    Channel_SetKeyTime(c, 0, key->time);
    Channel_StoreValue(c, 0, type, value);
    return;
  }
  // A key already at this time is overwritten, so sampling the same time twice leaves one key
  // instead of two.
  const std::int32_t index = Channel_KeyIndexAtTime(c, key->time);
  if (index >= 0)
    Channel_StoreValue(c, index, type, value);
  else
    Channel_InsertKey(c, key->time, type, value);
}

void SetBit(std::uint32_t& word, int bit, bool on) { word = on ? word | (1u << bit) : word & ~(1u << bit); }

// Link kind and link flag bit 0 from the node's inheritance (0 and 2: kind
// 3, bit 0 clear and set; 1: kind 2); others leave what was made.
void SetUpLink(Element* e, const KFbxNode& node, Element* parent) {
  switch (node.GetTransformInheritType()) {
    case 0: Atlas::ObjectNodeSetLinkMode(e, 3), SetBit(e->optionWord, 0, false); break;
    case 1: Atlas::ObjectNodeSetLinkMode(e, 2), SetBit(e->optionWord, 0, false); break;
    case 2: Atlas::ObjectNodeSetLinkMode(e, 3), SetBit(e->optionWord, 0, true); break;
    default: break;
  }
  // A null parent leaves the element without one; that happens for top-level nodes and for
  // children of a node that was not converted.
  if (parent) Atlas::ObjectNodeSetParent(e, parent);
}

// Creates the element under the node's name, adds it to the scene and sets rotation mode 1 before
// a caller stores any angles. Null when creation fails, which the converters pass on.
Element* Made(std::int32_t kind, const KFbxNode& node) {
  Element* e = Element_CreateNamed(kind, FWDynamicString(node.GetName()));
  if (!e) return nullptr;
  Element_AddToScene(e);
  Element_SetRotationMode(e, 1);
  return e;
}

// Motion only: the first shown element of the name, of the kind when given.
Element* Found(const KFbxNode& node, std::int32_t kind) {
  // A negative kind accepts any kind. Hidden elements and those of another kind are passed over,
  // and the search goes on from the last match.
  const FWDynamicString name(node.GetName());
  for (Element* e = Element_FindNamed(nullptr, name); e; e = Element_FindNamed(e, name))
    if (Element_IsShown(e) && (kind < 0 || Atlas::ObjectNodeKind(e) == kind)) return e;
  return nullptr;
}

void SetLinkOffset(Element* e, const FbxVec3& offset) {
  HierarchyLink link;
  // The whole frame is read first so that writing it back changes only loff.
  Element_GetBaseFrame(e, &link);
  for (int k = 0; k < 3; ++k) link.loff[k] = offset[k];
  Element_SetBaseFrame(e, link);
}

void SetPivotOffset(Element* e, const FbxVec3& offset) {
  HierarchyLink link;
  // As with the link offset, the frame is read before it is written, so only poff changes.
  Element_GetBaseFrame(e, &link);
  for (int k = 0; k < 3; ++k) link.poff[k] = offset[k];
  Element_SetBaseFrame(e, link);
}

// A bone's tip: its end vector and length.
void SetTip(Element* e, const FbxVec3& tip) {
  // The tip goes both into the display data and into the channels, so the two agree. A tip of (3,
  // 4, 0) stores length 5, and a zero tip stores length 0.
  KindDisplayData& data = e->kindData;
  for (int k = 0; k < 3; ++k) data.directionVector[k] = tip[k];
  data.storedLength = std::sqrt(tip[0] * tip[0] + tip[1] * tip[1] + tip[2] * tip[2]);
  SetBit(data.optionWord, kDirectionModeBit, true);
  FBXStoreVector(e, 2070, nullptr, tip);
  FBXStoreScalar(e, 2010, data.storedLength);
}

FbxVec3 Zero() { return {0, 0, 0}; }
FbxVec3 Unit() { return {1, 1, 1}; }

// In a motion-only import the found element keeps its transform here; only its link offset is
// replaced and, with animation on, its motion sampled.
Element* ConvertNull(FbxImportState& s, Element* parent, KFbxNode& node) {
  Element* e = nullptr;
  if (s.motionOnly) {
    e = Found(node, -1);
  } else if ((e = Made(kKindEffector, node))) {
    SetUpLink(e, node, parent);
    Element_ConvertSubtype(e, kSubtypeCross);
  }
  if (!e) return nullptr;
  const KTime zero{};
  if (!s.motionOnly) FBXSetElementTransform(FBXNodePosition(node, zero), e, FBXNodeRotation(node, zero), FBXNodeScale(node, zero));
  SetLinkOffset(e, Flip(Three(node.GetRotationPivot())));
  if (s.options.animation) FBXSampleNodeMotion(s, e, node);
  return e;
}

bool IsSkeleton(const KFbxNode* node) { return node && node->GetAttributeType() == kFbxSkeleton; }

Element* ConvertSkeleton(FbxImportState& s, Element* parent, KFbxNode& node) {
  Element* e = nullptr;
  // Filled only when a new element is made. The auxiliary bones below read it, and the motion-only
  // break comes before them.
  Atlas::ColorARGB colour;
  if (s.motionOnly) {
    e = Found(node, kKindEffector);
  } else if ((e = Made(kKindEffector, node))) {
    Element_AssignNextHue(colour);
    if (ElementsServices* elements = Elements::Get()) elements->Effector_SetBoneColor(e, colour);
    SetUpLink(e, node, parent);
  }
  if (!e) return nullptr;
  // Any parent that is not a skeleton node makes this a root, a null or a mesh included. The
  // sampler needs the same answer to decide about position keys.
  const bool root = !IsSkeleton(node.GetParent());
  const KTime zero{};
  const FbxVec3 rotation = FBXNodeRotation(node, zero), scale = FBXNodeScale(node, zero);
  const FbxVec3 translation = FBXNodePosition(node, zero);
  switch (node.GetSkeletonType()) {
    // These two types become crosses that keep their translation as position; below another
    // skeleton node the translation also becomes poff.
    case 0:
    case 3:
      if (!s.motionOnly) {
        Element_ConvertSubtype(e, kSubtypeCross);
        FBXSetElementTransform(translation, e, rotation, scale);
        if (!root) SetPivotOffset(e, translation);
      }
      break;
    case 1:
    case 2: {
      if (s.motionOnly) break;
      Element_ConvertSubtype(e, kSubtypeBone);
      // A bone gets position 0, and below another skeleton node its translation is carried by poff
      // instead.
      FBXSetElementTransform(Zero(), e, rotation, scale);
      if (!root) SetPivotOffset(e, translation);
      // The child count decides the tip: one child of whatever type gives its position, no child
      // gives a zero tip, and several give one auxiliary bone for each skeleton child.
      const int children = node.GetChildCount();
      if (children == 1) {
        SetTip(e, FBXNodePosition(*node.GetChild(0), zero));
      } else if (children == 0) {
        SetTip(e, Zero());
      } else {
        for (int i = 0; i < children; ++i) {
          KFbxNode& child = *node.GetChild(i);
          if (!IsSkeleton(&child)) continue;
          // The number is the child's place among all children, so skipped ones leave gaps: for a
          // node "Hip" with children skeleton, mesh, skeleton the names are "Hip aux-1" and "Hip
          // aux-3".
          const std::string name = std::string(node.GetName()) + " aux-" + std::to_string(i + 1);
          Element* aux = Element_CreateNamed(kKindEffector, FWDynamicString(name.c_str()));
          if (!aux) continue;
          Element_AddToScene(aux);
          Element_SetRotationMode(aux, 1);
          if (ElementsServices* elements = Elements::Get()) elements->Effector_SetBoneColor(aux, colour);
          SetUpLink(aux, node, e);
          Element_ConvertSubtype(aux, kSubtypeBone);
          // With no offset, turn or scaling of its own the auxiliary bone shares the axes of the
          // bone it hangs from, so the child's position can serve directly as its tip.
          FBXSetElementTransform(Zero(), aux, Zero(), Unit());
          SetTip(aux, FBXNodePosition(child, zero));
        }
      }
      break;
    }
    default: break;
  }
  if (s.options.animation) FBXSampleSkeletonMotion(s, e, node, root);
  return e;
}

// Film, pixel aspect, picture size and fit from the kit's camera.
void SetCameraOutput(Element* camera, const KFbxNode& node) {
  // An element without a camera record is left alone, as are settings whose mode matches no case
  // below.
  CameraElement* c = Camera_Record(camera);
  if (!c) return;
  c->ownFilmFormat = 1;
  CameraFilmFormat& f = c->filmFormat;
  FbxFilm film;
  if (FBXFilmOfAperture(node.GetApertureFormat(), node.GetApertureWidth(), node.GetApertureHeight(), film)) {
    f.filmPreset = film.code;
    // A film whose size could not be found comes back as 0, and then the camera keeps the size it
    // has and takes only the preset code.
    if (film.width > 0 && film.height > 0) {
      f.filmWidth = film.width;
      f.filmHeight = film.height;
    }
  }
  f.pixelAspect = static_cast<float>(node.GetPixelRatio());
  const double w = node.GetAspectWidth(), h = node.GetAspectHeight();
  // Clamping happens while the value is still a double, so a huge size cannot overflow the
  // integer; the result lies between 1 and kCameraFilmMaxSide.
  auto side = [](double v) {
    const double r = std::round(v);
    return static_cast<std::int32_t>(std::clamp(r, 1.0, static_cast<double>(kCameraFilmMaxSide)));
  };
  // In mode 2 both values are sizes. In mode 3 the height is a factor of the width: 720 and 0.75
  // give 720 by 540. In mode 4 the width is a factor of the height: 1.5 and 480 give 720 by 480.
  switch (node.GetAspectRatioMode()) {
    case 2: f.width = side(w), f.height = side(h); break;
    case 3: f.width = side(w), f.height = side(h * w); break;
    case 4: f.width = side(w * h), f.height = side(h); break;
    case 0:
    case 1: {
      // Modes 0 and 1 carry no size to use, so the main screen's is taken; with an empty screen
      // rectangle the camera's size stays.
      const FWRect screen = MainScreenBounds();
      if (!screen.IsEmpty()) f.width = screen.Width(), f.height = screen.Height();
      break;
    }
    default: break;
  }
  switch (node.GetApertureMode()) {
    case 0: c->viewFrameMode = 3; break;
    case 1: c->viewFrameMode = 1; break;
    case 2: c->viewFrameMode = 2; break;
    default: break;
  }
}

// Takes no parent: the camera element is not linked to one, and the parent's turn is worked into
// its position and target instead.
Element* ConvertCamera(FbxImportState& s, KFbxNode& node) {
  Element* e = nullptr;
  if (s.motionOnly) {
    e = Found(node, kKindCamera);
  } else if ((e = Made(kKindCamera, node))) {
    SetBit(e->optionWord, 0, false);
    Atlas::ObjectNodeSetLinkMode(e, 2);
  }
  if (!e) return nullptr;
  const KTime zero{};
  const FbxVec3 position = FBXCameraPosition(node, zero), rotation = FBXNodeRotation(node, zero);
  // This runs for a motion-only import too, so a found camera loses its old transform even when
  // animation is off; its target, roll, output and zoom stay.
  FBXSetElementTransform(position, e, rotation, FBXNodeScale(node, zero));
  if (!s.motionOnly) {
    FBXStoreVector(e, 1100, kTargetIds, FBXCameraTarget(node, zero, position, rotation, false));
    // The roll changes sign on its way into the program.
    FBXStoreScalar(e, 1110, -Curve(node, "Roll", "", "", zero));
    SetCameraOutput(e, node);
    FBXStoreScalar(e, 2000, FBXCameraZoom(e, node));
  }
  if (s.options.animation) FBXSampleCameraMotion(s, e, node);
  return e;
}

Element* ConvertLight(FbxImportState& s, Element* parent, KFbxNode& node) {
  Element* e = nullptr;
  if (s.motionOnly) {
    e = Found(node, kKindLight);
  } else if ((e = Made(kKindLight, node))) {
    SetBit(e->optionWord, 0, false);
    Atlas::ObjectNodeSetLinkMode(e, 2);
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
  }
  // As for cameras, a found light in a motion-only import has its transform replaced below, while
  // its type, colour and intensity are kept.
  if (!e) return nullptr;
  const KTime zero{};
  const FbxVec3 position = FBXNodePosition(node, zero), rotation = FBXNodeRotation(node, zero),
                scale = FBXNodeScale(node, zero);
  FBXSetElementTransform(position, e, rotation, scale);
  FbxVec3 target;
  if (const KFbxNode* t = node.GetTarget()) {
    // The target is read as a global point, so it needs only the z mirror and no turn by the
    // parent.
    target = Flip(Three(t->GetGlobalFromCurrentTake(zero).GetT()));
  } else {
    // Without a target node the light points down its own y axis, at a distance of 37 times its
    // largest scale. Unturned at (0, 100, 0) with scale 1, its target is (0, 63, 0).
    const double d = 37 * std::max({scale[0], scale[1], scale[2]});
    target = FBXPlacePoint(rotation, position, {0, -d, 0});
  }
  if (!s.motionOnly) {
    FBXStoreVector(e, 1100, kTargetIds, target);
    switch (node.GetLightType()) {
      case 0: LightSetType(e, 3); break;
      case 1: LightSetType(e, 2); break;
      case 2: {
        LightSetType(e, kLightSpot);
        const double cone = Curve(node, "Cone angle", "", "", zero);
        FBXStoreScalar(e, 2010, cone);
        // The second angle is 10 less than the cone and never negative: a cone of 45 gives 35, one
        // of 8 gives 0.
        FBXStoreScalar(e, 2000, std::max(cone - 10, 0.0));
        break;
      }
      default: break;
    }
    FBXStoreColour(e, 2050, FBXColourBytes(Curve(node, "Color", "", "X", zero), Curve(node, "Color", "", "Y", zero),
                                           Curve(node, "Color", "", "Z", zero)));
    // The kit's percentages become fractions, so an intensity of 100 is stored as 1.
    FBXStoreScalar(e, 2040, Curve(node, "Intensity", "", "", zero) / 100);
    FBXStoreScalar(e, 2190, Curve(node, "Fog", "", "", zero) / 100);
  }
  if (s.options.animation) FBXSampleLightMotion(s, e, node);
  return e;
}

// The model's next group in walk order; null past its last.
Element* NextGroup(FbxImportState& s) {
  // The counter advances even past the end, so one mesh node always uses up one place. Each walk
  // must call this exactly once per mesh node to keep nodes and groups paired.
  const int n = s.runningGroup++;
  return n >= 0 && n < static_cast<int>(s.modelGroups.size()) ? s.modelGroups[n] : nullptr;
}

// A missing record, mesh, service or vertex list counts as 0 vertices, which makes the caller add
// no maps.
std::int32_t VertexCount(Element* group) {
  GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  if (!g || !g->mesh || !groups) return 0;
  VertexList* vertices = groups->MeshGetVertices(g->mesh);
  return vertices ? groups->VertexList_Count(vertices) : 0;
}

std::uint8_t WeightByte(double w) {
  // Written as a negated test so that a NaN weight also gives 0. Other weights are truncated: 0.5
  // becomes 127 and 1 becomes 255.
  if (!(w >= 0)) return 0;
  if (w > 1) return 255;
  return static_cast<std::uint8_t>(w * 255);
}

// Gives the group one strength map per link that has a bone, named after that bone. BindSkin later
// finds the map by this name and by entryKind 1, so both must stay as set here.
void AddWeightMaps(FbxImportState& s, Element* group, KFbxNode& node) {
  Atlas::KFbxMesh* mesh = node.GetMesh();
  GroupElement* g = Group_Record(group);
  const std::int32_t count = VertexCount(group);
  if (!mesh || !g || count <= 0) return;
  std::vector<std::vector<int>> vertices;
  // The corner order of the converter that made the group.
  const bool full = s.options.deformations || s.options.fullConversion;
  // Fills, for each control point, the list of group vertices made from it; one control point can
  // stand for several vertices.
  BabelLib::FBXControlPointCorners(node, s.options.clockwise, vertices, full && s.options.clockwise);
  for (int l = 0; l < mesh->GetLinkCount(); ++l) {
    const Atlas::KFbxLink& link = mesh->GetLink(l);
    if (!link.GetLink()) continue;
    GroupMapEntry* entry = NewGroupMapEntry(group);
    entry->entryKind = 1;
    entry->name.Set(link.GetLink()->GetName());
    entry->colour = FBXNextStrengthMapColor();
    entry->value = 1;
    // Starts with weight 0 for every vertex, so those the link does not mention are not influenced
    // by it.
    entry->data.assign(static_cast<std::size_t>(count), 0);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
    const auto& points = link.GetControlPointIndices();
    const auto& weights = link.GetControlPointWeights();
    // Stops at the shorter of the two lists. Indices outside the mesh or the group are skipped,
    // and a point listed twice keeps its last weight.
    for (std::size_t i = 0; i < points.size() && i < weights.size(); ++i) {
      if (points[i] < 0 || static_cast<std::size_t>(points[i]) >= vertices.size()) continue;
      for (const int v : vertices[static_cast<std::size_t>(points[i])])
        if (v >= 0 && v < count) entry->data[static_cast<std::size_t>(v)] = WeightByte(weights[i]);
    }
  }
}

Element* PlaceMeshGroup(FbxImportState& s, Element* parent, KFbxNode& node) {
  if (!s.importedModel) return nullptr;
  // Taken before the checks that can return early, so the counter keeps step with the mesh nodes.
  Element* group = NextGroup(s);
  if (!group || Atlas::ObjectNodeKind(group) != kKindGroup) return group;
  Element_SetRotationMode(group, 1);
  SetUpLink(group, node, parent);
  const KTime zero{};
  // Mesh groups use the curve angles directly, without pre- and post-rotation: (10, 20, 30)
  // becomes (-10, -20, 30).
  const FbxVec3 r = Triple(node, "R", zero);
  if (!s.motionOnly) FBXSetElementTransform(FBXNodePosition(node, zero), group, {-r[0], -r[1], r[2]}, FBXNodeScale(node, zero));
  HierarchyLink link;
  link.loff[0] = node.GetRotationPivot()[0];
  link.loff[1] = node.GetRotationPivot()[1];
  link.loff[2] = -node.GetRotationPivot()[2];
  Element_SetBaseFrame(group, link);
  if (s.options.animation) FBXSampleNodeMotion(s, group, node);
  if (s.options.weights && !s.motionOnly) AddWeightMaps(s, group, node);
  return group;
}

// The kit's matrix (column vectors) as the program's (row vectors) in the
// program's axes (z negated).
Atlas::Matrix4 ProgramMatrix(const FbxMatrix& m) {
  Atlas::Matrix4 out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = (i == 2) != (j == 2) ? -m.m[j][i] : m.m[j][i];
  return out;
}

void BindSkin(FbxImportState& s, KFbxNode& node) {
  if (node.GetAttributeType() != kFbxMesh || !s.importedModel) return;
  // The group is drawn before the tests that follow, because a mesh that is rejected must still
  // use up its place in the counter.
  Element* group = NextGroup(s);
  GroupElement* g = Group_Record(group);
  Atlas::KFbxMesh* mesh = node.GetMesh();
  if (!g || !mesh || Atlas::ObjectNodeKind(group) != kKindGroup) return;
  FbxSkinToBind skin{group, {}};
  for (int l = 0; l < mesh->GetLinkCount(); ++l) {
    const KFbxNode* bone = mesh->GetLink(l).GetLink();
    if (!bone) continue;
    const FWDynamicString name(bone->GetName());
    GroupMapEntry* map = nullptr;
    // Looks for the map AddWeightMaps made for this bone; the first one of the name wins, and a
    // link without a map is skipped.
    for (Atlas::ObjectNode* n = g->strengthMaps; n && !map; n = Atlas::ObjectNodeNext(n)) {
      auto* entry = static_cast<GroupMapEntry*>(n);
      if (entry->entryKind == 1 && entry->name == bone->GetName()) map = entry;
    }
    // The bone's own element; one of its name only when the walk made none.
    const auto made = s.nodeElements.find(bone);
    Element* effector = made != s.nodeElements.end() ? made->second : Element_FindNamed(nullptr, name);
    // The effector refuses a map it has, or one of a group it has a map of.
    if (!map || !effector) continue;
    Effector_BindStrengthMap(effector, group, map);
    skin.bones.push_back(effector);
    // Points the import did not pose at time 0 are the file's, in its bind.
    if (!s.options.deformations) {
      const Atlas::KFbxLink& link = mesh->GetLink(l);
      // Read from right to left: the geometric offset, the mesh's placement at binding, then into
      // the bone's space at binding. The bone's global matrix at time 0 brings it out again. A
      // point at x 12 on a bone bound at x 10 lies at 2 in the bone; with the bone now at 15 it
      // goes to 17.
      const FbxMatrix bound = link.GetTransformLinkMatrix().Matrix().Inverse() * link.GetTransformMatrix().Matrix() *
                              BabelLib::FBXGeometricTransform(node);
      // Pushed together with the bone above, so the two lists share their indices; with
      // deformations on, this list stays empty.
      skin.placedByFile.push_back(ProgramMatrix(bone->GetGlobalFromCurrentTake(KTime{}).Matrix() * bound));
    }
  }
  // The skin is only queued here; FBXProcessNodes binds it once the hierarchy and the constraints
  // are up to date.
  if (!skin.bones.empty()) s.skinsToBind.push_back(std::move(skin));
}

// Hue in degrees for the next strength map, kept below 360. It is shared by all imports and
// carries on from one to the next unless reset.
std::uint32_t gStrengthHue = 0;

}  // namespace

// ---- conversions

FbxVec3 FBXNodePosition(const KFbxNode& node, KTime t) { return Flip(Triple(node, "T", t)); }

FbxVec3 FBXNodeScale(const KFbxNode& node, KTime t) { return Triple(node, "S", t); }

FbxVec3 FBXNodeRotation(const KFbxNode& node, KTime t) {
  const FbxVec3 r = Triple(node, "R", t);
  // In these cases the curve angles are the whole rotation, so pre- and post-rotation are left
  // out.
  if (node.GetPivotState() != 0 || node.GetRotationOrder() == 6 || node.GetRotationSpaceForLimitOnly())
    return {-r[0], -r[1], r[2]};
  const FbxVec3 pre = Three(node.GetPreRotation()), post = Three(node.GetPostRotation());
  // The angles are combined as matrices because they cannot simply be added across axes. On one
  // axis they do add: a pre-rotation of 90 and a curve angle of 30 about z give 120.
  const FbxMatrix m = FbxMatrix::Rotation(pre) * FbxMatrix::Rotation(r) * FbxMatrix::Rotation({-post[0], -post[1], -post[2]});
  const FbxVec3 a = m.GetRotation();
  return {-a[0], -a[1], a[2]};
}

// The turn is made in the kit's axes and z is mirrored last; swapping the two would turn the wrong
// way about x and y.
FbxVec3 FBXCameraPosition(const KFbxNode& node, KTime t) { return Flip(TurnedByParent(node, t, Triple(node, "T", t))); }

FbxVec3 FBXCameraTarget(const KFbxNode& node, KTime t, const FbxVec3& position, const FbxVec3& rotation,
                        bool forKeys) {
  // Without a target node the point ahead is placed in the program's axes
  // already, where the camera's position and rotation are.
  if (!node.GetTarget()) return FBXPlacePoint(rotation, position, {100, 0, 0});
  FbxVec3 target = Three(node.GetTarget()->GetGlobalFromCurrentTake(t).GetT());
  if (forKeys && node.GetParent()) {
    // Only the angles of the inverse are used, so the parent's turn is undone but its translation
    // is not.
    const FbxVec3 a = Three(node.GetParent()->GetGlobalFromCurrentTake(t).Inverse().GetR());
    target = FbxMatrix::Rotation(a).TransformPoint(target);
  }
  return Flip(TurnedByParent(node, t, target));
}

double FBXCameraZoom(Element* camera, const KFbxNode& node) {
  double zoom = node.GetFieldOfView();
  // The zoom channel holds the camera's zoom, not degrees: the lens turns
  // the field of view into it.
  if (MotionCameraLensServices* lens = MotionCameraLens::Get()) zoom = lens->ZoomOfFieldOfView(camera, zoom);
  // An exact zero is replaced by a tiny value, whether it came from the file or from the lens.
  // Without the lens service the field of view is stored unconverted.
  return zoom == 0 ? 1e-10 : zoom;
}

// Turns first and moves after, with angles in degrees and everything already in the program's
// axes. With no rotation and position (0, 0, -50), the point (100, 0, 0) goes to (100, 0, -50).
FbxVec3 FBXPlacePoint(const FbxVec3& rotation, const FbxVec3& position, const FbxVec3& p) {
  Atlas::KFbxXMatrix m;
  m.SetR({rotation[0], rotation[1], rotation[2], 0});
  m.SetT({position[0], position[1], position[2], 0});
  return Three(m.MultT({p[0], p[1], p[2], 1}));
}

std::array<std::uint8_t, 4> FBXColourBytes(double r, double g, double b) {
  // NaN is replaced before the clamp, which would let it through to an undefined conversion. A
  // component of 0.5 gives 127.
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 255); };
  return {255, byte(r), byte(g), byte(b)};
}

bool FBXFilmOfAperture(int format, double apertureWidth, double apertureHeight, FbxFilm& out) {
  struct Row {
    std::int16_t code;
    double width, height;  // 0: from the cine resource of the code
  };
  static constexpr Row kRows[] = {{0, -1, -1}, {3, 0, 0},       {4, 0, 0},      {5, 0, 0},
                                  {0, 20.1168, 15.0876}, {6, 0, 0}, {0, 21, 11},    {0, 22, 18.59},
                                  {10, 0, 0}, {7, 0, 0},       {0, 52.83, 37.59}, {9, 0, 0}};
  // An unknown format returns before anything is written, so the caller's film is untouched.
  if (format < 0 || format >= static_cast<int>(std::size(kRows))) return false;
  const Row& row = kRows[format];
  out.code = row.code;
  // A negative width in the table means the size comes from the aperture, in inches: 1 by 0.5
  // gives 25.4 by 12.7 millimetres.
  if (row.width < 0) {
    out.width = apertureWidth * 25.4;
    out.height = apertureHeight * 25.4;
  } else if (row.width > 0) {
    out.width = row.width;
    out.height = row.height;
  } else {
    // Set to 0 first, so a size the resource does not supply reads as none for the caller.
    out.width = out.height = 0;
    ReadCineResource(row.code, &out.width, &out.height);
  }
  return true;
}

// ---- channels

void FBXStoreVector(Element* e, std::int32_t vectorId, const std::int32_t scalarIds[3], const FbxVec3& v,
                    const FbxKey* key) {
  // The vector channel is preferred, and the scalar ones are tried only when the element has none.
  // With no scalar ids either, the value is dropped.
  if (Channel* c = ChannelOf(e, vectorId)) {
    Store(c, ValueTypeThree, v.data(), key);
    return;
  }
  if (!scalarIds) return;
  for (int k = 0; k < 3; ++k) Store(ChannelOf(e, scalarIds[k]), ValueTypeDouble, &v[k], key);
}

void FBXStoreScalar(Element* e, std::int32_t id, double v, const FbxKey* key) {
  Store(ChannelOf(e, id), ValueTypeDouble, &v, key);
}

void FBXStoreColour(Element* e, std::int32_t id, const std::array<std::uint8_t, 4>& argb, const FbxKey* key) {
  Store(ChannelOf(e, id), ValueTypeColour, argb.data(), key);
}

void FBXSetElementTransform(const FbxVec3& position, Element* e, const FbxVec3& rotation, const FbxVec3& scale) {
  double pivot[3];
  // The pivot is read and handed back to the drag, which takes a whole transform, so the element
  // keeps the one it has.
  Element_GetPivot(e, nullptr, pivot);
  Element_DragTransform(e, position.data(), rotation.data(), scale.data(), pivot);
  FBXStoreVector(e, 1010, kPositionIds, position);
  // The id -1 stands for no vector channel, which sends rotation and scale to their three scalar
  // channels.
  FBXStoreVector(e, -1, kRotationIds, rotation);
  FBXStoreVector(e, -1, kScaleIds, scale);
}

// ---- the walk

Element* FBXConvertNode(FbxImportState& s, Element* parent, KFbxNode& node) {
  const FbxImportOptions& o = s.options;
  Element* e = nullptr;
  // A kind whose option is off gives null, and so does an unlisted one. Nodes without an
  // attribute, unidentified ones and camera switchers have no option and are always tried.
  switch (node.GetAttributeType()) {
    case kFbxNoAttribute:
    case kFbxUnidentified:
    case kFbxCameraSwitcher: e = ConvertNull(s, parent, node); break;
    case kFbxNull: e = o.nulls ? ConvertNull(s, parent, node) : nullptr; break;
    case kFbxMarker: e = o.markers ? ConvertNull(s, parent, node) : nullptr; break;
    case kFbxOpticalReference: e = o.opticalReferences ? ConvertNull(s, parent, node) : nullptr; break;
    case kFbxOpticalMarker: e = o.opticalMarkers ? ConvertNull(s, parent, node) : nullptr; break;
    case kFbxSkeleton: e = o.skeletons ? ConvertSkeleton(s, parent, node) : nullptr; break;
    case kFbxMesh: e = o.geometry ? PlaceMeshGroup(s, parent, node) : nullptr; break;
    case kFbxCamera: e = o.cameras ? ConvertCamera(s, node) : nullptr; break;
    case kFbxLight: e = o.lights ? ConvertLight(s, parent, node) : nullptr; break;
    default: break;
  }
  // BindSkin looks bones up here by node, which keeps two bones of the same name apart.
  if (e) s.nodeElements[&node] = e;
  // Advances for skipped nodes as well, since the total counts nodes and not elements made.
  BabelLib::StatusAdvanceProgress();
  return e;
}

void FBXConvertNodeTree(FbxImportState& s, Element* parent, KFbxNode& node) {
  Element* e = FBXConvertNode(s, parent, node);
  // Children are visited even when their node gave no element; they are then converted with a null
  // parent.
  for (int i = 0; i < node.GetChildCount(); ++i) FBXConvertNodeTree(s, e, *node.GetChild(i));
}

void FBXBindSkinEffectorsTree(FbxImportState& s, KFbxNode& node) {
  // Visits a node before its children, as the conversion walk does, so NextGroup hands each mesh
  // the same group as before.
  BindSkin(s, node);
  for (int i = 0; i < node.GetChildCount(); ++i) FBXBindSkinEffectorsTree(s, *node.GetChild(i));
}

void FBXProcessNodes(FbxImportState& s) {
  KFbxNode* root = s.scene ? s.scene->GetRootNode() : nullptr;
  if (!root) return;
  int total = 0;
  for (const int c : s.counts) total += c;
  BabelLib::PhaseScope phase("Processing Nodes...", "Node", 0, total, 1);
  s.nodeElements.clear();
  s.runningGroup = 0;
  for (int i = 0; i < root->GetChildCount(); ++i) FBXConvertNodeTree(s, nullptr, *root->GetChild(i));
  s.skinsToBind.clear();
  // Runs only after the whole tree is converted, because a mesh can come before the bones it is
  // linked to. The conditions match those under which weight maps were made.
  if (s.options.geometry && s.options.weights && !s.motionOnly) {
    // Back to the first group, since the first walk left the counter at its end.
    s.runningGroup = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) FBXBindSkinEffectorsTree(s, *root->GetChild(i));
  }
  if (!s.motionOnly) {
    // Decided by the count of light nodes, so a scene whose lights were switched off by the
    // options gets no default light.
    if (s.Count(kFbxLight) == 0) FBXCreateDefaultLight();
    Element_RenumberHierarchy();
    Constraints_EvaluateAll();
    // The maps alone move nothing: the groups are skinned to their bones,
    // which the hierarchy must hold first.
    FBXBindSkins(s.skinsToBind);
  }
  // Both lists hold plain pointers that serve this import only, so they are emptied before
  // returning.
  s.skinsToBind.clear();
  s.nodeElements.clear();
}

Element* FBXCreateDefaultLight() {
  Element* light = Element_Create(kKindLight);
  if (!light) return nullptr;
  Element_AddToScene(light);
  // The position is already in the program's axes and is stored without mirroring z.
  FBXSetElementTransform({-100, 100, -500}, light, {0, 0, 0}, {1, 1, 1});
  return light;
}

void FBXImportWorldSettings(FbxImportState& s) {
  if (!s.scene) return;
  Element* world = nullptr;
  // A motion-only import changes the world element the scene already has; otherwise a new one is
  // made. Without a world record nothing is stored.
  if (s.motionOnly) {
    world = Element_FirstOfKind(kKindWorld);
  } else if ((world = Element_Create(kKindWorld))) {
    Element_AddToScene(world);
  }
  WorldElement* w = World_Record(world);
  if (!w) return;
  const Atlas::KFbxScene& k = *s.scene;
  w->optionWord = k.GetFogEnable() ? w->optionWord | 1 : w->optionWord & ~1;
  // Fog modes 0, 1 and 2 become types 1, 2 and 4; another mode leaves the type as it is.
  switch (k.GetFogMode()) {
    case 0: w->fogType = 1; break;
    case 1: w->fogType = 2; break;
    case 2: w->fogType = 4; break;
    default: break;
  }
  const Atlas::KFbxVector4 ambient = k.GetAmbientColor(), fog = k.GetFogColor();
  FBXStoreColour(world, 2410, FBXColourBytes(ambient[0], ambient[1], ambient[2]));
  FBXStoreColour(world, 2140, FBXColourBytes(fog[0], fog[1], fog[2]));
  FBXStoreScalar(world, 2100, k.GetFogStart());
  FBXStoreScalar(world, 2110, k.GetFogEnd());
}

std::uint32_t FBXNextStrengthMapColor() {
  Atlas::ColorARGB c;
  Atlas::HueToColor(c, gStrengthHue);
  // The hues run 0, 45 and so on to 315, then return to 0, so the ninth map has the colour of the
  // first.
  gStrengthHue += 45;
  if (gStrengthHue >= 360) gStrengthHue = 0;
  // Reversed: blue, green, red, alpha from the highest byte down.
  return std::uint32_t(c.blue) << 24 | std::uint32_t(c.green) << 16 | std::uint32_t(c.red) << 8 | c.alpha;
}

// Makes the next map start again at hue 0, so that its colours do not depend on how many maps were
// made before.
void FBXResetStrengthMapColor() { gStrengthHue = 0; }
