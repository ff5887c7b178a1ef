/*
 * Keeps a drawn waveform image for each channel view of an open sound and moves a playback cursor
 * across the row. ResetSlotImage has to give a slot an image before DrawWaveform can fill it and
 * DrawSlotImage can copy it to the window; without pixels both do nothing. The cursor line is
 * inverted onto the screen, so drawing it again at the same place removes it. The cursor methods
 * share two times, the current one and the one before, and rely on being called in step with what
 * is on the screen.
 */
#include "animator/elements/sound_file.h"

#include <cmath>

#include "framework/draw_context.h"

namespace {

constexpr FWColor kLayoutBackground = FWColor::RGB(204, 204, 204);
// Marks that no line is on the screen. The header starts previous_ at the same value, and the two
// must stay equal.
constexpr float kNoCursor = -1000;

void CursorLine(FWDrawContext& context, const FWRect& row, const FWRect& clip, float time, double visibleStart,
                double pixelsPerSecond, double elementStart) {
  // A time far off the row has no pixel column (an int would overflow, and
  // the pen keeps 16 bits, so a far column wraps into the row): only a line
  // within the clip is drawn, and erased alike.
  const double x = std::floor((time + elementStart - visibleStart) * pixelsPerSecond + row.left);
  // Written as a negated test so that a NaN column is turned away as well.
  if (!(x >= clip.left && x < clip.right)) return;
  context.MoveTo(int(x), row.top + 1);
  context.LineTo(int(x), row.bottom - 2);
}

}  // namespace

TW_SoundFile::TW_SoundFile(const Atlas::FS_Locator& file) : TW_Sound(file) {
  // Mono has one image; stereo has three, the mix and two channels.
  images_.resize(ChannelCount() <= 1 ? 1 : std::size_t(ChannelCount()) + 1);
}

std::int32_t TW_SoundFile::SlotOf(std::int32_t slot) const {
  // A mono sound answers any slot number with its single image. Stereo takes 0 to 2 and gives -1
  // for the rest.
  if (images_.size() == 1) return 0;
  return slot >= 0 && std::size_t(slot) < images_.size() ? slot : -1;
}

void TW_SoundFile::ResetSlotImage(std::int32_t slot, const FWRect& rect, double, double) {
  slot = SlotOf(slot);
  if (slot < 0) return;
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, rect.Width(), rect.Height()), 32);
  // An empty row still replaces the old image, but with one that has no pixels, which the drawing
  // methods skip.
  if (rect.Width() > 0 && rect.Height() > 0) {
    image->Allocate();
    image->Fill(kLayoutBackground);
  }
  images_[std::size_t(slot)] = std::move(image);
}

ImageBuffer* TW_SoundFile::SlotImage(std::int32_t slot) {
  slot = SlotOf(slot);
  return slot < 0 ? nullptr : images_[std::size_t(slot)].get();
}

void TW_SoundFile::DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) {
  ImageBuffer* image = SlotImage(slot);
  if (!image || !image->HasPixels()) return;
  const FWRect bounds(0, 0, image->Width(), image->Height());
  // Slot k shows channel k; the facade's own numbering is the same.
  ::DrawWaveform(*this, *image->GetDrawContext(), bounds, float(firstOffset), float(lastOffset), SlotOf(slot));
}

void TW_SoundFile::DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) {
  if (ImageBuffer* image = SlotImage(slot); image && image->HasPixels()) context.DrawImage(image, rect);
}

void TW_SoundFile::ResetCursor() {
  previous_ = kNoCursor;
  cursor_ = CurrentTime();
}

void TW_SoundFile::AdvanceCursor() {
  // Call this once between two draws: a second call would lose the time of the line still on the
  // screen.
  previous_ = cursor_;
  cursor_ = CurrentTime();
}

void TW_SoundFile::DrawCursor(FWDrawContext& context, const FWRect& row, const FWRect& clip, double visibleStart,
                              double pixelsPerSecond, double elementStart) {
  FWPenModeSaver pen(&context);
  FWForeColorSaver colour(&context);
  FWClipSaver clipped(&context, clip);
  context.SetPenMode(1);
  context.SetForeColorRGB(0, 0, 0);
  if (previous_ != kNoCursor) CursorLine(context, row, clip, previous_, visibleStart, pixelsPerSecond, elementStart);
  CursorLine(context, row, clip, cursor_, visibleStart, pixelsPerSecond, elementStart);
}

void TW_SoundFile::EraseCursor(FWDrawContext& context, const FWRect& row, const FWRect& clip, double visibleStart,
                               double pixelsPerSecond, double elementStart) {
  // The visible line was drawn at cursor_, so AdvanceCursor has to move that time into previous_
  // before this call. View start, scale and element start must match those of the draw, or the
  // line lands elsewhere and both stay visible.
  if (previous_ == kNoCursor) return;
  FWPenModeSaver pen(&context);
  FWForeColorSaver colour(&context);
  FWClipSaver clipped(&context, clip);
  context.SetPenMode(1);
  context.SetForeColorRGB(0, 0, 0);
  CursorLine(context, row, clip, previous_, visibleStart, pixelsPerSecond, elementStart);
}
