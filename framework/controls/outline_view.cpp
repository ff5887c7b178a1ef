#include "framework/controls/outline_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/ticks.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_context.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

// The images every outline view of the process shares, held from the first
// outline view's construction to the last one's end.
constexpr std::array<std::int32_t, 8> kSharedImageIds = {710, 711, 712, 713, 714, 720, 721, 722};
std::array<DiskImage*, 8> sharedImages{};
int outlineViews = 0;

FWColor Standard(int n) { return FWGetStandardColor(n); }

}  // namespace

FWOutlineView::FWOutlineView() {
  hScroller_ = new Scroller;
  vScroller_ = new Scroller;
  if (outlineViews++ == 0)
    for (std::size_t i = 0; i < sharedImages.size(); ++i)
      sharedImages[i] = DiskImage::Acquire(kSharedImageIds[i], Atlas::MakeFourCC("argb"));
}

FWOutlineView::~FWOutlineView() {
  delete hScroller_;
  delete vScroller_;
  delete editor_;
  if (--outlineViews == 0)
    for (DiskImage*& image : sharedImages) {
      DiskImage::Release(image);
      image = nullptr;
    }
}

ImageBuffer* FWOutlineView::GetImage(std::int32_t index) {
  return index >= 0 && index < 8 ? sharedImages[std::size_t(index)] : nullptr;
}

void FWOutlineView::Init(FWWindow* window, const FWRect& frame, std::uint32_t flags) {
  SetWindow(window);
  TakeFocusSlot();
  hScroller_->Create(window, nullptr);
  vScroller_->Create(window, nullptr);
  FWView::SetFrame(frame);
  flags_ = flags;
  hScroller_->SetFrame(HorizontalScrollerRect());
  vScroller_->SetFrame(VerticalScrollerRect());
  ResizeRowCache();
  RebuildRows();
}

void FWOutlineView::SetRoot(FWViewableNode* node) {
  EndEdit(false);
  root_ = node;
  widest_ = 0;
  if (hScroller_) {
    hScroller_->value = 0;
    hScroller_->SetRange(0, 0);
  }
  ResizeRowCache();
  RebuildRows();
  if (IsShown() && IsVisible()) Invalidate();
}

void FWOutlineView::Relayout() {
  ResizeRowCache();
  RebuildRows();
  if (IsShown() && IsVisible()) Invalidate();
}

void FWOutlineView::InsertNode(FWViewableNode* node, FWViewableNode* sibling, FWViewableNode* parent, bool select,
                               bool edit) {
  if (!node) return;
  EndEdit(false);
  if (sibling) node->MoveAfter(sibling);
  else if (parent) node->MoveToFirstChildOf(parent);
  else {
    if (root_) node->MoveBefore(root_);
    SetRoot(node);
  }
  Relayout();
  if (!(select || edit) || !GetWindow()) return;
  ContextScope scope(this);
  DeselectAll();
  RevealItem(node, true);
  if (edit) {
    const std::int32_t slot = SlotOf(node);
    if (slot >= 0) DrawRow(slot, ContentRect());
    BeginEdit();
  }
}

void FWOutlineView::CreateHorizontalScroller() {
  if (!GetWindow() || hScroller_) return;
  hScroller_ = new Scroller;
  const FWRect r = HorizontalScrollerRect();
  hScroller_->Create(GetWindow(), &r);
  ResizeRowCache();
  RebuildRows();
}

void FWOutlineView::CreateScroller() {
  if (!GetWindow() || vScroller_) return;
  vScroller_ = new Scroller;
  const FWRect r = VerticalScrollerRect();
  vScroller_->Create(GetWindow(), &r);
  ResizeRowCache();
  RebuildRows();
}

void FWOutlineView::InvalidateNode(FWViewableNode* node) {
  const std::int32_t slot = SlotOf(node);
  if (slot < 0) return;
  const Row& row = rows_[std::size_t(slot)];
  FWRect band = row.text;
  band.left = hScroller_ ? hScroller_->GetFrame().left : GetFrame().left;
  band.right = GetFrame().right;
  InvalidateRect(band);
}

