/*
 * Shows a gradient as a bar with a marker for each key and lets the mouse add, recolour, move and
 * drop keys. DoMouseDown uses Layout and HitKey to sort a press into bar, marker or elsewhere; a
 * held marker is followed by a tracker that passes its moves to DragTo. Changes made by mouse end
 * in Redraw(true), which paints the control and notifies. Layout is worked out anew for each of
 * these steps, so it follows changes of frame, rows and marker images.
 */
#include "framework/controls/gradient_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/files/serial_stream.h"
#include "base/ticks.h"
#include "framework/color_picker_services.h"
#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {
// The key whose marker was pressed last in any gradient control, for double
// clicks: -1 none, -2 after a press on the bar or elsewhere.
std::int32_t lastPressedKey = -1;

// A marker's start along the bar: plug-ins store any key position, so a
// position far outside 0..1 (or not a number) must still give a coordinate.
std::int16_t MarkerStart(float position, int first, int last, int half) {
  // Half a marker is taken off so that its middle stands on the key: position 0.5 on a bar from 10
  // to 110 with half 5 starts at 55. NaN isn't equal to itself and gives the bar's start. The
  // upper limit leaves 64 for adding the marker's width in 16 bits.
  const double at = std::trunc(double(position) * double(last - first) + double(first) - double(half));
  if (!(at == at)) return std::int16_t(first);
  return std::int16_t(std::clamp(at, -32768.0, 32767.0 - 64));
}
}  // namespace

// c is alpha, red, green, blue. out[0] is the colour laid over white, out[1] over black, both
// opaque. Half-transparent pure red gives FFFF7F7F and FF7F0000; with alpha 1 the two are equal.
void GradientColorToBytes(const float c[4], std::uint32_t out[2]) {
  const float a = std::clamp(c[0], 0.0f, 1.0f);
  std::uint32_t white = 0xFF000000u, black = 0xFF000000u;
  for (int i = 1; i < 4; ++i) {
    const float v = std::clamp(c[i], 0.0f, 1.0f) * 255.0f * a;
    const int shift = 8 * (3 - i);  // red 16, green 8, blue 0
    white |= std::uint32_t(v + (1 - a) * 255.0f) << shift;
    black |= std::uint32_t(v) << shift;
  }
  out[0] = white;
  out[1] = black;
}

class GradientControlTracker : public MouseTrack {
 public:
  explicit GradientControlTracker(GradientControl* control) : control_(control) {}
  void OnMove() override { control_->DragTo(GetCurrentPoint()); }

 private:
  GradientControl* control_;
};

GradientControl::GradientControl() : lastClick_(FWTickCount()) {
  SetDrawImmediate(true);
  SetMarkerImages(kMarkerIds);
}

GradientControl::GradientControl(FWWindow* window, const FWRect& frame) : GradientControl() {
  SetWindow(window);
  SetFrame(frame);
}

GradientControl::~GradientControl() {
  for (DiskImage*& m : markers_) DiskImage::Release(m);
}

// Loads the new image before releasing the old one. An ID that loads as neither kind keeps the
// slot's old image, though markerIds_ already has the new ID; ID 0 empties the slot.
void GradientControl::SetMarkerImages(const std::int32_t ids[4]) {
  for (int i = 0; i < 4; ++i) {
    markerIds_[i] = ids[i];
    DiskImage* image = nullptr;
    if (ids[i] != 0) {
      image = DiskImage::Acquire(ids[i], Atlas::MakeFourCC("cicn"));
      if (!image) image = DiskImage::Acquire(ids[i], Atlas::MakeFourCC("PICT"));
      if (!image) continue;
    }
    DiskImage::Release(markers_[i]);
    markers_[i] = image;
  }
  for (int i = 0; i < 4; ++i) {
    // Slots are numbered 2 * row + selected, so i + 2 is the same state in the other row: an empty
    // slot 3 borrows from slot 1. Acquiring again gives the slot its own reference for the
    // destructor to release.
    const DiskImage* other = markers_[(i + 2) % 4];
    if (!markers_[i] && other) markers_[i] = DiskImage::Acquire(other->GetId(), other->GetKind());
  }
}

