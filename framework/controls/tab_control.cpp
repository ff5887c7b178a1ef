/*
 * Lays out, draws and switches labelled tabs whose pages are the branches of FWBranchingControl.
 * Create, RemoveTab and ReadFrom fill the label and tab arrays and then call SetFrame, which
 * measures the labels and works out the rectangles that drawing and hit testing read. The arrays,
 * tabCount_ and the base class's branch count must therefore agree before SetFrame runs. A click
 * and a drag both end in ShowTab, but only the click notifies. The tab strip is also registered as
 * a drop area, which has to follow the frame and the visibility.
 */
#include "framework/controls/tab_control.h"

#include <algorithm>

#include "base/fw_exception.h"
#include "framework/controls/control_support.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
// Coordinates are 16-bit: tabs that run past the range stop at its end
// rather than wrapping round over the first ones.
int Pin(int v) { return std::clamp(v, -32768, 32767); }
}  // namespace

// The registration holds this object's address, so it has to go before the object does.
TabControl::~TabControl() { FWUnregisterDropArea(this); }

std::int32_t TabControl::HitTab(FWPoint point) const {
  const FWPoint local = WindowToLocal(point);
  for (std::int32_t i = 0; i < tabCount_; ++i) {
    // A copy is taken because the selected tab's area is extended two pixels upwards for the test
    // only. Neighbouring tabs have a gap between them, and a point in it gives -1.
    FWRect r = tabs_[std::size_t(i)].rect;
    if (i == GetCurrentBranch()) r.top = std::int16_t(r.top - 2);
    if (r.Contains(local)) return i;
  }
  return -1;
}

void TabControl::ShowTab(std::int32_t tab) {
  // The branch changes even when there is no live window; only the painting is skipped then.
  SelectBranch(tab);
  FWWindow* window = GetWindow();
  if (!window || !FWIsLiveWindow(window)) return;
  FWDrawContext context(window);
  const FWRect clip = GetClipRect();
  context.SetClipRect(&clip);
  FocusDrawing();
  // The old page is erased before the tree is drawn, as the reverse order would wipe out the new
  // page. Painting happens at once instead of waiting for an update, so a tab switched during a
  // drag shows immediately.
  EraseContent(&context, GetFrame());
  UnfocusDrawing();
  window->ViewMngr().DrawTree(&context, this);
}

bool TabControl::DoMouseDown(FWEvent* event) {
  const std::int32_t tab = HitTab(event->where);
  // A click on the tab already in front returns false, just like a miss, and sends no
  // notification.
  if (tab < 0 || tab == GetCurrentBranch()) return false;
  ShowTab(tab);
  NotifyControl(0);
  return true;
}

void TabControl::DragSelect(FWPoint point) {
  // The drag may pass over the same tab many times; the test against the current branch stops it
  // from being repainted each time.
  const std::int32_t tab = HitTab(point);
  if (tab < 0 || tab == GetCurrentBranch()) return;
  ShowTab(tab);
}

void TabControl::EraseContent(FWDrawContext* context, const FWRect& r) {
  // The insets spare the panel's border. With tabs on top the panel starts 18 pixels down, so 21
  // leaves its three upper rows, and 5 on the right and bottom leaves the bevel, outline and
  // shadow.
  const FWRect inside(r.left + 3, r.top + 21, r.right - 5, r.bottom - 5);
  context->EraseRect(&inside);
}

FWView* TabControl::Duplicate(FWPoint offset) {
  auto* copy = new TabControl;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  // Every label goes along, however many tabs there are.
  std::unique_ptr<FWStr<31>[]> labels(new FWStr<31>[std::size_t(std::max(tabCount_, 1))]);
  for (std::int32_t i = 0; i < tabCount_; ++i) labels[std::size_t(i)] = labels_[std::size_t(i)];
  // Create copies the labels one by one, so the temporary array may go when this method returns.
  copy->Create(GetWindow(), frame, tabCount_, labels.get());
  return copy;
}

