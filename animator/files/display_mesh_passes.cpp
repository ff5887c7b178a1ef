/*
 * Runs skin, morph and deformer passes in place over a mesh's vertex and normal lists. Each pass
 * fetches its service at the call, copies an entry out as doubles, hands it to the service and
 * stores the result at the same index. The skin and deformer passes apply the given matrix before
 * their work, the morph passes after it, and the deformer pass also takes the lists back through
 * the inverse. A pass that returns early leaves the lists as they were, matrix included.
 */
#include "animator/files/display_mesh_passes.h"

#include <cmath>

#include "animator/deformers/mesh_deform_services.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"
#include "base/user_hooks.h"

namespace {

// Passed to Morph_NewEvaluator to say which list is being morphed. The mode argument of
// MeshApplyMorphPoints goes into the same parameter, so its callers use the same numbering.
constexpr int kMorphVertices = 2;
constexpr int kMorphNormals = 3;
constexpr int kMorphNormalsAlternate = 4;

// v[3] is neither read nor changed, so the fourth value Get delivered goes back to Set as it came.
void TransformPoint(double v[4], const Atlas::Matrix4& m) {
  Atlas::Vector3 p{v[0], v[1], v[2]};
  p.TransformPoint(m);
  v[0] = p.x, v[1] = p.y, v[2] = p.z;
}

void TransformDirection(double v[4], const Atlas::Matrix4& normalMatrix) {
  Atlas::Vector3 d{v[0], v[1], v[2]};
  d.TransformDirection(normalMatrix);
  v[0] = d.x, v[1] = d.y, v[2] = d.z;
}

void TransformList(VertexList* list, const Atlas::Matrix4& m, bool asNormals) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    double v[4];
    list->Get(i, v);
    if (asNormals) TransformDirection(v, m);
    else TransformPoint(v, m);
    list->Set(i, v);
  }
}

// Vertices by the matrix, normals by its normal matrix.
void TransformLists(const Atlas::Matrix4& m, VertexList* vertices, VertexList* normals) {
  TransformList(vertices, m, false);
  if (!normals) return;
  Atlas::Matrix4 normalMatrix;
  // When no normal matrix can be made the normals keep their values, although the vertices have
  // already moved.
  if (Atlas::MatrixNormalMatrix(m, normalMatrix)) TransformList(normals, normalMatrix, true);
}

// Four-float lists pass their four values, the others three and 1.
void MorphList(MorphPointEvaluator& evaluator, VertexList* list) {
  // The element size is in bytes: 16 is four floats of 4 bytes.
  const bool four = list->ElementSize() == 16;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    AnimateBusyCursor();
    double v[4];
    list->Get(i, v);
    if (!four) v[3] = 1;
    evaluator.Evaluate(i, v);
    list->Set(i, v);
  }
}

// True means that there was a list and a weight other than 0, not that a point moved: a kind for
// which no evaluator is made is passed over and the result is still true. The callers apply their
// matrix on that result.
bool Morph(Element* owner, Element* element, bool normalMode4, double weight, VertexList* vertices,
           VertexList* normals) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms || weight == 0 || !vertices) return false;
  if (auto evaluator = deforms->Morph_NewEvaluator(owner, element, kMorphVertices, vertices, weight))
    MorphList(*evaluator, vertices);
  if (normals)
    if (auto evaluator = deforms->Morph_NewEvaluator(owner, element,
                                                     normalMode4 ? kMorphNormalsAlternate : kMorphNormals,
                                                     normals, weight))
      MorphList(*evaluator, normals);
  return true;
}

}  // namespace

// True also when there is nothing to do, a missing element or list included, where MeshApplySkin
// answers false. This pass works with the second bone table.
bool MeshApplySkinPoints(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices) {
  SkinServices* skins = Skins::Get();
  if (!skins || !element || !vertices || !skins->Skin_HasBoneTable(element, 2)) return true;
  skins->Skin_Prepare(element);
  if (matrix) TransformList(vertices, *matrix, false);
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    AnimateBusyCursor();
    double v[4];
    vertices->Get(i, v);
    skins->BoneWeightTransform(element, 2, i, v);
    vertices->Set(i, v);
  }
  return true;
}

bool MeshApplySkin(Element* element, const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals) {
  if (!element || !vertices) return false;
  SkinServices* skins = Skins::Get();
  if (!skins || !skins->Skin_HasBoneTable(element, 1)) return true;
  // Prepared once for the whole list, ahead of the first weighted point, and not at all for an
  // element without a bone table.
  skins->Skin_Prepare(element);
  // A group with an attachment record follows the second table, normals too.
  const bool attached = Atlas::ObjectNodeKind(element) == kKindGroup && !element->attachments.empty();
  const int table = attached ? 2 : 1;
  if (matrix) TransformLists(*matrix, vertices, normals);
  // Both lists are read at the same index, so the normals take part only if they reach as far as
  // the vertices. With 8 vertices and 6 normals, the bones move the vertices alone.
  const bool withNormals = attached && normals && normals->Count() >= vertices->Count();
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    AnimateBusyCursor();
    double v[4];
    vertices->Get(i, v);
    if (withNormals) {
      double n[4];
      normals->Get(i, n);
      skins->BoneWeightTransformNormals(element, table, i, v, n);
      normals->Set(i, n);
    } else {
      skins->BoneWeightTransform(element, table, i, v);
    }
    vertices->Set(i, v);
  }
  return true;
}

