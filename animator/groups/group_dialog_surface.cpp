// The group dialog's NURBS controls: the tessellator its method picks, and
// the test surface of check box 48, a torus of radius 100 round the z axis
// with a tube of radius 40.
#include <cmath>
#include <memory>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/surface/nurbs_tessellators.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_element.h"

namespace {

constexpr int kNet = 9;

std::unique_ptr<NURBSurfaceData> TestTorus() {
  static const double c[kNet] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
  static const double s[kNet] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
  static const double a[kNet] = {-1, -1, 0, 1, 1, 1, 0, -1, -1};
  static const double b[kNet] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  static const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  auto weight = [](int i) { return i % 2 ? std::sqrt(2.0) * 0.5 : 1.0; };
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, 2, kNet, 2, 2, kNet);
  patch->knotsU.assign(knots, knots + 12);
  patch->knotsV.assign(knots, knots + 12);
  auto points = std::make_unique<CVertexListVec<Fxyzw>>(kNet * kNet);
  for (int i = 0; i < kNet; ++i)
    for (int j = 0; j < kNet; ++j) {
      const double r = 100 + 40 * a[i];
      const double p[4] = {c[j] * r, s[j] * r, 40 * b[i], weight(i) * weight(j)};
      points->Set(i * kNet + j, p);
    }
  auto surface = std::make_unique<NURBSurfaceData>();
  surface->Clear();
  surface->AddPatch(std::move(patch), std::move(points));
  return surface;
}

}  // namespace

void GroupRetessellate(Element* group) {
  GroupElement* g = Group_Record(group);
  NURBSurfaceData* surface = g ? MeshGetSurface(g->mesh) : nullptr;
  if (!surface) return;
  std::unique_ptr<NURBTesselator> next;
  switch (g->tessellationMode) {
    case 1: next = std::make_unique<NURBTesselateControl>(); break;
    case 2:
      if (g->tessellationU < 1 || g->tessellationV < 1) return;
      next = std::make_unique<NURBTesselateUniform>(g->tessellationU, g->tessellationV);
      break;
    case 3: next = std::make_unique<NURBTesselateTrimmed>(g->tolerances[0], g->tolerances[1], g->tolerances[2]); break;
    default: return;
  }
  surface->pendingTessellator = std::move(next);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
}

bool GroupDialogTestSurface(Element* group, bool on) {
  GroupElement* g = Group_Record(group);
  if (!g || !g->mesh) return false;
  if (on) {
    if (g->mesh->overrideCopy) return false;
    g->mesh->overrideCopy = TestTorus();
    GroupRetessellate(g);
  } else {
    if (!g->mesh->overrideCopy) return false;
    // The surface data of a mesh other groups share is theirs too, and it
    // has no undo record: it stays.
    if (g->mesh->useCount > 1) return false;
    g->mesh->overrideCopy->Free();
    g->mesh->overrideCopy.reset();
  }
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
  return true;
}