void TabControl::Create(FWWindow* window, const FWRect& rect, std::int32_t count, const FWStr<31>* labels) {
  SetWindow(window);
  // The frame is stored through FWView first, so that SetBranchCount finds it set. This class's
  // own SetFrame has to wait until the labels and the count are there, because it measures them.
  FWView::SetFrame(rect);
  tabCount_ = std::max(count, 0);
  tabs_.reset(new Tab[std::size_t(tabCount_)]());
  labels_.reset(new FWStr<31>[std::size_t(tabCount_)]);
  // Without labels the tabs keep the empty strings they were created with.
  if (labels)
    for (std::int32_t i = 0; i < tabCount_; ++i) labels_[std::size_t(i)] = labels[i];
  SetBranchCount(tabCount_);
  SetFrame(rect);
}

void TabControl::RemoveTab(std::int32_t index) {
  if (index < 0 || index >= tabCount_) return;
  RemoveBranch(index);
  // The index test has shown that at least one tab exists, so the size cannot go negative.
  // Removing index 1 from A, B, C copies A to place 0 and C to place 1.
  std::unique_ptr<FWStr<31>[]> labels(new FWStr<31>[std::size_t(tabCount_ - 1)]);
  for (std::int32_t i = 0, j = 0; i < tabCount_; ++i)
    if (i != index) labels[std::size_t(j++)] = labels_[std::size_t(i)];
  labels_ = std::move(labels);
  --tabCount_;
  // The tabs may start blank, since SetFrame computes each one again from its label.
  tabs_.reset(new Tab[std::size_t(tabCount_)]());
  SetFrame(GetFrame());
}

void TabControl::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  content_ = rect;
  const int t = rect.top, l = rect.left;
  int required = 0;
  if (onTop_) {
    content_.top = std::int16_t(t + 18);
    int x = l + 10;
    // With l = 0 and labels 30 and 40 wide, the first tab runs from 10 to 52 and the second from
    // 56 to 108; the control then needs 108 + 10 = 118 pixels of width.
    for (std::int32_t i = 0; i < tabCount_; ++i) {
      Tab& tab = tabs_[std::size_t(i)];
      const int w = FWControlTextWidth(labels_[std::size_t(i)]);
      tab.labelWidth = w;
      // FWPoint takes the vertical coordinate first, unlike FWRect, which starts with the left
      // edge.
      tab.labelOrigin = FWPoint(std::int16_t(t + 14), std::int16_t(Pin(x + 6)));
      tab.rect = FWRect(Pin(x), t, Pin(x + w + 12), t + 17);
      x = Pin(x + w + 16);
    }
    if (tabCount_ > 0) required = tabs_[std::size_t(tabCount_ - 1)].rect.right - l + 10;
  } else {
    int m = 0;
    // Side tabs share one width, that of the widest label, so all labels are measured before the
    // first tab is placed.
    for (std::int32_t i = 0; i < tabCount_; ++i) m = std::max<int>(m, FWControlTextWidth(labels_[std::size_t(i)]));
    content_.left = std::int16_t(l + m + 9);
    int y = t + 5;
    for (std::int32_t i = 0; i < tabCount_; ++i) {
      Tab& tab = tabs_[std::size_t(i)];
      tab.labelWidth = FWControlTextWidth(labels_[std::size_t(i)]);
      tab.labelOrigin = FWPoint(std::int16_t(Pin(y + 17)), std::int16_t(l + 9));
      // Tabs are 25 high and 29 apart: with t = 0 the first runs from 5 to 30 and the second from
      // 34 to 59.
      tab.rect = FWRect(l, Pin(y), content_.left, Pin(y + 25));
      y = Pin(y + 29);
    }
  }
  // A frame that is too small grows to the right and downwards, with its top left corner fixed.
  // For side tabs required stays 0, so only the minimum height of 80 applies.
  if (frame.Width() < required) frame.right = std::int16_t(Pin(l + required));
  if (frame.Height() < 80) frame.bottom = std::int16_t(t + 80);
  FWView::SetFrame(frame);
  // The first layout leaves the branches where they are; later calls arrange them for the new
  // frame.
  if (firstLayout_) firstLayout_ = false;
  else LayoutBranches();
  UpdateDropArea();
}