void FWOutlineView::InvalidateRect(const FWRect& rect) {
  if (GetWindow()) GetWindow()->InvalidateRect(&rect);
}

std::int32_t FWOutlineView::SlotOf(const FWViewableNode* node) const {
  if (!node) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].node == node) return std::int32_t(i);
  return -1;
}

// --- Selection by outline index.

namespace {
// The visible rows from the root on, top-level siblings included.
template <class F>
void ForEachVisible(FWViewableNode* root, bool allRows, F f) {
  if (!root) return;
  FWOutlineIterator walk(root, true, allRows);
  std::int32_t index = 0;
  for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
    if (!f(n, index++)) return;
}
}  // namespace

bool FWOutlineView::HasSelection() {
  bool any = false;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t) { return !(any = n->IsSelected()); });
  return any;
}

bool FWOutlineView::HasSingleSelection() {
  int count = 0;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t) { return (count += n->IsSelected()) < 2; });
  return count == 1;
}

std::int32_t FWOutlineView::GetFirstSelectedIndex() {
  std::int32_t found = -1;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t i) {
    if (n->IsSelected()) found = i;
    return found < 0;
  });
  return found;
}

ListBoxItem* FWOutlineView::GetSelectedItem() {
  FWViewableNode* one = nullptr;
  int count = 0;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t) {
    if (n->IsSelected()) one = n, ++count;
    return count < 2;
  });
  return count == 1 ? dynamic_cast<ListBoxItem*>(one) : nullptr;
}

ListBoxItem* FWOutlineView::GetItem(std::int32_t index) {
  FWViewableNode* at = nullptr;
  if (index < 0) return nullptr;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t i) {
    if (i == index) at = n;
    return !at;
  });
  return dynamic_cast<ListBoxItem*>(at);
}

std::int32_t FWOutlineView::IndexOfItem(ListBoxItem* item) {
  std::int32_t found = -1;
  if (!item) return -1;
  const FWViewableNode* node = item;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t i) {
    if (n == node) found = i;
    return found < 0;
  });
  return found;
}

void FWOutlineView::SelectItem(std::int32_t index) {
  FWViewableNode* node = GetItem(index);
  if (!node || node->IsSelected()) return;
  if (flags_ & kSingleSelection) ClearSelection();
  node->SetSelected(true);
  Relayout();
}

void FWOutlineView::DeselectItem(std::int32_t index) {
  FWViewableNode* node = GetItem(index);
  if (!node || !node->IsSelected()) return;
  node->SetSelected(false);
  Relayout();
}

bool FWOutlineView::ClearSelection() {
  bool any = false;
  ForEachVisible(root_, false, [&](FWViewableNode* n, std::int32_t) {
    if (n->IsSelected()) n->SetSelected(false), any = true;
    return true;
  });
  if (any) Relayout();
  return any;
}

// --- Geometry.

FWRect FWOutlineView::ContentRect() const {
  FWRect r = GetFrame();
  r.Inflate(-2);
  if (hScroller_ && !(flags_ & kNoHScroller)) r.bottom = std::int16_t(r.bottom - 10);
  if (vScroller_ && !(flags_ & kNoVScroller)) {
    if (flags_ & kScrollerLeft) r.left = std::int16_t(r.left + 10);
    else r.right = std::int16_t(r.right - 10);
  }
  return r;
}

FWRect FWOutlineView::HorizontalScrollerRect() const {
  FWRect r = GetFrame();
  r.Inflate(-1);
  r.top = std::int16_t(r.bottom - 11);
  return r;
}

