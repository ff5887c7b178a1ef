/*
 * Computes the rectangles of a view window's bottom strip from its content rectangle, walking one
 * cell rightwards and placing the rest relative to it or to the right edge.
 */
#include "animator/views/view_strip_layout.h"

namespace {
constexpr int kCell = 15;
}

// This order differs from LayoutViewStrip's, where id 1 comes last instead of fifth, so match the
// two lists by id.
std::vector<std::int32_t> ViewControlIds(std::int32_t windowKind) {
  if (windowKind == 4) return {2, 3, 4, 7, 8, 5, 9, 11};
  return {6, 2, 3, 4, 1, 10, 12, 13, 14};
}

FWRect ReadoutFrame(const FWRect& r) { return FWRect(r.left - 3, r.top, r.left + 77, r.bottom); }

std::vector<StripPlace> LayoutViewStrip(std::int32_t windowKind, const FWRect& content) {
  std::vector<StripPlace> out;
  FWRect cell(content.left, content.bottom - kCell, content.left + kCell, content.bottom);
  auto place = [&](std::int32_t id) {
    out.push_back({id, cell});
    cell.Offset(kCell, 0);
  };
  if (windowKind == 4) {
    for (std::int32_t id : {2, 3, 4, 7, 8, 5, 9}) place(id);
    // Starts where the seventh cell ends, 105 right of the content's left edge.
    out.push_back({kJogControl, FWRect(cell.left, cell.top, content.right - kCell, cell.bottom)});
    return out;
  }
  for (std::int32_t id : {6, 2, 3, 4, 10}) place(id);
  // The readouts: 80 x 13 cells, the first 20 right of control 10's cell;
  // each next one starts 85 right of the frame around the previous one.
  FWRect readout(cell.left - kCell + 20, content.bottom - 13, cell.left - kCell + 100, content.bottom);
  // With content.left at 0 the readouts start at 80, 162 and 244.
  for (std::int32_t id : {12, 13, 14}) {
    out.push_back({id, readout});
    const FWRect frame = ReadoutFrame(readout);
    readout = FWRect(frame.left + 85, readout.top, frame.left + 85 + 80, readout.bottom);
  }
  out.push_back({kZoomControl, FWRect(content.right - 30, content.bottom - kCell, content.right - kCell, content.bottom)});
  return out;
}
