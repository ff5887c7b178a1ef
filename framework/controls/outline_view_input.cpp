// How an outline view answers the mouse and the keyboard: hit testing, the
// selection model, mark columns, expanders, rubber bands, row dragging,
// hand scrolling, keyboard navigation, in-place editing and the edit
// commands.  Mouse tracking polls the pointer until the button goes up.
#include <algorithm>
#include <cctype>
#include <set>

#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/outline_context.h"
#include "framework/controls/outline_view.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/key_characters.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

enum : std::uint8_t {
  kHomeKey = 1,
  kEndKey = 4,
  kBackspaceKey = 8,
  kPageUpKey = 11,
  kPageDownKey = 12,
  kReturnKey = 13,
  kEscapeKey = 27,
  kLeftKey = 28,
  kRightKey = 29,
  kUpKey = 30,
  kDownKey = 31,
  kDeleteKey = 127,
};

bool IsNavigationKey(std::uint8_t c) {
  return c == kHomeKey || c == kEndKey || c == kPageUpKey || c == kPageDownKey || (c >= kLeftKey && c <= kDownKey);
}

// The cursors of the view, each loaded once per process and kept.
FWCursorHandle Cursor(int id) {
  static FWCursorHandle open = 0, closed = 0, help = 0;
  FWCursorHandle& slot = id == 10001 ? open : id == 10002 ? closed : help;
  if (!slot) slot = FWLoadColorCursor(id);
  return slot;
}

// The node and every descendant, expanded or not.
template <class F>
void ForSubtree(FWViewableNode* node, F f) {
  FWOutlineIterator walk(node, false, true);
  for (FWViewableNode* n = walk.Current(); n; n = walk.Next()) f(n);
}

FWColor Standard(int n) { return FWGetStandardColor(n); }

}  // namespace

void FWOutlineView::Notify(std::int32_t kind, FWViewableNode* node) {
  notifyKind_ = kind;
  notifyNode_ = node;
  NotifyControl(kind);
  notifyKind_ = 0;
  notifyNode_ = nullptr;
}

void FWOutlineView::ForgetNode(FWViewableNode* node) {
  if (!node) return;
  ++removals_;
  if (editedNode_ == node) EndEdit(false);
  if (lastClicked_ == node) lastClicked_ = nullptr;
  if (notifyNode_ == node) notifyNode_ = nullptr;
}

void FWOutlineView::MarkDocumentChanged() {
  FWApp* app = FWGetApp();
  if (FWDocument* document = app ? app->GetCurrentDocument() : nullptr) document->SetModified(true);
}

// --- Hit testing.

std::int32_t FWOutlineView::HitTest(FWPoint point, std::int32_t& slot, FWRect& cell, FWViewableNode*& node) {
  node = nullptr;
  if (!ContentRect().Contains(point)) return kHitNothing;
  const std::int32_t pitch = RowPitch();
  slot = vScroller_ ? (point.v - GetFrame().top + (vScroller_->value - 3) % pitch) / pitch
                    : (point.v - GetFrame().top - 3) / pitch;
  if (slot < 0 || slot >= std::int32_t(rows_.size())) slot = -1;
  if (slot >= 0 && rows_[std::size_t(slot)].node) {
    const Row& row = rows_[std::size_t(slot)];
    node = row.node;
    if (row.text.left <= point.h && point.h <= row.text.right) return kHitText;
    if (row.icon.Contains(point)) return kHitIcon;
    const std::int32_t top = RowTop(slot);
    std::int32_t x = RowOrigin();
    if (!(flags_ & kNoRowNumbers)) {
      if (point.h < x + 18) {
        cell = FWRect(x, top, x + RowHeight(), top + 18);
        return kHitRowNumber;
      }
      x += 18;
    }
    const std::pair<std::uint32_t, std::int32_t> columns[] = {
        {kNoMarkColumn, kHitMark}, {kNoCheckColumn, kHitCheck}, {kNoRadioColumn, kHitRadio}};
    for (auto [hidden, part] : columns) {
      if (flags_ & hidden) continue;
      if (point.h < x + 14) {
        cell = MarkCellRect(x, top);
        return part;
      }
      x += 14;
    }
    if (!(flags_ & kNoExpanders) && node->GetFirstChild()) {
      const FWRect expander = ExpanderRect(top);
      if (expander.Contains(point)) {
        cell = expander;
        return kHitExpander;
      }
    }
  }
  return point.h > ColumnsRight() ? kHitRowArea : kHitNothing;
}

