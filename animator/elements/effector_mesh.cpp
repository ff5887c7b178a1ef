/*
 * Keeps a wire mesh of the effector's region and bends a copy of it by the deformers of the
 * effector and of the ancestors it inherits from, so that the bent extent can be measured.
 * EffectorRefreshGeometry comes first: it clears the deformer streams, builds or drops the mesh
 * and sets deformLevel to the effector's own depth. EffectorApplyDeformers then works from that
 * level towards the root, ending at -1 when done or at the level that failed. EffectorRegionInUse
 * runs both as needed.
 */
#include "animator/elements/effector_mesh.h"

#include <memory>
#include <new>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/element_deformation.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/region_wire_mesh.h"
#include "animator/display/vertex/vertex_copy.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix.h"

namespace {

bool InheritsFromParent(const Element* e) { return Element_GetHierarchyFlags(e) & kElementInheritsDeformation; }

// Levels counted from the links themselves: the nodes' depth words wait for
// the next renumbering after a link changes.
std::int32_t Level(const Element* e) {
  std::int32_t n = 0;
  for (const Element* p = Element_GetParent(e); p; p = Element_GetParent(p)) ++n;
  return n;
}

// With own level 3 and level 1 this climbs two links. The element's own level gives the element
// itself; a level below 0 or beyond its own gives null.
Element* AncestorAt(Element* e, std::int32_t level) {
  const std::int32_t own = Level(e);
  if (level < 0 || level > own) return nullptr;
  for (std::int32_t steps = own - level; e && steps > 0; --steps) e = Element_GetParent(e);
  return e;
}

// Element_GetVertexListInfo answers the lines and the deformed copy.
void Publish(EffectorElement* e) {
  // The list is lent, not owned, so this must run again whenever deformedPoints is replaced or
  // dropped, or the pointer would lead to freed points.
  e->kindData.vertexList = e->deformedPoints.get();
  // A line is a pair of point indices: 24 entries count as 12 lines.
  e->kindData.vertexListValue = e->meshLines ? std::int32_t(e->meshLines->size() / 2) : 0;
}

void DropMesh(EffectorElement* e) {
  e->meshLines.reset();
  e->meshPoints.reset();
  e->deformedPoints.reset();
  Publish(e);
}

bool HasMesh(const EffectorElement* e) { return e->meshLines && e->meshPoints && e->deformedPoints; }

// The deformed copy through the owner's list: carried into the owner's space
// by the matrix first and back after.  False when the list's stage cannot
// be made or a deformer fails.
bool DeformCopy(Element* owner, EffectorElement* e, const Atlas::Matrix4* matrix) {
  std::vector<std::uint8_t>* stream = EffectorDeformBuffer(owner, e);
  if (!stream) return false;
  VertexList& points = *e->deformedPoints;
  Atlas::Matrix4 back;
  // Inverted before the loop, so a matrix without an inverse fails before a point is changed.
  if (matrix && !Atlas::MatrixInvert(*matrix, back)) return false;
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    double p[4];
    points.Get(i, p);
    if (matrix) Atlas::TransformPointInPlace(p[0], p[1], p[2], *matrix);
    if (DeformElementIfEnabled(stream, i, p, nullptr, nullptr) != 0) return false;
    if (matrix) Atlas::TransformPointInPlace(p[0], p[1], p[2], back);
    points.Set(i, p);
  }
  return true;
}

}  // namespace

bool EffectorIsDeformed(const Element* effector) { return effector && ElementIsDeformed(effector); }

void EffectorBuildMesh(Element* effector) {
  EffectorElement* e = EffectorRecord(effector);
  if (!e) return;
  e->meshRegion = e->kindData.boxRegion;
  DropMesh(e);
  try {
    auto lines = std::make_unique<std::vector<std::int32_t>>();
    std::unique_ptr<VertexList> points = std::make_unique<CVertexListVec<Fxyzw>>();
    if (!RegionBuildWireMesh(e->meshRegion, kEffectorWireSegments, lines.get(), points.get())) return;
    std::unique_ptr<VertexList> copy = points->Clone();
    e->meshLines = std::move(lines);
    e->meshPoints = std::move(points);
    e->deformedPoints = std::move(copy);
  } catch (const std::bad_alloc&) {
    DropMesh(e);
  }
  Publish(e);
}