FWRect FWOutlineView::VerticalScrollerRect() const {
  FWRect r = GetFrame();
  r.Inflate(-1);
  if (hScroller_ && !(flags_ & kNoHScroller)) r.bottom = std::int16_t(r.bottom - 10);
  if (flags_ & kScrollerLeft) r.right = std::int16_t(r.left + 11);
  else r.left = std::int16_t(r.right - 11);
  return r;
}

std::int32_t FWOutlineView::RowOrigin() const {
  std::int32_t x = GetFrame().left + 1;
  if (vScroller_ && !(flags_ & kNoVScroller) && (flags_ & kScrollerLeft)) x = GetFrame().left + 10;
  if (hScroller_) x -= hScroller_->value;
  return x;
}

std::int32_t FWOutlineView::ColumnsRight(bool withColumns) const {
  std::int32_t x = RowOrigin();
  if (!withColumns) return x;
  if (!(flags_ & kNoRowNumbers)) x += 18;
  for (std::uint32_t f : {kNoMarkColumn, kNoCheckColumn, kNoRadioColumn})
    if (!(flags_ & f)) x += 14;
  return x;
}

std::int32_t FWOutlineView::RowTop(std::int32_t slot) const {
  const std::int32_t pitch = RowPitch();
  std::int32_t top = GetFrame().top + slot * pitch;
  if (vScroller_) top -= (vScroller_->value - 3) % pitch;
  else top += 3;
  return top;
}

FWRect FWOutlineView::MarkCellRect(std::int32_t x, std::int32_t rowTop) const {
  const std::int32_t d = (flags_ & kCompact) ? 0 : (iconHeight_ - 12) / 2;
  const std::int32_t bottom = rowTop + (RowHeight() - d);
  return FWRect(x + 2, bottom - 11, x + 13, bottom);
}

FWRect FWOutlineView::ExpanderRect(std::int32_t rowTop) const {
  const std::int32_t d = (flags_ & kCompact) ? 0 : (iconHeight_ - 12) / 2;
  const std::int32_t bottom = rowTop + (RowHeight() - d);
  const std::int32_t xc = ColumnsRight();
  return FWRect(xc + 4, bottom - 12, xc + 16, bottom);
}

FWRect FWOutlineView::IconRect(std::int32_t rowTop, std::int32_t depth) const {
  std::int32_t left = ColumnsRight() + 12 * depth + 6;
  if (!(flags_ & kNoExpanders)) left += 16;
  return FWRect(left, rowTop, left + iconWidth_, rowTop + iconHeight_);
}

FWRect FWOutlineView::TreeLineRect(std::int32_t rowTop, std::int32_t level) const {
  FWRect r;
  if (flags_ & kCompact) {
    std::int32_t left = ColumnsRight() + 10 + ((flags_ & kNoExpanders) ? 0 : 16);
    r = FWRect(left, rowTop, left + 12, rowTop + 12);
  } else {
    r = IconRect(rowTop, 0);
    r.top = std::int16_t(r.top + 6);
    r.bottom = std::int16_t(r.bottom - 8);
  }
  r.Offset(12 * level, 0);
  return r;
}

FWPoint FWOutlineView::TextOrigin(std::int32_t rowTop, std::int32_t depth) const {
  const bool compact = flags_ & kCompact;
  const std::int32_t v = rowTop + RowHeight() - (compact ? 3 : (iconHeight_ - 8) / 2);
  std::int32_t h = ColumnsRight() + 12 * depth + 9;
  if (!(flags_ & kNoExpanders)) h += 16;
  if (!compact) h += iconWidth_;
  return FWPoint(std::int16_t(v), std::int16_t(h));
}

// --- The row cache.

void FWOutlineView::ResizeRowCache() {
  const std::int32_t n = ContentRect().Height() / RowPitch();
  const std::int32_t capacity = n < -2 ? 0 : n + 2;
  if (capacity == std::int32_t(rows_.size())) return;
  try {
    rows_.resize(std::size_t(capacity));
  } catch (const std::bad_alloc&) {
    rows_.clear();
  }
}

