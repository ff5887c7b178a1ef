/*
 * Runs the colour picker dialog and keeps its panels showing one colour. A panel reports an edit
 * to the manager, which stores it, updates the other placed panels and, if it has a target button,
 * recolours and notifies that button. Each panel except the before/after squares gets a handle and
 * a group frame when placed. DragPicker turns the drag of an icon into a slot, DropPicker changes
 * the handle list, and Relayout rebuilds the frames and fits the window. Layout, unit mode and
 * window position outlive the dialog in one shared memory object.
 */
#include "framework/controls/color_picker.h"

#include <algorithm>

#include "base/fourcc.h"
#include "framework/controls/color_button.h"
#include "framework/controls/color_model_pickers.h"
#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"
#include "framework/controls/swatch_picker.h"
#include "framework/dependable.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/tree_node.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr Atlas::FourCC kPictureKind = Atlas::MakeFourCC("PICT");
// Side of an icon box, in the bin and on a handle alike; inset by 1 it leaves the 22 by 22 area
// that DragPicker copies.
constexpr std::int16_t kBox = 24;
constexpr std::int32_t kMarkImageId = 905;

FWRect Inset(FWRect r, int by) {
  r.Inflate(std::int16_t(-by));
  return r;
}

}  // namespace

void FWRedrawView(FWView* view) {
  // The view is drawn at once through a temporary context, so one without a window or not on show
  // is left out first.
  if (!view->GetWindow() || !view->IsVisible() || !view->IsShown()) return;
  FWDrawContext c(view->GetWindow());
  view->DrawNow(&c);
}

FWColorPickerMemory& FWGetColorPickerMemory() {
  static FWColorPickerMemory memory;
  return memory;
}

void MoveViewBy(FWView* view, std::int16_t dh, std::int16_t dv) {
  FWRect frame = view->GetFrame();
  FWWindow* window = view->GetWindow();
  std::unique_ptr<FWDrawContext> c;
  // Both the old and the new place are only cleared; the view appears again with the next draw,
  // such as the one FitWindow asks for with InvalidateRect.
  if (window && view->IsShown()) c = std::make_unique<FWDrawContext>(window);
  if (c) c->EraseRectWithColor(&frame, FWGetStandardColor(0));
  frame.Offset(dh, dv);
  view->SetFrame(frame);
  if (c) {
    // Read back because SetFrame is virtual and a view may settle on another frame, as ColorButton
    // does with a side under 10.
    const FWRect moved = view->GetFrame();
    c->EraseRectWithColor(&moved, FWGetStandardColor(0));
  }
}

void MoveViewTo(FWView* view, std::int16_t h, std::int16_t v) {
  const FWRect frame = view->GetFrame();
  MoveViewBy(view, std::int16_t(h - frame.left), std::int16_t(v - frame.top));
}

// --- The panel base.

FWColorPicker::FWColorPicker(FWColorPickerManager* manager, std::int32_t id, std::int32_t iconId)
    : manager_(manager), id_(id) {
  // An id of 0 means no icon, and a panel without an icon gets no box in the bin.
  if (iconId) LoadIcon(iconId);
}

// ControlsRemoved is not called: the derived panel, with its control pointers, is already gone
// here. Unlinking comes before the delete so that the window's tree keeps no pointer to a dead
// view.
FWColorPicker::~FWColorPicker() {
  // The dialog's window still stands while its manager deletes the panels.
  for (FWView* view : controls_) {
    view->Unlink();
    delete view;
  }
  DiskImage::Release(icon_);
}

void FWColorPicker::LoadIcon(std::int32_t iconId) {
  icon_ = DiskImage::Acquire(iconId, kPictureKind);
  if (!icon_) return;
  // An icon without pixels counts as none. If just the dimmed copy fails below, the icon stays, so
  // code that draws the dimmed one checks for null.
  if (!icon_->GetPixels()) {
    DiskImage::Release(icon_);
    icon_ = nullptr;
    return;
  }
  const FWRect bounds = icon_->GetRect();
  dimmed_ = std::make_unique<ImageBuffer>(bounds, 32);
  if (!dimmed_->GetPixels()) {
    dimmed_.reset();
    return;
  }
  {
    FWDrawContext c(dimmed_.get());
    c.DrawImage(icon_, bounds);
  }
  // A 32-bit icon is copied word for word over the drawn image, so its top byte reaches FWDimPixel
  // unchanged.
  if (icon_->GetBytesPerPixel() == 4)
    for (int y = 0; y < dimmed_->Height(); ++y)
      for (int x = 0; x < dimmed_->Width(); ++x) dimmed_->Row32(y)[x] = icon_->Row32(y)[x];
  for (int y = 0; y < dimmed_->Height(); ++y)
    for (int x = 0; x < dimmed_->Width(); ++x) dimmed_->Row32(y)[x] = FWDimPixel(dimmed_->Row32(y)[x]);
}