// Moves meshState along: 0 is no mesh, 1 a mesh whose copy is still to be reset, 2 a copy already
// reset that may hold deformations. An unknown step just reports the state.
std::int32_t EffectorMeshStep(Element* effector, std::int32_t step) {
  EffectorElement* e = EffectorRecord(effector);
  if (!e) return 0;
  switch (step) {
    case kEffectorMeshBuild:
      if (!HasMesh(e) || !RegionEquals(e->meshRegion, e->kindData.boxRegion)) EffectorBuildMesh(e);
      // Becomes 1 even when the mesh is reused, because the copy may still be bent from the last
      // refresh.
      e->meshState = e->deformedPoints ? 1 : 0;
      break;
    case kEffectorMeshDrop:
      DropMesh(e);
      e->meshState = 0;
      break;
    case kEffectorMeshReset:
      // State 2 blocks a second reset. EffectorApplyDeformers asks for one whenever it has levels
      // left, and copying again would wipe out the levels already applied.
      if (e->meshState == 1 && e->meshPoints && e->deformedPoints) {
        CopyVertexList(e->meshPoints.get(), e->deformedPoints.get());
        e->meshState = 2;
      }
      break;
    default:
      break;
  }
  return e->meshState;
}

// The stream is made on the first request for an owner and reused until EffectorRefreshGeometry
// clears the buffers, which also ends the returned pointer. Null when the effector is not one, the
// owner has no deformer data or memory runs out.
std::vector<std::uint8_t>* EffectorDeformBuffer(Element* owner, Element* effector) {
  EffectorElement* e = EffectorRecord(effector);
  DeformerContext* context = Element_GetDeformerData(owner);
  if (!e || !context) return nullptr;
  // Keyed by the owner: an ancestor's list handed the effector's own stage
  // would bend the mesh by the wrong deformers.
  for (EffectorElement::DeformBuffer& b : e->deformBuffers)
    if (b.owner == owner) return &b.stream;
  try {
    DeformersLoadChannels(context);
    DeformersGetBones(context, effector);
    GeometryBuffer buffer;
    DeformerObjectPass(buffer, *context, nullptr);
    e->deformBuffers.push_back({owner, buffer.Take()});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &e->deformBuffers.back().stream;
}

std::int32_t EffectorRefreshGeometry(Element* effector) {
  EffectorElement* e = EffectorRecord(effector);
  if (!e) return 0;
  // The stages hold the deformers' values of the last refresh.
  e->deformBuffers.clear();
  if (EffectorIsDeformed(e)) {
    EffectorMeshStep(e, kEffectorMeshBuild);
    e->deformLevel = e->meshPoints ? Level(e) : -1;
  } else {
    EffectorMeshStep(e, kEffectorMeshDrop);
    e->deformLevel = -1;
  }
  return e->deformLevel;
}

void EffectorApplyDeformers(Element* effector) {
  EffectorElement* e = EffectorRecord(effector);
  if (!e || e->deformLevel < 0 || !HasMesh(e)) return;
  EffectorMeshStep(e, kEffectorMeshReset);
  // The next level to apply. An effector at level 2 that inherits right up to the root takes 2, 1
  // and 0 and ends at -1, so a repeated call returns at once until the next refresh.
  std::int32_t n = e->deformLevel;
  const std::int32_t own = Level(e);
  if (!InheritsFromParent(e)) {
    if (!Element_HasDeformerData(e) || DeformCopy(e, e, nullptr)) n = -1;
    e->deformLevel = n;
    return;
  }
  Atlas::Matrix4 toWorld;
  Element_GetCachedMatrix6(e, &toWorld);
  Element* q = AncestorAt(e, n);
  while (q && n >= 0) {
    if (Element_HasDeformerData(q)) {
      bool done;
      if (n == own) {
        done = DeformCopy(q, e, nullptr);
      } else {
        // The effector's points in the ancestor's space.
        Atlas::Matrix4 ancestorWorld, fromWorld, matrix;
        Element_GetCachedMatrix6(q, &ancestorWorld);
        done = Atlas::MatrixInvert(ancestorWorld, fromWorld);
        if (done) {
          Atlas::MatrixMultiply(toWorld, fromWorld, matrix);
          done = DeformCopy(q, e, &matrix);
        }
      }
      if (!done) break;  // tried again from this level on the next call
    }
    // Tested after q's own deformers have run: an ancestor that does not inherit still passes on
    // its own, but those above it no longer count.
    if (!InheritsFromParent(q)) {
      n = -1;
      break;
    }
    q = Element_GetParent(q);
    --n;
  }
  e->deformLevel = n < 0 ? -1 : n;
}

// Gives the axis-aligned box around the bent points, or the plain region when there are none. If
// bending pushes a box of -50 to 50 out to 60 in x, the result spans -50 to 60 there.
void EffectorRegionInUse(Element* effector, RegionBox* out) {
  EffectorElement* e = EffectorRecord(effector);
  if (e && EffectorIsDeformed(e)) {
    // Deformed since its last refresh (a project just opened, say): the
    // mesh is made now rather than at the next edit.
    if (!e->meshPoints) EffectorRefreshGeometry(e);
    EffectorApplyDeformers(e);
    if (e->deformedPoints && e->deformedPoints->Count() > 0) {
      double lo[3], hi[3];
      e->deformedPoints->Bounds(lo, hi);
      RegionInit(out, e->kindData.boxRegion.value);
      RegionSetBox(out, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
      return;
    }
  }
  EffectorGetRegion(effector, out);
}
