// Drawing contexts on dialogs and image buffers.  Each call checks its
// handles, converts rectangles and colours and forwards to one operation of
// the framework's context; nothing a framework call throws reaches the
// plug-in.
#include <cstring>
#include <memory>

#include "animator/plugin_host/api/contexts.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

using namespace HostApi;

namespace HostApi {

// Draws for plug-ins through context handles. A context is either made here for a dialog or an
// image buffer, and then owned by the handle table, or lent by LentContext for a limited time. A
// drawing call looks its context up each time and does nothing when the handle is dead or a needed
// pointer is null. Calls with a rectangle share WithRect, and texts become counted views through
// Counted. Pen, colours, font and clip are state of the context, so they carry over from one call
// to the next.
FWDrawContext* ContextOf(TW_Context context) { return Object<FWDrawContext>(kContextKind, context); }

// Registers the context without a delete function, so the table never frees it; it stays with the
// lender, who must keep it alive as long as this object.
LentContext::LentContext(FWDrawContext* context, std::uint32_t owner)
    : id_(HostHandleAdd(kContextKind, context, nullptr, owner)) {}

// Takes the handle out of the table without deleting the context. A handle the plug-in kept from
// the callback finds nothing afterwards.
LentContext::~LentContext() { HostHandleRemove(kContextKind, id_); }

}  // namespace HostApi

namespace {

void DeleteContext(void* object) { delete static_cast<FWDrawContext*>(object); }

// Passes ownership to the table when it gives an id; with id 0 the context is deleted on return.
// The owner is the handle of the dialog or image drawn on.
TW_Context Register(std::unique_ptr<FWDrawContext> context, std::uint32_t owner) {
  const std::uint32_t id = HostHandleAdd(kContextKind, context.get(), DeleteContext, owner);
  if (id != 0) context.release();
  return ToHandle<TW_Context>(id);
}

// A drawing call with a context and a rectangle.
template <class F>
void WithRect(TW_Context context, const TW_Rect* rect, F&& draw) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    // The rectangle is converted only after the null test, and draw runs inside Guarded, so the
    // callers need no checks of their own.
    if (c && rect) draw(*c, ToFW(*rect));
  });
}

// A text of the plug-in's: no more than count bytes, and none past its end
// when it is terminated earlier (the measuring call takes a C string).
std::string_view Counted(const char* text, std::int32_t count, bool terminated) {
  if (!text || count <= 0) return {};
  // For a buffer holding abc and a count of 10, the terminated form gives 3 bytes and the other
  // gives all 10. Without that flag the caller must really have count bytes, and zero bytes among
  // them are kept.
  const std::size_t n = terminated ? strnlen(text, std::size_t(count)) : std::size_t(count);
  return std::string_view(text, n);
}

const ImageBuffer* BufferOf(TW_ImageBuffer buffer) { return Object<ImageBuffer>(kImageBufferKind, buffer); }

}  // namespace

extern "C" {

TW_Context TW_MakeContextForDialog(TW_Dialog dialog) {
  return Guarded<TW_Context>(nullptr, [&]() -> TW_Context {
    FWWindow* window = DialogWindowOf(dialog);
    if (!window) return nullptr;
    // The dialog's handle is the owner, which ties the context to the window it draws in.
    return Register(std::make_unique<FWDrawContext>(window), Id(dialog));
  });
}

TW_Context TW_MakeContextForImageBuffer(TW_ImageBuffer buffer) {
  return Guarded<TW_Context>(nullptr, [&]() -> TW_Context {
    ImageBuffer* image = Object<ImageBuffer>(kImageBufferKind, buffer);
    if (!image) return nullptr;
    // The context goes with its image: a context left over would draw into freed pixels.
    return Register(std::make_unique<FWDrawContext>(image), Id(buffer));
  });
}

void TW_SetClip(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.SetClipRect(&r); });
}

void TW_GetClip(TW_Context context, TW_Rect* out) {
  Guarded([&] {
    // Unlike the bounds getters, this leaves the result untouched when the handle is dead.
    if (FWDrawContext* c = ContextOf(context); c && out) *out = FromFW(c->GetClipRect());
  });
}

void TW_SetPenMode(TW_Context context, std::int32_t mode) {
  Guarded([&] {
    // Modes other than 0 and 1 are ignored and the present one stays.
    if (FWDrawContext* c = ContextOf(context); c && (mode == 0 || mode == 1)) c->SetPenMode(mode);
  });
}

std::int32_t TW_GetPenMode(TW_Context context) {
  return Guarded<std::int32_t>(0, [&] {
    FWDrawContext* c = ContextOf(context);
    // Reports the mode as 1 for xor and 0 for the rest, the same numbers TW_SetPenMode takes.
    return c && c->IsXorMode() ? 1 : 0;
  });
}

void TW_MoveTo(TW_Context context, std::int32_t h, std::int32_t v) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context)) c->MoveTo(Clamp16(h), Clamp16(v));
  });
}

void TW_LineTo(TW_Context context, std::int32_t h, std::int32_t v) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context)) c->LineTo(Clamp16(h), Clamp16(v));
  });
}

void TW_GetPenLocation(TW_Context context, std::int32_t* h, std::int32_t* v) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    if (!c) return;
    // Read once into a local, so both results come from the same position. Either pointer may be
    // null.
    const FWPoint p = c->GetPenPosition();
    if (h) *h = p.h;
    if (v) *v = p.v;
  });
}

void TW_SetForeColor(TW_Context context, const TW_Color* color) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context); c && color) c->SetForeColor(ToFW(*color));
  });
}