void FWColorPicker::Attach(FWWindow* window, std::int16_t h, std::int16_t v) {
  // Set before CreateControls, because AddControl puts a view into the window only when window_ is
  // set.
  window_ = window;
  h_ = h;
  v_ = v;
  CreateControls(h, v);
}

void FWColorPicker::RemoveControls() {
  // Comes first, while the views still exist: ARGBPicker reads its unit buttons here.
  ControlsRemoved();
  for (FWView* view : controls_) {
    view->Unlink();
    delete view;
  }
  controls_.clear();
  FWGetEventDispatcher()->WindowListChanged();
}

void FWColorPicker::MoveBy(std::int16_t dh, std::int16_t dv) {
  if (dh == 0 && dv == 0) return;
  h_ = std::int16_t(h_ + dh);
  v_ = std::int16_t(v_ + dv);
  for (FWView* view : controls_) MoveViewBy(view, dh, dv);
}

void FWColorPicker::AddControl(FWView* view) {
  if (window_) window_->ViewMngr().AddView(view);
  controls_.push_back(view);
  // The panel owns the view from here on, and as its command target gets its reports in DoControl
  // and DoControlTracking.
  view->SetCommandTarget(this);
}

void FWColorPicker::ColorChanged(const FWPickerColor& color, std::int32_t phase) {
  manager_->ColorChanged(this, color, phase);
}

// --- The manager.

FWColorPickerManager::~FWColorPickerManager() {
  for (FWColorPicker* picker : pickers_) delete picker;
}

const std::vector<FWColorPicker*>& FWColorPickerManager::GetPickers() {
  // Made on first use. The order of the panels is the order of the boxes in the bin, which passes
  // over the before/after squares.
  if (pickers_.empty()) {
    pickers_.push_back(new BeforeAfterPicker(this));
    pickers_.push_back(new ARGBPicker(this));
    pickers_.push_back(new HSVPicker(this));
    pickers_.push_back(new CMYKPicker(this));
    pickers_.push_back(new MixerPicker(this));
    pickers_.push_back(new SwatchPicker(this));
  }
  return pickers_;
}

FWColorPicker* FWColorPickerManager::FindPicker(std::int32_t id) {
  for (FWColorPicker* picker : GetPickers())
    if (picker->GetId() == id) return picker;
  return nullptr;
}

void FWColorPickerManager::SetColor(const FWPickerColor& color) {
  color_ = color;
  // Panels that are not placed miss the colour; DropPicker gives it to them when they are placed.
  for (FWColorPicker* picker : GetPickers())
    if (picker->IsPlaced()) picker->SetColor(color);
}

void FWColorPickerManager::SetTarget(ColorButton* button) {
  target_ = button;
  if (button) SetColor(ColorBytesToFloat(button->GetColor()));
}

void FWColorPickerManager::ColorChanged(FWColorPicker* source, const FWPickerColor& color, std::int32_t phase) {
  // Stored even without a target, as RunDialog reads the accepted colour from here. The source is
  // left out below: it already shows the colour, and setting it again could rewrite the field
  // being typed in.
  color_ = color;
  for (FWColorPicker* picker : GetPickers())
    if (picker != source && picker->IsPlaced()) picker->UpdateColor(color);
  if (!target_) return;
  // The button follows each change while the dialog is still open. The notice goes last, so that
  // its receivers find the new colour in the button.
  target_->SetColor(ColorFloatToBytes(color));
  FWRedrawView(target_);
  FWNotifyTrackingPhase(target_, phase);
}

// --- Handle and bin.

void ColorPickerHandle::SetPicker(FWColorPicker* picker, std::int16_t h, std::int16_t v) {
  picker_ = picker;
  // The size is taken once, here, and Relayout works from this copy. The 30 is the icon box of 24
  // and a gap of 6 before the name.
  picker->GetSize(width_, height_);
  FWStr<31> name;
  picker->GetName(name);
  SetFrame(FWRect(h, v, std::int16_t(h + 30 + FWControlTextWidth(name)), std::int16_t(v + kBox)));
}

