#pragma once
// Sound rows in the time bar: a press on a sound's strip selects a span of
// the sound, a press on the band above it moves the sound along time.
#include <cstdint>

#include "animator/scene/layout_services.h"
#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
struct LayoutModel;

enum SoundPress : std::int32_t {
  kSoundPressNothing = 0,
  kSoundPressStrip = 1,  // time: the snapped press time from the sound's start
  kSoundPressBand = 2,   // time: the press time
};

std::int32_t SoundRow_Press(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                            std::int16_t snapMode, FWPoint press, double* time);
// The selection drag (strip) or the move drag (band); answers the press.
std::int32_t SoundRow_Drag(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int16_t snapMode,
                           std::int32_t slot, std::int32_t row, std::int32_t cell, FWPoint press,
                           std::int32_t pressResult, double pressTime);

// Draws into the layout window over each shown time-bar row of the sound;
// false when the window shows none.
bool SoundRows_DrawOver(const Element* sound, const SoundRowDraw& draw);
