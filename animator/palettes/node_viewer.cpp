#include "animator/palettes/node_viewer.h"

#include <algorithm>

#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

constexpr std::int32_t kUnlimited = 32767;
constexpr std::size_t kMostShown = 255;

// Quotient and remainder rounded toward minus infinity: a remainder in [0, d).
// Wide sums, so that item counts up to the largest are divided whole.
std::int32_t FloorDiv(std::int32_t a, std::int32_t d) {
  return std::int32_t(a >= 0 ? a / d : -((-std::int64_t(a) + d - 1) / d));
}
std::int32_t CeilDiv(std::int32_t a, std::int32_t d) {
  return std::int32_t(a <= 0 ? -((-std::int64_t(a)) / d) : (std::int64_t(a) + d - 1) / d);
}

// The names are drawn in the interface font under the United States locale.
class ShownFont {
 public:
  explicit ShownFont(FWDrawContext& dc) : dc_(dc), old_(dc.GetFont()) {
    if (!IsNonUSLocale()) dc.SetFont(FWFontSpec{-1, 12, 0});
  }
  ~ShownFont() { dc_.SetFont(old_); }
  ShownFont(const ShownFont&) = delete;
  ShownFont& operator=(const ShownFont&) = delete;

 private:
  FWDrawContext& dc_;
  FWFontSpec old_;
};

}  // namespace

std::string NodeViewerShownName(std::string_view name) {
  if (name.size() >= 4 && name[name.size() - 4] == '.') name.remove_suffix(4);
  return std::string(name.substr(0, kMostShown));
}

TWPaletteNodeViewer::TWPaletteNodeViewer(const FWWindow* palette) {
  if (palette) content_ = palette->GetContentRect();
}

void TWPaletteNodeViewer::BeginScrollDrag(FWPoint point) {
  StartDrag(point);
  dragMoved_ = false;
}

void TWPaletteNodeViewer::NoteDragMode(FWPoint point, bool fast) {
  // Shift pressed or released during the drag: it goes on from here.
  if (dragMoved_ && fast != fastDrag_) StartDrag(point);
  fastDrag_ = fast, dragMoved_ = true;
}

void TWPaletteNodeViewer::DrawPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture,
                                      const FWRect& frame) const {
  if (picture)
    dc.DrawImage(picture, cell);
  else
    dc.EraseRect(&cell);
  dc.FrameRect(frame);
}

void TWPaletteNodeViewer::DrawItemPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture) const {
  DrawPicture(dc, cell, picture, cell);
}

void TWPaletteNodeViewer::DrawCellItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                                       const ImageBuffer* picture) const {
  if (small_) {
    DrawPicture(dc, cell, picture, cell);
    return;
  }
  if (picture)
    dc.DrawImage(picture, cell);
  else
    dc.EraseRect(&cell);
  const FWRect oldClip = dc.GetClipRect();
  FWRect clip;
  if (!content_.Intersect(oldClip, &clip)) clip = content_;
  dc.SetClipRect(&clip);
  FWRect band(cell.left, cell.bottom, cell.right, cell.bottom + geometry_.labelHeight);
  dc.EraseRect(&band);
  {
    ShownFont font(dc);
    const std::string shown = NodeViewerShownName(name);
    FWRect box = band;
    box.Inflate(-1);
    const std::int32_t width = FWGetTextWidth(dc.GetFont(), shown.c_str(), std::int32_t(shown.size()));
    if (width <= box.Width())
      dc.DrawStringCentered(box, shown, false);
    else
      dc.DrawStringInBox(box, shown);
  }
  dc.FrameRect(FWRect(cell.left, cell.top, cell.right, band.bottom));
  dc.SetClipRect(&oldClip);
}

void TWPaletteNodeViewer::DrawCellMissing(FWDrawContext& dc, const FWRect& cell) const {
  FWRect whole = cell;
  if (!small_) whole.bottom = std::int16_t(whole.bottom + geometry_.labelHeight);
  FWRect inner = whole;
  inner.Inflate(-1);
  dc.EraseRect(&inner);
  dc.FrameRect(whole);
}

