#pragma once
// The phases around a slab's mesh repair: the points' octagons make room
// for their link lists, the quads mark the points that receive light from
// the mesh, and each triangle fills the marked points inside it.
#include <cstdint>

#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/services/memory/TVector.h"

class CBufferGI;
struct CAPoint;
struct COctagon;

// A computed point whose octagon waits while its slot holds mesh links.
struct CDetachedOctagon {
  CRPoint* point;
  COctagon* octagon;
};
// Every live point not pushed yet loses its mesh marks (0x400, 0x800) and
// its octagon slot; a computed point's octagon joins the list.  A pushed
// point (0x40000) is left as it is.  False without memory (the slots are
// then untouched).
bool PushOctagons(CBufferGI* buffer, TVector<CDetachedOctagon>* detached);
// Gives every listed point its octagon back (again after a repeat).
void PopOctagons(TVector<CDetachedOctagon>* detached);
// Empties every live point's slot of the links the mesh left there, then
// gives the listed points their octagons back.
void RestorePointOctagons(CBufferGI* buffer, TVector<CDetachedOctagon>* detached);

// Marks, layer by layer, the points of the quad with top-left cell (x, y)
// that are to receive a value, and the quad-tree level bits of the
// sub-quads visited.  False without memory or when the frame is aborted.
bool MarkQuadTree(CBufferGI* buffer, std::int32_t x, std::int32_t y);
// The sub-quad (x0, y0)-(x1, y1) of a layer's (size + 1)^2 grid of points.
void MarkSubQuads(CAPoint* const* grid, std::int32_t size, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1, std::uint32_t levelBit);

// Gives the marked points inside the triangle its corners' blend.
void RenderSTria(CBufferGI* buffer, const CSPoint& a, const CSPoint& b, const CSPoint& c);

// Gives the points that are to take their light from the mesh but got none
// a value from the nearest open edges and computed points; false after a
// memory report.
bool Extrapolate(CBufferGI* buffer, CChunkArray<CREdge>* edges);

// Smooths the slab's computed points by their similar mesh neighbours; all
// new values come from the old ones.  False without memory (reported) or
// when the frame is aborted.
bool AverageEdges(CBufferGI* buffer);
// The new values of one computed point into its accumulators (glossy may
// be null).
void AveragePoint(CBufferGI* buffer, CRPoint* p, float irradiance[3], float* glossy);
