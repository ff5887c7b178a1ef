#pragma once
// The one drawing interface of the framework.  Views, windows, controls and
// image code draw through it in interface units (FWRect, FWPoint), with
// FWColor colours, FWFontSpec fonts, a pen with a position and a copy or
// NOTXOR mode, and a clip rectangle.  A context draws into a window (for one
// of its views, or during a paint), into an off-screen ImageBuffer, or into
// nothing.  On a window a unit becomes (unit + the window's drawing origin) x
// the interface scale device pixels, truncated; on an image, a pixel
// relative to the image rectangle's top-left corner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/fw_rect.h"
#include "framework/draw/dc_state.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"
#include "framework/window_system.h"

class FWView;
class FWWindow;
class ImageBuffer;

class FWDrawContext {
 public:
  // No target until one is given (SetImageBuffer).
  FWDrawContext();
  // On the view's window, with the window's drawing origin shifted by the
  // view's content origin while the context lives.
  explicit FWDrawContext(FWView* view);
  explicit FWDrawContext(FWWindow* window);
  // During a paint: drawing is limited to the area being painted, which the
  // paint shows when it ends.
  FWDrawContext(FWWindow* window, const FWPixelRect& paintArea);
  explicit FWDrawContext(ImageBuffer* image);
  virtual ~FWDrawContext();
  FWDrawContext(const FWDrawContext&) = delete;
  FWDrawContext& operator=(const FWDrawContext&) = delete;

  // Replaces the target with an image (its own context does this).
  void SetImageBuffer(ImageBuffer* image);
  // Puts in a state made elsewhere (a native window's); the old one is deleted.
  void SetState(std::unique_ptr<CWin32DCStuff> state);
  // Wide clip, copy pen, black on standard colour 0, pen at (0, 0), font (1, 9, 0).
  void Reset();

  FWWindow* GetWindow() const { return window_; }
  FWView* GetView() const { return view_; }
  // Its window was closed while it lived (by a callback it was lent to):
  // nothing of the window or view is touched any more, on its end either.
  void ForgetWindow() { window_ = nullptr, view_ = nullptr; }
  ImageBuffer* GetImageBuffer() const { return image_; }
  CWin32DCStuff* GetState() const { return state_.get(); }

  // --- State.  Colours come back with alpha 0.
  FWColor SetForeColor(const FWColor& color);
  FWColor SetBackColor(const FWColor& color);
  FWColor SetForeColorRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  FWColor SetBackColorRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  FWColor GetForeColor() const;
  FWColor GetBackColor() const;
  // 0 copy, 1 NOTXOR (a black pen inverts; drawing twice restores); other
  // values leave the mode as it is.
  void SetPenMode(int mode);
  void ResetPenMode() { SetPenMode(0); }
  bool IsXorMode() const;
  FWFontSpec GetFont() const;
  void SetFont(const FWFontSpec& font);
  // Each replaces one part of the current font record.
  void SetTextFont(std::int16_t family);
  void SetTextSize(std::int16_t size);
  void SetTextItalic(bool italic);
  void SetTextStyle(bool bold);
  void MoveTo(int h, int v);
  FWPoint GetPenPosition() const;
  // Null is the wide default (-30000, -30000, 30000, 30000); returns the
  // previous clip rectangle.
  FWRect SetClipRect(const FWRect* rect);
  FWRect GetClipRect() const;
  FWRect GetPortRect() const;

  // --- Drawing: in the foreground colour, with one-pixel pens.
  void DrawPoint(int h, int v);
  void LineTo(int h, int v);
  // LineTo each point in turn, the same pixels with the target taken once
  // (a curve is thousands of short lines).
  void PolyLineTo(const FWPoint* points, std::size_t count);
  // PolyLineTo through one row a column from the pen's column on: rows[i]
  // at column pen + 1 + i.  Curves drawn over an image's columns, written
  // down each column as one run.
  void ColumnLineTo(const int* rows, std::size_t count);
  // A one-unit frame inside the rectangle.
  void FrameRect(const FWRect& rect);
  // Null: the whole target.
  void PaintRect(const FWRect* rect);
  void EraseRect(const FWRect* rect);
  void PaintRectWithColor(const FWRect* rect, const FWColor& color);
  void EraseRectWithColor(const FWRect* rect, const FWColor& color);
  void FrameOval(const FWRect& rect);
  void PaintOvalWithPen(const FWRect& rect);
  void FrameCircle(int centerH, int centerV, int radius);
  // Bevels: light above and left, dark below and right (a base colour gives
  // both, 50 % towards white and black); sunken is the reverse, optionally
  // with a black frame inside.
  void DrawRaisedFrame(const FWRect& rect, const FWColor* base = nullptr);
  void DrawSunkenFrame(const FWRect& rect, bool innerBlackFrame);
  // Pixels near B (within 10) become A, else pixels near A become B; when A
  // is B's inverse the rectangle is inverted.
  void SwapColors(const FWRect& rect, const FWColor& a, const FWColor& b);
  // Moves every pixel not near `protect` a fraction of the way to `tint`.
  void TintRect(const FWRect& rect, double fraction, const FWColor& tint, const FWColor* protect = nullptr);

  // --- Text, on the baseline at the pen, which moves on by the text's
  // width: what FWGetTextWidth measures on a window, pixels on an image.
  void DrawString(std::string_view text);
  // Cut to fit `width` units with "..." appended; nothing when not even one
  // character fits.  The flag has no effect.
  void DrawStringInWidth(std::string_view text, int width, bool flag = false);
  void DrawStringAt(int h, int v, std::string_view text, int width, bool flag = false);
  // Wrapped at spaces within the box, not clipped to it; the pen ends at the
  // box's bottom-right corner.
  void DrawStringInBox(const FWRect& box, std::string_view text);
  void DrawShadowedString(int h, int v, std::string_view text, const FWColor& textColor, const FWColor& shadowColor,
                          int width = 0, bool flag = false);
  void DrawEmbossedString(int h, int v, std::string_view text, bool dimmed, int width = 0, bool flag = false);
  void DrawStringCentered(const FWRect& rect, std::string_view text, bool shadowed);

