/*
 * Implements the window that shows a library folder as a list, a field of cells or a strip along a
 * screen edge. A viewer object does the cell geometry and scrolling, while the palette keeps the
 * arrangement, sizes and places the window, and passes clicks and drawing to the item methods.
 * Setup makes the first viewer and has to run before the layout methods, several of which use it
 * unchecked. The arrangement and the kind of viewer must change together, and after each change of
 * window size the viewer is given the new content rectangle.
 */
#include "animator/palettes/library_palette.h"

#include <algorithm>

#include "base/files/fs_folders.h"
#include "base/fw_string.h"
#include "base/ticks.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kListLabelWidth = 100;
constexpr std::int32_t kMenuList = 1, kMenuField = 2, kMenuStrip = 3, kMenuSmall = 5, kMenuLarge = 6;

std::string Leaf(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : l.Leaf().CString(); }

class ViewMenuPrep final : public FWMenuPopupPrep {
 public:
  ViewMenuPrep(std::int32_t arrangement, bool small) : arrangement_(arrangement), small_(small) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) return;
    // The arrangement commands are the arrangement's value plus one; DoContextClick subtracts the
    // one again, so the menu's numbering and the enumeration have to stay in step.
    Check(menu, arrangement_ + 1);
    Check(menu, small_ ? kMenuSmall : kMenuLarge);
  }

 private:
  static void Check(FWOpMenu* menu, std::int32_t command) {
    // A command the menu does not hold is passed over.
    if (FWUserOp* item = menu->FindByCommand(command, nullptr)) item->flags |= kOpChecked;
  }
  std::int32_t arrangement_;
  bool small_;
};


}  // namespace

void LibraryViewPreference::Set(std::int32_t a, bool s) {
  // A value outside the range becomes the nearest arrangement, which relies on the list being the
  // lowest and the strip the highest.
  arrangement = std::clamp<std::int32_t>(a, kArrangeList, kArrangeStrip);
  small = s;
}

TWLibraryPalette::TWLibraryPalette(std::int32_t kind, std::int32_t rootFolder, std::int16_t titleEntry)
    : TWPalette(kind), rootFolder_(rootFolder), titleEntry_(titleEntry) {}

// Looked up anew on each call, and empty when the folder cannot be resolved.
Atlas::FS_Locator TWLibraryPalette::Root() const { return LibraryRootFolder(rootFolder_); }

bool TWLibraryPalette::IsRoot() const { return folder_.IsEmpty() || folder_.Equals(Root()); }

void TWLibraryPalette::UpdateTitle() {
  FWDynamicString title;
  LibraryTitle(titleEntry_, folder_, Root(), title);
  SetTitle(title, true);
}

void TWLibraryPalette::Setup(std::int32_t arrangement, bool small) {
  UpdateTitle();
  arrangement_ = std::clamp<std::int32_t>(arrangement, kArrangeList, kArrangeStrip);
  // Made before the two layout calls below, which both ask the viewer for sizes.
  viewer_ = MakeViewer(arrangement_, small);
  layoutState = 0;
  ApplySizeLimits();
  ResetLayout();
}

void TWLibraryPalette::DrawAll(FWDrawContext& dc) {
  FWRect cell = viewer_->FirstItemRect();
  const std::int32_t first = viewer_->FirstVisibleItem();
  // The bound is inclusive, so one cell more than the visible count is drawn, which covers a cell
  // partly scrolled in at the end: a count of 5 draws 6. DrawOne must therefore cope with an index
  // that has no item.
  for (std::int32_t i = 0; i <= viewer_->VisibleItemCount(); ++i) {
    DrawOne(dc, first + i, cell);
    viewer_->NextItemRect(cell);
  }
}

void TWLibraryPalette::Draw(FWEvent* event, FWDrawContext* context) {
  if (context && viewer_) {
    const FWRect content = viewer_->GetContentRect();
    const FWRect old = context->SetClipRect(&content);
    if (listBuilt_)
      DrawAll(*context);
    else
      context->EraseRect(&content);
    // The old clip comes back before the base class draws, or its drawing would be confined to the
    // content area.
    context->SetClipRect(&old);
  }
  TWPalette::Draw(event, context);
}