void TabControl::UpdateDropArea() {
  FWWindow* window = GetWindow();
  if (window && IsVisible() && IsShown()) {
    // The strip is as high as a top tab's rectangle and is moved by the content origin before it
    // is registered with the window. A hidden control withdraws its strip.
    FWRect strip = GetFrame();
    strip.bottom = std::int16_t(strip.top + 17);
    const FWPoint origin = GetContentOrigin();
    strip.Offset(origin.h, origin.v);
    FWRegisterDropArea(this, window, strip);
  } else {
    FWUnregisterDropArea(this);
  }
}

void TabControl::SetVisible(bool visible) {
  // The base class goes first, because UpdateDropArea asks IsVisible and IsShown and has to see
  // the new state.
  FWBranchingControl::SetVisible(visible);
  UpdateDropArea();
}

void TabControl::ParentVisibilityChanged() {
  FWBranchingControl::ParentVisibilityChanged();
  UpdateDropArea();
}

// --- Drawing.

void TabControl::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  const bool disabled = IsDisabled();
  // Labels are drawn before the tab shapes. What the shapes erase later are narrow strips at the
  // tabs' edges, so the text survives.
  for (std::int32_t i = 0; i < tabCount_; ++i) {
    const Tab& tab = tabs_[std::size_t(i)];
    const FWStr<31>& label = labels_[std::size_t(i)];
    c->DrawEmbossedString(tab.labelOrigin.h, tab.labelOrigin.v, std::string_view(label.Data(), label.Length()),
                          disabled);
  }
  const int outline = disabled ? 10 : -1;
  auto outlineColour = [&] { c->SetForeColor(outline < 0 ? kFWBlack : FWGetStandardColor(outline)); };
  auto line = [c](int h0, int v0, int h1, int v1) {
    c->MoveTo(h0, v0);
    c->LineTo(h1, v1);
  };
  // The panel, its corners cut by 2.
  const int t = content_.top, l = content_.left, b = content_.bottom - 3 - 1, r = content_.right - 3 - 1;
  // The outline stops four pixels short of the content's right and bottom edges, which leaves room
  // for the shadow lines at one and two pixels beyond it.
  outlineColour();
  line(l + 2, t, r - 2, t);
  line(r, t + 2, r, b - 2);
  line(r - 2, b, l + 2, b);
  line(l, b - 2, l, t + 2);
  c->DrawPoint(l + 1, t + 1);
  c->DrawPoint(r - 1, t + 1);
  c->DrawPoint(r - 1, b - 1);
  c->DrawPoint(l + 1, b - 1);
  FWStandardLine(c, 1, l + 2, t + 1, r - 2, t + 1);
  // The line helper sets no colour and draws in whatever is current, so these calls depend on the
  // order they stand in.
  line(l + 1, t + 2, l + 1, b - 2);
  FWStandardLine(c, 2, l + 2, b - 1, r - 2, b - 1);
  line(r - 1, t + 2, r - 1, b - 2);
  FWStandardPixel(c, 3, l + 2, t + 2);
  FWStandardPixel(c, 5, r - 2, t + 2);
  FWStandardPixel(c, 6, l + 2, b - 2);
  FWStandardPixel(c, 7, r - 2, b - 2);
  FWStandardPixel(c, 8, r, b);
  FWStandardLine(c, 9, l + 3, b + 1, r - 1, b + 1);
  line(l + 4, b + 2, r, b + 2);
  line(r + 1, t + 3, r + 1, b);
  line(r + 2, t + 4, r + 2, b + 1);
  // The tabs follow the panel because the selected one erases part of the panel's edge to join its
  // page.
  for (std::int32_t i = 0; i < tabCount_; ++i) {
    const bool selected = i == GetCurrentBranch();
    if (onTop_) DrawTopTab(c, tabs_[std::size_t(i)], selected, disabled);
    else DrawSideTab(c, tabs_[std::size_t(i)], selected, disabled);
  }
}

