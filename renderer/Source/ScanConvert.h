#pragma once
// Row-by-row scan conversion of a screen facet within a band: one edge
// walker per polygon edge (points and lines as the squares and quadrilaterals
// that stand for them), stepped one row at a time.
#include <cstdint>

#include "renderer/Source/Facets.h"

// Sets up the walkers of the screen facet for its band; the facet supplies
// only its extended-ends flag.
void CalcEdges(const Facet* facet, ScreenFacet* screen);
void SetEdge(EdgeWalker* walker, std::int32_t bandFirstRow, double xA, double yA, double xB, double yB);
// The columns of `row` that the facet covers within the band's columns.
// Call it for every row in turn from the band's (or facet's) first row on.
bool SliceEdges(ScreenFacet* screen, std::int32_t row, std::int32_t* firstColumn, std::int32_t* lastColumn);
