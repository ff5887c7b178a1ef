/*
 * Places a sound on the time axis as a pixel strip and paints it. TimeBar_DrawSoundStrip drives
 * the work: it gets the strip, notes the view in the caller's cache, composes an image of the
 * strip's size and copies that to the context. Two coordinate systems meet here: strips are in the
 * context's coordinates, while cue and selection bands are relative to the strip, so that x 0 is
 * the image's first column. Pixel edges go through TimeBar_X, so a strip, its cues and its
 * highlights round alike.
 */
#include "animator/layout/layout_sound_strip.h"

#include <algorithm>
#include <cmath>

#include "animator/scene/sound_element_services.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);
constexpr FWColor kBlue = FWColor::RGB(0, 0, 255);
constexpr FWColor kYellow = FWColor::RGB(255, 255, 0);
constexpr FWColor kBackground = FWColor::RGB(204, 204, 204);

// In seconds. The zero defaults also stand for a missing sound or service, which then acts as a
// sound of no length at time 0.
struct SoundFacts {
  double start = 0, length = 0;
};

SoundFacts Facts(const Element* sound) {
  SoundElementServices* sounds = SoundElements::Get();
  if (!sounds || !sound) return {};
  SoundFacts f{sounds->SoundElementStartTime(sound), sounds->SoundElement_Length(sound)};
  // A length read from a damaged file must not make the strip's arithmetic
  // meaningless.
  if (!std::isfinite(f.start)) f.start = 0;
  // A negative length would put the strip's right edge before its left; 0 gives an empty span at
  // the start.
  if (!std::isfinite(f.length) || f.length < 0) f.length = 0;
  return f;
}

// Unclamped x of a time.
double XOf(const TimeBarView& view, double t, std::int32_t left) { return (t - view.firstTime) * view.scale + left; }

// The band [x(a) at least rect's left, x(b) at most rect's right] relative
// to the strip, over the given rows; empty when it runs backwards.
FWRect SpanBand(const TimeBarView& view, double a, double b, const FWRect& rect, const FWRect& strip,
                std::int32_t top, std::int32_t bottom) {
  // Each edge is held on one side only, so a span wholly outside the rectangle gives x1 < x0,
  // which callers test for. With rect 100..300 and the strip's left at 120, a span at x 150..350
  // becomes 30..180.
  const std::int32_t x0 = std::max(TimeBar_X(view, a, rect.left), std::int32_t(rect.left)) - strip.left;
  const std::int32_t x1 = std::min(TimeBar_X(view, b, rect.left), std::int32_t(rect.right)) - strip.left;
  return FWRect(x0, top, x1, bottom);
}

// Null means there are no pixels to draw into, so callers need to test only the pointer. A null
// fill skips the painting.
std::unique_ptr<ImageBuffer> Offscreen(std::int32_t width, std::int32_t height, const FWColor* fill) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height));
  image->Allocate();
  if (!image->HasPixels()) return nullptr;
  if (fill) image->Fill(*fill);
  return image;
}

}  // namespace

bool SoundStrip_Rect(const Element* sound, const FWRect& cell, const TimeBarView& view, bool inset, FWRect& strip) {
  const SoundFacts f = Facts(sound);
  const std::int32_t left = TimeBar_X(view, f.start, cell.left);
  const std::int32_t right = TimeBar_X(view, f.start + f.length, cell.left);
  // Touching an edge still counts as inside: a sound that begins exactly at cell.right returns
  // true with a strip of zero width. On false, strip is left unwritten.
  if (left > cell.right || right < cell.left) return false;
  // For a cell at 50..250, first time 1 and scale 100, a sound from 0.5 to 1.5 maps to 0..100 and
  // is cut to 50..100.
  strip = FWRect(std::max<std::int32_t>(left, cell.left), cell.top + (inset ? 4 : 0),
                 std::min<std::int32_t>(right, cell.right), cell.bottom);
  return true;
}