void TWPaletteNodeViewer::DrawCellEmpty(FWDrawContext& dc, const FWRect& cell) const {
  FWRect whole = cell;
  if (!small_) whole.bottom = std::int16_t(whole.bottom + geometry_.labelHeight);
  dc.EraseRect(&whole);
}

// --- list and strip -------------------------------------------------------

void TWPaletteNodeViewerLine::StartDrag(FWPoint point) {
  dragPoint_ = point;
  dragItem_ = FirstVisibleItem();
  dragOffset_ = offset_;
}

bool TWPaletteNodeViewerLine::ScrollDrag(FWPoint point, bool fast) {
  NoteDragMode(point, fast);
  const std::int32_t L = CellLength(small_);
  std::int32_t first, offset;
  if (fast) {
    first = dragItem_ - (Along(point) - Along(dragPoint_)) / 4;
    offset = 0;
  } else {
    // The content follows the pointer.
    const std::int32_t b = Along(dragPoint_) + dragOffset_ - Along(point);
    first = dragItem_ + FloorDiv(b, L);
    offset = b - FloorDiv(b, L) * L;
  }
  Clamp(first, offset);
  if (first == first_ && offset == offset_) return false;
  first_ = first, offset_ = offset;
  return true;
}

void TWPaletteNodeViewerLine::Clamp(std::int32_t& first, std::int32_t& offset) const {
  if (first < 0) {
    first = 0, offset = 0;
    return;
  }
  const std::int32_t L = CellLength(small_), V = Visible();
  if (first + V + 1 < count_) return;
  // Empty space after the last item: the last item ends at the far edge.
  const std::int64_t lastEnd = Start() - offset + (std::int64_t(count_) - first) * L;
  const std::int32_t farEdge = Start() + Length();
  if (lastEnd < farEdge) {
    const std::int32_t rest = Length() % L;
    first = count_ - V - (rest ? 1 : 0);
    offset = rest ? L - rest : 0;
  }
  if (first < 0) first = 0, offset = 0;
}

bool TWPaletteNodeViewerLine::ClampScroll() {
  std::int32_t first = 0, offset = 0;
  if (Visible() - 1 < count_) first = first_, offset = offset_, Clamp(first, offset);
  const bool changed = first != first_ || offset != offset_;
  first_ = first, offset_ = offset;
  return changed;
}

bool TWPaletteNodeViewerLine::ResetScroll() {
  const bool moved = first_ != 0 || offset_ != 0;
  first_ = 0, offset_ = 0;
  return ClampScroll() || moved;
}

FWRect TWPaletteNodeViewerLine::FirstItemRect() {
  const std::int32_t p = Cell();
  FWRect r(content_.left, content_.top, content_.left + p, content_.top + p);
  if (Vertical())
    r.Offset(0, -offset_);
  else
    r.Offset(-offset_, 0);
  return r;
}

void TWPaletteNodeViewerLine::NextItemRect(FWRect& cell) {
  const std::int32_t L = CellLength(small_);
  if (Vertical())
    cell.Offset(0, L);
  else
    cell.Offset(L, 0);
}

bool TWPaletteNodeViewerLine::ItemAtPoint(FWPoint point, std::int32_t& index) const {
  const std::int32_t along = offset_ + Along(point) - Start();
  if (along < 0) return false;
  const std::int32_t i = along / CellLength(small_) + first_;
  if (i < first_ || i >= count_) return false;
  index = i;
  return true;
}

bool TWPaletteNodeViewerLine::ItemRect(std::int32_t index, FWRect& cell) const {
  if (index < first_ || index > first_ + Visible() + 1) return false;
  cell = const_cast<TWPaletteNodeViewerLine*>(this)->FirstItemRect();
  const std::int32_t d = (index - first_) * CellLength(small_);
  if (Vertical())
    cell.Offset(0, d);
  else
    cell.Offset(d, 0);
  return true;
}

void TWPaletteNodeViewerLine::SetSmall(bool small) {
  if (small == small_) return;
  offset_ = std::int32_t(std::int64_t(offset_) * CellLength(small) / CellLength(small_));
  small_ = small;
  ClampScroll();
}

