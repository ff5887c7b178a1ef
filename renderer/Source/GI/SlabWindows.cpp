// The GI's slabs: consecutive slabs share q + 1 grid lines, so quads across
// a slab border see the points of both.  Before a later slab's gather pass
// the grid moves up by the lines that do not carry over.
#include "renderer/Source/GI/SlabWindows.h"

#include <algorithm>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/UMemory.h"

std::int64_t gLineShift = 0;

namespace {

void SetHeight(LRect* r) { r->height = r->bottom - r->top; }

}  // namespace

void CBufferGI::InitFirstP(GISlabWindows* w) {
  mPassId = 0;
  const std::int32_t o = std::max(1, w->oversampling), q = mQuadSize, extra = w->extraLines ? 1 : 0;
  if (w->band->top == w->frame.top) {
    *w->band = w->frame;
    w->band->bottom = std::min(w->frame.top + mNumLines - (mRowOffset + q) - extra, w->frame.bottom);
    SetHeight(w->band);
    const GIWindow& g = gGIWindow;
    *w->window = LRect{g.top, g.left, std::min(g.top + o * mNumLines, g.bottom), g.right, g.width, 0};
    SetHeight(w->window);
    mWindow = GIWindow{w->window->top, w->window->left, w->window->bottom, w->window->right, w->window->width,
                       w->window->height};
    mPreviousBottom = mWindow.top;
    return;
  }
  const LRect slab{mWindow.top, mWindow.left, mWindow.bottom, mWindow.right, mWindow.width, mWindow.height};
  w->setLineWindow(slab);
  mPreviousBottom = mWindow.bottom;
  std::int32_t top = mPreviousBottom - o * (q + 1);
  const std::int32_t bottom = std::min(top + o * mNumLines, gGIWindow.bottom);
  if (!extra) top += 1;
  w->window->top = top;
  w->window->bottom = bottom;
  SetHeight(w->window);
  mWindow.top = top;
  mWindow.bottom = bottom;
  mWindow.height = w->window->height;

  const std::int32_t oldBottom = w->band->bottom;
  w->band->top = oldBottom;
  w->band->bottom = std::min(oldBottom + mNumLines - q - 1, w->frame.bottom);
  SetHeight(w->band);

  mFirstLine = q;
  const std::int32_t d = mNumLines - q - 1;
  mRowOffset -= d;
  mLineStore.MoveDown(d);
  gLineShift += d;
  for (std::int32_t i = 0; i < d; ++i)
    std::fill(mLines[std::uint32_t(i)], mLines[std::uint32_t(i)] + mNumCols, nullptr);
  for (std::int32_t i = 0; i + d < mNumLines; ++i) std::swap(mLines[std::uint32_t(i)], mLines[std::uint32_t(i + d)]);
  // Octagons of the carried lines live in the second store: the first,
  // which served the lines now dropped, is emptied and the two change places.
  mStore[0]->FreeAll();
  std::swap(mStore[0], mStore[1]);
}

void CBufferGI::InitSecondP(GISlabWindows* w, bool gather) {
  const std::int32_t o = std::max(1, w->oversampling);
  LRect r{mWindow.top, mWindow.left, mWindow.bottom, mWindow.right, mWindow.width, mWindow.height};
  w->setLineWindow(r);
  const bool first = w->band->top == w->frame.top;
  if (gather) {
    if (!first) r.top = mPreviousBottom;
    // The shading pass's row caches and facet lists span the image only:
    // the ring of cells beyond it stays empty.
    r.top = std::max(r.top, w->image.top);
    r.bottom = std::max(r.top, std::min(r.bottom, w->image.bottom));
    r.left = w->image.left;
    r.right = w->image.right;
    r.width = w->image.width;
  } else {
    if (first) r.top += o * mRowOffset;
    r.bottom = std::min(r.bottom - o * mQuadSize + (w->extraLines ? o : 0), w->image.bottom);
    r.left = w->image.left;
    r.right = w->image.right;
    r.width = w->image.width;
  }
  SetHeight(&r);
  w->setLineWindow(r);
}
