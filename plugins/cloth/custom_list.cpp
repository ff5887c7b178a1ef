/*
 * Lays out, draws and tracks a list whose rows paint themselves. Draw places the visible
 * scrollers, then passes one rectangle through DrawFrame and DrawScrollers, each shrinking it, and
 * DrawRows fills what is left. Click works out the same area through GetContentRect, so the insets
 * on both paths must agree for a click to land on the row that was drawn. The vertical scroller's
 * value is the shared state: it is the index of the first row, for drawing and for hits.
 */
#include "plugins/cloth/custom_list.h"

#include "plugins/kit/ui/drawing.h"
#include "plugins/kit/ui/window.h"

namespace {

constexpr std::int32_t kScrollerWidth = 16;

TW_Rect ToTW(const ListRect& r) { return TW_Rect{r.left, r.top, r.right, r.bottom}; }
ListRect FromTW(const TW_Rect& r) { return ListRect{r.left, r.top, r.right, r.bottom}; }
bool Same(const TW_Rect& a, const ListRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

ListRect ControlBounds(TW_Control control) {
  TW_Rect r{};
  if (control) TW_GetControlBounds(control, &r);
  return FromTW(r);
}

// The scrollers' strips for the given visibility of the other one.
ListRect VStrip(const ListRect& b, bool withH) {
  // Both strips lie 3 inside the bounds. For bounds 0, 0, 200, 100 the vertical one spans 181 to
  // 197 across and 3 to 97 down, or to 81 when the horizontal one shows, which leaves the corner
  // to neither.
  return ListRect{b.right - 3 - kScrollerWidth, b.top + 3, b.right - 3, withH ? b.bottom - 3 - kScrollerWidth : b.bottom - 3};
}
ListRect HStrip(const ListRect& b, bool withV) {
  return ListRect{b.left + 3, b.bottom - 3 - kScrollerWidth, withV ? b.right - 3 - kScrollerWidth : b.right - 3, b.bottom - 3};
}

void Line(std::int32_t h0, std::int32_t v0, std::int32_t h1, std::int32_t v1) {
  MoveTo16(Clamp16(h0), Clamp16(v0));
  LineTo16(Clamp16(h1), Clamp16(v1));
}

}  // namespace

void* CInterfaceServer::Query(CCustomListItem*, std::int32_t, std::int32_t, std::int32_t) { return nullptr; }

// Neither scroller has a range yet: the vertical one shows (its mode is 2),
// the horizontal one does not.
CTWU_CustomList::CTWU_CustomList(std::int32_t rowHeight, TW_Control control, CCustomListData* data)
    : CTWU_Item1(control),
      rowHeight_(rowHeight),
      vScroller_(this, ToTW(VStrip(ControlBounds(control), false)), 0, 1, CScroller::kDefaultImages),
      hScroller_(this, ToTW(HStrip(ControlBounds(control), true)), 0, 1, CScroller::kDefaultImages),
      data_(data) {
  if (rowHeight_ == 0) {
    CDialogDC dc(control);
    rowHeight_ = GetFontMetrics16(dc.Context(), nullptr) + 4;
  }
  // A font of no height must not leave the rows without one.
  if (rowHeight_ <= 0) rowHeight_ = 1;
  // The page is fixed here; the range follows the row count at each draw.
  ListRect content;
  // During construction this virtual call reaches this class's version, so an override in a
  // derived class does not affect the page. A content height of 92 with rows of 16 shows 5 whole
  // rows and gives a page of 4, keeping one row in view across a page step.
  GetContentRect(content);
  vScroller_.SetPage((content.bottom - content.top) / rowHeight_ - 1);
}

CTWU_CustomList::~CTWU_CustomList() = default;

ListRect CTWU_CustomList::Bounds() const { return ControlBounds(control_); }

bool CTWU_CustomList::HasVScroller() const { return vMode_ == 2 || vScroller_.Minimum() < vScroller_.Maximum(); }
bool CTWU_CustomList::HasHScroller() const { return hMode_ == 2 || hScroller_.Minimum() < hScroller_.Maximum(); }

void CTWU_CustomList::GetVScrollerRect(ListRect& out) { out = VStrip(Bounds(), HasHScroller()); }
void CTWU_CustomList::GetHScrollerRect(ListRect& out) { out = HStrip(Bounds(), HasVScroller()); }

void CTWU_CustomList::InsetContent(ListRect& r) {
  r.left += 4, r.top += 4, r.right -= 4, r.bottom -= 4;
}

// Reads where the scrollers are, not where their strips ought to be, so a visible scroller has to
// be laid out before the result fits new control bounds.
void CTWU_CustomList::ExcludeScrollers(ListRect& r) {
  if (HasVScroller()) r.right = vScroller_.Bounds().left;
  if (HasHScroller()) r.bottom = hScroller_.Bounds().top;
}

void CTWU_CustomList::GetContentRect(ListRect& out) {
  out = Bounds();
  InsetContent(out);
  ExcludeScrollers(out);
}

void CTWU_CustomList::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Redraw();
}