namespace {
void SetLevel(FWOutlineView::Row& s, std::int32_t depth, const FWViewableNode* node) {
  if (depth <= 0 || depth >= FWOutlineView::kMaxPatternDepth) return;
  s.pattern[depth - 1] = node->GetNextSibling() ? 'T' : 'L';
  s.pattern[depth] = '\0';
}
void CutPattern(FWOutlineView::Row& s, std::int32_t depth) {
  if (depth >= 0 && depth < FWOutlineView::kMaxPatternDepth) s.pattern[depth] = '\0';
}
}  // namespace

bool FWOutlineView::NextRow(const Row* r, Row& s) const {
  if (!r) {
    s = Row();
    s.node = root_;
    return s.node != nullptr;
  }
  if (!r->node) {
    s = Row();
    return false;
  }
  Row out;
  out.depth = r->depth;
  std::memcpy(out.pattern, r->pattern, sizeof out.pattern);
  for (char& c : out.pattern) {
    if (c == 'L') c = ' ';
    else if (c == 'T') c = 'I';
  }
  FWViewableNode* child = r->node->IsExpanded() ? r->node->GetFirstChild() : nullptr;
  if (child) {
    out.node = child;
    out.depth = r->depth + 1;
    SetLevel(out, out.depth, child);
  } else if (FWViewableNode* next = r->node->GetNextSibling()) {
    out.node = next;
    SetLevel(out, out.depth, next);
  } else {
    for (FWViewableNode* a = r->node->GetParent(); a && !out.node && out.depth > 0; a = a->GetParent()) {
      --out.depth;
      CutPattern(out, out.depth);
      out.node = a->GetNextSibling();
      if (out.node) SetLevel(out, out.depth, out.node);
    }
  }
  s = out;
  return s.node != nullptr;
}

bool FWOutlineView::PrevRow(const Row* r, Row& s) const {
  if (!r) return NextRow(nullptr, s);
  if (!r->node || r->node == root_) {
    s = Row();
    return false;
  }
  Row out;
  out.depth = r->depth;
  std::memcpy(out.pattern, r->pattern, sizeof out.pattern);
  for (char& c : out.pattern)
    if (c == 'L') c = 'T';
  if (FWViewableNode* prev = r->node->GetPrevSibling()) {
    out.node = prev;
    SetLevel(out, out.depth, prev);
    Row next;
    while (NextRow(&out, next) && next.node != r->node) out = next;
  } else if (out.depth > 0) {
    out.node = r->node->GetParent();
    --out.depth;
    CutPattern(out, out.depth);
    if (out.node) SetLevel(out, out.depth, out.node);
  }
  s = out;
  return s.node != nullptr;
}

void FWOutlineView::RebuildRows() {
  if (rows_.empty()) {
    rowCount_ = 0;
    ForEachVisible(root_, false, [&](FWViewableNode*, std::int32_t) { return ++rowCount_, true; });
    return;
  }
  Row first;
  NextRow(nullptr, first);
  rowCount_ = root_ ? 1 : 0;
  for (std::int32_t i = 0; i < firstRow_ && first.node; ++i) {
    Row next;
    if (NextRow(&first, next)) ++rowCount_;
    else break;
    first = next;
  }
  rows_[0] = first;
  Row previous = first;
  const std::int32_t capacity = std::int32_t(rows_.size());
  for (std::int32_t i = 1; previous.node || i < capacity; ++i) {
    Row next;
    if (previous.node && NextRow(&previous, next)) {
      ++rowCount_;
      if (i < capacity) rows_[std::size_t(i)] = next;
    } else if (i < capacity) {
      rows_[std::size_t(i)] = Row();
    }
    previous = next;
  }
  if (!vScroller_) return;
  const std::int32_t before = vScroller_->value;
  vScroller_->SetRange(ContentRect().Height(), RowPitch() * rowCount_ + 8);
  if (rowCount_ - firstRow_ >= capacity) return;
  // Held at the end: the cache follows the value (rebuilding at most once
  // more, since the first row then agrees with it).
  vScroller_->value = vScroller_->maximum;
  if (std::max(0, (vScroller_->value - 3) / RowPitch()) != firstRow_) ScrollBy(0, vScroller_->value - before, false);
  if (vScroller_->value != before && IsShown() && IsVisible()) Invalidate();
}