// --- The mouse.

bool FWOutlineView::DoMouseDown(FWEvent* event) {
  const FWPoint point = WindowToLocal(event->where);
  if (!GetFrame().Contains(point)) return false;
  if (FWIsKeyDown(FWKey::kF1) && !(flags_ & kNoHelpKey)) {
    Notify(kOutlineHelp, nullptr);
    return true;
  }
  ContextScope scope(this);
  if (!scope.Ready()) return true;
  FWClipSaver clip(context_, GetFrame());
  if (editor_) {
    if (editor_->GetFrame().Contains(point)) return editor_->DoMouseDown(event), true;
    EndEdit(true);
  }
  const auto feedback = [this](std::int32_t change, void*, Scroller* s) {
    if (s == vScroller_) ScrollBy(0, change, true);
    else ScrollBy(change, 0, true);
  };
  if (ScrollerShown(hScroller_, kNoHScroller) && hScroller_->GetFrame().Contains(point)) {
    hScroller_->Track(event->where, feedback, this);
  } else if (ScrollerShown(vScroller_, kNoVScroller) && vScroller_->GetFrame().Contains(point)) {
    vScroller_->Track(event->where, feedback, this);
  } else if (FWIsKeyDown(FWKey::kSpace)) {
    HandScroll(point);
  } else {
    Click(point, event->modifiers);
  }
  return true;
}

void FWOutlineView::Click(FWPoint point, std::uint16_t modifiers) {
  std::int32_t slot = -1;
  FWRect cell;
  FWViewableNode* node = nullptr;
  switch (const std::int32_t part = HitTest(point, slot, cell, node)) {
    case kHitMark:
    case kHitCheck:
    case kHitRadio:
      TrackMark(slot, part, cell, point, modifiers);
      break;
    case kHitExpander:
      if (TrackExpander(point, slot)) ToggleExpanded(slot, cell, modifiers);
      break;
    case kHitIcon:
      if (node->HasIconAction()) {
        node->DoIconAction();
        break;
      }
      [[fallthrough]];
    case kHitText:
      ClickRow(point, modifiers, slot);
      break;
    case kHitRowArea:
      if (!(modifiers & kShiftModifier)) DeselectAll();
      RubberBand(point, modifiers);
      break;
    default:
      break;
  }
}

void FWOutlineView::ClickRow(FWPoint point, std::uint16_t modifiers, std::int32_t slot) {
  FWViewableNode* node = rows_[std::size_t(slot)].node;
  // A notice's receiver may remove the clicked row: the click then ends.
  const std::uint32_t removals = removals_;
  const auto removed = [&] { return removals != removals_; };
  std::vector<FWViewableNode*> changed;
  const std::uint32_t now = FWTickCount();
  const bool shift = modifiers & kShiftModifier, alt = modifiers & kAltModifier;
  const auto setSubtree = [&](bool state) {
    ForSubtree(node, [&](FWViewableNode* n) {
      n->SetSelected(state);
      changed.push_back(n);
    });
    Relayout();
  };
  if (!node->IsSelected()) {
    Notify(kOutlineSelectionChanging, nullptr);
    if (removed()) return;
    if (!shift || (flags_ & kSingleSelection)) DeselectAll();
    if (removed()) return;
    if (alt) setSubtree(true);
    else SetRowsSelected(slot, slot, true, &changed);
  } else if (!shift && !alt) {
    if (node == lastClicked_ && now - lastClickTime_ < FWDoubleClickTicks()) {
      node->Activate();
      Notify(kOutlineActivated, node);
      if (removed()) return;
    }
  } else if (alt) {
    setSubtree(false);
  } else {
    SetRowsSelected(slot, slot, false, &changed);
  }
  lastClickTime_ = now;
  lastClicked_ = node;
  if (!shift && rows_[std::size_t(slot)].icon.Contains(point)) {
    Notify(kOutlineIconClicked, node);
    if (removed()) return;
  }
  if (node->IsSelected() && DragRows(point, modifiers)) Notify(kOutlineRowsMoved, nullptr);
  else if (!changed.empty()) Notify(kOutlineSelectionChanged, node);
}

