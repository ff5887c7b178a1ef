#pragma once
// A sound element's strip in the time bar: its waveform, cue marks and
// selected span, composed off-screen and drawn over the row band.
#include <cstdint>
#include <optional>

#include "animator/channels/layout_grid.h"
#include "animator/layout/layout_time_bar.h"
#include "base/fw_rect.h"

class FWDrawContext;
struct Element;

// The sound's span in the cell (inset 4 pixels from the top when asked),
// clipped to the cell; false when the sound lies wholly outside it.
bool SoundStrip_Rect(const Element* sound, const FWRect& cell, const TimeBarView& view, bool inset, FWRect& strip);
// The sound's time above its strip, where a move drag takes hold.
FWRect SoundStrip_MoveBand(const FWRect& strip);

// The stretch of the sound inside the rectangle, as offsets in seconds from
// its start.
void TimeBar_SoundVisibleSpan(const Element* sound, const FWRect& rect, const TimeBarView& view, double& first,
                              double& last);
// Cue marks in blue, in the coordinates of an image whose origin is the
// strip's top-left corner.
void TimeBar_DrawSoundCues(const Element* sound, FWDrawContext& context, const FWRect& rect, const FWRect& strip,
                           const TimeBarView& view);
// Exchanges yellow and black over the sound's selected span, in the same
// image coordinates.
void TimeBar_HiliteSoundSelection(const Element* sound, FWDrawContext& context, const FWRect& rect,
                                  const FWRect& strip, const TimeBarView& view);
// Toggles the highlight of [start + spanStart, start + spanEnd] between the
// strip's top + 1 and bottom - 1, shifted by minus the origin; drawing it
// twice restores the pixels.
void TimeBar_HiliteSoundSpan(const Element* sound, FWDrawContext& context, const FWRect& rect, const FWRect& strip,
                             const TimeBarView& view, FWPoint origin, double spanStart, double spanEnd);
// Draws the strip of the channel value (-1: the whole sound) and keeps what
// it was drawn with in the cache.  Framed: inset and framed, with the move
// band.  Direct: drawn straight into the context one pixel further left;
// otherwise the whole row band is redrawn, so a moved sound leaves no trace.
void TimeBar_DrawSoundStrip(std::optional<SoundStripCache>& cache, const Element* sound, FWDrawContext& context,
                            std::int32_t channelValue, bool framed, const FWRect& rect, const TimeBarView& view,
                            bool direct);
