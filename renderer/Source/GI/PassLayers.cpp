// The gather pass whose points are current: its points come to the front
// of the cell lists they share with the points of other passes.
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/PointGI.h"

namespace {

std::uint32_t PassOf(const CAPoint* a) { return a->flags & 0xFF; }

// Moves the first run of points of the pass to the front, in its order.
void RunToFront(CRPoint** cell, std::uint32_t id) {
  CAPoint* head = *cell;
  if (!IsPointLink(head) || PassOf(head) == id) return;
  CAPoint* before = head;
  while (IsPointLink(before->link) && PassOf(before->link) != id) before = before->link;
  if (!IsPointLink(before->link)) return;
  CAPoint* first = before->link;
  CAPoint* last = first;
  while (IsPointLink(last->link) && PassOf(last->link) == id) last = last->link;
  before->link = last->link;
  last->link = head;
  *cell = static_cast<CRPoint*>(first);
}

}  // namespace

void CBufferGI::SetActLayer(std::int32_t id, bool all) {
  mPassId = id;
  std::int32_t lines = mNumLines;
  if (!all) {
    if (mWindow.top == gGIWindow.top) return;
    lines = mQuadSize + 1;
  }
  lines = std::min<std::int32_t>(lines, std::int32_t(mLines.Count()));
  for (std::int32_t y = 0; y < lines; ++y)
    for (std::int32_t x = 0; x < mNumCols; ++x) RunToFront(&mLines[std::uint32_t(y)][x], std::uint32_t(id) & 0xFF);
}
