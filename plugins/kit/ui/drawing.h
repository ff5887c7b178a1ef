#pragma once
// The kit's drawing in 16-bit terms: rectangles, points and colour channels
// converted to the host's 32-bit rectangles and byte colours, the scoped
// drawing contexts and the library-wide current context the operations
// draw into.  Host user-interface thread only.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"

struct Point16 {
  std::int16_t v = 0, h = 0;
};
struct Rect16 {
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Rect16&) const = default;
};
struct RGB16 {
  std::uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const RGB16&) const = default;
};

// A value at the nearest end of 16 bits: what the kit draws never wraps.
constexpr std::int16_t Clamp16(std::int64_t v) {
  return static_cast<std::int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

TW_Rect ToHostRect(const Rect16& r);
// Each value clamped into 16 bits, so a large host rectangle never wraps.
Rect16 FromHostRect(const TW_Rect& r);
TW_Color ToHostColor(const RGB16& c);
RGB16 FromHostColor(const TW_Color& c);

void SetCurrentContext(TW_Context context);
TW_Context GetCurrentContext();

// Destroys its context; a context destroyed while current leaves none current.
class CBaseDC {
 public:
  CBaseDC() = default;
  CBaseDC(const CBaseDC&) = delete;
  CBaseDC& operator=(const CBaseDC&) = delete;
  virtual ~CBaseDC();
  TW_Context Context() const { return context_; }

 protected:
  void Adopt(TW_Context context);
  TW_Context context_ = nullptr;
};

// Draws on a dialog; becomes current.
class CDialogDC : public CBaseDC {
 public:
  CDialogDC() = default;
  explicit CDialogDC(TW_Control control);
  void Attach(TW_Dialog dialog);
};

// Draws off-screen into a buffer standing for rect of target, copied there at
// once when it ends; a null buffer is made (and destroyed) here.  With no
// buffer nothing is drawn or copied, and the end still makes target current.
class CBufferDC : public CBaseDC {
 public:
  CBufferDC(TW_Context target, const Rect16& rect, TW_ImageBuffer buffer);
  ~CBufferDC() override;
  TW_ImageBuffer Buffer() const { return buffer_; }

 private:
  Rect16 rect_;
  TW_ImageBuffer buffer_ = nullptr;
  TW_Context target_ = nullptr;
  bool ownsBuffer_ = false;
};

// On the current context.
void MoveTo16(std::int16_t h, std::int16_t v);
void LineTo16(std::int16_t h, std::int16_t v);
void PaintRect16(const Rect16& r);
void FrameRect16(const Rect16& r);
void EraseRect16(const Rect16& r);
void SetForeColor16(const RGB16& c);
void SetBackColor16(const RGB16& c);
RGB16 GetForeColor16();
RGB16 GetBackColor16();
void SetForeGray(std::uint8_t level);
void SetBackGray(std::uint8_t level);
void SetForeColorIndex(std::int32_t index);

// On a given context.
void DrawImage16(TW_Context context, TW_ImageBuffer image, const Rect16& src, const Rect16& dst);
void DrawDiskImage16(TW_Context context, TW_DiskImageRef image, const Rect16& dst, bool whole);
// The line height; metrics, when given, receive ascent + leading - text size,
// descent and text size.
std::int32_t GetFontMetrics16(TW_Context context, std::int32_t* metrics);
void DrawTextInRect16(TW_Context context, const PStr255& text, const Rect16& r);
// A null colour stands for the context's back colour.
void HiliteRect16(TW_Context context, const Rect16& r, const RGB16* a, const RGB16* b);

void SetRect16(Rect16& r, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
void OffsetRect16(Rect16& r, std::int16_t dh, std::int16_t dv);
// An inset that leaves no area gives {0, 0, 0, 0}.
void InsetRect16(Rect16& r, std::int16_t dh, std::int16_t dv);
// Right and bottom edges excluded.
bool PtInRect16(Point16 p, const Rect16& r);

Rect16 GetMonitorBounds16();
Point16 MonitorBottomRight();
TW_ImageBuffer NewImageBuffer16(const Rect16& r);
Rect16 GetBufferBounds16(TW_ImageBuffer buffer);