// The 4 pixels match the inset of SoundStrip_Rect, so the band of an inset strip begins at the
// cell's top. It shares one row with the strip.
FWRect SoundStrip_MoveBand(const FWRect& strip) { return FWRect(strip.left, strip.top - 4, strip.right, strip.top + 1); }

void TimeBar_SoundVisibleSpan(const Element* sound, const FWRect& rect, const TimeBarView& view, double& first,
                              double& last) {
  const SoundFacts f = Facts(sound);
  // TimeBar_X stops at 32760, which would spoil the proportions below for a long sound at a large
  // scale; these must be the true positions.
  const double xs = XOf(view, f.start, rect.left), xe = XOf(view, f.start + f.length, rect.left);
  // Starts from the whole sound and trims each end by its hidden share. With rect 100..300, xs 0,
  // xe 400 and a length of 8, first is 100 / 400 * 8 = 2 and last is 8 - 2 = 6.
  first = 0, last = f.length;
  if (!(xe - xs > 0)) return;  // no length or no scale: nothing to divide by
  if (xs < rect.left) first = (rect.left - xs) / (xe - xs) * f.length;
  if (xe > rect.right) last = f.length - f.length * (xe - rect.right) / (xe - xs);
}

void TimeBar_DrawSoundCues(const Element* sound, FWDrawContext& context, const FWRect& rect, const FWRect& strip,
                           const TimeBarView& view) {
  SoundElementServices* sounds = SoundElements::Get();
  if (!sounds) return;
  const SoundFacts f = Facts(sound);
  const std::int32_t height = strip.Height();
  const std::int32_t count = sounds->SoundElementCueCount(sound);
  FWForeColorSaver fore(&context);
  context.SetForeColor(kBlue);
  // Cues are numbered from 1, and their starts are offsets from the sound's start.
  for (std::int32_t n = 1; n <= count; ++n) {
    const double at = f.start + sounds->SoundElementCueStart(sound, n);
    const FWRect band = SpanBand(view, at, at + sounds->SoundElementCueLength(sound, n), rect, strip, 0, height);
    // A cue too short to span a column has equal edges and would fill nothing, so it gets a line
    // one pixel wide. A cue outside the rectangle has its edges reversed and is skipped.
    if (band.left == band.right) {
      context.MoveTo(band.left, 0);
      context.LineTo(band.left, height - 1);
    } else if (!band.IsEmpty()) {
      context.PaintRectWithColor(&band, kBlue);
    }
  }
}

void TimeBar_HiliteSoundSelection(const Element* sound, FWDrawContext& context, const FWRect& rect,
                                  const FWRect& strip, const TimeBarView& view) {
  SoundElementServices* sounds = SoundElements::Get();
  if (!sounds) return;
  const SoundFacts f = Facts(sound);
  double in = 0, out = 0;
  // These are times on the project's axis, passed on without adding f.start, unlike the offsets
  // that TimeBar_HiliteSoundSpan takes.
  sounds->SoundElement_GetSelection(sound, in, out);
  if (out == f.start + f.length || in == f.start) return;
  const FWRect band = SpanBand(view, in, out, rect, strip, 0, strip.Height());
  if (band.right < band.left) return;
  context.SwapColors(band, kYellow, kBlack);
}

void TimeBar_HiliteSoundSpan(const Element* sound, FWDrawContext& context, const FWRect& rect, const FWRect& strip,
                             const TimeBarView& view, FWPoint origin, double spanStart, double spanEnd) {
  const SoundFacts f = Facts(sound);
  FWRect band = SpanBand(view, f.start + spanStart, f.start + spanEnd, rect, strip, strip.top + 1, strip.bottom - 1);
  // SpanBand made x relative to the strip but took the rows as given. So x gets the strip's left
  // back before the origin comes off, and y loses only the origin: band left 30, strip left 120
  // and origin 100 give 50.
  band.Offset(strip.left - origin.h, -origin.v);
  if (band.right < band.left) return;
  context.SwapColors(band, kYellow, kBlack);
}