FWRect ColorPickerHandle::IconBox() const {
  const FWRect f = GetFrame();
  return FWRect(f.left, f.top, std::int16_t(f.left + kBox), f.bottom);
}

bool ColorPickerHandle::DoMouseDown(FWEvent* event) {
  auto* dialog = dynamic_cast<FWColorPickerDialog*>(GetWindow());
  const FWRect box = IconBox();
  if (!dialog || !picker_ || !FWStrictlyInside(Inset(box, 1), event->where)) return false;
  // The drag can end in RemovePicker, which deletes this handle, so nothing of the handle may be
  // used after the call; box is a local for the same reason.
  dialog->DragPicker(event, box, picker_->GetIcon(), picker_);
  return true;
}

void ColorPickerHandle::Draw(FWDrawContext* c) {
  if (!picker_) return;
  const FWRect box = IconBox();
  if (DiskImage* icon = picker_->GetIcon()) c->DrawImage(icon, Inset(box, 1));
  c->DrawSunkenFrame(box, false);
  FWStr<31> name;
  picker_->GetName(name);
  const FWRect f = GetFrame();
  c->DrawEmbossedString(box.right + 6, f.top + 15, std::string_view(name.Data(), name.Length()), false,
                        std::max(1, f.right - box.right - 6));
}

FWColorPicker* PickerBin::PickerInBox(std::int32_t k) const {
  if (k < 0) return nullptr;
  // Counts down over panels with an icon, as Draw does, so numbers and boxes match: k = 1 passes
  // the first such panel and finds the second.
  for (FWColorPicker* picker : manager_->GetPickers())
    if (picker->GetIcon() && k-- == 0) return picker;
  return nullptr;
}

FWRect PickerBin::Box(std::int32_t k) const {
  const FWRect f = GetFrame();
  const std::int16_t left = std::int16_t(f.left + kBox * k);
  return FWRect(left, f.top, std::int16_t(left + kBox), std::int16_t(f.top + kBox));
}

bool PickerBin::DoMouseDown(FWEvent* event) {
  const std::int32_t k = (event->where.h - GetFrame().left) / kBox;
  FWColorPicker* picker = PickerInBox(k);
  auto* dialog = dynamic_cast<FWColorPickerDialog*>(GetWindow());
  if (!picker || !dialog) return true;
  ImageBuffer* done = picker->IsPlaced() ? picker->GetDimmedIcon() : picker->GetIcon();
  dialog->DragPicker(event, Box(k), done, picker);
  return true;
}

void PickerBin::Draw(FWDrawContext* c) {
  std::int32_t k = 0;
  for (FWColorPicker* picker : manager_->GetPickers()) {
    if (!picker->GetIcon()) continue;
    const FWRect box = Box(k++);
    const ImageBuffer* image = picker->IsPlaced() ? picker->GetDimmedIcon() : picker->GetIcon();
    if (image) c->DrawImage(image, Inset(box, 1));
    c->DrawSunkenFrame(box, false);
  }
}

// --- The dialog.

FWColorPickerDialog::FWColorPickerDialog(bool showAlpha) : manager_(showAlpha) {}

FWColorPickerDialog::~FWColorPickerDialog() {
  // Done after OK and Cancel alike, in the destructor's body because panels and handles must still
  // exist. A layout saved empty makes the next Build fall back to its three default panels.
  FWColorPickerMemory& memory = FWGetColorPickerMemory();
  if (auto* argb = dynamic_cast<ARGBPicker*>(manager_.FindPicker(kARGBPickerId))) memory.percentMode = argb->IsPercentMode();
  memory.layout.clear();
  for (ColorPickerHandle* handle : handles_) memory.layout.push_back(handle->GetPicker()->GetId());
  memory.row = row_;
  DiskImage::Release(mark_);
}

void FWColorPickerDialog::AddView(FWView* view) {
  view->SetWindow(this);
  ViewMngr().AddView(view);
}