bool FWOutlineView::SetRowsSelected(std::int32_t first, std::int32_t last, bool state,
                                    std::vector<FWViewableNode*>* changed) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, std::int32_t(rows_.size()) - 1);
  bool any = false;
  std::unique_ptr<FWPenModeSaver> pen;
  std::unique_ptr<FWClipSaver> clip;
  if (context_) {
    pen = std::make_unique<FWPenModeSaver>(context_);
    context_->ResetPenMode();
    clip = std::make_unique<FWClipSaver>(context_, ContentRect());
  }
  for (std::int32_t i = first; i <= last; ++i) {
    FWViewableNode* node = rows_[std::size_t(i)].node;
    if (!node || node->IsSelected() == state) continue;
    node->SetSelected(state);
    DrawRow(i, ContentRect());
    if (changed) changed->push_back(node);
    any = true;
  }
  return any;
}

void FWOutlineView::DeselectAll() {
  SetRowsSelected(0, std::int32_t(rows_.size()) - 1, false);
  if (root_) {
    FWOutlineIterator walk(root_, true, true);
    for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
      if (n->IsSelected()) n->SetSelected(false);
  }
  Notify(kOutlineSelectionChanged, nullptr);
}

void FWOutlineView::SelectAllVisible() {
  Notify(kOutlineSelectionChanging, nullptr);
  SetRowsSelected(0, std::int32_t(rows_.size()) - 1, true);
  if (root_) {
    FWOutlineIterator walk(root_, true, false);
    for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
      if (!n->IsSelected()) n->SetSelected(true);
  }
  Notify(kOutlineSelectionChanged, nullptr);
}

// --- Expanders.

bool FWOutlineView::TrackExpander(FWPoint point, std::int32_t slot) {
  if (slot < 0 || slot >= std::int32_t(rows_.size())) return false;
  FWViewableNode* node = rows_[std::size_t(slot)].node;
  if (!node || !node->GetFirstChild()) return false;
  const FWRect rect = ExpanderRect(RowTop(slot));
  if (!rect.Contains(point)) return false;
  const std::int32_t normal = node->IsExpanded() ? 0 : 1, pressed = normal + 2;
  const auto show = [&](std::int32_t image) {
    if (!context_) return;
    context_->PaintRectWithColor(&rect, Standard(0));
    DrawShared(image, rect);
  };
  show(pressed);
  bool inside = true;
  FWPoint mouse = point;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    if (rect.Contains(mouse) != inside) {
      inside = !inside;
      show(inside ? pressed : normal);
    }
  }
  show(normal);
  return inside;
}

// --- Mark columns.

bool FWOutlineView::GetMarkState(std::int32_t slot, std::int32_t column, bool& enabled) {
  enabled = true;
  if (slot < 0 || slot >= std::int32_t(rows_.size())) return false;
  FWViewableNode* node = rows_[std::size_t(slot)].node;
  if (!node) return false;
  switch (column) {
    case kHitMark:
      enabled = node->IsMarkEnabled();
      return node->HasMark() && node->IsMarked();
    case kHitCheck:
      enabled = node->IsCheckEnabled();
      return node->HasCheckMark() && node->IsChecked();
    case kHitRadio:
      return node->HasRadioMark() && node->IsRadioMarked();
    default:
      return false;
  }
}

void FWOutlineView::TrackMark(std::int32_t slot, std::int32_t column, const FWRect& cell, FWPoint point,
                              std::uint16_t modifiers) {
  (void)point;
  ClickMark(slot, column, cell, modifiers);
  if (column == kHitRadio) return;
  // Dragging on down the column gives the rows passed the state the first
  // click gave, each row once.
  FWViewableNode* first = rows_[std::size_t(slot)].node;
  if (!first) return;
  bool enabled = true;
  const bool state = GetMarkState(slot, column, enabled);
  std::set<FWViewableNode*> done{first};
  FWPoint mouse;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    std::int32_t at = -1;
    FWRect atCell;
    FWViewableNode* node = nullptr;
    HitTest(FWPoint(mouse.v, std::int16_t(cell.left + 1)), at, atCell, node);
    if (!node || done.count(node)) continue;
    done.insert(node);
    if (GetMarkState(at, column, enabled) != state) ClickMark(at, column, atCell, 0);
  }
}

