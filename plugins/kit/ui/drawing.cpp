/*
 * Lets the kit draw through the host with 16-bit rectangles and colours, converting them to host
 * types just before a call. Operations without a context parameter use one shared current context,
 * so one must be set before them. The scoped context classes do this when they adopt a context; a
 * buffer scope also copies its picture to the target and makes the target current when it ends.
 */
#include "plugins/kit/ui/drawing.h"

#include <algorithm>

#include "plugins/kit/ui/colour_codes.h"

namespace {

TW_Context gCurrent = nullptr;

TW_Color Gray(std::uint8_t level) { return TW_Color{level, level, level}; }

void OnCurrent(void (*draw)(TW_Context, const TW_Rect*), const Rect16& r);

}  // namespace

// Filled here rather than by the host's TW_SetRect: pure arithmetic.
TW_Rect ToHostRect(const Rect16& r) { return TW_Rect{r.left, r.top, r.right, r.bottom}; }

Rect16 FromHostRect(const TW_Rect& r) {
  // The host lists left first, Rect16 top first. An edge of 40000 becomes 32767.
  return Rect16{Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)};
}

TW_Color ToHostColor(const RGB16& c) {
  TW_Color out{};
  out.red = static_cast<std::uint8_t>(c.red >> 8);
  out.green = static_cast<std::uint8_t>(c.green >> 8);
  out.blue = static_cast<std::uint8_t>(c.blue >> 8);
  return out;
}

RGB16 FromHostColor(const TW_Color& c) {
  // The low byte comes back as 0: 0xFFFF converted to the host and back is 0xFF00, which still
  // gives the same host byte.
  return RGB16{static_cast<std::uint16_t>(c.red << 8), static_cast<std::uint16_t>(c.green << 8),
               static_cast<std::uint16_t>(c.blue << 8)};
}

void SetCurrentContext(TW_Context context) { gCurrent = context; }
TW_Context GetCurrentContext() { return gCurrent; }

CBaseDC::~CBaseDC() {
  if (!context_) return;
  if (gCurrent == context_) gCurrent = nullptr;
  TW_DestroyContext(context_);
}

// The old context is destroyed first, so the one passed in must not be the one already held. A
// null context is accepted and leaves none current.
void CBaseDC::Adopt(TW_Context context) {
  if (context_) {
    if (gCurrent == context_) gCurrent = nullptr;
    TW_DestroyContext(context_);
  }
  context_ = context;
  SetCurrentContext(context_);
}

CDialogDC::CDialogDC(TW_Control control) { Attach(TW_GetControlDialog(control)); }

void CDialogDC::Attach(TW_Dialog dialog) { Adopt(TW_MakeContextForDialog(dialog)); }

CBufferDC::CBufferDC(TW_Context target, const Rect16& rect, TW_ImageBuffer buffer)
    : rect_(rect), buffer_(buffer), target_(target), ownsBuffer_(buffer == nullptr) {
  if (!buffer_) buffer_ = NewImageBuffer16(rect_);
  if (!buffer_) return;
  Adopt(TW_MakeContextForImageBuffer(buffer_));
}

CBufferDC::~CBufferDC() {
  // The target must outlive this object. It becomes current first, so that the current context
  // does not name the one destroyed below.
  SetCurrentContext(target_);
  if (!buffer_) return;
  // One rectangle serves as source and destination, so the buffer has to use the target's
  // coordinates.
  DrawImage16(target_, buffer_, rect_, rect_);
  // The buffer's context goes before the buffer it draws into.
  if (context_) {
    TW_DestroyContext(context_);
    // Nulled because the base destructor runs next and would destroy it again.
    context_ = nullptr;
  }
  if (ownsBuffer_) TW_DestroyImageBuffer(buffer_);
}

namespace {
void OnCurrent(void (*draw)(TW_Context, const TW_Rect*), const Rect16& r) {
  const TW_Rect host = ToHostRect(r);
  draw(gCurrent, &host);
}
}  // namespace

void MoveTo16(std::int16_t h, std::int16_t v) { TW_MoveTo(gCurrent, h, v); }
void LineTo16(std::int16_t h, std::int16_t v) { TW_LineTo(gCurrent, h, v); }

void PaintRect16(const Rect16& r) { OnCurrent(TW_PaintRect, r); }
void FrameRect16(const Rect16& r) { OnCurrent(TW_FrameRect, r); }
void EraseRect16(const Rect16& r) { OnCurrent(TW_EraseRect, r); }

void SetForeColor16(const RGB16& c) {
  const TW_Color host = ToHostColor(c);
  TW_SetForeColor(gCurrent, &host);
}

void SetBackColor16(const RGB16& c) {
  const TW_Color host = ToHostColor(c);
  TW_SetBackColor(gCurrent, &host);
}

RGB16 GetForeColor16() {
  TW_Color host{};
  TW_GetForeColor(gCurrent, &host);
  return FromHostColor(host);
}