// Value 1 is the row above or left of the bar, 2 the row below or right, 3 both; 0 becomes 1.
void GradientControl::SetMarkerRows(std::int32_t rows) { rows_ = std::clamp(rows, 1, 3); }

// A frame 0,0 to 200,40 with 10 by 12 markers, rows 1 and a thin frame starts with a bar 5,6 to
// 195,34; the strip takes 1,6 to 199,18 and the bar shrinks to 6,19 to 194,33. The first marker
// image sets the sizes, and a square frame counts as vertical.
GradientLayout GradientControl::Layout() const {
  GradientLayout l;
  const FWRect f = GetFrame();
  l.horizontal = f.Width() > f.Height();
  l.frame = thickFrame_ ? 3 : 1;
  if (markers_[0]) {
    l.markerWidth = std::int16_t(markers_[0]->Width());
    l.markerHeight = std::int16_t(markers_[0]->Height());
  }
  const int mw = l.markerWidth, mh = l.markerHeight, F = l.frame;
  l.bar = FWRect(f.left + mw / 2, f.top + mh / 2, f.right - mw / 2, f.bottom - mh / 2);
  if (l.horizontal) {
    if (rows_ & 1) {
      l.strips[0] = FWRect(f.left + F, f.top + mh / 2, f.right - F, f.top + mh / 2 + mh);
      l.bar.top += mh;
    }
    if (rows_ & 2) {
      l.strips[1] = FWRect(f.left + F, f.bottom - mh / 2 - mh, f.right - F, f.bottom - mh / 2);
      l.bar.bottom -= mh;
    }
  } else {
    if (rows_ & 1) {
      l.strips[0] = FWRect(f.left + mw / 2, f.top + F, f.left + mw / 2 + mw, f.bottom - F);
      l.bar.left += mw;
    }
    if (rows_ & 2) {
      l.strips[1] = FWRect(f.right - mw / 2 - mw, f.top + F, f.right - mw / 2, f.bottom - F);
      l.bar.right -= mw;
    }
  }
  l.bar.Inflate(-F);
  return l;
}

// The result isn't limited to 0..1: a point before the bar gives a negative position. The zero
// avoids dividing by an empty extent.
float GradientControl::PointToPosition(FWPoint p, const GradientLayout& l) const {
  const int extent = l.horizontal ? l.bar.Width() : l.bar.Height();
  if (extent <= 0) return 0;
  return l.horizontal ? float(p.h - l.bar.left) / float(extent) : float(p.v - l.bar.top) / float(extent);
}

FWRect GradientControl::MarkerRect(std::int32_t key, std::int32_t row, const GradientLayout& l) const {
  const float p = gradient_.keys[key].position;
  const int mw = l.markerWidth, mh = l.markerHeight, F = l.frame;
  FWRect r;
  if (l.horizontal) {
    r.left = MarkerStart(p, l.bar.left, l.bar.right, mw / 2);
    r.right = std::int16_t(r.left + mw);
    r.bottom = std::int16_t(row == 0 ? l.bar.top - F : l.bar.bottom + F + mh);
    r.top = std::int16_t(r.bottom - mh);
  } else {
    r.top = MarkerStart(p, l.bar.top, l.bar.bottom, mw / 2);
    r.bottom = std::int16_t(r.top + mh);
    r.right = std::int16_t(row == 0 ? l.bar.left - F : l.bar.right + F + mw);
    r.left = std::int16_t(r.right - mw);
  }
  return r;
}

// Compares only along the bar, so a point on either strip or on the bar itself finds the key; the
// caller tests the other direction. Where markers overlap, the lowest index wins.
std::int32_t GradientControl::HitKey(FWPoint p, const GradientLayout& l) const {
  for (std::int32_t i = 0; i < gradient_.count; ++i) {
    const FWRect m = MarkerRect(i, 0, l);
    if (l.horizontal ? (p.h >= m.left && p.h < m.right) : (p.v >= m.top && p.v < m.bottom)) return i;
  }
  return -1;
}

