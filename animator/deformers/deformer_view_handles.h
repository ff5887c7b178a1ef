#pragma once
// The deformation regions and the current deformer's handles in a 3-D view:
// each region drawn as its lattice, as built and as deformed, and picked on
// the box round its deformed lattice; the deformer draws and picks its own
// handles ('DDRW', 'DPCK').  Matrices carry row vectors; a null one is the
// identity.
#include <cstdint>

#include "animator/deformers/deformer_records.h"
#include "base/fw_rect.h"

class GeometryDrawer;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

// What a pick answers: nothing, a region, or handle n of the deformer as
// kDeformerPickHandle + n.
constexpr std::int32_t kDeformerPickNone = 0, kDeformerPickRegion = 102, kDeformerPickHandle = 1000;

struct DeformerPick {
  DeformRegion* region = nullptr;
  DeformerNode* deformer = nullptr;
};

// `matrix` carries the element's space to the world.  The selected region
// shows its lattice as built too, and its deformed one in another colour.
// False when the drawer's interrupt stopped the drawing.
bool DrawRegionLattice(DeformRegion* region, ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* matrix,
                       bool selected);
// The current region selected, the others too with show-all-regions on;
// then the current deformer's handles.
bool DrawDeformers(DeformerContext* context, DeformRegion* region, DeformerNode* deformer, ViewRecord* view,
                   GeometryDrawer* drawer, const Atlas::Matrix4* matrix);

// These take the region's space to the world in `matrix`.
std::int32_t PickDeformerHandle(DeformerContext* context, DeformRegion* region, DeformerNode* deformer,
                                ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* matrix, FWPoint mouse);
bool PickRegion(DeformerContext* context, DeformRegion* region, ViewRecord* view, GeometryDrawer* drawer,
                const Atlas::Matrix4* matrix, FWPoint mouse);

// The selection as a hint: its region and deformer only.  Without a region
// every region's deformers in order, each its handles before its region;
// the first hit names region and deformer.  `matrix` carries the element's
// space to the world.
std::int32_t PickInContext(DeformerPick* result, DeformerContext* context, DeformRegion* region,
                           DeformerNode* deformer, ViewRecord* view, GeometryDrawer* drawer,
                           const Atlas::Matrix4* matrix, FWPoint mouse);
std::int32_t PickInContextIfAny(DeformerPick* result, DeformerContext* context, DeformRegion* region,
                                DeformerNode* deformer, ViewRecord* view, GeometryDrawer* drawer,
                                const Atlas::Matrix4* matrix, FWPoint mouse);

// The region's space to the world: its region matrix, then `matrix`.
Atlas::Matrix4 DeformRegionToWorld(const DeformRegion& region, const Atlas::Matrix4* matrix);
