/*
 * Fits an element to the surfaces of its target meshes, searching from the world position of the
 * element's parent. Both engines evaluate along one path: FindSurfacePoint answers for a single
 * target in world space, SurfaceBlend averages the answers by weight, and StandAlong turns the
 * averaged normal into Euler angles. The Geometry engine sets the position first and uses the
 * normal only when asked. The kind objects decide where a constraint may be attached and make the
 * engines, whose settings are kept in a tagged stream body.
 */
#include "animator/rigging/geometry_normal_constraints.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "base/bit_fields.h"
#include "base/files/strm_stream.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"

namespace {

const ConstraintChannel kGeometry[] = {{0, 1010}, {0, 1150}, {0, 0}};
const ConstraintChannel kRotation[] = {{0, 1150}, {0, 0}};

// Null gives false, so the callers below can pass an element they have not checked.
bool IsGroup(const Element* element) { return element && Atlas::ObjectNodeKind(element) == kKindGroup; }

class GeometryKind final : public ConstraintRotationKind {
 public:
  GeometryKind() : ConstraintRotationKind(8, kGeometryCode, kGeometry) {}
  // A parent is required because SurfaceBlend has no point to search from without one.
  bool IsApplicable(const Element* element) const override {
    const std::int32_t mode = ConstraintPositionModeOf(element);
    return Element_GetParent(element) && (mode == 1 || mode == 2) && ConstraintRotationKind::IsApplicable(element);
  }
  // The position mode is read afresh, so after a change of mode the locks are tested on the
  // channels of the new mode.
  bool IsAttached(Element* element) const override {
    return ConstraintChannelSetLocked(element, ConstraintPositionChannels(ConstraintPositionModeOf(element))) &&
           ConstraintRotationKind::IsAttached(element);
  }
  bool Attach(Element* element) override {
    // The position channels are locked before the base kind attaches; if that fails, the base
    // attach is not run.
    if (!ConstraintLockChannelSet(element, ConstraintPositionChannels(ConstraintPositionModeOf(element)))) return false;
    return ConstraintRotationKind::Attach(element);
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineGeometry(*this, element); }
};

// Position is not touched by this kind, so unlike Geometry it asks for a parent but sets no
// condition on the position mode.
class NormalKind final : public ConstraintRotationKind {
 public:
  NormalKind() : ConstraintRotationKind(7, kNormalCode, kRotation) {}
  bool IsApplicable(const Element* element) const override {
    return Element_GetParent(element) && ConstraintRotationKind::IsApplicable(element);
  }
  ConstraintEngine* CreateEngine(Element* element) override { return new ConstraintEngineNormal(*this, element); }
};

// The weighted surface points and normals of the targets seen from the
// element's parent; false when no target offered a surface.
bool SurfaceBlend(Element* e, const std::vector<ConstraintEvaluationEntry>& targets, Atlas::Vector3& point,
                  Atlas::Vector3& normal) {
  Element* parent = Element_GetParent(e);
  if (!parent) return false;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(parent, &world);
  // Row 3 of the matrix holds the translation, so q is the parent's origin in world space.
  const Atlas::Vector3 q(world.m[3][0], world.m[3][1], world.m[3][2]);
  // If the weights add up to zero, each target counts as 1 and the result is a plain mean.
  const bool weighted = ConstraintWeightSum(targets) != 0.0;
  double divisor = 0.0;
  point.Clear();
  normal.Clear();
  for (const ConstraintEvaluationEntry& t : targets) {
    Atlas::Vector3 p, n;
    // A skipped target adds nothing to the divisor either, so the others share the full weight.
    // With weights 30, 10 and 60 and no surface on the third, the divisor is 40 and the point is
    // 0.75 of the first plus 0.25 of the second.
    if (!FindSurfacePoint(t.element, 1, q, p, n)) continue;
    const double w = weighted ? double(t.weight) : 1.0;
    point.Add(p.Scale(w));
    normal.Add(n.Scale(w));
    divisor += w;
  }
  // Besides the case of no surface at all, this catches found surfaces that carry zero weight
  // while a skipped target holds the rest.
  if (divisor == 0.0) return false;
  point.Scale(1.0 / divisor);
  normal.Scale(1.0 / divisor);
  return true;
}

// The element's rotation standing along the normal, written with the mask.
void StandAlong(Element* e, const AimSettings& settings, Atlas::Vector3 n, std::uint32_t mask) {
  Atlas::Matrix4 p;
  ConstraintParentInverseMatrix(e, &p);
  // The normal arrives in world space and is a copy, so turning it into the parent's space leaves
  // the caller's vector alone.
  n.TransformDirection(p);
  const Atlas::QuaternionD q = ConstraintAimRotation(settings, n, p);
  Atlas::EulerAngles angles(0, 0, 0, Element_GetEulerOrder(e));
  angles.FromQuaternion(q);
  Atlas::Matrix4 m, b;
  // The rotation passes through a matrix so that the base frame can be multiplied in; it is then
  // read back into the same angles object, which was made with the element's Euler order.
  angles.ToMatrix(m);
  ConstraintBaseFrameMatrix(e, &b);
  Atlas::Matrix4::Multiply(m, m, b);
  angles.SetFromMatrix(m);
  ConstraintApplyRotation(e, angles.x, angles.y, angles.z, mask);
}

void ReadAimBlock(ConstraintPrivBody& body, AimSettings& settings) {
  const auto block = body.Word();
  if (!block || *block != 1000) return;
  Atlas::Vector3 v[3];
  // The vectors are read into a local array first, so a body that ends among them leaves the
  // settings unchanged instead of half replaced.
  if (body.Vectors(v, 3)) settings = {v[0], v[1], v[2]};
}

// What versions 1001 and 1002 of the Geometry and Normal bodies add after
// their first words: the option word, the search mode, then the aim block.
// A body cut short keeps the fields it did not reach.
void ReadSurfaceTail(ConstraintPrivBody& body, std::uint32_t tag, std::uint32_t& options, std::int32_t& searchMode,
                     AimSettings& settings) {
  // Tag 1000 has neither word and goes straight to the aim block; 1001 has the options only.
  // Callers must refuse other tags first, since a higher one would be read without its search
  // mode.
  if (tag >= 1001) {
    const auto word = body.Word();
    if (!word) return;
    options = *word;
  }
  if (tag == 1002) {
    const auto mode = body.Word();
    if (!mode) return;
    searchMode = std::int32_t(*mode);
  }
  ReadAimBlock(body, settings);
}

}  // namespace