void FWOutlineView::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  const std::int32_t pitch = RowPitch();
  const std::int32_t newFirst = vScroller_ ? std::max(0, (vScroller_->value - 3) / pitch) : 0;
  const std::int32_t d = newFirst - firstRow_;
  const std::int32_t capacity = std::int32_t(rows_.size());
  if (d != 0) {
    firstRow_ = newFirst;
    if (std::abs(d) >= capacity) {
      RebuildRows();
    } else if (d > 0) {
      std::move(rows_.begin() + d, rows_.end(), rows_.begin());
      for (std::int32_t i = capacity - d; i < capacity; ++i) {
        Row next;
        NextRow(&rows_[std::size_t(i - 1)], next);
        rows_[std::size_t(i)] = next;
      }
    } else {
      std::move_backward(rows_.begin(), rows_.end() + d, rows_.end());
      for (std::int32_t i = -d - 1; i >= 0; --i) {
        Row prev;
        PrevRow(&rows_[std::size_t(i + 1)], prev);
        rows_[std::size_t(i)] = prev;
      }
    }
  }
  for (std::int32_t i = 0; i < capacity && rows_[std::size_t(i)].node; ++i) {
    Row& row = rows_[std::size_t(i)];
    const std::int32_t top = RowTop(i);
    row.icon = IconRect(top, row.depth);
    const FWPoint origin = TextOrigin(top, row.depth);
    const int width = row.text.Width();
    row.text = FWRect(origin.h - 2, origin.v - 10, origin.h + width, origin.v + 2);
  }
  if (!redraw || !GetWindow() || !GetWindow()->IsVisible()) return;
  const std::int32_t widest = widest_;
  {
    ContextScope scope(this);
    FWClipSaver clip(context_, GetFrame());
    context_->ScrollRect(ContentRect(), -dh, -dv);
  }
  if (ScrollerShown(hScroller_, kNoHScroller) && widest != widest_) {
    const FWRect f = hScroller_->GetFrame();
    InvalidateRect(f);
  }
}

void FWOutlineView::ScrollersMoved(std::int32_t dh, std::int32_t dv) { ScrollBy(dh, dv, true); }

void FWOutlineView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  widest_ = 0;
  if (hScroller_) {
    hScroller_->SetFrame(HorizontalScrollerRect());
    hScroller_->value = 0;
    hScroller_->SetRange(0, 0);
  }
  if (vScroller_) vScroller_->SetFrame(VerticalScrollerRect());
  ResizeRowCache();
  RebuildRows();
  if (vScroller_ && vScroller_->value > vScroller_->maximum) {
    vScroller_->value = vScroller_->maximum;
    firstRow_ = std::max(0, (vScroller_->value - 3) / RowPitch());
    RebuildRows();
  }
}

// --- Drawing.

std::string FWOutlineView::RowNumberText(std::int32_t row) { return std::to_string(row).substr(0, 2); }

void FWOutlineView::DrawImageInto(ImageBuffer* image, const FWRect& rect) {
  if (image && image->HasPixels()) context_->DrawImage(image, rect);
}

void FWOutlineView::DrawShared(std::int32_t index, const FWRect& rect) {
  DrawImageInto(sharedImages[std::size_t(index)], rect);
}