void FWOutlineView::ClickMark(std::int32_t slot, std::int32_t column, const FWRect& cell, std::uint16_t modifiers) {
  if (slot < 0 || slot >= std::int32_t(rows_.size())) return;
  FWViewableNode* node = rows_[std::size_t(slot)].node;
  if (!node) return;
  const auto has = [column](FWViewableNode* n) {
    return column == kHitMark ? n->HasMark() : column == kHitCheck ? n->HasCheckMark() : n->HasRadioMark();
  };
  const auto state = [column](FWViewableNode* n) {
    return column == kHitMark ? n->IsMarked() : column == kHitCheck ? n->IsChecked() : n->IsRadioMarked();
  };
  std::vector<FWViewableNode*> collected;
  bool newState = false;
  FWViewableNode* notified = node;
  if (column == kHitRadio) {
    if (has(node) && !state(node)) collected.push_back(node);
  } else if (has(node)) {
    newState = !state(node);
    if (modifiers & kAltModifier) {
      notified = nullptr;
      ForSubtree(node, [&](FWViewableNode* n) {
        if (state(n) != newState) collected.push_back(n);
      });
    } else {
      collected.push_back(node);
    }
  }
  if (!collected.empty()) {
    if (column == kHitRadio) {
      if (root_) {
        FWOutlineIterator walk(root_, true, true);
        for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
          if (n->IsRadioMarked()) {
            n->SetRadioMarked(false);
            InvalidateNode(n);
            break;
          }
      }
      node->SetRadioMarked(true);
      InvalidateNode(node);
      InvalidateRect(FWRect(cell.left, cell.top, cell.right, ContentRect().bottom));
    } else {
      std::vector<std::pair<bool, bool>> before(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i)
        before[i].first = GetMarkState(std::int32_t(i), column, before[i].second);
      for (FWViewableNode* n : collected) {
        if (column == kHitMark) n->SetMarked(newState);
        else n->SetChecked(newState);
      }
      Notify(column == kHitMark ? kOutlineMarksChanged : kOutlineChecksChanged, notified);
      const std::int32_t pitch = RowPitch();
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        bool enabled = true;
        const bool now = GetMarkState(std::int32_t(i), column, enabled);
        if (now == before[i].first && enabled == before[i].second) continue;
        FWRect r = cell;
        r.Offset(0, (std::int32_t(i) - slot) * pitch);
        InvalidateRect(r);
      }
    }
  }
  MarkDocumentChanged();
}

// --- Rubber band.

bool FWOutlineView::UpdateBand(const FWRect& oldBand, const FWRect& newBand) {
  bool any = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (!row.node) continue;
    const auto in = [&](const FWRect& band) {
      return !band.IsEmpty() && (row.icon.Intersects(band) || row.text.Intersects(band));
    };
    if (in(oldBand) == in(newBand)) continue;
    any |= SetRowsSelected(std::int32_t(i), std::int32_t(i), !row.node->IsSelected());
  }
  return any;
}

namespace {
FWRect Spanned(FWPoint a, FWPoint b) {
  return FWRect(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
}
void XorFrame(FWDrawContext* context, const FWRect& r) {
  if (!context || r.IsEmpty()) return;
  FWPenModeSaver pen(context);
  FWForeColorSaver fore(context);
  context->SetForeColor(kFWBlack);
  context->SetPenMode(1);
  context->FrameRect(r);
}
}  // namespace

void FWOutlineView::RubberBand(FWPoint point, std::uint16_t modifiers) {
  (void)modifiers;
  if (flags_ & kNoRubberBand) return;
  const FWRect content = ContentRect();
  FWPoint press = point, mouse = point, last = point;
  FWRect band;
  bool toggled = false;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    const bool scroll = NeedsAutoScroll(mouse, content);
    if (mouse == last && !scroll) continue;
    last = mouse;
    XorFrame(context_, band);
    if (scroll) {
      std::int32_t dh = 0, dv = 0;
      AutoScroll(mouse, content, dh, dv);
      press.Offset(-dh, -dv);
      band.Offset(-dh, -dv);
    }
    FWPoint pinned = mouse;
    pinned.PinInto(content);
    const FWRect next = Spanned(press, pinned);
    toggled |= UpdateBand(band, next);
    band = next;
    XorFrame(context_, band);
  }
  XorFrame(context_, band);
  if (toggled) Notify(kOutlineSelectionChanged, nullptr);
}