void GradientControl::Draw(FWDrawContext* c) {
  const FWRect f = GetFrame();
  const FWColor background = FWGetStandardColor(0);
  c->PaintRectWithColor(&f, background);
  const GradientLayout l = Layout();
  FWForeColorSaver saver(c);
  for (int ring = 0; ring < l.frame; ++ring) {
    FWRect r = l.bar;
    r.Inflate(ring + 1);
    c->SetForeColor(ring == 1 ? kFWWhite : kFWBlack);
    c->FrameRect(r);
  }
  const FWRect& b = l.bar;
  const int length = l.horizontal ? b.Width() : b.Height();
  const int thickness = l.horizontal ? b.Height() : b.Width();
  if (length > 0 && thickness > 0) {
    // Each column is painted in two halves, one blended over black and one over white, swapped
    // every h pixels. Transparent colours so show a checkerboard, while opaque ones look plain
    // because both blends are equal. The minimum of 1 keeps j / h defined on a bar one pixel
    // thick.
    const int h = std::max(1, thickness / 2);
    for (int j = 0; j < length; ++j) {
      float colour[4];
      gradient_.Evaluate(float(j) / float(length), colour);
      std::uint32_t pixels[2];
      GradientColorToBytes(colour, pixels);
      const bool k = (j / h) % 2 != 0;
      const FWColor first = FWColor::FromWord(pixels[k ? 0 : 1]), second = FWColor::FromWord(pixels[k ? 1 : 0]);
      if (l.horizontal) {
        const int x = b.left + j;
        FWRect half1(x, b.top, x + 1, b.top + h), half2(x, b.top + h, x + 1, b.bottom);
        c->PaintRectWithColor(&half1, first);
        c->PaintRectWithColor(&half2, second);
      } else {
        const int y = b.top + j;
        FWRect half1(b.left, y, b.left + h, y + 1), half2(b.left + h, y, b.right, y + 1);
        c->PaintRectWithColor(&half1, first);
        c->PaintRectWithColor(&half2, second);
      }
    }
  }
  // Unselected markers go first, so that selected ones lie on top where they overlap.
  for (int pass = 0; pass < 2; ++pass)
    for (std::int32_t i = 0; i < gradient_.count; ++i) {
      const bool selected = gradient_.keys[i].flags & kGradientSelected;
      if (selected != (pass == 1)) continue;
      for (int row = 0; row < 2; ++row) {
        const DiskImage* image = markers_[2 * row + (selected ? 1 : 0)];
        if ((rows_ & (1 << row)) && image) c->DrawImage(image, MarkerRect(i, row, l));
      }
    }
  if (IsDisabled()) c->TintRect(f, 0.5, background);
}

void GradientControl::Redraw(bool notify) {
  if (FWWindow* window = GetWindow()) {
    const FWRect f = GetFrame();
    // Drawn off screen, then copied in one step: the window never shows half a control.
    ImageBuffer image(f, 32);
    if (image.GetPixels()) {
      {
        FWDrawContext off(&image);
        Draw(&off);
      }
      FWDrawContext c(window);
      c.DrawImage(&image, f);
    }
  }
  if (notify) NotifyControl(0);
}

// color is alpha, red, green, blue. It is written back only after the picker returns true, so a
// cancelled or absent picker leaves it as it was.
bool GradientControl::EditKeyColor(float color[4], const char* title) {
  ColorPickerServices* picker = ColorPicker::Get();
  if (!picker) return false;
  FWPickerColor c{color[3], color[2], color[1], color[0]};
  const FWStr<63> prompt(title);
  if (!picker->FWRunColorPicker(c, &prompt, true)) return false;
  color[0] = c.alpha, color[1] = c.red, color[2] = c.green, color[3] = c.blue;
  return true;
}