void FWColorPickerDialog::Build(const FWString* prompt) {
  // A provisional size; FitWindow sets the real one at the end.
  CreateInRect(nullptr, FWRect(100, 100, 150, 150));
  SetTitle(FWStr<31>("Color Picker"), true);
  if (!mark_) mark_ = DiskImage::Acquire(kMarkImageId, kPictureKind);
  FWRect promptRect(0, 0, 0, 0);
  if (prompt && !prompt->IsEmpty()) {
    prompt_ = new StaticText;
    AddView(prompt_);
    prompt_->Create(this, FWRect(3, 3, 23, 13), prompt, 0);
    promptRect = prompt_->GetFrame();
  }
  // Without a prompt the rectangle is all zero, so top is 4 and topHeight_ is 4 + 24 + 4 = 32.
  // Panels are laid out and dropped below that height.
  const std::int16_t top = std::int16_t(promptRect.bottom + 4);
  FWColorPicker* beforeAfter = manager_.FindPicker(kBeforeAfterPickerId);
  beforeAfter->Attach(this, promptRect.left, top);
  std::int16_t w = 0, h = 0;
  beforeAfter->GetSize(w, h);
  topHeight_ = std::int16_t(top + h + 4);

  std::int16_t icons = 0;
  for (FWColorPicker* picker : manager_.GetPickers())
    if (picker->GetIcon()) ++icons;
  bin_ = new PickerBin(&manager_);
  const std::int16_t binLeft = std::int16_t(promptRect.left + w + 12);
  bin_->SetFrame(FWRect(binLeft, top, std::int16_t(binLeft + kBox * icons), std::int16_t(top + kBox)));
  AddView(bin_);

  cancel_ = new CancelButton;
  AddView(cancel_);
  const FWStr<31> cancelTitle("Cancel"), okTitle("OK");
  cancel_->Create(this, FWRect(0, 0, 60, 20), &cancelTitle);
  ok_ = new OKButton;
  AddView(ok_);
  ok_->Create(this, FWRect(0, 0, 60, 20), &okTitle);
  ViewMngr().MarkOnly(ok_, true);
  ViewMngr().MarkOnly(cancel_, false);

  FWColorPickerMemory& memory = FWGetColorPickerMemory();
  if (memory.layout.empty()) memory.layout = {kHSVPickerId, kMixerPickerId, kSwatchPickerId};
  row_ = memory.row;
  // An unknown id finds no panel and a repeated one is already placed, so both are passed over.
  // The panels have no colour yet; RunDialog sets it after Build.
  for (std::int32_t id : memory.layout)
    if (FWColorPicker* picker = manager_.FindPicker(id); picker && !picker->IsPlaced())
      PlacePicker(picker, handles_.size());
  if (auto* argb = dynamic_cast<ARGBPicker*>(manager_.FindPicker(kARGBPickerId))) argb->SetPercentMode(memory.percentMode);
  Relayout(true);
}

void FWColorPickerDialog::PlacePicker(FWColorPicker* picker, std::size_t index) {
  auto* handle = new ColorPickerHandle;
  AddView(handle);
  // Handle and panel start at 0, 0; the caller has to run Relayout to bring them to their places.
  handle->SetPicker(picker, 0, 0);
  picker->Attach(this, 0, 0);
  handles_.insert(handles_.begin() + std::ptrdiff_t(std::min(index, handles_.size())), handle);
}

void FWColorPickerDialog::RemovePicker(std::size_t index) {
  ColorPickerHandle* handle = handles_[index];
  // Only the controls go. The panel stays with the manager and can be placed again from the bin.
  handle->GetPicker()->RemoveControls();
  handles_.erase(handles_.begin() + std::ptrdiff_t(index));
  handle->Unlink();
  Dependable::Changed(handle, kClosingMessage);
  delete handle;
  FWGetEventDispatcher()->WindowListChanged();
}

std::int32_t FWColorPickerDialog::HandleIndex(const FWColorPicker* picker) const {
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i]->GetPicker() == picker) return std::int32_t(i);
  return -1;
}