TWPaletteNodeViewerList::TWPaletteNodeViewerList(const FWWindow* palette, std::int32_t labelWidth, bool small)
    : TWPaletteNodeViewerLine(palette), labelWidth_(labelWidth) {
  geometry_.smallCell = 16;
  small_ = small;
}

void TWPaletteNodeViewerList::GetSizeLimits(FWPoint extra, FWRect& limits) const {
  const std::int32_t p = Cell();
  limits.Set(extra.h + p, extra.v + p, extra.h + labelWidth_ + p + 2, kUnlimited);
}

FWPoint TWPaletteNodeViewerList::GetPreferredSize() const {
  return FWPoint(std::int16_t(3 * CellLength(small_)), std::int16_t(labelWidth_ + Cell()));
}

void TWPaletteNodeViewerList::ItemHitRect(FWRect& cell) const {
  cell.right = std::int16_t(cell.right + labelWidth_ + 2);
  cell.bottom = std::int16_t(cell.bottom + 2);
}

void TWPaletteNodeViewerList::DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                                       const ImageBuffer* picture) const {
  const FWRect separator(cell.left, cell.bottom, cell.right + labelWidth_ + 2, cell.bottom + 2);
  dc.EraseRect(&separator);
  DrawPicture(dc, cell, picture, cell);
  const FWRect column(cell.right + 2, cell.top, cell.right + labelWidth_ + 2, cell.top + CellLength(small_));
  dc.EraseRect(&column);
  const std::int32_t textHeight = small_ ? geometry_.smallTextHeight : geometry_.largeTextHeight;
  const std::int32_t top = cell.top + (cell.Height() - textHeight) / 2;
  FWRect box(cell.right + 2, top, cell.right + 2 + labelWidth_, top + textHeight);
  box.Inflate(-1);
  ShownFont font(dc);
  dc.DrawStringInBox(box, NodeViewerShownName(name));
}

void TWPaletteNodeViewerList::DrawMissingItem(FWDrawContext& dc, const FWRect& cell) const {
  const FWRect column(cell.right + 2, cell.top, cell.right + labelWidth_ + 2, cell.top + CellLength(small_));
  dc.EraseRect(&column);
  const FWRect separator(cell.left, cell.bottom, cell.right + labelWidth_ + 2, cell.bottom + 2);
  dc.EraseRect(&separator);
  dc.FrameRect(cell);
}

void TWPaletteNodeViewerList::DrawEmptyCell(FWDrawContext& dc, const FWRect& cell) const {
  const FWRect whole(cell.left, cell.top, cell.right + labelWidth_ + 2, cell.bottom + 2);
  dc.EraseRect(&whole);
}

TWPaletteNodeViewerStrip::TWPaletteNodeViewerStrip(const FWWindow* palette, bool small)
    : TWPaletteNodeViewerLine(palette) {
  small_ = small;
}

std::int32_t TWPaletteNodeViewerStrip::CellLength(bool small) const {
  if (vertical_) return small ? geometry_.stripSmallLength : geometry_.stripLargeLength;
  return small ? geometry_.smallCell : geometry_.largeCell;
}

std::int32_t TWPaletteNodeViewerStrip::Thickness() const {
  if (vertical_) return Cell();
  return small_ ? geometry_.stripSmallLength : geometry_.stripLargeLength;
}

void TWPaletteNodeViewerStrip::GetSizeLimits(FWPoint extra, FWRect& limits) const {
  if (vertical_)
    limits.Set(extra.h + Thickness(), extra.v + CellLength(small_), extra.h + Thickness(), kUnlimited);
  else
    limits.Set(extra.h + Cell(), extra.v + Thickness(), kUnlimited, extra.v + Thickness());
}

FWPoint TWPaletteNodeViewerStrip::GetPreferredSize() const {
  const std::int32_t three = 3 * CellLength(small_);
  return vertical_ ? FWPoint(std::int16_t(three), std::int16_t(Thickness()))
                   : FWPoint(std::int16_t(Thickness()), std::int16_t(three));
}

void TWPaletteNodeViewerStrip::ItemHitRect(FWRect& cell) const {
  if (!small_) cell.bottom = std::int16_t(cell.bottom + geometry_.labelHeight);
}

