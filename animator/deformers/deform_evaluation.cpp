// The direct evaluator and the stream evaluator's entry.
#include "animator/deformers/deform_evaluation.h"

#include <algorithm>
#include <cmath>

#include "animator/deformers/deformer_messages.h"
#include "animator/deformers/deformer_table.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix4.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

// Carries a point, and on request a normal and a frame of directions, through a context's regions
// in list order. DeformPointDirect enters each region's space, sends the point to every admitted
// deformer and returns to object space before the next region. Directions are followed by
// deforming extra points beside the original with the same step and taking differences, which is
// why context, region, node and vertex index travel together here. The remaining functions guard
// the stream evaluator and search the element's ancestors.
struct Deformation {
  DeformerContext* context;
  DeformRegion* region;
  DeformerNode* node;
  std::int32_t vertexIndex;
  std::int32_t Deform(double p[3]) const {
    DeformerDeformBlock b;
    b.deformer = &node->record;
    b.region = &region->record;
    b.point = p;
    b.vertexIndex = vertexIndex;
    return DeformerSend(node->record.settings.kind, context, DeformMessage::kDeform, b);
  }
};

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero instead of being divided by its length.
void Normalise(double v[3]) {
  const double n = VectorLength(v);
  if (n != 0.0) VectorScale(v, 1.0 / n);
}

// The normal by two tangents of a length below 0.01 deformed beside the point.
void DeformNormal(const Deformation& d, const double before[3], const double after[3], double normal[3],
                  double scale) {
  // The first axis not parallel to the normal gives the tangent: for a normal of (1, 0, 0) the x
  // axis yields zero, so y is used. A zero normal fails on all three and is left as it was.
  static const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t[3] = {0, 0, 0};
  for (const auto& e : axes) {
    CrossProduct(e, normal, t);
    if (VectorLength(t) >= 1e-6) break;
  }
  if (VectorLength(t) < 1e-6) return;
  Normalise(t);
  double u[3];
  CrossProduct(normal, t, u);
  const double h = std::min(scale, 0.01);
  double a[3], b[3];
  // The probes start from the point before the step, since that is the input the deformer maps;
  // `after` is only the base of the differences.
  for (int k = 0; k < 3; ++k) a[k] = before[k] + h * u[k], b[k] = before[k] + h * t[k];
  d.Deform(a);
  d.Deform(b);
  double da[3], db[3], n[3];
  for (int k = 0; k < 3; ++k) da[k] = (a[k] - after[k]) / h, db[k] = (b[k] - after[k]) / h;
  // The operand order keeps the side: with nothing deformed da is u and db is t, and their product
  // is the normal that came in.
  CrossProduct(db, da, n);
  if (VectorLength(n) < 1e-6) return;
  Normalise(n);
  std::copy(n, n + 3, normal);
}

// Keeps the most deformed axis, rebuilds the others square to it.
void Reorthogonalise(Atlas::Matrix4& frame, const double reference[3][3]) {
  double rows[3][3], refs[3][3], deviation[3];
  for (int k = 0; k < 3; ++k) {
    std::copy(frame.m[k], frame.m[k] + 3, rows[k]);
    std::copy(reference[k], reference[k] + 3, refs[k]);
    Normalise(rows[k]);
    Normalise(refs[k]);
    // One minus the cosine: 0 for an unturned axis, 1 for a quarter turn, 2 for a reversed one.
    deviation[k] = 1.0 - Dot(rows[k], refs[k]);
  }
  int order[3] = {0, 1, 2};
  // Deviations of 0.1, 0.5 and 0 give the order 1, 0, 2: row 1 is kept, row 0 squared to it and
  // row 2 rebuilt. Ties keep index order.
  std::stable_sort(order, order + 3, [&](int a, int b) { return deviation[a] > deviation[b]; });
  const int L = order[0], Mi = order[1], S = order[2];
  double rs[3], rm[3];
  CrossProduct(frame.m[L], frame.m[Mi], rs);
  CrossProduct(rs, frame.m[L], rm);
  // The middle axis keeps its side by construction, but the last is a bare cross product, so its
  // sign is taken from the undeformed axis.
  if (Dot(rs, refs[S]) < 0)
    for (double& c : rs) c = -c;
  std::copy(rs, rs + 3, frame.m[S]);
  std::copy(rm, rm + 3, frame.m[Mi]);
}