void FWColorPickerDialog::Relayout(bool first) {
  // Groups are made anew, one per handle and in the same order. FindDropSlot answers with an index
  // into groups_ that DropPicker uses in handles_, so the two lists must match.
  for (Group* group : groups_) {
    group->Unlink();
    delete group;
  }
  groups_.clear();
  FWGetEventDispatcher()->WindowListChanged();

  std::int16_t maxW = 0, maxH = 0;
  for (ColorPickerHandle* handle : handles_) {
    maxW = std::max(maxW, handle->PickerWidth());
    maxH = std::max(maxH, handle->PickerHeight());
  }
  auto addGroup = [this](const FWRect& rect) {
    auto* group = new Group;
    AddView(group);
    group->Create(this, rect, nullptr, 0, 0);
    groups_.push_back(group);
    return group->GetFrame();
  };
  auto placeIn = [](ColorPickerHandle* handle, const FWRect& box) {
    MoveViewTo(handle, std::int16_t(box.left + 7), std::int16_t(box.top + 5));
    const FWRect f = handle->GetFrame();
    handle->GetPicker()->MoveTo(f.left, std::int16_t(f.bottom + 4));
  };
  if (row_) {
    std::int16_t x = 7;
    for (ColorPickerHandle* handle : handles_) {
      // A box is its panel's width plus 7 on either side; the height is 5, the handle's 24, 4, the
      // tallest panel and 5. An HSV panel, 156 wide, placed first spans 7 to 177, and the next box
      // starts at 179.
      const FWRect box = addGroup(FWRect(x, topHeight_, std::int16_t(x + handle->PickerWidth() + 14),
                                         std::int16_t(topHeight_ + kBox + maxH + 14)));
      x = std::int16_t(box.right + 2);
      placeIn(handle, box);
    }
    FWRect okRect(std::int16_t(x - 78), 3, x, 31), cancelRect(std::int16_t(x - 154), 7, std::int16_t(x - 84), 27);
    // The buttons end level with x but must clear the bin. With no prompt and five icons the bin
    // ends at 60 + 120 = 180, so least is 192; a single HSV panel gives x = 179 and Cancel at 25,
    // and both buttons move right by 167.
    const std::int16_t least = std::int16_t(bin_->GetFrame().right + 12);
    if (cancelRect.left < least) {
      const std::int16_t d = std::int16_t(least - cancelRect.left);
      okRect.Offset(d, 0);
      cancelRect.Offset(d, 0);
    }
    ok_->SetFrame(okRect);
    cancel_->SetFrame(cancelRect);
  } else {
    std::int16_t y = topHeight_;
    std::int16_t lastRight = 0;
    for (ColorPickerHandle* handle : handles_) {
      const FWRect box = addGroup(
          FWRect(7, y, std::int16_t(maxW + 21), std::int16_t(y + kBox + handle->PickerHeight() + 14)));
      y = std::int16_t(box.bottom + 2);
      lastRight = box.right;
      placeIn(handle, box);
    }
    const int r = std::max<int>(bin_->GetFrame().right, lastRight);
    const int b = manager_.FindPicker(kBeforeAfterPickerId)->GetH();
    const int y2 = y + 2;
    // Cancel, gap and OK take 70 + 6 + 78 = 154, centred between b and r: b = 0 and r = 180 give
    // 13.
    const int left = (r + b - 154) / 2;
    const FWRect cancelRect(std::int16_t(left), std::int16_t(y2 + 4), std::int16_t(left + 70), std::int16_t(y2 + 24));
    cancel_->SetFrame(cancelRect);
    ok_->SetFrame(FWRect(std::int16_t(cancelRect.right + 6), std::int16_t(y2), std::int16_t(cancelRect.right + 84),
                         std::int16_t(y2 + 28)));
  }
  FitWindow(first);
}

void FWColorPickerDialog::FitWindow(bool first) {
  int right = 0, bottom = 0;
  // Preorder over the shown views: hidden ones are skipped with their subtrees.
  std::vector<FWView*> pending;
  if (FWView* root = ViewMngr().GetViewTree())
    for (FWView* v = root->FirstChild(); v; v = v->NextPeer()) pending.push_back(v);
  while (!pending.empty()) {
    FWView* v = pending.back();
    pending.pop_back();
    if (!v->IsVisible()) continue;
    right = std::max<int>(right, v->GetFrame().right);
    bottom = std::max<int>(bottom, v->GetFrame().bottom);
    for (FWView* c = v->FirstChild(); c; c = c->NextPeer()) pending.push_back(c);
  }
  // Leaves an area to drop on even when no panel is placed.
  bottom = std::max(bottom, topHeight_ + 80);
  const int width = right + 2 * GetOriginH() + (row_ ? 7 : 3);
  const int height = bottom + GetOriginV() + GetOriginH() + (row_ ? 3 : 7);
  SetSize(width, height);
  InvalidateRect(nullptr);

  FWColorPickerMemory& memory = FWGetColorPickerMemory();
  std::int32_t h = 0, v = 0;
  // A remembered position wins over centring, on the first layout too, unless both values are
  // -100000.
  if (memory.h != -100000 || memory.v != -100000) {
    h = memory.h;
    v = memory.v;
  } else if (first) {
    FWRect desktop;
    FWGetDesktopRect(desktop);
    h = desktop.left + (desktop.Width() - width) / 2;
    v = desktop.top + (desktop.Height() - height) / 2;
  } else {
    GetPosition(h, v);
  }
  const FWRect wanted(std::int16_t(h), std::int16_t(v), std::int16_t(h + width), std::int16_t(v + height));
  if (const FWScreen* screen = ScreenWithLargestOverlap(FWGetMainScreen(), wanted)) {
    const FWRect& s = screen->bounds;
    // The right and bottom limits come first, so for a window larger than the screen the left and
    // top limits win. On a screen 0 to 1024 wide, a window of 300 wanted at 900 moves to 719.
    h = std::min<std::int32_t>(h, s.right - width - 5);
    v = std::min<std::int32_t>(v, s.bottom - height - 5);
    h = std::max<std::int32_t>(h, s.left + 5);
    v = std::max<std::int32_t>(v, s.top + 45);
  }
  MoveTo(h, v);
  memory.h = h;
  memory.v = v;
}