void TimeBar_DrawSoundStrip(std::optional<SoundStripCache>& cache, const Element* sound, FWDrawContext& context,
                            std::int32_t channelValue, bool framed, const FWRect& rect, const TimeBarView& view,
                            bool direct) {
  SoundElementServices* sounds = SoundElements::Get();
  if (!sounds || !sound) return;
  FWColorSaver colours(&context);
  // A sound with at most one channel uses slot 0 whatever the channel value is.
  const std::int32_t slot =
      sounds->SoundElement_ChannelLayout(sound) <= 1 ? 0 : SoundSlotOfChannel(channelValue);
  FWRect strip;
  if (!SoundStrip_Rect(sound, rect, view, framed, strip)) return;
  // Shifted before the cache and the image use it. Marks are placed relative to this same left, so
  // they keep their place on screen.
  if (direct) strip.Offset(-1, 0);
  const double start = Facts(sound).start;
  if (!cache) {
    cache = SoundStripCache{strip, view.firstTime, view.scale, start, channelValue};
  } else {
    // A strip that only moved up or down keeps the old rectangle, so the cached top may differ
    // from the one drawn.
    if (cache->strip.left != strip.left || cache->strip.right != strip.right ||
        cache->strip.Height() != strip.Height())
      cache->strip = strip;
    if (cache->firstTime != view.firstTime) cache->firstTime = view.firstTime;
    if (cache->scale != view.scale) cache->scale = view.scale;
    if (cache->startTime != start) cache->startTime = start;
  }
  TW_Sound* facade = sounds->SoundElementFacade(sound);
  // SoundStrip_Rect can return a strip of zero width. It has nothing to compose, but its move band
  // is still drawn below.
  if (strip.Width() >= 1 && strip.Height() >= 1) {
    std::unique_ptr<ImageBuffer> image = Offscreen(strip.Width(), strip.Height(), &kBackground);
    if (image) {
      FWDrawContext& off = *image->GetDrawContext();
      const FWRect local(0, 0, strip.Width(), strip.Height());
      if (facade) {
        double first = 0, last = 0;
        TimeBar_SoundVisibleSpan(sound, rect, TimeBarView{cache->firstTime, cache->scale}, first, last);
        // The order matters: the slot image is reset for this size and span, cue marks go in
        // before the waveform is drawn, and the copy into the strip's image comes last.
        facade->ResetSlotImage(slot, strip, first, last);
        if (ImageBuffer* slotImage = facade->SlotImage(slot); slotImage && slotImage->HasPixels())
          TimeBar_DrawSoundCues(sound, *slotImage->GetDrawContext(), rect, strip, view);
        facade->DrawWaveform(slot, first, last);
        facade->DrawSlotImage(off, local, slot);
      }
      // Swaps colours of pixels already there, so it must follow the copy. The frame comes after
      // it, or its black would turn yellow inside the selection.
      TimeBar_HiliteSoundSelection(sound, off, rect, strip, view);
      if (framed) {
        off.SetForeColor(kBlack);
        off.FrameRect(local);
      }
      if (direct) {
        context.DrawImage(image.get(), strip);
      } else if (std::unique_ptr<ImageBuffer> band = Offscreen(rect.Width(), strip.Height(), &kBackground)) {
        // From the context's coordinates to the band's: a strip at 150..250 in a row starting at
        // 100 lands at 50..150.
        band->GetDrawContext()->DrawImage(image.get(), FWRect(strip.left - rect.left, 0, strip.right - rect.left,
                                                              strip.Height()));
        context.DrawImage(band.get(), FWRect(rect.left, strip.top, rect.right, strip.bottom));
      }
    }
  }
  // Drawn after the strip because the two share a row, which the copied image would otherwise
  // cover.
  if (framed) {
    context.SetForeColor(kBlack);
    context.FrameRect(SoundStrip_MoveBand(strip));
  }
}