void TWPaletteNodeViewerStrip::DrawItemPicture(FWDrawContext& dc, const FWRect& cell,
                                               const ImageBuffer* picture) const {
  FWRect frame = cell;
  ItemHitRect(frame);
  DrawPicture(dc, cell, picture, frame);
}

void TWPaletteNodeViewerStrip::DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                                        const ImageBuffer* picture) const {
  DrawCellItem(dc, cell, name, picture);
}

// --- field ------------------------------------------------------------------

TWPaletteNodeViewerField::TWPaletteNodeViewerField(const FWWindow* palette, bool small)
    : TWPaletteNodeViewer(palette) {
  small_ = small;
}

std::int32_t TWPaletteNodeViewerField::Columns() const {
  const std::int32_t w = content_.Width();
  const std::int32_t c = wholeColumns_ ? w / CellWidth() : CeilDiv(w, CellWidth());
  // A field narrower than one cell still has a column.
  return std::max<std::int32_t>(c, 1);
}

std::int32_t TWPaletteNodeViewerField::PartialColumns() const {
  return std::max<std::int32_t>(CeilDiv(content_.Width(), CellWidth()), 1);
}

std::int32_t TWPaletteNodeViewerField::RowCount() const { return CeilDiv(count_, Columns()); }

std::int32_t TWPaletteNodeViewerField::VisibleItemCount() const {
  const std::int32_t C = Columns();
  const std::int32_t rows = wholeColumns_ ? content_.Height() / RowHeight() : CeilDiv(content_.Height(), RowHeight());
  return C * rows + C;
}

std::int32_t TWPaletteNodeViewerField::VisibleCellCount() const {
  const std::int32_t C = PartialColumns();
  return C * CeilDiv(content_.Height(), RowHeight()) + C;
}

bool TWPaletteNodeViewerField::NeedsScrolling() const {
  const std::int32_t C = Columns();
  const std::int32_t wholeCells = C * (content_.Height() / RowHeight());
  return wholeCells < count_ || content_.Width() < C * CellWidth() ||
         content_.Height() < std::int64_t(RowCount()) * RowHeight();
}

void TWPaletteNodeViewerField::StartDrag(FWPoint point) {
  dragPoint_ = point;
  dragItem_ = FirstVisibleItem();
  dragVOffset_ = vOffset_;
  dragHOffset_ = hOffset_;
}

bool TWPaletteNodeViewerField::ScrollDrag(FWPoint point, bool fast) {
  if (!NeedsScrolling()) return false;
  NoteDragMode(point, fast);
  const std::int32_t C = Columns(), RH = RowHeight();
  std::int32_t first, v, h;
  if (fast) {
    first = dragItem_ - C * ((point.v - dragPoint_.v) / 4);
    v = 0, h = 0;
  } else {
    const std::int32_t a = dragPoint_.v + dragVOffset_ - point.v;
    first = dragItem_ + C * FloorDiv(a, RH);
    v = a - FloorDiv(a, RH) * RH;
    h = std::max<std::int32_t>(dragPoint_.h + dragHOffset_ - point.h, 0);
  }
  Clamp(first, v, h);
  if (first == first_ && v == vOffset_ && h == hOffset_) return false;
  first_ = first, vOffset_ = v, hOffset_ = h;
  return true;
}

void TWPaletteNodeViewerField::Clamp(std::int32_t& first, std::int32_t& v, std::int32_t& h) const {
  const std::int32_t C = Columns(), RH = RowHeight(), H = content_.Height();
  if (first < 0) first = 0, v = 0;
  if (wholeColumns_) first -= first % C;
  const std::int32_t rows = RowCount();
  if (std::int64_t(rows) * RH <= H) {
    first = 0, v = 0;
  } else {
    // The last row ends at the content's bottom, no higher.
    const std::int64_t lastEnd = -v + (std::int64_t(rows) - first / C) * RH;
    if (lastEnd < H) {
      const std::int32_t shownRows = CeilDiv(H, RH);
      first = std::int32_t(std::min<std::int64_t>(std::int64_t(rows - shownRows) * C, count_));
      v = shownRows * RH - H;
      if (first < 0) first = 0, v = 0;
    }
  }
  const std::int32_t gridWidth = C * CellWidth();
  h = gridWidth > content_.Width() ? std::clamp<std::int32_t>(h, 0, gridWidth - content_.Width()) : 0;
}