void FWColorPickerDialog::DoDrag(FWEvent* event) {
  FWModalDialog::DoDrag(event);
  FWColorPickerMemory& memory = FWGetColorPickerMemory();
  // FitWindow starts from the remembered position, so without this the next layout would move the
  // window back to where it was before the drag.
  GetPosition(memory.h, memory.v);
}

namespace {

// Above (or below) both diagonals of the box, and left (or right) of both.
bool AboveBoth(const FWRect& b, int h, int v) {
  // The diagonals cut the box into four triangles; multiplying out avoids a division. In a box of
  // 100 by 80 at 0, 0 the point h = 50, v = 5 is in the top one: 500 < 4000 and -7500 < -4000.
  const int w = b.right - b.left, ht = b.bottom - b.top;
  return (v - b.top) * w < ht * (h - b.left) && (v - b.bottom) * w < (b.top - b.bottom) * (h - b.left);
}
bool BelowBoth(const FWRect& b, int h, int v) {
  const int w = b.right - b.left, ht = b.bottom - b.top;
  return (v - b.top) * w > ht * (h - b.left) && (v - b.bottom) * w > (b.top - b.bottom) * (h - b.left);
}
bool LeftOfBoth(const FWRect& b, int h, int v) {
  const int w = b.right - b.left, ht = b.bottom - b.top;
  return (v - b.top) * w > ht * (h - b.left) && (v - b.bottom) * w < (b.top - b.bottom) * (h - b.left);
}
bool RightOfBoth(const FWRect& b, int h, int v) {
  const int w = b.right - b.left, ht = b.bottom - b.top;
  return (v - b.top) * w < ht * (h - b.left) && (v - b.bottom) * w > (b.top - b.bottom) * (h - b.left);
}

FWRect Mark(int v, int h, int height, int width) {
  return FWRect(std::int16_t(h), std::int16_t(v), std::int16_t(h + width), std::int16_t(v + height));
}

}  // namespace

FWDropSlot FWColorPickerDialog::FindDropSlot(FWPoint point) const {
  FWDropSlot out;
  // Without groups, or over the top strip, the answer is the default slot.
  if (groups_.empty() || point.v <= topHeight_) return out;
  const int h = point.h, v = point.v;
  const std::int32_t n = std::int32_t(groups_.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const FWRect b = groups_[std::size_t(i)]->GetFrame();
    const int T = b.top, L = b.left, B = b.bottom, R = b.right;
    if (row_) {
      // In a row, the top or bottom eighth of a box asks for a column instead. The triangle test
      // also keeps points beside the box out, as v alone would let them in.
      if (T <= v && v < T + (B - T) / 8 && AboveBoth(b, h, v))
        return {i | kDropSlotColumnFlag, Mark(T - 7, L - 3, 12, R - L + 6)};
      if (B - (B - T) / 8 <= v && v < B && BelowBoth(b, h, v))
        return {(i + 1) | kDropSlotColumnFlag, Mark(B - 5, L - 3, 12, R - L + 6)};
      // With boxes at 7 to 177 and 179 to 349 the middles are 92 and 264, so h = 200 passes the
      // first box and gives slot 1.
      if (h < (L + R) / 2) return {i, Mark(T - 3, L - 7, B - T + 6, 12)};
    } else {
      if (L <= h && h < L + (R - L) / 8 && LeftOfBoth(b, h, v)) return {i, Mark(T - 3, L - 7, B - T + 6, 12)};
      // Boxes are 2 apart, so the mark after one box and the mark before the next fall together: a
      // right edge of 177 and a left edge of 179 both give 172.
      if (R - (R - L) / 8 <= h && h < R && RightOfBoth(b, h, v)) return {i + 1, Mark(T - 3, R - 5, B - T + 6, 12)};
      if (v < (T + B) / 2) return {i | kDropSlotColumnFlag, Mark(T - 7, L - 3, 12, R - L + 6)};
    }
  }
  const FWRect b = groups_.back()->GetFrame();
  if (row_) return {n, Mark(b.top - 3, b.right - 5, b.bottom - b.top + 6, 12)};
  return {n | kDropSlotColumnFlag, Mark(b.bottom - 5, b.left - 3, 12, b.right - b.left + 6)};
}