bool GradientControl::DoMouseDown(FWEvent* event) {
  const GradientLayout l = Layout();
  const FWPoint p = WindowToLocal(event->where);
  const std::uint32_t now = FWTickCount();
  // lastClick_ belongs to this control while lastPressedKey is shared between controls, so a
  // double click needs both a quick press here and the same key index as the last marker press.
  const bool doubleClick = now - lastClick_ < FWDoubleClickTicks();
  lastClick_ = now;
  const std::int32_t hit = HitKey(p, l);
  auto selectOnly = [&](std::int32_t key) {
    gradient_.SetKeyFlags(kGradientSelected, false);
    gradient_.keys[key].flags |= kGradientSelected;
  };
  if (l.bar.Contains(p)) {
    lastPressedKey = -2;
    // A press on the bar in line with a marker edits that key; elsewhere it makes a new one,
    // offered first in the gradient's colour at that point. The picker runs before InsertKey, so
    // cancelling adds no key.
    std::int32_t key = hit;
    if (key < 0) {
      if (gradient_.count >= gradient_.maximum) return true;
      const float x = PointToPosition(p, l);
      float colour[4];
      gradient_.Evaluate(x, colour);
      if (!EditKeyColor(colour, "Create Color Key") || !gradient_.InsertKey(x, &key)) return true;
      gradient_.SetKeyColor(key, colour);
    } else {
      float colour[4];
      std::copy(gradient_.keys[key].component, gradient_.keys[key].component + 4, colour);
      if (!EditKeyColor(colour, "Edit Color Key")) return true;
      gradient_.SetKeyColor(key, colour);
    }
    selectOnly(key);
    Redraw(true);
    return true;
  }
  const bool onMarker = hit >= 0 && ((!l.strips[0].IsEmpty() && l.strips[0].Contains(p)) ||
                                     (!l.strips[1].IsEmpty() && l.strips[1].Contains(p)));
  if (!onMarker) {
    lastPressedKey = -2;
    return true;
  }
  if (doubleClick && lastPressedKey == hit) {
    lastPressedKey = -1;
    float colour[4];
    std::copy(gradient_.keys[hit].component, gradient_.keys[hit].component + 4, colour);
    if (EditKeyColor(colour, "Edit Color Key")) gradient_.SetKeyColor(hit, colour);
    Redraw(true);
    return true;
  }
  // Set before Redraw(true), so that whoever is notified can already ask for the pressed key.
  // Shift keeps the earlier selection, and DragTo then moves the selected keys together.
  tracked_ = hit;
  keyRemoved_ = false;
  if (!event->IsShiftDown()) gradient_.SetKeyFlags(kGradientSelected, false);
  gradient_.keys[hit].flags |= kGradientSelected;
  Redraw(true);
  if (GetWindow()) {
    GradientControlTracker tracker(this);
    tracker.Start(GetWindow(), event->where);
    tracker.Track();
  }
  tracked_ = -1;
  keyRemoved_ = false;
  lastPressedKey = hit;
  return true;
}

void GradientControl::DragTo(FWPoint point) {
  if (gradient_.count < 2) return;
  const GradientLayout l = Layout();
  tracked_ = std::clamp(tracked_, 0, gradient_.count - 1);
  const int thickness = l.horizontal ? l.markerHeight : l.markerWidth;
  // The tolerance around a strip is one marker thickness: a strip 12 high also accepts points up
  // to 12 above and below it. Beyond that the held key is dropped.
  FWRect keep = l.bar;
  for (const FWRect& strip : l.strips) {
    if (strip.IsEmpty()) continue;
    FWRect grown = strip;
    grown.Inflate(thickness);
    keep.Union(grown, keep);
  }
  const float position = PointToPosition(point, l);
  if (keep.Contains(point)) {
    if (keyRemoved_) {
      std::int32_t key = -1;
      if (!gradient_.InsertKey(position, &key)) return;
      gradient_.SetKeyColor(key, removedColor_);
      keyRemoved_ = false;
      gradient_.SetKeyFlags(kGradientSelected, false);
      gradient_.keys[key].flags |= kGradientSelected;
      tracked_ = key;
      Redraw(true);
    }
    // The step is measured from the key's present position, not from the press. tracked_ goes in
    // by address so that MoveSelectedKeys can update the index.
    const float delta = position - gradient_.keys[tracked_].position;
    if (delta != 0 && gradient_.MoveSelectedKeys(delta, &tracked_)) Redraw(true);
  } else if (!keyRemoved_) {
    // The colour is saved while the index is still valid, for the re-insertion above. If DeleteKey
    // refuses, the key stays held.
    std::copy(gradient_.keys[tracked_].component, gradient_.keys[tracked_].component + 4, removedColor_);
    if (gradient_.DeleteKey(tracked_)) {
      keyRemoved_ = true;
      tracked_ = -1;
      Redraw(true);
    }
  }
}

