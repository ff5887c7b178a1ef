#pragma once
// The sound a sound element owns while its file is open: the facade with
// one waveform image a channel view (one for a mono sound, else the mix and
// each channel) and the playback cursor the layout window draws.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/scene/sound_element_services.h"
#include "framework/draw/image_buffer.h"

class TW_SoundFile final : public TW_Sound {
 public:
  // Opens the file; throws Aud_Exception.
  explicit TW_SoundFile(const Atlas::FS_Locator& file);

  void DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) override;
  void ResetSlotImage(std::int32_t slot, const FWRect& rect, double firstOffset, double lastOffset) override;
  ImageBuffer* SlotImage(std::int32_t slot) override;
  void DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) override;

  // The cursor: Reset forgets the line drawn last; Advance moves on to the
  // playback time.
  void ResetCursor();
  void AdvanceCursor();
  float CursorTime() const { return cursor_; }
  // XOR lines in the row: the one drawn last is erased, then the cursor's
  // drawn; Erase only takes the last one away.
  void DrawCursor(FWDrawContext& context, const FWRect& row, const FWRect& clip, double visibleStart,
                  double pixelsPerSecond, double elementStart);
  void EraseCursor(FWDrawContext& context, const FWRect& row, const FWRect& clip, double visibleStart,
                   double pixelsPerSecond, double elementStart);

 private:
  // A mono sound has slot 0 only.
  std::int32_t SlotOf(std::int32_t slot) const;
  float cursor_ = 0, previous_ = -1000;
  std::vector<std::unique_ptr<ImageBuffer>> images_;
};