bool FWColorPickerDialog::DropPicker(FWColorPicker* picker, std::int32_t slot, std::int16_t pointerV) {
  bool changed = false;
  std::int32_t s = slot;
  if (s != -1) {
    const bool row = (s & kDropSlotColumnFlag) == 0;
    s &= ~kDropSlotColumnFlag;
    // A changed direction counts as a change even when the panel keeps its place in the order.
    changed = row != row_;
    row_ = row;
  }
  // Without panels FindDropSlot has no group to measure, so a release below the top strip is taken
  // as the first place.
  if (handles_.empty() && pointerV > topHeight_) s = 0;
  const std::int32_t g = HandleIndex(picker);
  // Taking the panel out moves the later ones down by one. In A, B, C, dropping A on slot 2 makes
  // s 1 and gives B, A, C; slots 0 and 1 both leave A where it is.
  if (g >= 0 && g < s) --s;
  if (s != g) {
    // A placed panel released without a slot is taken out of the dialog; one that is not placed
    // then has s equal to g and nothing happens.
    if (g >= 0 && s == -1) {
      RemovePicker(std::size_t(g));
    } else if (g >= 0) {
      ColorPickerHandle* handle = handles_[std::size_t(g)];
      handles_.erase(handles_.begin() + g);
      handles_.insert(handles_.begin() + std::min<std::ptrdiff_t>(s, std::ptrdiff_t(handles_.size())), handle);
    } else if (s >= 0) {
      PlacePicker(picker, std::size_t(s));
      picker->SetColor(manager_.GetColor());
    }
    changed = true;
  }
  if (!changed) return false;
  Relayout(false);
  InvalidateRect(nullptr);
  return true;
}

void FWColorPickerDialog::DrawMark(const FWRect& mark, bool column) {
  FWDrawContext c(this);
  FWForeColorSaver saver(&c);
  if (column) {
    // A horizontal bar: end pieces at both ends, two lines between.
    if (mark_) {
      // The mark image holds the end pieces of the horizontal bar side by side in its columns 12
      // to 24, and those of the vertical bar one above the other in columns 0 to 12.
      c.CopyBits(mark_, FWRect(12, 0, 18, 12), FWRect(mark.left, mark.top, std::int16_t(mark.left + 6), mark.bottom));
      c.CopyBits(mark_, FWRect(18, 0, 24, 12), FWRect(std::int16_t(mark.right - 6), mark.top, mark.right, mark.bottom));
    }
    c.SetForeColor(FWColor::RGB(153, 153, 153));
    c.MoveTo(mark.left + 6, mark.top + 5);
    c.LineTo(mark.right - 7, mark.top + 5);
    c.SetForeColor(FWColor::RGB(51, 51, 51));
    c.MoveTo(mark.left + 6, mark.top + 6);
    c.LineTo(mark.right - 7, mark.top + 6);
  } else {
    if (mark_) {
      c.CopyBits(mark_, FWRect(0, 0, 12, 6), FWRect(mark.left, mark.top, mark.right, std::int16_t(mark.top + 6)));
      c.CopyBits(mark_, FWRect(0, 6, 12, 12), FWRect(mark.left, std::int16_t(mark.bottom - 6), mark.right, mark.bottom));
    }
    c.SetForeColor(FWColor::RGB(153, 153, 153));
    c.MoveTo(mark.left + 5, mark.top + 6);
    c.LineTo(mark.left + 5, mark.bottom - 7);
    c.SetForeColor(FWColor::RGB(51, 51, 51));
    c.MoveTo(mark.left + 6, mark.top + 6);
    c.LineTo(mark.left + 6, mark.bottom - 7);
  }
}

