/*
 * Draws picture buttons and passes a press straight on as a control hit, without following the
 * mouse. ButtonColours brackets the drawing: it saves the context's colours, clears the frame and
 * puts the colours back at whichever return is taken. The push button holds its two icons from
 * construction to destruction, while the multi-icon button acquires its resource icon anew at each
 * draw. Setters that take a context change the state alone when it is null.
 */
#include "framework/controls/icon_buttons.h"

#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// An id of 0 means no icon. A 'cicn' resource is preferred, with the 'PICT' of the same id as
// fallback. An image obtained here has to be given back with DiskImage::Release.
DiskImage* AcquireIcon(std::int32_t id) {
  if (id == 0) return nullptr;
  if (DiskImage* image = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"))) return image;
  return DiskImage::Acquire(id, Atlas::MakeFourCC("PICT"));
}

// Leaves a one-pixel border free, so that an image drawn inside does not cover the frame line.
FWRect Inner(const FWRect& r) { return FWRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1); }

// Saves the colours, erases the frame and sets black on white.
class ButtonColours {
 public:
  ButtonColours(FWDrawContext* c, const FWRect& frame, const FWColor& back)
      : c_(c), fore_(c->GetForeColor()), back_(c->GetBackColor()) {
    // The initialisers have already read the old colours, which must happen before this line. The
    // erase fills with the back colour just set, hence the order.
    c->SetBackColor(back);
    c->EraseRect(&frame);
    c->SetForeColor(kFWBlack);
  }
  ~ButtonColours() {
    c_->SetForeColor(fore_);
    c_->SetBackColor(back_);
  }

 private:
  FWDrawContext* c_;
  FWColor fore_, back_;
};

void Line(FWDrawContext* c, int h0, int v0, int h1, int v1) {
  c->MoveTo(h0, v0);
  c->LineTo(h1, v1);
}

// The strokes span 4 pixels across and down from the top left corner `at`; any other character
// draws nothing.
void DrawLetter(FWDrawContext* c, char letter, FWPoint at) {
  const int h = at.h, v = at.v;
  switch (letter) {
    case 'X': Line(c, h, v, h + 4, v + 4), Line(c, h + 4, v, h, v + 4); break;
    case 'Y': Line(c, h, v, h + 2, v + 2), Line(c, h + 4, v, h + 2, v + 2), Line(c, h + 2, v + 2, h + 2, v + 4); break;
    case 'Z':
      c->MoveTo(h, v);
      c->LineTo(h + 4, v), c->LineTo(h, v + 4), c->LineTo(h + 4, v + 4);
      break;
    default: break;
  }
}

FWView* Placeholder(FWWindow* window, std::int32_t id) { return window ? window->ViewMngr().FindViewById(id) : nullptr; }

}  // namespace

FWIconPushButton::FWIconPushButton(FWWindow* window, const FWRect& frame, std::int32_t onIcon, std::int32_t offIcon,
                                   bool framed)
    : onImage_(AcquireIcon(onIcon)), offImage_(AcquireIcon(offIcon)), framed_(framed) {
  SetWindow(window);
  SetFrame(frame);
}

// Gives back what the constructor acquired. ShownImage hands out these same pointers, so they must
// not be used beyond the button's life.
FWIconPushButton::~FWIconPushButton() {
  DiskImage::Release(onImage_);
  DiskImage::Release(offImage_);
}

bool FWIconPushButton::DoMouseDown(FWEvent* event) {
  NotifyControlHit(this, event);
  return true;
}

bool FWIconPushButton::DoContextClick(FWEvent* event) {
  NotifyControlHit(this, event);
  return true;
}

void FWIconPushButton::SetOnAndDraw(std::int32_t state, FWDrawContext* context) {
  SetOn(state);
  if (context) Draw(context);
}

void FWIconPushButton::Draw(FWDrawContext* c) {
  if (!IsVisible()) return;
  const FWRect frame = GetFrame();
  ButtonColours colours(c, frame, kFWWhite);
  DiskImage* image = ShownImage();
  if (framed_) {
    // With a missing icon a framed button still shows an empty box, an unframed one just the white
    // area.
    if (image) c->DrawImage(image, Inner(frame));
    c->FrameRect(frame);
  } else if (image) {
    c->DrawImage(image, frame);
  }
}

