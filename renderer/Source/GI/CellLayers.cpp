// The layer slots of grid points toward a cell, the layer test of a mesh
// edge inside one cell, and the clearing of the layers of a slab's new
// lines before its quads number them.
#include "renderer/Source/GI/CellLayers.h"

#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"

std::int32_t ReadSlotGI(std::int32_t x, std::int32_t y, std::int32_t cellX, std::int32_t cellY, std::int32_t size) {
  const bool left = x == cellX, top = y == cellY, right = x == cellX + size, bottom = y == cellY + size;
  if (left && top) return 2;
  if (left && bottom) return 1;
  if (right && top) return 3;
  if (right && bottom) return 0;
  if (left || top) return 2;
  return 0;
}

std::uint16_t GICellTest::GetLayer(const CAPoint* p) const {
  if (!Inside()) return 0;
  return ::GetLayer(p, ReadSlotGI(x, y, cellX, cellY, size));
}

bool GICellTest::Matches(const CAPoint* p) const {
  if (!Inside()) return layer == 0;
  return ::GetLayer(p, ReadSlotGI(x, y, cellX, cellY, size)) == layer;
}

bool GICellTest::SetLayer(CAPoint* p, std::uint16_t value) const {
  if (!Inside()) return true;
  const bool left = x == cellX, top = y == cellY, right = x == cellX + size, bottom = y == cellY + size;
  if ((left || right) && (top || bottom)) return ::SetLayer(p, ReadSlotGI(x, y, cellX, cellY, size), value);
  if (left) return ::SetLayer(p, 1, 2, value);
  if (top) return ::SetLayer(p, 2, 3, value);
  if (bottom) return ::SetLayer(p, 0, 1, value);
  if (right) return ::SetLayer(p, 0, 3, value);
  return ::SetLayer(p, 0, value);
}

namespace {

// The cell along one axis that holds the edge from a to c: its smaller
// coordinate, or false when the edge spans more than one cell.  An edge on
// a cell border with the third position on it takes the cell on the
// smaller side.
bool CellOf(std::int32_t a, std::int32_t c, std::int32_t e, std::int32_t g, std::int32_t* h) {
  *h = g * (std::min(a, c) / g);
  if (a == c && c == e) {
    *h -= g;
    return true;
  }
  return *h + g >= std::max(a, c);
}

}  // namespace

std::int32_t SameLayerInCell(CBufferGI*, const CAPoint* p, std::int32_t a, std::int32_t b, const CAPoint* q,
                             std::int32_t c, std::int32_t d, std::int32_t e, std::int32_t f, std::int32_t g) {
  if (g <= 0) return 0;
  std::int32_t h = 0, l = 0;
  if (!CellOf(a, c, e, g, &h) || !CellOf(b, d, f, g, &l)) return 0;
  GICellTest at;
  at.Init(a, b, h, l, g);
  const std::uint16_t o = at.GetLayer(p);
  if (o == 0) return -1;
  at.Init(c, d, h, l, g);
  if (!at.Inside()) return -1;
  return at.GetLayer(q) == o ? 1 : -1;
}

void ClearNewLineLayers(CBufferGI* buffer) {
  CBufferGI& b = *buffer;
  const std::int32_t first = b.mFirstLine == 0 ? 0 : b.mFirstLine + 1;
  for (std::int32_t y = first; y < b.mNumLines; ++y) {
    CRPoint** cells = b.mLines[std::uint32_t(y)];
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (CAPoint* a = cells[x]; IsPointLink(a); a = a->link)
        if (!(a->flags & kPointRemoved)) {
          a->layers = 0;
          a->flags &= ~kPointLayerIndex;
        }
  }
}