// Takes q and gives point and normal in world space, though the search itself runs in the mesh's
// own space. Both outputs are written only on success, so the result must be tested before they
// are used.
bool FindSurfacePoint(Element* target, int type, const Atlas::Vector3& q, Atlas::Vector3& point,
                      Atlas::Vector3& normal) {
  SurfaceMeshServices* meshes = SurfaceMeshes::Get();
  if (type == 0 || !IsGroup(target) || !meshes) return false;
  SurfaceMesh mesh;
  if (!meshes->SurfaceMeshOf(target, mesh) || !mesh.vertices || !mesh.polygons) return false;
  Atlas::Matrix4 inverse = mesh.pointMatrix;
  // A matrix without an inverse, such as one with a zero scale, makes the target count as having
  // no surface.
  if (!inverse.Invert()) return false;
  Atlas::Vector3 r = q;
  r.TransformPoint(inverse);
  SurfaceCandidate best;
  if (!SurfaceNearestPoint(*mesh.vertices, mesh.normals, *mesh.polygons, mesh.edges, r, best)) return false;
  point = best.point;
  point.TransformPoint(mesh.pointMatrix);
  normal = best.normal;
  // The normal has its own matrix because uneven scaling in the point matrix could tilt it off the
  // perpendicular. Unit length then leaves the weights alone to decide each target's share in
  // SurfaceBlend.
  normal.TransformDirection(mesh.normalMatrix);
  normal.Normalize();
  return true;
}

ConstraintEngineInventory& ConstraintGeometryKind() {
  // Built on the first call and kept until the program ends; the kind passes itself to every
  // engine it creates, so it has to outlive them.
  static GeometryKind kind;
  return kind;
}

ConstraintEngineInventory& ConstraintNormalKind() {
  static NormalKind kind;
  return kind;
}

// ---------------------------------------------------------------------------
// Geometry

bool ConstraintEngineGeometry::DrivesChannel(std::int32_t id) const {
  // A set option bit means that the component is left alone. The bit follows from the id: 1130
  // gives 3 + 10 / 10 = 4, so with bit 4 set the answer is false.
  switch (id) {
    case 1010: case 1100: case 1150: return true;
    case 1030: case 1040: case 1050: return !((options >> ((id - 1030) / 10)) & 1u);
    case 1120: case 1130: case 1140: return !((options >> (3 + (id - 1120) / 10)) & 1u);
    case 1240: case 1250: case 1260: return !((options >> (6 + (id - 1240) / 10)) & 1u);
    case 1110: return !((options >> 9) & 1u);
    default: return false;
  }
}