void CTWU_CustomList::LayoutVScroller() {
  ListRect strip;
  GetVScrollerRect(strip);
  if (!Same(vScroller_.Bounds(), strip)) vScroller_.SetBounds(ToTW(strip));
  if (!data_) return;
  ListRect content;
  GetContentRect(content);
  // Only whole rows count, so at the largest value the last row is fully shown. With 5 visible
  // rows, 20 items give a maximum of 15, and 3 items give 0. The strip is placed first because the
  // content rectangle depends on it.
  const std::int32_t visible = (content.bottom - content.top) / rowHeight_;
  std::int32_t top = data_->Count() - visible;
  if (top < 1) top = 0;
  if (top != vScroller_.Maximum()) vScroller_.SetRange(vScroller_.Minimum(), top, vScroller_.Value());
}

void CTWU_CustomList::LayoutHScroller() {
  ListRect strip;
  GetHScrollerRect(strip);
  if (!Same(hScroller_.Bounds(), strip)) hScroller_.SetBounds(ToTW(strip));
}

// The new value can be ignored, as DrawRows reads it from the scroller itself.
void CTWU_CustomList::ScrollerChanged(CScroller&, std::int32_t) { Redraw(); }

std::int32_t CTWU_CustomList::Draw() {
  if (!control_) return 1;
  if (HasVScroller()) LayoutVScroller();
  if (HasHScroller()) LayoutHScroller();
  CDialogDC dc(control_);
  ListRect r = Bounds();
  const TW_Rect whole = ToTW(r);
  TW_EraseRect(dc.Context(), &whole);
  DrawFrame(&r);
  DrawScrollers(r);
  DrawRows(r);
  return 1;
}

// Steps in by 2, 1 and 1 and hands the result back through rect. The sum is the 4 that
// InsetContent takes off, so change both together.
void CTWU_CustomList::DrawFrame(ListRect* rect) {
  ListRect r = rect ? *rect : Bounds();
  const TW_Context context = GetCurrentContext();
  TW_Rect host = ToTW(r);
  TW_FrameRect(context, &host);
  r.left += 2, r.top += 2, r.right -= 2, r.bottom -= 2;
  SetForeGray(122);
  Line(r.left, r.top, r.right - 2, r.top);
  Line(r.left, r.top, r.left, r.bottom - 2);
  SetForeGray(255);
  Line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
  Line(r.right - 1, r.bottom - 1, r.right - 1, r.top + 1);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  SetForeGray(33);
  host = ToTW(r);
  TW_FrameRect(context, &host);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  if (rect) *rect = r;
}

void CTWU_CustomList::DrawScrollers(ListRect& rect) {
  if (HasVScroller()) {
    vScroller_.Draw();
    rect.right = vScroller_.Bounds().left;
  }
  if (HasHScroller()) {
    hScroller_.Draw();
    rect.bottom = hScroller_.Bounds().top;
  }
}

void CTWU_CustomList::DrawRows(const ListRect& content) {
  if (!data_) return;
  const TW_Context context = GetCurrentContext();
  TW_Rect saved{};
  TW_GetClip(context, &saved);
  ListRect row{content.left, content.top, content.right, content.top + rowHeight_};
  const std::int32_t count = data_->Count();
  // Stops at the last item or at the first row that would start at or below the content's bottom,
  // so a row that fits only in part is still drawn.
  for (std::int32_t index = vScroller_.Value(); index < count && row.top < content.bottom; ++index) {
    const TW_Rect clip = ToTW(row);
    TW_SetClip(context, &clip);
    // A null item leaves its row blank but still uses up the space, which keeps positions and
    // indices in step for Click.
    if (CCustomListItem* item = data_->GetItem(index)) item->Draw(this, row);
    row.top += rowHeight_;
    row.bottom += rowHeight_;
  }
  TW_SetClip(context, &saved);
}

std::int32_t CTWU_CustomList::Click() {
  CTWU_Window* window = GetWindow();
  const Point16 p = window ? window->MousePoint() : Point16{};
  if (HasVScroller() && vScroller_.Track(p.h, p.v, control_)) return 1;
  if (HasHScroller() && hScroller_.Track(p.h, p.v, control_)) return 1;
  ListRect content;
  GetContentRect(content);
  if (!PtInListRect(p.h, p.v, content) || !data_) return 1;
  // The point is already known to be inside the content, so step is not negative. With the
  // content's top at 4, rows of 16 and a click at 40, step is 2; a scroller value of 3 makes the
  // index 5, and the row spans 36 to 52.
  const std::int32_t step = (p.v - content.top) / rowHeight_;
  const std::int32_t index = step + vScroller_.Value();
  if (index >= data_->Count()) return 1;
  CustomListHit hit;
  hit.item = data_->GetItem(index);
  hit.index = index;
  hit.row = ListRect{content.left, content.top + step * rowHeight_, content.right,
                     content.top + step * rowHeight_ + rowHeight_};
  hit.h = p.h;
  hit.v = p.v;
  ItemClicked(hit);
  return 1;
}
