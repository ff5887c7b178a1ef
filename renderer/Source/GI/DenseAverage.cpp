// The 1 x 1 sample area computes every point by rays; the averaging evens
// out their independent ray noise with the best matching points of the
// eight cells around.  Results wait in side arrays until every point has
// read its neighbours, so the visiting order changes nothing.
#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/memory/ChunkArray.h"

namespace {

struct Triple {
  float c[3];
};

bool HasLight(const CAPoint* a) { return !(a->flags & kPointRemoved) && (a->flags & (kPointComputed | kPointMeshMarked)); }

// Visits the points with light of the slab's cells, column by column, one
// progress step a cell; false on cancel or when f fails.
template <class F>
bool Sweep(CBufferGI& b, F f) {
  for (std::int32_t x = 0; x < b.mNumCols; ++x) {
    for (std::int32_t y = b.mFirstLine; y < b.mNumLines; ++y) {
      if (UEAborted()) return false;
      b.UpdateCalcPhase(1);
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
        if (HasLight(a) && !f(static_cast<CRPoint*>(a), x, y)) return false;
    }
  }
  return true;
}

}  // namespace

bool AverageDense(CBufferGI* buffer) {
  CBufferGI& b = *buffer;
  const bool glossy = gGlossyGI;
  CChunkArray<Triple> light, gloss;
  b.BeginCalcPhase(10, b.mNumCols * b.mNumLines * 2);
  const bool averaged = Sweep(b, [&](CRPoint* p, std::int32_t x, std::int32_t y) {
    p->layers = light.Count();
    Triple* sum = light.Alloc();
    if (!sum) return GIMemoryError(-2, 171) != 0;
    Triple* glossSum = nullptr;
    if (glossy && !(glossSum = gloss.Alloc())) return GIMemoryError(-2, 172) != 0;
    double t = 1, s[3], g[3] = {};
    for (int k = 0; k < 3; ++k) s[k] = p->irradiance[k];
    if (glossy)
      for (int k = 0; k < 3; ++k) g[k] = GlossyColour(p)[k];
    for (std::int32_t j = std::max(y - 1, b.mFirstLine); j <= std::min(y + 1, b.mNumLines - 1); ++j)
      for (std::int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, b.mNumCols - 1); ++i) {
        if (i == x && j == y) continue;
        double weight = 0.5;
        const CRPoint* q = Lookup(p, b.mLines[std::uint32_t(j)][i], &weight, nullptr, nullptr, kPointComputed);
        const double w = (weight - 0.5) * 2;
        if (!q || !(w > 0)) continue;
        for (int k = 0; k < 3; ++k) s[k] += w * q->irradiance[k];
        if (glossy)
          for (int k = 0; k < 3; ++k) g[k] += w * GlossyColour(q)[k];
        t += w;
      }
    for (int k = 0; k < 3; ++k) sum->c[k] = float(s[k] / t);
    if (glossSum)
      for (int k = 0; k < 3; ++k) glossSum->c[k] = float(g[k] / t);
    return true;
  });
  if (!averaged) return false;
  return Sweep(b, [&](CRPoint* p, std::int32_t, std::int32_t) {
    for (int k = 0; k < 3; ++k) p->irradiance[k] = light[p->layers].c[k];
    if (glossy)
      for (int k = 0; k < 3; ++k) GlossyColour(p)[k] = gloss[p->layers].c[k];
    return true;
  });
}