bool TWLibraryPalette::DoMouseDown(FWEvent* event) {
  // An empty palette refuses the click even with the space key held, as there is nothing to
  // scroll.
  if (!event || !viewer_ || ItemCount() == 0) return false;
  if (event->modifiers & kSpaceModifier) {
    ScrollByDragging(event);
    return true;
  }
  std::int32_t index = -1;
  FWRect cell;
  // A miss returns before NoteClick, so it is not remembered: two quick clicks on one item still
  // count as a double click with a miss between them.
  if (!HitItem(event->where, index, cell)) return false;
  return PressItem(event, index, cell, NoteClick(index));
}

bool TWLibraryPalette::HitItem(FWPoint point, std::int32_t& index, FWRect& cell) const {
  // The viewer's index alone is not enough, as the point must also lie inside that item's
  // rectangle. On false, index and cell may already have been changed.
  return viewer_ && viewer_->ItemAtPoint(point, index) && viewer_->ItemRect(index, cell) && cell.Contains(point);
}

bool LibraryClickMemory::IsSecond(std::int32_t index) {
  // Unsigned: the interval stays right when the tick counter wraps.
  const std::uint32_t now = FWTickCount();
  // With a last time of 0xFFFFFFF0 and a present one of 0x10, the difference is 32 ticks despite
  // the wrap.
  const bool second = index == lastIndex && now - lastTime < std::uint32_t(FWDoubleClickTicks());
  // Stored for second clicks too, so a third quick click on the same item again returns true.
  lastTime = now;
  lastIndex = index;
  return second;
}

bool TWLibraryPalette::NoteClick(std::int32_t index) { return clicks_.IsSecond(index); }

std::unique_ptr<TWPaletteNodeViewer> TWLibraryPalette::MakeViewer(std::int32_t arrangement, bool small) {
  std::unique_ptr<TWPaletteNodeViewer> viewer;
  if (arrangement == kArrangeList)
    viewer = std::make_unique<TWPaletteNodeViewerList>(this, kListLabelWidth, small);
  else if (arrangement == kArrangeStrip)
    viewer = std::make_unique<TWPaletteNodeViewerStrip>(this, small);
  else
    viewer = std::make_unique<TWPaletteNodeViewerField>(this, small);
  // The viewer holds its own count, and needs it before it is asked for sizes or visible items.
  viewer->SetItemCount(ItemCount());
  return viewer;
}

// The window's size is its client area's: the content lies inside the
// title strip and the borders drawn there.
FWPoint TWLibraryPalette::FrameExtra() const {
  const std::int32_t border = GetOriginH(), title = GetOriginV();
  // Vertically the title strip and the bottom border are added, horizontally the two side borders.
  // With a border of 4 and a title of 16, the window is 20 higher and 8 wider than its content.
  return FWPoint(std::int16_t(title + border), std::int16_t(2 * border));
}

void TWLibraryPalette::ApplySizeLimits() {
  FWRect limits;
  viewer_->GetSizeLimits(FrameExtra(), limits);
  SetBounds(&limits);
  sizeRestorable = true;
  // Setting the bounds can change the window's size, so the viewer gets the content rectangle only
  // afterwards.
  viewer_->SetContentRect(GetContentRect());
  LayoutChanged();
}

// The text starts 2 in from the left and is limited to the width less 4, which leaves the same
// margin on the right: an area 100 wide gives the text 96. On two lines the entry's name has the
// full width to itself.
void DrawScanningStatus(FWDrawContext& dc, const FWRect& area, const Atlas::FS_Locator& entry, bool twoLines) {
  dc.EraseRect(&area);
  const std::string text = "Scanning: ";
  if (twoLines) {
    dc.DrawStringAt(area.left + 2, area.top + 14, text, area.Width() - 4);
    dc.DrawStringAt(area.left + 2, area.top + 28, Leaf(entry), area.Width() - 4);
  } else {
    dc.DrawStringAt(area.left + 2, area.top + 14, text + Leaf(entry), area.Width() - 4);
  }
}