FWMultiIconButton::FWMultiIconButton(FWWindow* window, const FWRect& frame, std::int32_t baseIcon, bool framed)
    : baseIcon_(baseIcon), framed_(framed) {
  SetWindow(window);
  SetFrame(frame);
}

bool FWMultiIconButton::DoMouseDown(FWEvent* event) {
  NotifyControlHit(this, event);
  return true;
}

// Any state is accepted: it is an offset from the base icon or, without one, counts by parity, so
// -1 and 1 both pick the second image.
void FWMultiIconButton::SetState(std::int32_t state, FWDrawContext* context) {
  state_ = state;
  if (context) Draw(context);
}

void FWMultiIconButton::SetIcon(std::int32_t baseIcon, FWDrawContext* context) {
  baseIcon_ = baseIcon;
  if (context) Draw(context);
}

void FWMultiIconButton::Draw(FWDrawContext* c) {
  if (!IsVisible()) return;
  const FWRect frame = GetFrame();
  ButtonColours colours(c, frame, kFWWhite);
  FWRect area = frame;
  if (framed_) {
    area = Inner(frame);
    c->FrameRect(frame);
  }
  // A base icon takes precedence over the images and the label. Base 200 with state 3 looks up
  // icon 203; if that is missing the area stays white, without falling back to images_.
  if (baseIcon_ != 0) {
    if (DiskImage* icon = AcquireIcon(ShownIconId())) {
      c->DrawImage(icon, area);
      DiskImage::Release(icon);
    }
    return;
  }
  // These images come from SetImages and are not released here, so they must stay valid while the
  // button can draw. The label lies over the image and does not show without one.
  if (DiskImage* image = images_[ShownImageIndex()]) {
    c->DrawImage(image, area);
    if (label_.Length() > 0) {
      // The label in the interface font, bold at 12; the caller's font after.
      FWFontSaver saved(c);
      c->SetFont(FWFontSpec{-1, 12, kFWBoldStyle});
      c->DrawStringCentered(area, std::string_view(label_.Data(), label_.Length()), true);
    }
  }
}

FWProjectionButton::FWProjectionButton(FWWindow* window, const FWRect& frame, std::int32_t flags) : flags_(flags) {
  SetWindow(window);
  SetFrame(frame);
}

bool FWProjectionButton::DoMouseDown(FWEvent* event) {
  NotifyControlHit(this, event);
  return true;
}

void FWProjectionButton::SetValue(std::int32_t flags, FWDrawContext* context) {
  flags_ = flags;
  if (context) Draw(context);
}

// The first axis runs across and the second up or down; the corner mark sits where they meet, its
// arms pointing along them. Flags 0x11 give X and Y, neither reversed: the mark is at the bottom
// left with arms 3 right and 4 up, X at the bottom right and Y at the top left.
FWProjectionButton::GlyphPlaces FWProjectionButton::PlaceGlyph(std::int32_t flags, const FWRect& in) {
  // Shift 0 reads the first letter's bits, shift 3 the second's. If several are set, X wins over Y
  // and Y over Z.
  auto letter = [flags](int shift) -> char {
    if (flags & (1 << shift)) return 'X';
    if (flags & (2 << shift)) return 'Y';
    if (flags & (4 << shift)) return 'Z';
    return 0;
  };
  // Needs both the letter's bit and the reversal bit of the same axis. In 0x2011 Y is reversed and
  // only the second letter is Y, so `first` is false and `second` true: the mark moves to the top
  // left and its arm points down.
  auto reversed = [flags](int shift) {
    for (int a = 0; a < 3; ++a)
      if ((flags & (1 << (a + shift))) && (flags & (0x1000 << a))) return true;
    return false;
  };
  const bool first = reversed(0), second = reversed(3);
  GlyphPlaces g{};
  g.firstLetter = letter(0), g.secondLetter = letter(3);
  // FWPoint takes the vertical coordinate first; this wrapper lets the places below be written
  // across, then down.
  auto at = [](int h, int v) { return FWPoint(std::int16_t(v), std::int16_t(h)); };
  if (!first && second) {
    g.first = at(in.left + 7, in.top + 1), g.second = at(in.left + 1, in.top + 7);
    g.mark = at(in.left + 2, in.top + 2), g.armH = 3, g.armV = 4;
  } else if (first && second) {
    g.first = at(in.left + 1, in.top + 1), g.second = at(in.left + 7, in.top + 7);
    g.mark = at(in.right - 3, in.top + 2), g.armH = -3, g.armV = 4;
  } else if (!first && !second) {
    g.first = at(in.left + 7, in.top + 7), g.second = at(in.left + 1, in.top + 1);
    g.mark = at(in.left + 2, in.bottom - 3), g.armH = 3, g.armV = -4;
  } else {
    g.first = at(in.left + 1, in.top + 7), g.second = at(in.left + 7, in.top + 1);
    g.mark = at(in.right - 3, in.bottom - 3), g.armH = -3, g.armV = -4;
  }
  return g;
}