// --- Scrolling by the mouse.

bool FWOutlineView::NeedsAutoScroll(FWPoint point, const FWRect& content) const {
  const std::int32_t v = vScroller_ ? vScroller_->value : 0, vMax = vScroller_ ? vScroller_->maximum : 0;
  const std::int32_t h = hScroller_ ? hScroller_->value : 0, hMax = hScroller_ ? hScroller_->maximum : 0;
  return (point.v < content.top + 1 && v > 0) || (point.v > content.bottom && v < vMax) ||
         (point.h < content.left + 1 && h > 0) || (point.h > content.right && h < hMax);
}

void FWOutlineView::ScrollTo(std::int32_t dh, std::int32_t dv) {
  if (dh == 0 && dv == 0) return;
  if (vScroller_) vScroller_->value += dv;
  if (hScroller_) hScroller_->value += dh;
  if (ScrollerShown(vScroller_, kNoVScroller)) InvalidateRect(vScroller_->GetFrame());
  if (ScrollerShown(hScroller_, kNoHScroller)) InvalidateRect(hScroller_->GetFrame());
  std::unique_ptr<FWClipSaver> clip;
  if (context_) clip = std::make_unique<FWClipSaver>(context_, GetFrame());
  ScrollBy(dh, dv, true);
}

void FWOutlineView::AutoScroll(FWPoint point, const FWRect& content, std::int32_t& dh, std::int32_t& dv) {
  const std::int32_t pitch = RowPitch();
  const std::int32_t below = (flags_ & kNoHScroller) ? 8 : 11;
  dv = dh = 0;
  if (point.v < content.top + 1) dv = content.top - point.v > 11 ? -pitch : -2;
  else if (point.v > content.bottom) dv = point.v - content.bottom > below ? pitch : 2;
  if (point.h < content.left + 1) dh = content.left - point.h > 11 ? -pitch : -2;
  else if (point.h > content.right) dh = point.h - content.right > 11 ? pitch : 2;
  dv = vScroller_ ? std::clamp(vScroller_->value + dv, 0, vScroller_->maximum) - vScroller_->value : 0;
  dh = hScroller_ ? std::clamp(hScroller_->value + dh, 0, hScroller_->maximum) - hScroller_->value : 0;
  ScrollTo(dh, dv);
}

void FWOutlineView::HandScroll(FWPoint point) {
  if (!(vScroller_ && vScroller_->maximum > 0) && !(hScroller_ && hScroller_->maximum > 0)) return;
  FWSetCursorHandle(Cursor(10002));
  FWPoint last = point, mouse;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    if (mouse == last) continue;
    std::int32_t dh = last.h - mouse.h, dv = last.v - mouse.v;
    dv = vScroller_ ? std::clamp(vScroller_->value + dv, 0, vScroller_->maximum) - vScroller_->value : 0;
    dh = hScroller_ ? std::clamp(hScroller_->value + dh, 0, hScroller_->maximum) - hScroller_->value : 0;
    ScrollTo(dh, dv);
    last = mouse;
  }
}

bool FWOutlineView::DoMouseWithin() {
  FWPoint mouse;
  if (GetWindow()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
  }
  const bool canScroll = (vScroller_ && vScroller_->maximum > 0) || (hScroller_ && hScroller_->maximum > 0);
  if (FWIsKeyDown(FWKey::kSpace) && canScroll && ContentRect().Contains(mouse))
    FWSetCursorHandle(Cursor(FWIsMouseButtonDown() ? 10002 : 10001));
  else if (FWIsKeyDown(FWKey::kF1) && !(flags_ & kNoHelpKey))
    FWSetCursorHandle(Cursor(1000));
  else
    FWSetCursor(0);
  return true;
}