// Draws at once through a context of its own instead of waiting for a Draw call. The viewer must
// exist by then, since it is used without a check.
void TWLibraryPalette::Announce(const Atlas::FS_Locator& entry) {
  if (!IsVisible() || !showScanProgress_) return;
  FWDrawContext dc(this);
  DrawScanningStatus(dc, viewer_->GetContentRect(), entry, arrangement_ == kArrangeList);
}

void TWLibraryPalette::ResetLayout() {
  const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
  const FWRect s = screen ? screen->rect : MainScreenBounds();
  const FWPoint p = viewer_->GetPreferredSize();
  const FWPoint extra = FrameExtra();
  const bool verticalStrip = arrangement_ == kArrangeStrip && layoutState == 1;
  if (arrangement_ == kArrangeList || verticalStrip) {
    // Takes the full screen height at the right edge. With the screen ending at 1920, content 100
    // wide and 8 of frame, the window is 108 wide and starts at 1812.
    SizeTo(p.h + extra.h, s.Height());
    PlaceAt(s.right - extra.h - p.h, s.top);
  } else if (arrangement_ == kArrangeField) {
    SizeTo(p.h + extra.h, p.v + extra.v);
    PlaceAt(s.left + s.Width() / 2 - p.h / 2, s.top + s.Height() / 2 - p.v / 2);
  } else {
    // A horizontal strip spans the screen's width, with its lower edge on the screen's bottom.
    SizeTo(s.Width(), p.v + extra.v);
    PlaceAt(s.left, s.bottom - extra.v - p.v);
  }
  viewer_->SetContentRect(GetContentRect());
  LayoutChanged();
  InvalidateRect(nullptr);
}

void TWLibraryPalette::Relayout() {
  // Lists and fields keep the place they have; only a strip is tied to a screen edge.
  if (arrangement_ != kArrangeStrip) return;
  const FWScreen* screen = ScreenContainingPoint(FWGetMainScreen(), FWPoint(0, 0));
  if (!screen) screen = FirstScreenWithMenuBar(FWGetMainScreen());
  const FWRect s = screen ? screen->rect : MainScreenBounds();
  const FWPoint p = viewer_->GetPreferredSize();
  const FWPoint extra = FrameExtra();
  if (layoutState == 1) {
    SizeTo(p.h + extra.h, s.Height());
    PlaceAt(s.right - (p.h + extra.h), s.top);
  } else {
    SizeTo(s.Width(), p.v + extra.v);
    PlaceAt(0, s.bottom - (p.v + extra.v));
  }
  ApplySizeLimits();
}

bool TWLibraryPalette::PlacementChanged() {
  if (arrangement_ == kArrangeStrip) {
    layoutState = layoutState == 1 ? 0 : 1;
    // The strip must know its new direction before Relayout asks for its preferred size. The cast
    // holds because MakeViewer makes a strip viewer exactly for this arrangement.
    static_cast<TWPaletteNodeViewerStrip*>(viewer_.get())->SetVertical(layoutState == 1);
    Relayout();
    return true;
  }
  const bool result = TWPalette::PlacementChanged();
  viewer_->SetContentRect(GetContentRect());
  LayoutChanged();
  return result;
}

bool TWLibraryPalette::Resized() {
  const bool result = TWPalette::Resized();
  // A resize can arrive before Setup has made a viewer; the base class has then done all there is
  // to do.
  if (!viewer_) return result;
  viewer_->SetContentRect(GetContentRect());
  // Follows the new content rectangle, because a scroll position that fitted the old size may lie
  // beyond the end in the new one.
  viewer_->ClampScroll();
  LayoutChanged();
  InvalidateRect(nullptr);
  return result;
}

void TWLibraryPalette::ChangeArrangement(std::int32_t arrangement, bool small) {
  arrangement_ = std::clamp<std::int32_t>(arrangement, kArrangeList, kArrangeStrip);
    // The old viewer is destroyed here and its scroll position goes with it, so no pointer to it
    // may be kept across this call.
    viewer_ = MakeViewer(arrangement_, small);
  layoutState = 0;
  ApplySizeLimits();
  ResetLayout();
}