FWView* GradientControl::Duplicate(FWPoint offset) {
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  auto* copy = new GradientControl(GetWindow(), frame);
  copy->gradient_.CopyFrom(gradient_);
  return copy;
}

void GradientControl::PrintConstructionCode(std::string& out) {
  out += FWFormatLine("\t\tviewArray[%ld] = new GradientControl(window, rect);\n", long(GetObjectNumber()));
}

// The order here is the record format, and ReadFrom must follow it. The requested marker IDs are
// written, so an ID whose image didn't load is kept too.
void GradientControl::WriteTo(SerialStream& s) {
  s.WriteUInt8(kGradientControlRecordVersion);
  FWView::WriteTo(s);
  s.WriteInt32(rows_);
  s.WriteInt32(thickFrame_ ? 1 : 0);
  for (std::int32_t id : markerIds_) s.WriteInt32(id);
  for (std::int32_t r : reserved_) s.WriteInt32(r);
  gradient_.WriteTo(s);
}

// Settings are read into locals and applied last, rows through the clamp and IDs through the image
// loader. Another version stops after the view part and leaves this control's own settings
// unchanged.
void GradientControl::ReadFrom(SerialStream& s) {
  const std::uint8_t version = s.ReadUInt8();
  ReadViewRecord(s);
  if (version != kGradientControlRecordVersion) return;
  const std::int32_t rows = s.ReadInt32();
  const bool thick = s.ReadInt32() != 0;
  std::int32_t ids[4];
  for (std::int32_t& id : ids) id = s.ReadInt32();
  std::int32_t reserved[8];
  for (std::int32_t& r : reserved) r = s.ReadInt32();
  gradient_.ReadFrom(s);
  SetMarkerRows(rows);
  thickFrame_ = thick;
  std::copy(std::begin(reserved), std::end(reserved), reserved_);
  SetMarkerImages(ids);
}

const FWString& GradientControl::GetText() {
  static const FWDynamicString text("GradientControl");
  return text;
}

ImageBuffer* GradientControl::GetIcon() { return icon_.Get(2000); }

GradientControl* ReplaceGroupWithGradientControl(FWView* view) {
  auto* group = dynamic_cast<Group*>(view);
  if (!group) return nullptr;
  auto* control = new GradientControl(group->GetWindow(), group->GetFrame());
  ReplaceGroupWith(group, control);
  return control;
}

namespace {
constexpr std::int32_t kDone = 0, kBadView = -1, kUnknown = -2, kBadFlags = -3, kBadArgument = -4, kFailed = -5;
}

// Tests view, argument and flags before the selector, so argument must not be null even for 101,
// which doesn't read it. Values pass through memcpy and need no particular alignment.
std::int32_t GradientControlRequest(FWView* view, std::int32_t selector, std::int32_t flags, void* argument,
                                    FWView** made) {
  if (!view) return kBadView;
  if (!argument) return kBadArgument;
  if (flags != 0) return kBadFlags;
  try {
    // Comes before the cast below because here the view is still a Group. made is written only in
    // this case.
    if (selector == 101) {
      GradientControl* control = ReplaceGroupWithGradientControl(view);
      if (!control) return kBadView;
      *made = control;
      return kDone;
    }
    auto* control = dynamic_cast<GradientControl*>(view);
    if (!control) return kBadView;
    switch (selector) {
      case 100: {
        void* handle = &control->Gradient();
        std::memcpy(argument, &handle, sizeof handle);
        return kDone;
      }
      case 102: {
        std::int32_t ids[4];
        std::memcpy(ids, argument, sizeof ids);
        control->SetMarkerImages(ids);
        return kDone;
      }
      case 103: {
        std::int32_t on = 0;
        std::memcpy(&on, argument, 4);
        control->SetThickFrame(on != 0);
        return kDone;
      }
      case 104: {
        std::int32_t rows = 0;
        std::memcpy(&rows, argument, 4);
        control->SetMarkerRows(rows);
        return kDone;
      }
      case 105: {
        const std::int32_t tracked = control->TrackedKey();
        std::memcpy(argument, &tracked, 4);
        return kDone;
      }
      default:
        return kUnknown;
    }
  } catch (...) {
    // An exception becomes a result code and doesn't reach the caller.
    return kFailed;
  }
}