// --- Row dragging.

bool FWOutlineView::InDraggedTree(FWViewableNode* node, const std::set<FWViewableNode*>& dragged) const {
  for (FWViewableNode* n = node; n; n = n->GetParent())
    if (dragged.count(n)) return true;
  return false;
}

bool FWOutlineView::DragRows(FWPoint point, std::uint16_t modifiers) {
  (void)modifiers;
  if (flags_ & kNoRowDrag) return false;
  std::vector<FWRect> outlines;
  std::int32_t runDepth = -1;
  for (const Row& row : rows_) {
    if (!row.node) break;
    if (row.selectedWhenDrawn) runDepth = row.depth;
    else if (runDepth < 0 || row.depth <= runDepth) {
      runDepth = -1;
      continue;
    }
    if (!row.node->CanDrag()) continue;
    if (!(flags_ & kCompact)) outlines.push_back(row.icon);
    outlines.push_back(row.text);
  }
  // The dragged nodes in outline order, so that a drop is the same every time.
  std::vector<FWViewableNode*> order;
  if (root_) {
    FWOutlineIterator walk(root_, true, false);
    for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
      if (n->IsSelected() && n->CanDrag()) order.push_back(n);
  }
  const std::set<FWViewableNode*> dragged(order.begin(), order.end());
  if (dragged.empty()) return false;
  FWPoint moved;
  if (!GetWindow()->WaitDragStart(LocalToWindow(point), 0, false, moved)) return false;
  const FWRect content = ContentRect();
  std::unique_ptr<FWClipSaver> clip;
  if (context_) clip = std::make_unique<FWClipSaver>(context_, content);
  const auto drawOutlines = [&] {
    for (const FWRect& r : outlines) XorFrame(context_, r);
  };
  std::int32_t target = -1;
  bool into = false, scrolling = false, shown = false;
  const auto lineRect = [&](std::int32_t slot) {
    const Row& row = rows_[std::size_t(slot)];
    const std::int32_t y = RowTop(slot) + RowHeight() + 1;
    const std::int32_t left = ((flags_ & kCompact) ? row.text.left : row.icon.left) - 3;
    return FWRect(left, y, row.text.right + 20, y + 1);
  };
  const auto indicate = [&](bool on) {
    if (target < 0) return;
    if (into) {
      SetRowsSelected(target, target, on);
    } else if (context_) {
      FWForeColorSaver fore(context_);
      context_->SetForeColor(on ? kFWBlack : Standard((flags_ & kNoSeparators) ? 0 : 7));
      const FWRect r = lineRect(target);
      context_->MoveTo(r.left, r.top);
      context_->LineTo(r.right, r.top);
    }
  };
  FWPoint last = point, mouse = point;
  drawOutlines();
  shown = true;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    const bool scroll = NeedsAutoScroll(mouse, content);
    if (mouse == last && !scroll) continue;
    drawOutlines();
    shown = false;
    std::int32_t slot = -1;
    FWRect cell;
    FWViewableNode* node = nullptr;
    std::int32_t part = HitTest(mouse, slot, cell, node);
    bool nextInto = false;
    if ((part == kHitIcon || part == kHitText) && node->AcceptsChild(order.front())) nextInto = true;
    else if (slot >= 0 && mouse.v < RowTop(slot) + (RowHeight() + 1) / 2) --slot;
    if (slot < 0 || !rows_[std::size_t(slot)].node || InDraggedTree(rows_[std::size_t(slot)].node, dragged))
      slot = -1;
    if (slot != target || nextInto != into || scroll != scrolling) {
      indicate(false);
      if (scroll) {
        std::int32_t dh = 0, dv = 0;
        AutoScroll(mouse, content, dh, dv);
      }
      target = slot;
      into = target >= 0 && nextInto;
      scrolling = scroll;
      indicate(true);
    }
    for (FWRect& r : outlines) r.Offset(mouse.h - last.h, mouse.v - last.v);
    last = mouse;
    drawOutlines();
    shown = true;
  }
  if (shown) drawOutlines();
  if (target < 0) return false;
  if (!into) {
    indicate(false);
    FWViewableNode* node = rows_[std::size_t(target)].node;
    into = node->GetFirstChild() && node->IsExpanded() && node->AcceptsChild(order.front());
  } else {
    SetRowsSelected(target, target, false);
  }
  PerformDrop(target, into, order);
  MarkDocumentChanged();
  return true;
}