void FWProjectionButton::Draw(FWDrawContext* c) {
  const FWRect frame = GetFrame();
  ButtonColours colours(c, frame, FWGetStandardColor(0));
  if (pressed_) {
    c->FrameRect(frame);
  } else {
    c->SetForeColor(FWGetStandardColor(1));
    Line(c, frame.left, frame.top, frame.right, frame.top);
    Line(c, frame.left, frame.top, frame.left, frame.bottom);
    c->SetForeColor(FWGetStandardColor(2));
    Line(c, frame.left, frame.bottom, frame.right, frame.bottom);
    Line(c, frame.right, frame.top, frame.right, frame.bottom);
  }
  c->SetForeColor(kFWBlack);
  const FWRect in = Inner(frame);
  // The first of 0x800, 0x200 and 0x400 found set, in that order, ends the drawing, so letters and
  // mark appear only when all three are clear.
  if (flags_ & 0x800) return;
  if (flags_ & 0x200) {
    const FWColor bars[3] = {FWColor::RGB(255, 0, 0), FWColor::RGB(0, 255, 0), FWColor::RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
      // The bars are 3 pixels wide without gaps and together cover the same area as the solid
      // block below.
      const FWRect bar(in.left + 2 + 3 * i, in.top + 2, in.left + 5 + 3 * i, in.top + 12);
      c->PaintRectWithColor(&bar, bars[i]);
    }
    return;
  }
  if (flags_ & 0x400) {
    const FWRect block(in.left + 2, in.top + 2, in.left + 11, in.top + 12);
    c->PaintRectWithColor(&block, kFWBlack);
    return;
  }
  const GlyphPlaces g = PlaceGlyph(flags_, in);
  if (g.firstLetter) DrawLetter(c, g.firstLetter, g.first);
  if (g.secondLetter) DrawLetter(c, g.secondLetter, g.second);
  // The mark is drawn even when no letter bit is set.
  Line(c, g.mark.h, g.mark.v, g.mark.h + g.armH, g.mark.v);
  Line(c, g.mark.h, g.mark.v, g.mark.h, g.mark.v + g.armV);
}

FWIconPushButton* MakeIconPushButton(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId,
                                     std::int32_t onIcon, std::int32_t offIcon, bool framed) {
  FWView* holder = Placeholder(dialog, placeholderId);
  if (!holder) return nullptr;
  auto* button = new FWIconPushButton(dialog, holder->GetFrame(), onIcon, offIcon, framed);
  holder->AddLastChild(button);
  button->SetItemId(itemId);
  return button;
}

FWProjectionButton* MakeProjectionButton(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId,
                                         bool pressed) {
  FWView* holder = Placeholder(dialog, placeholderId);
  if (!holder) return nullptr;
  // No flags are passed, so the glyph is that of 0x11 until SetValue changes it.
  auto* button = new FWProjectionButton(dialog, holder->GetFrame());
  button->SetPressed(pressed);
  holder->AddLastChild(button);
  button->SetItemId(itemId);
  return button;
}

FWMultiIconButton* MakeMultiIconButton(FWWindow* window, const FWRect& frame, std::int32_t itemId,
                                       std::int32_t baseIcon, bool framed) {
  // There is no placeholder here: the caller gives the frame and the button goes directly under
  // the view tree, which therefore has to exist.
  if (!window || !window->ViewMngr().GetViewTree()) return nullptr;
  auto* button = new FWMultiIconButton(window, frame, baseIcon, framed);
  window->ViewMngr().GetViewTree()->AddLastChild(button);
  button->SetItemId(itemId);
  return button;
}