void TW_GetForeColor(TW_Context context, TW_Color* out) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context); c && out) *out = FromFW(c->GetForeColor());
  });
}

void TW_SetBackColor(TW_Context context, const TW_Color* color) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context); c && color) c->SetBackColor(ToFW(*color));
  });
}

void TW_GetBackColor(TW_Context context, TW_Color* out) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context); c && out) *out = FromFW(c->GetBackColor());
  });
}

void TW_FrameRect(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.FrameRect(r); });
}
void TW_PaintRect(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.PaintRect(&r); });
}
void TW_EraseRect(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.EraseRect(&r); });
}
void TW_FrameOval(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.FrameOval(r); });
}
void TW_PaintOval(TW_Context context, const TW_Rect* rect) {
  WithRect(context, rect, [](FWDrawContext& c, const FWRect& r) { c.PaintOvalWithPen(r); });
}

void TW_HiliteRect(TW_Context context, const TW_Rect* rect, const TW_Color* a, const TW_Color* b) {
  // Tested here because WithRect checks only the context and the rectangle, and the lambda
  // dereferences both colours.
  if (!a || !b) return;
  WithRect(context, rect, [&](FWDrawContext& c, const FWRect& r) { c.SwapColors(r, ToFW(*a), ToFW(*b)); });
}

void TW_DrawImage(TW_Context context, TW_ImageBuffer buffer, const TW_Rect* source, const TW_Rect* destination) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    const ImageBuffer* image = BufferOf(buffer);
    // A buffer can have a live handle and yet no pixels; there is nothing to copy from it then.
    if (!c || !image || !source || !destination || !image->HasPixels()) return;
    c->CopyBits(image, ToFW(*source), ToFW(*destination));
  });
}

void TW_CaptureImage(TW_Context context, TW_ImageBuffer buffer, const TW_Rect* source, const TW_Rect* destination) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    ImageBuffer* image = Object<ImageBuffer>(kImageBufferKind, buffer);
    if (!c || !image || !source || !destination || !image->HasPixels()) return;
    // The framework takes pixel positions from the image's first pixel.
    FWRect target = ToFW(*destination);
    // For an image whose rectangle starts at 10, 20, a destination with left 15 and top 20 becomes
    // left 5 and top 0. The source stays in the context's coordinates and is not shifted.
    target.Offset(-image->GetRect().left, -image->GetRect().top);
    c->CopyToImage(image, ToFW(*source), &target);
  });
}

void TW_SetTextSize(TW_Context context, std::int32_t size) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context)) c->SetTextSize(Clamp16(size));
  });
}

std::int32_t TW_GetTextSize(TW_Context context) {
  FWDrawContext* c = ContextOf(context);
  return c ? c->GetFont().size : 0;
}

void TW_SetTextStyle(TW_Context context, std::int32_t style) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    if (!c) return;
    // Works on a copy of the whole font, so the size and the other fields survive the change of
    // style.
    FWFontSpec font = c->GetFont();
    // Replaces the low five bits and keeps the higher ones: a style of 0x41 set with 0x22 becomes
    // 0x42. TW_GetTextStyle applies the same mask and then returns 0x02.
    font.style = std::int16_t((font.style & ~0x1F) | (style & 0x1F));
    c->SetFont(font);
  });
}

std::int32_t TW_GetTextStyle(TW_Context context) {
  FWDrawContext* c = ContextOf(context);
  return c ? c->GetFont().style & 0x1F : 0;
}

std::int32_t TW_MeasureText(TW_Context context, const char* text, std::int32_t count) {
  return Guarded<std::int32_t>(0, [&] {
    FWDrawContext* c = ContextOf(context);
    // Stops at a terminating zero, unlike the drawing calls. A count larger than the string is
    // fine here, but such a count would make TW_DrawText draw the bytes beyond it.
    const std::string_view t = Counted(text, count, true);
    return c && !t.empty() ? FWGetTextWidth(c->GetFont(), t.data(), std::int32_t(t.size())) : 0;
  });
}

void TW_GetFontMetrics(TW_Context context, std::int32_t* ascent, std::int32_t* descent, std::int32_t* leading) {
  Guarded([&] {
    FWDrawContext* c = ContextOf(context);
    if (!c) return;
    // The framework call fills three values, while the plug-in may pass null for those it does not
    // want. The locals take them all.
    std::int32_t a = 0, d = 0, l = 0;
    FWGetFontMetrics(c->GetFont(), a, d, l);
    if (ascent) *ascent = a;
    if (descent) *descent = d;
    if (leading) *leading = l;
  });
}

void TW_DrawText(TW_Context context, const char* text, std::int32_t count) {
  Guarded([&] {
    // The exact count is drawn, so the text needs no terminator. A count of 0 or less draws
    // nothing.
    if (FWDrawContext* c = ContextOf(context); c && text && count > 0) c->DrawString(Counted(text, count, false));
  });
}

void TW_DrawTextToFit(TW_Context context, const char* text, std::int32_t count, std::int32_t width, std::int32_t flag) {
  Guarded([&] {
    if (FWDrawContext* c = ContextOf(context); c && text && count > 0)
      c->DrawStringInWidth(Counted(text, count, false), Clamp16(width), flag != 0);
  });
}

void TW_DrawTextInRect(TW_Context context, const char* text, std::int32_t count, const TW_Rect* rect) {
  // Tested before WithRect, so an empty text does not reach the framework.
  if (!text || count <= 0) return;
  WithRect(context, rect,
           [&](FWDrawContext& c, const FWRect& r) { c.DrawStringInBox(r, Counted(text, count, false)); });
}

}  // extern "C"