void FWOutlineView::PerformDrop(std::int32_t slot, bool into, const std::vector<FWViewableNode*>& dragged) {
  if (slot < 0 || slot >= std::int32_t(rows_.size()) || dragged.empty()) return;
  FWViewableNode* target = rows_[std::size_t(slot)].node;
  if (!target) return;
  FWViewableNode* candidate = nullptr;
  FWViewableNode* placed = nullptr;
  for (FWViewableNode* d : dragged) {
    if (d == root_ || d == candidate) candidate = d->GetNextSibling() ? d->GetNextSibling() : d->GetFirstChild();
    d->Detach();
    if (placed) d->MoveAfter(placed);
    else if (into) d->MoveToFirstChildOf(target);
    else d->MoveAfter(target);
    placed = d;
  }
  target->SetSelected(false);
  if (candidate) SetRoot(candidate);
  else Relayout();
}

// --- The keyboard.

bool FWOutlineView::DoKeyDown(FWEvent* event) {
  if (!root_) return false;
  ContextScope scope(this);
  const std::uint8_t key = event->GetKeyChar();
  if (FWIsReturnCharacter(key)) {
    if (!editor_) return BeginEdit();  // an outline that renames nothing leaves Return to its window
    EndEdit(true);
    return true;
  }
  if (editor_) {
    if (key == kEscapeKey) {
      EndEdit(false);
      return true;
    }
    if (std::isprint(key) || key >= 0x80 || key == kBackspaceKey || key == kDeleteKey || (key >= kLeftKey && key <= kDownKey))
      return editor_->DoKeyDown(event);
  }
  if (key == kBackspaceKey || key == kDeleteKey) return false;
  if (IsNavigationKey(key)) Navigate(key);
  return false;
}

bool FWOutlineView::DoAutoKey(FWEvent* event) {
  const std::uint8_t key = event->GetKeyChar();
  if (editor_) {
    if (IsNavigationKey(key) || key == kBackspaceKey || key == kDeleteKey) editor_->DoAutoKey(event);
    return true;
  }
  if (!IsNavigationKey(key)) return true;
  ContextScope scope(this);
  Navigate(key);
  return true;
}

void FWOutlineView::Navigate(std::uint8_t key) {
  const std::int32_t capacity = std::int32_t(rows_.size());
  if (key == kPageUpKey || key == kPageDownKey) {
    if (!vScroller_) return;
    const std::int32_t step = ContentRect().Height() - RowHeight();
    const std::int32_t wanted = std::clamp(vScroller_->value + (key == kPageUpKey ? -step : step), 0, vScroller_->maximum);
    const std::int32_t change = wanted - vScroller_->value;
    if (change == 0) return;
    vScroller_->value = wanted;
    InvalidateRect(vScroller_->GetFrame());
    ScrollBy(0, change, true);
    return;
  }
  const auto usable = [&](std::int32_t i) {
    FWViewableNode* n = rows_[std::size_t(i)].node;
    return n && (!n->IsMarked() || n->AcceptsChild(nullptr));
  };
  std::int32_t start = -1, target = -1;
  bool reveal = false;
  if (key == kUpKey || key == kLeftKey) {
    for (std::int32_t i = 0; i < capacity && start < 0; ++i)
      if (rows_[std::size_t(i)].node && rows_[std::size_t(i)].node->IsSelected()) start = i;
    if (start <= 0) return;
    for (std::int32_t i = start - 1; i >= 0 && target < 0; --i)
      if (usable(i)) target = i;
    reveal = start <= 1;
  } else if (key == kDownKey || key == kRightKey) {
    for (std::int32_t i = capacity - 1; i >= 0 && start < 0; --i)
      if (rows_[std::size_t(i)].node && rows_[std::size_t(i)].node->IsSelected()) start = i;
    if (start < 0 || start == capacity - 1) return;
    for (std::int32_t i = start + 1; i < capacity && target < 0; ++i)
      if (usable(i)) target = i;
    reveal = start >= capacity - 3;
  } else {
    return;
  }
  if (target < 0) return;
  FWViewableNode* node = rows_[std::size_t(target)].node;
  Notify(kOutlineSelectionChanging, nullptr);
  node->SelectOnly();
  if (reveal) RevealItem(node, false);
  Invalidate();
}