void TabControl::DrawTopTab(FWDrawContext* c, const Tab& tab, bool selected, bool disabled) {
  const FWRect& R = tab.rect;
  const FWColor ground = FWGetStandardColor(0);
  if (selected) {
    const FWRect top(R.left, R.top, R.right, R.top + 5);
    // These three rows start at the panel's top edge: the tab ends at t + 17 and the panel begins
    // at t + 18. Clearing them opens the tab into the page.
    const FWRect below(R.left, R.bottom + 1, R.right, R.bottom + 4);
    c->EraseRectWithColor(&top, ground);
    c->EraseRectWithColor(&below, ground);
  } else {
    // An unselected tab is drawn two pixels lower, so the rows above it are cleared of the higher
    // outline it had while selected.
    const FWRect top(R.left, R.top, R.right + 1, R.top + 4);
    c->EraseRectWithColor(&top, ground);
  }
  const int t = selected ? R.top : R.top + 2, l = R.left, r = R.right, b = selected ? R.bottom + 3 : R.bottom;
  c->SetForeColor(disabled ? FWGetStandardColor(10) : kFWBlack);
  c->MoveTo(l, b);
  c->LineTo(l, t + 2);
  c->LineTo(l + 2, t);
  c->LineTo(r - 2, t);
  c->LineTo(r, t + 2);
  c->LineTo(r, b);
  FWStandardLine(c, 1, l + 1, b, l + 1, t + 2);
  // Continues from the pen position, so it relies on the standard line before it having ended at
  // (l + 1, t + 2).
  c->LineTo(l + 2, t + 1);
  c->LineTo(r - 2, t + 1);
  FWStandardLine(c, 2, r - 1, t + 2, r - 1, b);
  FWStandardPixel(c, 3, l + 2, t + 2);
  FWStandardPixel(c, 5, r - 2, t + 2);
  FWStandardPixel(c, 6, l + 1, t + 1);
  FWStandardPixel(c, 7, r - 1, t + 1);
  FWStandardPixel(c, 8, r - 2, t + 1);
  c->SetForeColor(ground);
  // These two columns lie in the four-pixel gap before the next tab, so they do not touch its
  // outline.
  c->MoveTo(r + 1, t);
  c->LineTo(r + 1, b);
  c->MoveTo(r + 2, t);
  c->LineTo(r + 2, b);
}

void TabControl::DrawSideTab(FWDrawContext* c, const Tab& tab, bool selected, bool disabled) {
  const FWRect& R = tab.rect;
  const FWColor ground = FWGetStandardColor(0);
  // The selected tab sticks out two pixels further to the left and reaches three pixels into the
  // panel, the sideways counterpart of DrawTopTab.
  const int l = selected ? R.left : R.left + 2, t = R.top, b = R.bottom, r = selected ? R.right + 3 : R.right;
  if (selected) {
    const FWRect open(R.right - 1, t + 1, R.right + 4, b);
    c->EraseRectWithColor(&open, ground);
  }
  c->SetForeColor(disabled ? FWGetStandardColor(10) : kFWBlack);
  c->MoveTo(r, t);
  c->LineTo(l + 2, t);
  c->LineTo(l, t + 2);
  c->LineTo(l, b - 2);
  c->LineTo(l + 2, b);
  c->LineTo(r, b);
  FWStandardLine(c, 1, r, t + 1, l + 2, t + 1);
  c->LineTo(l + 1, t + 2);
  c->LineTo(l + 1, b - 2);
  FWStandardLine(c, 2, l + 2, b - 1, r, b - 1);
  FWStandardPixel(c, 3, l + 2, t + 2);
  FWStandardPixel(c, 5, l + 2, b - 2);
  FWStandardPixel(c, 6, l + 1, t + 1);
  FWStandardPixel(c, 7, l + 1, b - 1);
  FWStandardPixel(c, 8, l + 2, b - 1);
  FWStandardLine(c, 9, l + 3, b + 1, r, b + 1);
}

