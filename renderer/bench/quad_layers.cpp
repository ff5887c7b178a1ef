/*
 * Fills the global render scene with groups of quads and takes each group through clipping,
 * perspective and surface calculation, in that order, before counting its facets.
 */
#include "quad_layers.h"

#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"

void AddQuadLayers(int layers, int rows, int columns, double step, double size) {
  RenderScene& s = gRenderScene;
  for (int layer = 0; layer < layers; ++layer) {
    GroupRec* g = InitGroup(-1, nullptr, false);
    SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize);
    g->flags |= kGroupHiddenSurface;
    Facet f{};
    f.group = g;
    f.flags = 3;
    // The red byte wraps from layer 7 on: 280 becomes 24.
    f.color = ARGB{255, std::uint8_t(40 * layer), 128, 200};
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Integer halves centre the grid: 4 columns give offsets of -2 to 1 steps.
        const double x = (c - columns / 2) * step + layer * 0.013, y = (r - rows / 2) * step + layer * 0.011;
        const double z = 10 - layer * 0.3;
        const double corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        for (int k = 0; k < 4; ++k) {
          Coord* v = GetNewCoord(g);
          v->position[0] = corners[k][0];
          v->position[1] = corners[k][1];
          // Depth is linear in x, so the tilted quad stays flat.
          v->position[2] = z + corners[k][0] * 0.2;
          f.vertex[k] = v;
        }
        GetNewFacet(&f);
      }
    ClipFacets(g);
    CalcPerspective(g);
    CalcSurfaces(g);
    // Counted after clipping, so the total holds the facets the group has by then.
    s.counters.facetTotal += g->facetCount;
  }
}