// --- In-place editing.

bool FWOutlineView::BeginEdit() {
  if (editor_ || (flags_ & kNoEditing) || !GetWindow()) return false;
  std::int32_t slot = -1;
  for (std::int32_t i = 0; i < std::int32_t(rows_.size()); ++i) {
    FWViewableNode* n = rows_[std::size_t(i)].node;
    if (!n || !n->IsSelected()) continue;
    if (slot >= 0) return false;
    slot = i;
  }
  if (slot < 0) return false;
  const Row& row = rows_[std::size_t(slot)];
  if (!row.node->CanRename()) return false;
  const FWRect content = ContentRect();
  if (!row.text.Intersects(content) || row.text.left >= content.right - 10) return false;
  FWRect r = row.text;
  r.Inflate(3);
  r.left = std::int16_t(r.left - 1);
  if (r.right < content.right) r.right = std::int16_t(content.right - 2);
  auto editor = std::make_unique<EditText>();
  editor->Create(GetWindow(), r, nullptr);
  editor->SetText(row.node->GetText());
  editor->SetFocused(true);
  editor->SelectAll();
  editor->SetUndo(true);
  if (IsNonUSLocale()) editor->SetInternational(true);
  editor_ = editor.release();
  editedNode_ = row.node;
  r.bottom = std::int16_t(r.bottom + 1);
  InvalidateRect(r);
  return true;
}

void FWOutlineView::EndEdit(bool store) {
  if (!editor_) return;
  FWViewableNode* node = editedNode_;
  if (store && node) {
    FWDynamicString text;
    editor_->GetText(text);
    if (text.Length() > 0 && !(text == node->GetText())) {
      MarkDocumentChanged();
      node->SetText(text);
      Notify(kOutlineRenamed, node);
    }
  }
  Dependable::Changed(editor_, 1);
  delete editor_;
  editor_ = nullptr;
  editedNode_ = nullptr;
  Invalidate();
}

// --- Edit commands.

bool FWOutlineView::DoCut() { return editor_ && editor_->DoCut(); }
bool FWOutlineView::DoCopy() { return editor_ && editor_->DoCopy(); }
bool FWOutlineView::DoPaste() { return editor_ && editor_->DoPaste(); }

bool FWOutlineView::DoClear() {
  if (editor_) editor_->DoClear();
  return true;
}

bool FWOutlineView::DoSelectAll() {
  if (editor_) editor_->DoSelectAll();
  else if (root_) {
    ContextScope scope(this);
    SelectAllVisible();
  }
  return true;
}

bool FWOutlineView::DoSelectNone() {
  if (editor_) editor_->DoSelectNone();
  else if (root_) {
    ContextScope scope(this);
    DeselectAll();
  }
  return true;
}

bool FWOutlineView::CanCut() { return editor_ && editor_->CanCut(); }
bool FWOutlineView::CanCopy() { return editor_ && editor_->CanCopy(); }
bool FWOutlineView::CanPaste() { return editor_ && editor_->CanPaste(); }

bool FWOutlineView::CanClear() {
  if (editor_) return editor_->CanClear();
  if (!root_) return false;
  FWOutlineIterator walk(root_, true, true);
  for (FWViewableNode* n = walk.Current(); n; n = walk.Next())
    if (n->IsSelected() && n->CanDelete()) return true;
  return false;
}

bool FWOutlineView::CanSelectAll() { return editor_ ? editor_->CanSelectAll() : root_ != nullptr; }
bool FWOutlineView::CanSelectNone() { return editor_ ? editor_->CanSelectNone() : root_ != nullptr; }
