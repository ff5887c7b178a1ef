#pragma once
// The phases of a slab's GI evaluation that follow the grid points' rays:
// the quads, their triangulation and mesh repair, and the dense averaging of
// the smallest sample area.
#include <cstdint>

#include "renderer/services/memory/TVector.h"

class CBufferGI;
struct CAPoint;

// A cell of the grid: column and row.
struct CellGI {
  std::int32_t x, y;
};

// Empties the layer slots of the slab's new lines before any point of
// them is computed.
void ClearNewLineLayers(CBufferGI* buffer);
// The averaging of the 1 x 1 sample area; false on cancel or without memory.
bool AverageDense(CBufferGI* buffer);
// Evaluates the quad whose top-left cell is (x, y); border > 0 adds the
// border points.  False stops the frame.
bool EvalQuad(CBufferGI* buffer, std::int32_t x, std::int32_t y, std::int32_t border);
// Triangulates the quad whose top-left cell is (x, y).
bool ExecDelaunay(CBufferGI* buffer, std::int32_t x, std::int32_t y);
// Repairs the slab's mesh over the quad corners and runs the phases that
// depend on it; false stops the frame.
bool FixREdges(CBufferGI* buffer, const TVector<CellGI>& quads);
// The quad phases the evaluation calls; tests put recorders in their place.
struct QuadPhasesGI {
  bool (*evalQuad)(CBufferGI*, std::int32_t, std::int32_t, std::int32_t);
  bool (*execDelaunay)(CBufferGI*, std::int32_t, std::int32_t);
  bool (*fixREdges)(CBufferGI*, const TVector<CellGI>&) = FixREdges;
};
extern QuadPhasesGI gQuadPhasesGI;
// Whether the edge from P at grid position (x, y) to Q at (qx, qy) lies in
// one layer of the cell of the given size that holds it: 1 the same layer,
// -1 another or none, 0 when the edge spans more than one cell.  The third
// position decides the side of an edge on a cell border.
std::int32_t SameLayerInCell(CBufferGI* buffer, const CAPoint* p, std::int32_t x, std::int32_t y,
                                         const CAPoint* q, std::int32_t qx, std::int32_t qy, std::int32_t lastColumn,
                                         std::int32_t lastLine, std::int32_t quadSize);