void FWOutlineView::Draw(FWDrawContext* context) {
  if (!GetFrame().Intersects(context->GetPortRect())) return;
  FWDrawContext* saved = context_;
  context_ = context;
  if (bevelled_) context->DrawSunkenFrame(GetFrame(), true);
  else {
    FWRect r = GetFrame();
    r.Inflate(-1);
    context->FrameRect(r);
  }
  if (ScrollerShown(hScroller_, kNoHScroller)) hScroller_->Draw(context);
  if (ScrollerShown(vScroller_, kNoVScroller)) vScroller_->Draw(context);
  const FWRect port = context->GetPortRect();
  DrawRows(&port);
  context_ = saved;
}

void FWOutlineView::DrawRows(const FWRect* given) {
  FWRect clip = ContentRect();
  if (given && !given->Intersect(ContentRect(), &clip)) return;
  if (clip.IsEmpty()) return;
  const std::int32_t widest = widest_;
  FWColorSaver colors(context_);
  FWPenModeSaver pen(context_);
  FWClipSaver clipSaver(context_, clip);
  context_->PaintRectWithColor(&clip, Standard(0));
  for (std::int32_t i = 0; i < std::int32_t(rows_.size()); ++i) {
    if (rows_[std::size_t(i)].node) {
      DrawRow(i, clip);
    } else if (!(flags_ & kNoSeparators)) {
      context_->SetForeColor(Standard(7));
      const int y = RowTop(i) + RowHeight() + 1;
      context_->MoveTo(clip.left, y);
      context_->LineTo(clip.right, y);
    }
  }
  context_->SetForeColor(Standard(2));
  std::int32_t x = RowOrigin();
  auto divider = [&](std::int32_t at) {
    context_->MoveTo(at, clip.top);
    context_->LineTo(at, clip.bottom);
  };
  if (!(flags_ & kNoRowNumbers)) divider(x += 18);
  for (std::uint32_t f : {kNoMarkColumn, kNoCheckColumn, kNoRadioColumn})
    if (!(flags_ & f)) divider(x += 14);
  if (hScroller_ && widest != widest_) {
    hScroller_->SetRange(clip.Width(), widest_ - clip.left + 5);
    if (!(flags_ & kNoHScroller)) hScroller_->Draw(context_);
  }
}