void TWLibraryPalette::ChangeSize(bool small) {
  // Returning early keeps the window's size and spares a redraw when a preference is applied that
  // already holds.
  if (viewer_->IsSmall() == small) return;
  viewer_->SetSmall(small);
  if (arrangement_ == kArrangeStrip) {
    const FWPoint p = viewer_->GetPreferredSize(), extra = FrameExtra();
    // Only the strip's thickness follows the new cell size; its length is taken from the present
    // content. A vertical strip keeps its height and a horizontal one its width.
    const FWRect content = GetContentRect();
    if (layoutState == 1)
      SizeTo(p.h + extra.h, content.Height() + extra.v);
    else
      SizeTo(content.Width() + extra.h, p.v + extra.v);
    viewer_->SetContentRect(GetContentRect());
  }
  ApplySizeLimits();
  InvalidateRect(nullptr);
}

void TWLibraryPalette::ApplyViewPreference(const LibraryViewPreference& preference) {
  if (arrangement_ != preference.arrangement)
    ChangeArrangement(preference.arrangement, preference.small);
  else
    ChangeSize(preference.small);
}

bool TWLibraryPalette::ViewState(std::int32_t& arrangement, bool& small) const {
  // Before Setup there is no state to report, and both outputs are left as they were.
  if (!viewer_) return false;
  arrangement = arrangement_;
  small = viewer_->IsSmall();
  return true;
}

void TWLibraryPalette::ReadViewState(std::int32_t arrangement, bool small) {
  // An arrangement out of range is ignored and the present view stays, unlike in
  // LibraryViewPreference::Set, which clamps it.
  if (arrangement < kArrangeList || arrangement > kArrangeStrip || !viewer_) return;
  if (arrangement_ == arrangement) {
    ChangeSize(small);
  } else {
    ChangeArrangement(arrangement, small);
    if (arrangement == kArrangeStrip) {
      const FWRect content = GetContentRect();
      // The direction is read from the content's shape: 64 wide and 600 high gives 1, vertical,
      // and 600 by 64 gives 0. A square counts as vertical.
      layoutState = content.Height() >= content.Width() ? 1 : 0;
      static_cast<TWPaletteNodeViewerStrip*>(viewer_.get())->SetVertical(layoutState == 1);
    }
  }
  LayoutChanged();
}

bool TWLibraryPalette::DoContextClick(FWEvent* event) {
  if (!event || !viewer_) return false;
  ViewMenuPrep prep(arrangement_, viewer_->IsSmall());
  const std::int32_t choice = FWPopUpMenuResource(kLibraryViewMenu, 1, 0, &event->globalWhere, &prep);
  switch (choice) {
    case kMenuList:
    case kMenuField:
    case kMenuStrip:
      // Choosing the arrangement already shown does nothing, so a window the user has moved is not
      // put back to its default place.
      if (choice - 1 != arrangement_) ChangeArrangement(choice - 1, viewer_->IsSmall());
      return true;
    case kMenuSmall: ChangeSize(true); return true;
    case kMenuLarge: ChangeSize(false); return true;
    // Any other result, such as no choice made, is handled as an ordinary press at the same point.
    default: return DoMouseDown(event);
  }
}

// Keeps control until the mouse button is released, polling the mouse and drawing directly into
// the clipped content area. The viewer must stay the same throughout, as the drag's state is begun
// and ended on it.
void TWLibraryPalette::ScrollByDragging(FWEvent* event) {
  viewer_->BeginScrollDrag(event->where);
  FWPoint last = event->where;
  FWDrawContext dc(this);
  const FWRect content = viewer_->GetContentRect();
  dc.SetClipRect(&content);
  while (FWIsMouseButtonDown()) {
    FWPoint now;
    GetMouse(now);
    if (now == last) {
      // Sleeps 5 milliseconds while the mouse rests, so that the loop does not take a whole
      // processor.
      FWSleepNanoseconds(5'000'000);
      continue;
    }
    last = now;
    // Shift is read at every movement, so pressing or releasing it in mid-drag takes effect at
    // once. Cells are redrawn only when the viewer reports a scroll.
    if (viewer_->ScrollDrag(now, FWIsKeyDown(FWKey::kShift) != 0)) DrawAll(dc);
  }
  viewer_->EndScrollDrag();
  // Has the whole window drawn again through the usual path once the direct drawing is over.
  InvalidateRect(nullptr);
  LayoutChanged();
}