bool ConstraintEngineGeometry::AcceptsTarget(const Element* element) const { return IsGroup(element) && element != owner; }

void ConstraintEngineGeometry::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  Atlas::Vector3 p, n;
  // With no surface to follow, the element keeps the placement it has.
  if (!e || !SurfaceBlend(e, targets, p, n)) return;
  Atlas::Matrix4 inverse;
  ConstraintParentInverseMatrix(e, &inverse);
  // The blended point is in world space, while the position is applied relative to the parent.
  p.TransformPoint(inverse);
  ConstraintApplyPosition(e, p, options);
  if (useSurfaceNormal) {
    // Bits 3-5 the angles, 9 the roll, 6-8 the reference point.
    const std::uint32_t mask = (options >> 3 & 7u) | (options >> 9 & 1u) << 3 | (options >> 6 & 7u) << 4;
    // The mask has the angles in bits 0-2, the roll in bit 3 and the reference in bits 4-6.
    // Options with bits 3 and 9 set (0x208) give 1 | 8 = 9.
    StandAlong(e, settings, n, mask);
  }
  if (IKHandleIsActive(e)) IKHandleClearSolvedFlag(e);
  ConstraintUpdateElement(e);
}

void ConstraintEngineGeometry::Write(Atlas::Strm_Stream& s) {
  // The order of these words must match Read, which picks its layout by the tag.
  Atlas::Strm_Write32(s, 1002);
  Atlas::Strm_Write32(s, useSurfaceNormal ? 1 : 0);
  Atlas::Strm_Write32(s, options);
  Atlas::Strm_Write32(s, std::uint32_t(searchMode));
  ConstraintWriteAimBlock(s, settings);
}

void ConstraintEngineGeometry::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintPrivBody body(s, count);
  const auto tag = body.Word();
  // An unknown tag or an empty body leaves all fields as they were.
  if (!tag || *tag < 1000 || *tag > 1002) return;
  const auto normalWord = body.Word();
  if (!normalWord) return;
  useSurfaceNormal = *normalWord == 1;
  ReadSurfaceTail(body, *tag, options, searchMode, settings);
}

void ConstraintEngineGeometry::CopyTo(ConstraintEngine& other) const {
  // An engine of another kind is left unchanged. The panel's control ids are not copied, as they
  // belong to the panel that made them.
  if (auto* to = dynamic_cast<ConstraintEngineGeometry*>(&other)) {
    to->useSurfaceNormal = useSurfaceNormal;
    to->settings = settings;
    to->options = options;
    to->searchMode = searchMode;
  }
}

// ---------------------------------------------------------------------------
// Normal

bool ConstraintEngineNormal::DrivesChannel(std::int32_t id) const { return ConstraintOptionsDrive(options, id); }

bool ConstraintEngineNormal::AcceptsTarget(const Element* element) const { return IsGroup(element) && element != owner; }

void ConstraintEngineNormal::Evaluate(const std::vector<ConstraintEvaluationEntry>& targets) {
  Element* e = owner;
  Atlas::Vector3 p, n;
  if (!e || !SurfaceBlend(e, targets, p, n)) return;
  // These options use the aim layout with the roll in bit 6, so the shared helper makes the mask
  // instead of Geometry's shifts.
  StandAlong(e, settings, n, ConstraintRotationMask(options));
  ConstraintUpdateElement(e);
}

void ConstraintEngineNormal::Write(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, 1002);
  Atlas::Strm_Write32(s, options);
  Atlas::Strm_Write32(s, std::uint32_t(searchMode));
  ConstraintWriteAimBlock(s, settings);
}

void ConstraintEngineNormal::Read(Atlas::Strm_Stream& s, std::int32_t count) {
  ConstraintPrivBody body(s, count);
  const auto tag = body.Word();
  if (!tag || *tag < 1000 || *tag > 1002) return;
  // No flag word follows the tag here, so the tail starts one word earlier than in a Geometry
  // body.
  ReadSurfaceTail(body, *tag, options, searchMode, settings);
}

void ConstraintEngineNormal::CopyTo(ConstraintEngine& other) const {
  if (auto* to = dynamic_cast<ConstraintEngineNormal*>(&other)) {
    to->settings = settings;
    to->options = options;
    to->searchMode = searchMode;
  }
}