bool MeshApplyMorphPoints(Element* owner, Element* element, std::int32_t mode, const Atlas::Matrix4* matrix,
                          VertexList* vertices) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms || !vertices) return false;
  const double weight = deforms->Morph_CurrentWeight(element);
  if (weight == 0) return false;
  if (auto evaluator = deforms->Morph_NewEvaluator(owner, element, mode, vertices, weight))
    MorphList(*evaluator, vertices);
  // The matrix follows the morph, so the evaluator sees the points in the list's own space.
  if (matrix) TransformList(vertices, *matrix, false);
  return true;
}

bool MeshApplyMorph(Element* owner, Element* element, bool normalMode4, const Atlas::Matrix4* matrix,
                    VertexList* vertices, VertexList* normals) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms) return false;
  // On false the matrix is skipped as well, so the lists are still in their own space.
  if (!Morph(owner, element, normalMode4, deforms->Morph_CurrentWeight(element), vertices, normals)) return false;
  if (matrix) TransformLists(*matrix, vertices, normals);
  return true;
}

bool MeshApplyMorphNormalized(Element* owner, Element* element, bool normalMode4, const double* time,
                              const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals,
                              Atlas::Extent* bounds) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms) return false;
  const double weight = time ? deforms->Morph_WeightAt(element, *time) : deforms->Morph_StandingWeight(element);
  if (!Morph(owner, element, normalMode4, weight, vertices, normals)) return false;
  if (normals)
    for (std::int32_t i = 0; i < normals->Count(); ++i) {
      double n[4];
      normals->Get(i, n);
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A normal of length 0 is stored back unchanged, which avoids a division by 0. Otherwise (0,
      // 3, 4) has length 5 and becomes (0, 0.6, 0.8).
      if (length > 0)
        for (int k = 0; k < 3; ++k) n[k] /= length;
      normals->Set(i, n);
    }
  // Measured before the matrix is applied, so the bounds are in the list's own space. An empty
  // list adds nothing.
  if (bounds && vertices->Count() > 0) {
    double lo[3], hi[3];
    VertexListBounds(vertices, lo, hi);
    bounds->Add(lo[0], lo[1], lo[2]);
    bounds->Add(hi[0], hi[1], hi[2]);
  }
  if (matrix) TransformLists(*matrix, vertices, normals);
  return true;
}

bool MeshApplyDeformers(DeformerContext* deformers, std::int32_t mode, DeformerContext* context, Element* target,
                        const Atlas::Matrix4* matrix, VertexList* vertices, VertexList* normals) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms || !vertices || !deforms->Deformers_HasEntries(deformers)) return true;
  if (matrix) TransformLists(*matrix, vertices, normals);
  bool ok = true;
  for (std::int32_t i = 0; i < vertices->Count() && ok; ++i) {
    AnimateBusyCursor();
    // A vertex without a normal of its own is deformed with this zero direction, and the result
    // for n is dropped.
    double v[4], n[4] = {0, 0, 0, 1};
    vertices->Get(i, v);
    const bool withNormal = normals && i < normals->Count();
    if (withNormal) normals->Get(i, n);
    ok = deforms->DeformPointDirect(deformers, context, target, mode, i, v, n);
    // The first failure ends the loop. Entries before it keep their deformed values, and the lists
    // still go through the inverse below.
    if (!ok) break;
    // One call stores one kind of result: mode 2 keeps the normal and drops the moved point, other
    // modes the reverse. Deforming both takes two calls, and a points pass run first would give
    // the normals pass positions that have already moved.
    if (mode == 2) {
      if (withNormal) normals->Set(i, n);
    } else {
      vertices->Set(i, v);
    }
  }
  if (matrix) {
    Atlas::Matrix4 inverse;
    if (Atlas::MatrixInvert(*matrix, inverse)) TransformLists(inverse, vertices, normals);
  }
  return ok;
}

void MeshDeformPoints(DeformerContext* deformers, VertexList* vertices) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms || !vertices) return;
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    double v[4];
    vertices->Get(i, v);
    deforms->DeformElementIfEnabled(deformers, v, nullptr);
    vertices->Set(i, v);
  }
}

// Each normal is deformed with its vertex's position as reference, and the vertices are not
// written. Running MeshDeformPoints first would therefore change the positions used here. The
// shorter list sets how many are done.
void MeshDeformNormals(DeformerContext* deformers, VertexList* vertices, VertexList* normals) {
  MeshDeformServices* deforms = MeshDeforms::Get();
  if (!deforms || !vertices || !normals) return;
  for (std::int32_t i = 0; i < vertices->Count() && i < normals->Count(); ++i) {
    double v[4], n[4];
    vertices->Get(i, v);
    normals->Get(i, n);
    deforms->DeformElementIfEnabled(deformers, n, v);
    normals->Set(i, n);
  }
}