void Directions(const Atlas::Matrix4& m, Atlas::Matrix4* frame, double normal[3]) {
  if (frame)
    for (int k = 0; k < 3; ++k) MatrixTransformDirection(m, frame->m[k]);
  if (normal) MatrixTransformDirection(m, normal);
}

}  // namespace

std::int32_t DeformPointDirect(DeformerContext* context, std::int32_t vertexIndex, double point[3],
                               Atlas::Matrix4* frame, double normal[3]) {
  if (frame) *frame = Atlas::Matrix4{};
  if (!context || !point || IsDeformationSuspended()) return 0;
  std::int32_t result = 0;
  // Box tests use this entry position, so a region that moves the point cannot push it into or out
  // of a later one.
  const double entered[3] = {point[0], point[1], point[2]};
  for (DeformRegion* r = context->firstRegion; r; r = r->next) {
    const DeformRegionSettings& s = r->record.settings;
    if (s.flags & kRegionOff) continue;
    double test[3] = {entered[0], entered[1], entered[2]};
    MatrixTransformPoint(s.box.fromObject, test);
    MatrixTransformPoint(s.box.fromObject, point);
    // The normal goes into region space with the point, so a turned region
    // bends it the way it bends the surface.
    Directions(s.box.fromObject, frame, normal);
    const double scale = (normal || frame) ? RegionTolerance(s.box.minimum.data(), s.box.maximum.data()) : 0.0;
    for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
      const DeformerSettings& d = n->record.settings;
      if ((d.flags & kDeformerOff) ||
          !CoordInBounds(test, s.box.minimum.data(), s.box.maximum.data(), d.flags & kDeformerBoxTests))
        continue;
      const Deformation step{context, r, n, vertexIndex};
      const double before[3] = {point[0], point[1], point[2]};
      const std::int32_t answer = step.Deform(point);
      // The last non-zero answer is kept and the directions skip this step, but later deformers
      // still run.
      if (answer != 0) {
        result = answer;
        continue;
      }
      // A box without extent gives no step to follow the surface by.
      if (scale == 0.0) continue;
      if (normal) DeformNormal(step, before, point, normal, scale);
      if (frame) {
        double reference[3][3];
        for (int k = 0; k < 3; ++k) {
          // Arms get the region's tolerance as length, so the probe stays close to the point
          // whatever length the previous step left.
          VectorSetLength(frame->m[k], scale);
          std::copy(frame->m[k], frame->m[k] + 3, reference[k]);
          double q[3] = {before[0] + frame->m[k][0], before[1] + frame->m[k][1], before[2] + frame->m[k][2]};
          step.Deform(q);
          for (int c = 0; c < 3; ++c) frame->m[k][c] = q[c] - point[c];
        }
        Reorthogonalise(*frame, reference);
      }
    }
    MatrixTransformPoint(s.box.toObject, point);
    Directions(s.box.toObject, frame, normal);
  }
  if (frame)
    for (int k = 0; k < 3; ++k) VectorSetLength(frame->m[k], 1.0);
  return result;
}

std::int32_t DeformElementIfEnabled(std::vector<std::uint8_t>* stream, std::int32_t vertexIndex, double point[3],
                                    double normal[3], double (*frame)[3]) {
  if (IsDeformationSuspended() || !stream || stream->empty()) return 0;
  return ParseDeformationData(stream->data(), stream->size(), vertexIndex, point, normal, frame);
}

bool InheritsDeformationFrom(const Element* ancestor, const Element* element) {
  for (const Element* e = element; e; e = Element_GetParent(e)) {
    // Tested before the flag, so the ancestor's own inherit bit does not matter.
    if (e == ancestor) return true;
    if (!(Element_GetHierarchyFlags(e) & kElementInheritsDeformation)) return false;
  }
  return false;
}

Element* DeformedAncestor(const Element* element) {
  // Starts at the parent: the element's own deformer data never counts.
  for (Element* e = element ? Element_GetParent(element) : nullptr; e; e = Element_GetParent(e))
    if (Element_HasDeformerData(e)) return e;
  return nullptr;
}