bool TWPaletteNodeViewerField::ClampScroll() {
  std::int32_t first = first_, v = vOffset_, h = hOffset_;
  Clamp(first, v, h);
  bool changed = first != first_ || v != vOffset_ || h != hOffset_;
  first_ = first, vOffset_ = v, hOffset_ = h;
  if (Columns() != lastColumns_) {
    lastColumns_ = Columns();
    changed = true;
  }
  return changed;
}

bool TWPaletteNodeViewerField::ResetScroll() {
  const bool moved = first_ != 0 || vOffset_ != 0 || hOffset_ != 0;
  first_ = 0, vOffset_ = 0, hOffset_ = 0;
  return ClampScroll() || moved;
}

void TWPaletteNodeViewerField::GetSizeLimits(FWPoint extra, FWRect& limits) const {
  limits.Set(extra.h + CellWidth(), extra.v + RowHeight(), kUnlimited, kUnlimited);
}

FWPoint TWPaletteNodeViewerField::GetPreferredSize() const {
  return FWPoint(std::int16_t(3 * RowHeight()), std::int16_t(3 * CellWidth()));
}

void TWPaletteNodeViewerField::DrawItemPicture(FWDrawContext& dc, const FWRect& cell,
                                               const ImageBuffer* picture) const {
  FWRect frame = cell;
  ItemHitRect(frame);
  DrawPicture(dc, cell, picture, frame);
}

FWRect TWPaletteNodeViewerField::FirstItemRect() {
  column_ = 0;
  const std::int32_t left = content_.left - hOffset_, top = content_.top - vOffset_;
  return FWRect(left, top, left + CellWidth(), top + CellWidth());
}

void TWPaletteNodeViewerField::Wrap(FWRect& cell, std::int32_t columns) {
  ++column_;
  if (column_ < columns) {
    cell.Offset(CellWidth(), 0);
    return;
  }
  const std::int32_t left = content_.left - hOffset_;
  cell.Offset(left - cell.left, RowHeight());
  column_ = 0;
}

void TWPaletteNodeViewerField::NextItemRect(FWRect& cell) { Wrap(cell, Columns()); }

bool TWPaletteNodeViewerField::AdvanceItemRect(FWRect& cell) {
  Wrap(cell, PartialColumns());
  return column_ < Columns();
}

void TWPaletteNodeViewerField::ItemHitRect(FWRect& cell) const {
  if (!small_) cell.bottom = std::int16_t(cell.bottom + geometry_.labelHeight);
}

bool TWPaletteNodeViewerField::ItemAtPoint(FWPoint point, std::int32_t& index) const {
  const std::int32_t x = point.h + hOffset_ - content_.left, y = vOffset_ + point.v - content_.top;
  if (x < 0 || y < 0) return false;
  const std::int32_t C = Columns(), column = x / CellWidth();
  // A partial column past the grid holds no item.
  if (column >= C) return false;
  const std::int32_t i = column + C * (y / RowHeight()) + first_;
  if (i < first_ || i >= count_) return false;
  index = i;
  return true;
}

bool TWPaletteNodeViewerField::ItemRect(std::int32_t index, FWRect& cell) const {
  if (index < first_ || index > first_ + VisibleItemCount()) return false;
  const std::int32_t C = Columns();
  const std::int32_t left = content_.left - hOffset_ + ((index - first_) % C) * CellWidth();
  const std::int32_t top = content_.top - vOffset_ + ((index - first_) / C) * RowHeight();
  cell = FWRect(left, top, left + CellWidth(), top + CellWidth());
  return true;
}

void TWPaletteNodeViewerField::SetSmall(bool small) {
  if (small == small_) return;
  const std::int32_t oldRow = RowHeight(), oldWidth = CellWidth();
  small_ = small;
  vOffset_ = std::int32_t(std::int64_t(vOffset_) * RowHeight() / oldRow);
  hOffset_ = std::int32_t(std::int64_t(hOffset_) * CellWidth() / oldWidth);
  ClampScroll();
}