void FWColorPickerDialog::DragPicker(FWEvent* event, const FWRect& iconBox, ImageBuffer* doneImage,
                                     FWColorPicker* picker) {
  auto drawInBox = [this, &iconBox](const ImageBuffer* image) {
    FWDrawContext c(this);
    const FWRect inside = Inset(iconBox, 1);
    c.EraseRectWithColor(&inside, FWGetStandardColor(0));
    if (image) c.DrawImage(image, inside);
  };
  ImageBuffer* dimmed = picker->GetDimmedIcon();
  drawInBox(dimmed);
  const FWPoint start = event->where;
  // From the press to the icon's corner, v first, so that the image stays under the pointer at the
  // spot where it was taken.
  const FWPoint offset(std::int16_t(iconBox.top - start.v), std::int16_t(iconBox.left - start.h));
  std::int16_t h = start.h, v = start.v;
  bool moved = false;
  FWDropSlot shown;
  // What lies under the mark and the drag image is put back by drawing the
  // window again: the dialog is small and the drag is short.
  auto repaint = [this] {
    FWDrawContext c(this);
    Draw(nullptr, &c);
  };
  FWPoint last = start;
  FWResetMouseWait();
  for (;;) {
    const bool down = FWWaitMouseMove(this, h, v);
    const FWPoint at(v, h);
    // A drag begins after more than 3 pixels in either direction and stays one even if the pointer
    // returns. This runs before the button test, so the release point decides the slot.
    if (moved || std::abs(at.v - start.v) > 3 || std::abs(at.h - start.h) > 3) {
      moved = true;
      shown = FindDropSlot(at);
      last = at;
    }
    if (!down) break;
    if (!moved) continue;
    repaint();
    if (shown.slot != -1) DrawMark(shown.mark, (shown.slot & kDropSlotColumnFlag) != 0);
    if (dimmed) {
      const FWRect content = GetContentRect();
      // Keeps the 22 pixel image inside the content. The inner max covers a content narrower than
      // that, as std::clamp needs its low bound not to exceed the high one.
      const int left = std::clamp<int>(at.h + offset.h, content.left, std::max<int>(content.left, content.right - 22));
      const int top = std::clamp<int>(at.v + offset.v, content.top, std::max<int>(content.top, content.bottom - 22));
      FWDrawContext c(this);
      c.CopyBits(dimmed, FWRect(0, 0, 22, 22),
                 FWRect(std::int16_t(left), std::int16_t(top), std::int16_t(left + 22), std::int16_t(top + 22)));
    }
  }
  if (moved) repaint();
  // Has to come before DropPicker, which can move or delete the handle that the box belongs to.
  drawInBox(doneImage);
  if (!moved) return;
  DropPicker(picker, shown.slot, last.v);
}

// --- Running the dialog.

namespace {

class DialogColorPicker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha) override {
    // The leading :: is needed: the plain name would find this member and call it without end.
    return ::FWRunColorPicker(color, prompt, showAlpha);
  }
};

// Builds and runs a dialog; `prepare` gives it its colour.
template <typename Prepare>
bool RunDialog(const FWString* prompt, bool showAlpha, FWPickerColor* accepted, Prepare prepare) {
  bool ok = false;
  {
    FWColorPickerDialog dialog(showAlpha);
    dialog.Build(prompt);
    // After Build, because SetColor reaches only placed panels. The colour is copied out before
    // the block ends, since the manager goes with the dialog.
    prepare(dialog.Manager());
    ok = dialog.RunModal() != 0;
    if (accepted) *accepted = dialog.Manager().GetColor();
    Dependable::Changed(&dialog, kClosingMessage);
  }
  return ok;
}

}  // namespace

// What the swatch panel could not read or write is told once the dialog is
// gone and the caller's colour is in its final state.
bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha) {
  FWPickerColor result;
  const bool ok = RunDialog(prompt, showAlpha, &result, [&](FWColorPickerManager& m) { m.SetColor(color); });
  // After a cancel the caller's colour stays untouched.
  if (ok) color = result;
  SwatchPicker::ReportSaveFailure();
  return ok;
}

bool FWRunColorPickerOnButton(ColorButton* button) {
  // Edits go straight into the button while the dialog runs, so the old colour is kept for a
  // cancel and no accepted colour is asked for.
  const std::uint32_t before = button->GetColor();
  const FWString* prompt = button->GetPrompt().IsEmpty() ? nullptr : &button->GetPrompt();
  const bool ok =
      RunDialog(prompt, button->ShowsAlpha(), nullptr, [&](FWColorPickerManager& m) { m.SetTarget(button); });
  if (!ok) {
    button->SetColor(before);
    FWRedrawView(button);
  }
  SwatchPicker::ReportSaveFailure();
  return ok;
}

void FWInstallColorPicker() {
  // Static, so the pointer given to Install stays valid after this returns.
  static DialogColorPicker picker;
  ColorPicker::Install(&picker);
}