  // --- Images.  Source rectangles are in the image's own coordinates.
  void CopyBits(const ImageBuffer* image, const FWRect& source, const FWRect& destination);
  void DrawImage(const ImageBuffer* image, const FWRect& destination);
  // This context's pixels under `source` stretched into the image at
  // `destination` (pixel positions in the image; null: the source's).
  void CopyToImage(ImageBuffer* image, const FWRect& source, const FWRect* destination);
  void TileRect(const ImageBuffer* image, const FWRect& imageRect, int phaseH, int phaseV, const FWRect& destination);
  void TileRectWithBuffer(const ImageBuffer* image, int phaseH, int phaseV, const FWRect& destination);

  // --- Scrolling (windows only): the window paints the uncovered part at
  // once, as it paints any invalid area.
  void ScrollRect(const FWRect& rect, int dh, int dv);
  // Within the clip rectangle; the uncovered part is filled with the
  // background and returned.
  void ScrollRectAndErase(const FWRect& rect, FWRect* uncovered, int dh, int dv);

  // Device pixels of a unit rectangle, and of a point (pen-style, without
  // clamping); the inverse for results handed back to callers.
  FWPixelRect DeviceRect(const FWRect& rect) const;
  FWPixelPoint DevicePoint(int h, int v) const;

  // While set, every drawn string adds the device-pixel box it may have
  // touched, so picture comparisons can leave text out (fonts differ
  // between machines).  Null stops recording.
  static void SetTextBoxRecorder(std::vector<FWPixelRect>* boxes);

 private:
  class Device;

  float Scale() const;
  int OriginH() const;
  int OriginV() const;
  void ShiftOrigin(int sign);
  std::uint32_t ForeWord() const;
  // The font as drawn on this target.
  struct FontChoice;
  FontChoice CurrentFont() const;
  int AvailableWidth(int width) const;
  void LineSegment(Device& device, double x0, double y0, double x1, double y1);
  // Polyline steps at scale 1 in the copy pen: one line with its end pixel,
  // and the area it touched, gathered in dirty while inside the clip.
  FWPixelPoint PixelPoint(int h, int v, int originH, int originV) const;
  void PolyStep(Device& device, FWPixelPoint start, FWPixelPoint end, std::uint32_t color, FWPixelRect& dirty);
  static void TouchStep(Device& device, FWPixelPoint start, FWPixelPoint end, FWPixelRect& dirty);

  FWWindow* window_ = nullptr;
  FWView* view_ = nullptr;
  ImageBuffer* image_ = nullptr;
  std::unique_ptr<CWin32DCStuff> state_;
  FWPoint viewShift_;
};

// Puts a context's background colour back when it goes out of scope.
class FWBackColorSaver {
 public:
  explicit FWBackColorSaver(FWDrawContext* context) : context_(context), color_(context->GetBackColor()) {}
  ~FWBackColorSaver() { context_->SetBackColor(color_); }
  FWBackColorSaver(const FWBackColorSaver&) = delete;
  FWBackColorSaver& operator=(const FWBackColorSaver&) = delete;

 private:
  FWDrawContext* context_;
  FWColor color_;
};

// Scope objects for the rest of the drawing state: each remembers its part
// at construction and sets it back when it ends, also on an exception.
class FWForeColorSaver {
 public:
  explicit FWForeColorSaver(FWDrawContext* context) : context_(context), color_(context->GetForeColor()) {}
  ~FWForeColorSaver() { context_->SetForeColor(color_); }
  FWForeColorSaver(const FWForeColorSaver&) = delete;
  FWForeColorSaver& operator=(const FWForeColorSaver&) = delete;

 private:
  FWDrawContext* context_;
  FWColor color_;
};

class FWColorSaver {
 public:
  explicit FWColorSaver(FWDrawContext* context) : fore_(context), back_(context) {}

 private:
  FWForeColorSaver fore_;
  FWBackColorSaver back_;
};

class FWFontSaver {
 public:
  explicit FWFontSaver(FWDrawContext* context) : context_(context), font_(context->GetFont()) {}
  ~FWFontSaver() { context_->SetFont(font_); }
  FWFontSaver(const FWFontSaver&) = delete;
  FWFontSaver& operator=(const FWFontSaver&) = delete;

 private:
  FWDrawContext* context_;
  FWFontSpec font_;
};

class FWClipSaver {
 public:
  explicit FWClipSaver(FWDrawContext* context) : context_(context), clip_(context->GetClipRect()) {}
  // Also sets a new clip rectangle.
  FWClipSaver(FWDrawContext* context, const FWRect& clip) : FWClipSaver(context) { context->SetClipRect(&clip); }
  ~FWClipSaver() { context_->SetClipRect(&clip_); }
  FWClipSaver(const FWClipSaver&) = delete;
  FWClipSaver& operator=(const FWClipSaver&) = delete;

 private:
  FWDrawContext* context_;
  FWRect clip_;
};

class FWPenModeSaver {
 public:
  explicit FWPenModeSaver(FWDrawContext* context) : context_(context), xor_(context->IsXorMode()) {}
  ~FWPenModeSaver() { context_->SetPenMode(xor_ ? 1 : 0); }
  FWPenModeSaver(const FWPenModeSaver&) = delete;
  FWPenModeSaver& operator=(const FWPenModeSaver&) = delete;

 private:
  FWDrawContext* context_;
  bool xor_;
};