RGB16 GetBackColor16() {
  TW_Color host{};
  TW_GetBackColor(gCurrent, &host);
  return FromHostColor(host);
}

void SetForeGray(std::uint8_t level) {
  const TW_Color host = Gray(level);
  TW_SetForeColor(gCurrent, &host);
}

void SetBackGray(std::uint8_t level) {
  const TW_Color host = Gray(level);
  TW_SetBackColor(gCurrent, &host);
}

void SetForeColorIndex(std::int32_t index) {
  RGB16 colour;
  // The result can be ignored: an unknown number leaves black in colour.
  LookupStencilEntry(index, colour);
  SetForeColor16(colour);
}

void DrawImage16(TW_Context context, TW_ImageBuffer image, const Rect16& src, const Rect16& dst) {
  const TW_Rect s = ToHostRect(src), d = ToHostRect(dst);
  TW_DrawImage(context, image, &s, &d);
}

void DrawDiskImage16(TW_Context context, TW_DiskImageRef image, const Rect16& dst, bool whole) {
  const TW_ImageBuffer buffer = TW_GetDiskImageBuffer(image);
  if (!buffer) return;
  // Without whole, the source takes the size of dst: a dst with left 20, top 10, right 52, bottom
  // 42 reads the buffer from 0, 0 to 32, 32.
  Rect16 source = whole ? GetBufferBounds16(buffer) : dst;
  OffsetRect16(source, static_cast<std::int16_t>(-source.left), static_cast<std::int16_t>(-source.top));
  DrawImage16(context, buffer, source, dst);
}

std::int32_t GetFontMetrics16(TW_Context context, std::int32_t* metrics) {
  std::int32_t ascent = 0, descent = 0, leading = 0;
  TW_GetFontMetrics(context, &ascent, &descent, &leading);
  // The array needs room for three values. With ascent 12, descent 3, leading 1 and text size 10
  // they become 3, 3 and 10, and the result is 16.
  if (metrics) {
    const std::int32_t size = TW_GetTextSize(context);
    metrics[0] = ascent + leading - size;
    metrics[1] = descent;
    metrics[2] = size;
  }
  return ascent + descent + leading;
}

void DrawTextInRect16(TW_Context context, const PStr255& text, const Rect16& r) {
  const TW_Rect host = ToHostRect(r);
  TW_DrawTextInRect(context, PStrChars(text), text.Length(), &host);
}

void HiliteRect16(TW_Context context, const Rect16& r, const RGB16* a, const RGB16* b) {
  TW_Color back{};
  if (!a || !b) TW_GetBackColor(context, &back);
  const TW_Color hostA = a ? ToHostColor(*a) : back;
  const TW_Color hostB = b ? ToHostColor(*b) : back;
  const TW_Rect host = ToHostRect(r);
  TW_HiliteRect(context, &host, &hostA, &hostB);
}

void SetRect16(Rect16& r, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  r = Rect16{top, left, bottom, right};
}

void OffsetRect16(Rect16& r, std::int16_t dh, std::int16_t dv) {
  r.left = static_cast<std::int16_t>(r.left + dh);
  r.right = static_cast<std::int16_t>(r.right + dh);
  r.top = static_cast<std::int16_t>(r.top + dv);
  r.bottom = static_cast<std::int16_t>(r.bottom + dv);
}

void InsetRect16(Rect16& r, std::int16_t dh, std::int16_t dv) {
  // Summed in 32 bits, so the comparison sees the true edges: 0 to 10 inset by 4 gives 4 to 6, by
  // 5 gives the empty rectangle. A negative inset grows it, up to the 16-bit limits.
  const std::int32_t left = r.left + dh, right = r.right - dh;
  const std::int32_t top = r.top + dv, bottom = r.bottom - dv;
  if (left >= right || top >= bottom) {
    r = Rect16{};
    return;
  }
  r = Rect16{Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
}

bool PtInRect16(Point16 p, const Rect16& r) {
  return r.left <= p.h && p.h < r.right && r.top <= p.v && p.v < r.bottom;
}

Rect16 GetMonitorBounds16() {
  TW_Rect host{};
  TW_GetMonitorBounds(&host);
  return FromHostRect(host);
}

Point16 MonitorBottomRight() {
  const Rect16 r = GetMonitorBounds16();
  return Point16{r.bottom, r.right};
}

// The caller owns the result and releases it with TW_DestroyImageBuffer, as CBufferDC does.
TW_ImageBuffer NewImageBuffer16(const Rect16& r) {
  const TW_Rect host = ToHostRect(r);
  return TW_MakeImageBuffer(&host);
}

Rect16 GetBufferBounds16(TW_ImageBuffer buffer) {
  // Zeroed, so the bounds are empty if the host writes nothing.
  TW_Rect host{};
  TW_GetBufferBounds(buffer, &host);
  return FromHostRect(host);
}
