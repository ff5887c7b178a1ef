/*
 * Finds a mirror's plane by sending three corners of a local z = 0 square through a matrix and
 * fitting a plane to them, once in world space for the reflection and once in view space for the
 * clip plane. The outputs are written only on success. Hiding and showing work on element flags
 * instead: bit 29 is the state switched, bit 20 the saved copy.
 */
#include "animator/handoff/mirror_view.h"

#include <cmath>

#include "animator/materials/map_render_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "base/math/line_geometry.h"
#include "base/math/vector3.h"

namespace {

bool FitPlane(const Atlas::Matrix4& m, const double (&points)[3][2], Atlas::Vector3* normal, double* d) {
  Atlas::Vector3 p[3];
  for (int i = 0; i < 3; ++i) Atlas::Vector3TransformedPoint(p[i], Atlas::Vector3(points[i][0], points[i][1], 0), m);
  return Atlas::PlaneFromPoints(p[0], p[1], p[2], *normal, *d);
}

void ForBranch(Element* element, void (*visit)(Element*)) {
  for (Atlas::ObjectNode* c = Atlas::ObjectNodeFirstChild(element); c; c = Atlas::ObjectNodeNextSibling(c)) {
    visit(static_cast<Element*>(c));
    ForBranch(static_cast<Element*>(c), visit);
  }
}

}  // namespace

bool ComputeMirrorViewFromPlane(const Atlas::Matrix4& plane, const Atlas::Matrix4& view, Atlas::Matrix4* mirror,
                                double clipPlane[3]) {
  Atlas::Vector3 n;
  double d = 0;
  if (!FitPlane(plane, {{-1, -1}, {1, -1}, {1, 1}}, &n, &d)) return false;
  // Turning the normal onto z, flipping z and turning back is the reflection
  // across the normal; built directly, no arc cosine can leave its domain.
  const double v[3] = {n.x, n.y, n.z};
  Atlas::Matrix4 reflection;
  // The formula needs a unit normal. With (0, 0, 1) the diagonal becomes 1, 1, -1 and the rest 0.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) reflection.m[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * v[r] * v[c];

  Atlas::Matrix4 planeView;
  Atlas::Matrix4::Multiply(planeView, plane, view);
  Atlas::Vector3 nv;
  double dv = 0;
  // These corners wind the other way from the first fit, which can flip the normal. Neither result
  // depends on its sign: the reflection uses products of two components, the clip plane quotients.
  if (!FitPlane(planeView, {{-1, -1}, {-1, 1}, {1, 1}}, &nv, &dv)) return false;
  // Seen edge-on (a unit normal without z, up to rounding): the plane has no
  // z for the points of the image.
  if (std::fabs(nv.z) < 1e-12) return false;
  // Solves n . p + d = 0 for z. With nv = (0, 0.6, 0.8) and dv = -4 this gives z = -0.75 y + 5.
  clipPlane[0] = -nv.x / nv.z;
  clipPlane[1] = -nv.y / nv.z;
  clipPlane[2] = -dv / nv.z;
  *mirror = reflection;
  return true;
}

bool ComputeMirrorView(const Element* group, const Atlas::ObjectNode* map, double time, const Atlas::Matrix4& view,
                       Atlas::Matrix4* mirror, double clipPlane[3]) {
  MapRenderServices* maps = MapRender::Get();
  Atlas::Matrix4 mapMatrix, world, plane;
  if (!maps || !maps->MapRecordRelativeMatrix(map, group, time, &mapMatrix)) return false;
  Element_GetWorldMatrix(group, &world);
  Atlas::Matrix4::Multiply(plane, mapMatrix, world);
  return ComputeMirrorViewFromPlane(plane, view, mirror, clipPlane);
}

// Pair each call with ShowMirrorGroup: a second hide in between would save the already cleared bit
// 29 over the children's real state. The group's own state is not saved; showing always sets it.
void HideMirrorGroup(Element* group) {
  if (!group) return;
  Element_SetFlagBit29(group, false);
  ForBranch(group, [](Element* e) {
    Element_SetFlagBit20(e, Element_FlagBit29(e));
    Element_SetFlagBit29(e, false);
  });
}

void ShowMirrorGroup(Element* group) {
  if (!group) return;
  Element_SetFlagBit29(group, true);
  ForBranch(group, [](Element* e) { Element_SetFlagBit29(e, Element_FlagBit20(e)); });
}