void FWOutlineView::DrawRow(std::int32_t slot, const FWRect& clip) {
  if (!context_ || slot < 0 || slot >= std::int32_t(rows_.size())) return;
  Row& row = rows_[std::size_t(slot)];
  FWViewableNode* node = row.node;
  if (!node) return;
  const std::int32_t y = RowTop(slot);
  std::int32_t x = RowOrigin();
  const bool compact = flags_ & kCompact;
  FWFontSaver font(context_);
  FWForeColorSaver fore(context_);
  FWClipSaver clipSaver(context_, clip);
  if (IsNonUSLocale()) {
    context_->SetTextFont(-1);
    context_->SetTextSize(10);
  }
  row.selectedWhenDrawn = node->IsSelected();
  if (!(flags_ & kNoSeparators)) {
    context_->SetForeColor(Standard(7));
    context_->MoveTo(clip.left, y + RowHeight() + 1);
    context_->LineTo(clip.right, y + RowHeight() + 1);
  }
  const FWPoint origin = TextOrigin(y, row.depth);
  if (!(flags_ & kNoRowNumbers)) {
    const std::string number = RowNumberText(firstRow_ + slot + 1);
    const int width = FWGetTextWidth(context_->GetFont(), number.data(), std::int32_t(number.size()));
    context_->SetForeColor(Standard(2));
    context_->MoveTo(x + 18 - width - 2, origin.v);
    context_->DrawString(number);
    x += 18;
  }
  auto markColumn = [&](std::uint32_t hidden, bool drawn, bool enabled, ImageBuffer* image) {
    if (flags_ & hidden) return;
    const FWRect cell = MarkCellRect(x, y);
    if (drawn && cell.Intersects(clip)) {
      DrawImageInto(image, cell);
      if (!enabled) context_->TintRect(cell, 0.6, Standard(0));
    }
    x += 14;
  };
  markColumn(kNoMarkColumn, node->HasMark() && node->IsMarked(), node->IsMarkEnabled(), GetImage(5));
  markColumn(kNoCheckColumn, node->IsChecked(), node->IsCheckEnabled(), GetImage(6));
  markColumn(kNoRadioColumn, node->IsRadioMarked(), true, sharedImages[7]);
  if (!(flags_ & kNoExpanders) && node->GetFirstChild()) {
    const FWRect r = ExpanderRect(y);
    if (r.Intersects(clip)) DrawShared(node->IsExpanded() ? 0 : 1, r);
  }
  ImageBuffer* icon = compact ? nullptr : node->GetIcon();
  if (!(flags_ & kNoTreeLines) && row.depth > 0) {
    context_->SetForeColor(Standard(2));
    const std::int32_t levels = std::min<std::int32_t>(row.depth, kMaxPatternDepth);
    const std::int32_t patternLength = std::int32_t(strnlen(row.pattern, kMaxPatternDepth));
    for (std::int32_t j = 0; j < levels && j < patternLength; ++j) {
      FWRect r = TreeLineRect(y, j);
      if (j == row.depth - 1) {
        if (icon) {
          row.icon = IconRect(y, row.depth);
          r.right = std::int16_t(row.icon.left - 3);
        } else {
          r.right = std::int16_t(r.right - 4);
        }
      }
      const int mid = (r.top + r.bottom) / 2;
      switch (row.pattern[j]) {
        case 'I':
          context_->MoveTo(r.left, r.top);
          context_->LineTo(r.left, r.bottom + 3);
          break;
        case 'L':
          context_->MoveTo(r.left, r.top);
          context_->LineTo(r.left, mid);
          context_->LineTo(r.right, mid);
          break;
        case 'T':
          context_->MoveTo(r.left, r.top);
          context_->LineTo(r.left, r.bottom + 3);
          context_->MoveTo(r.left, mid);
          context_->LineTo(r.right, mid);
          break;
        default:
          break;
      }
    }
  }
  if (!compact) {
    row.icon = IconRect(y, row.depth);
    if (icon && row.icon.Intersects(clip)) {
      FWRect r = row.icon;
      if (icon->Width() < r.Width() || icon->Height() < r.Height()) {
        r = icon->GetRect();
        r.CenterIn(row.icon);
      }
      DrawImageInto(icon, r);
      if (node->IsSelected()) {
        const FWColor protect = Standard(0);
        context_->TintRect(row.icon, 0.5, selectionA_, &protect);
      }
      if (node->IsDimmed()) context_->TintRect(row.icon, 0.6, Standard(0));
    }
  }
  const FWRect text(origin.h, origin.v - 10, origin.h + node->GetWidth(context_), origin.v + 2);
  context_->SetForeColor(kFWBlack);
  if (!text.Intersects(clip)) return;
  if (editor_ && editedNode_ == node) {
    editor_->Draw(context_);
    return;
  }
  const bool italic = node->IsItalic(), bold = node->IsBold();
  if (italic || bold) {
    context_->SetTextItalic(italic);
    context_->SetTextStyle(bold);
  }
  FWBackColorSaver back(context_);
  context_->SetForeColor(node->IsDimmed() ? Standard(10) : node->GetTextColor());
  context_->SetBackColor(Standard(0));
  row.text = text;
  context_->EraseRect(&text);
  node->Draw(context_, origin);
  context_->SetForeColor(kFWBlack);
  if (node->IsSelected()) {
    context_->SwapColors(text, selectionB_, kFWBlack);
    context_->SwapColors(text, selectionA_, Standard(0));
  }
  if (hScroller_) widest_ = std::max<std::int32_t>(widest_, text.right + hScroller_->value);
}

void FWOutlineView::AnimateExpander(const FWRect& rect, bool expanded) {
  const std::int32_t frames[2][3] = {{4, 2, 0}, {4, 3, 1}};
  for (std::int32_t image : frames[expanded ? 1 : 0]) {
    if (context_) {
      context_->PaintRectWithColor(&rect, Standard(0));
      DrawShared(image, rect);
    }
    FWDelayTicks(3);
  }
}