void TabControl::PrintConstructionCode(std::string& out) {
  // Writes source lines that would build this control again. The labels come first because the
  // last line passes the strings array to the constructor.
  for (std::int32_t i = 0; i < tabCount_; ++i)
    out += FWFormatLine("\t\tstrings[%d].Set(\"%s\");\n", i, labels_[std::size_t(i)].CString());
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tviewArray[%d] = new TabControl(window, rect, %d, strings);\n", GetObjectNumber(), tabCount_);
}

// --- The record.

void TabControl::ReadFrom(SerialStream& stream) {
  // The version byte stands before the base class's part, in the order WriteTo uses. With another
  // version only the base part is read, and the tab arrays stay as they were.
  const std::uint8_t version = stream.ReadUInt8();
  FWBranchingControl::ReadFrom(stream);
  if (version != kTabControlRecordVersion) return;
  // Two placeholders that WriteTo fills with zeros; skipping them keeps the following fields in
  // step.
  stream.ReadInt32();
  stream.ReadInt32();
  stored_ = stream.ReadUInt8() != 0 ? 1 : 0;
  stream.ReadRect(content_);
  onTop_ = stream.ReadUInt8() != 0;
  // The count comes from outside: nothing is allocated for tabs the rest of
  // the record cannot hold.
  const std::int32_t count = GetBranchCount();
  FWMemoryStream& bytes = stream.Stream();
  const std::int64_t left = bytes.GetSize() - bytes.GetPosition();
  // Dividing the remaining bytes, rather than multiplying the count, cannot overflow. The throw
  // comes before tabCount_ or the arrays are touched.
  if (count < 0 || count > left / kTabRecordMinimum) throw FWReadFailedException();
  tabCount_ = count;
  tabs_.reset(new Tab[std::size_t(count)]());
  labels_.reset(new FWStr<31>[std::size_t(count)]);
  for (std::int32_t i = 0; i < count; ++i) {
    Tab& tab = tabs_[std::size_t(i)];
    stream.ReadRect(tab.rect);
    stream.ReadPoint(tab.labelOrigin);
    tab.labelWidth = stream.ReadInt32();
    stream.ReadString(labels_[std::size_t(i)]);
  }
  // With the flag set, SetFrame measures the labels afresh and replaces the rectangles just read,
  // but leaves the branches where their own records put them.
  firstLayout_ = true;
  SetFrame(GetFrame());
}

void TabControl::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kTabControlRecordVersion);
  FWBranchingControl::WriteTo(stream);
  stream.WriteInt32(0);
  stream.WriteInt32(0);
  stream.WriteUInt8(stored_);
  stream.WriteRect(content_);
  stream.WriteUInt8(onTop_ ? 1 : 0);
  // No tab count is written here: ReadFrom takes it from the branch count in the base part, so the
  // two must be equal. The order of the four fields must match the reading loop.
  for (std::int32_t i = 0; i < tabCount_; ++i) {
    const Tab& tab = tabs_[std::size_t(i)];
    stream.WriteRect(tab.rect);
    stream.WritePoint(tab.labelOrigin);
    stream.WriteInt32(tab.labelWidth);
    stream.WriteString(labels_[std::size_t(i)]);
  }
}

const FWString& TabControl::GetText() {
  // The text is static because the caller receives a reference to it.
  static const FWDynamicString text("TabControl");
  return text;
}

ImageBuffer* TabControl::GetIcon() { return icon_.Get(2013); }