void FWOutlineView::ToggleExpanded(std::int32_t slot, FWRect& redraw, std::uint16_t modifiers) {
  if (slot < 0 || slot >= std::int32_t(rows_.size()) || !rows_[std::size_t(slot)].node) return;
  FWViewableNode* node = rows_[std::size_t(slot)].node;
  const bool expanded = node->IsExpanded();
  AnimateExpander(ExpanderRect(RowTop(slot)), expanded);
  if (modifiers & kAltModifier) {
    FWOutlineIterator walk(node, false, true);
    for (FWViewableNode* n = walk.Current(); n; n = walk.Next()) n->SetExpanded(!expanded);
  } else {
    node->SetExpanded(!expanded);
  }
  const std::int32_t oldValue = vScroller_ ? vScroller_->value : 0;
  RebuildRows();
  redraw = ContentRect();
  if (vScroller_ && vScroller_->value != oldValue) {
    firstRow_ = std::max(0, (vScroller_->value - 3) / RowPitch());
    RebuildRows();
  } else {
    redraw.top = std::int16_t(RowTop(slot + 1));
  }
  InvalidateRect(redraw);
  if (ScrollerShown(vScroller_, kNoVScroller)) InvalidateRect(vScroller_->GetFrame());
}

std::int32_t FWOutlineView::RevealItem(FWViewableNode* node, bool select) {
  if (!node || !root_ || !vScroller_) return -1;
  std::int32_t n = -1;
  ForEachVisible(root_, false, [&](FWViewableNode* at, std::int32_t i) {
    if (at == node) n = i;
    return n < 0;
  });
  if (n < 0) return -1;
  const std::int32_t c = std::int32_t(rows_.size()) / 2;
  const std::int32_t wanted = n <= c ? 0 : std::min((n - c) * RowPitch() + 3, vScroller_->maximum);
  const std::int32_t dv = wanted - vScroller_->value;
  const std::int32_t dh = hScroller_ ? -hScroller_->value : 0;
  if (dv != 0) {
    vScroller_->value = wanted;
    InvalidateRect(vScroller_->GetFrame());
  }
  if (dh != 0) {
    hScroller_->value = 0;
    InvalidateRect(hScroller_->GetFrame());
  }
  if (dv != 0 || dh != 0) {
    EndEdit(false);
    ScrollBy(dh, dv, true);
  }
  if (select && !node->IsSelected()) node->SetSelected(true);
  return n;
}

// --- Streaming.

void FWOutlineView::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kOutlineViewRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteInt32(std::int32_t(flags_));
  stream.WritePoint(FWPoint(iconHeight_, iconWidth_));
}

void FWOutlineView::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  FWView::ReadFrom(stream);
  if (version == kOutlineViewRecordVersion) {
    stream.ReadInt32();  // stored flags are not used
    flags_ = kNoRowNumbers | kNoMarkColumn | kNoRadioColumn;
    FWPoint size;
    stream.ReadPoint(size);
    // The row pitch and the row cache follow the icon height: a size no
    // icon has is a damaged layout.
    if (size.v < 1 || size.v > kMaxIconSide || size.h < 1 || size.h > kMaxIconSide) throw FWReadFailedException();
    iconHeight_ = size.v;
    iconWidth_ = size.h;
  }
  lastClicked_ = nullptr;
  notifyKind_ = 0;
  notifyNode_ = nullptr;
  lastClickTime_ = 0;
  root_ = nullptr;
  firstRow_ = rowCount_ = widest_ = 0;
  delete editor_;
  editor_ = nullptr;
  editedNode_ = nullptr;
  delete hScroller_;
  delete vScroller_;
  hScroller_ = vScroller_ = nullptr;
  ResizeRowCache();
  RebuildRows();
}
