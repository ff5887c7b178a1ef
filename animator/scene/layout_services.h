#pragma once

#include <functional>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWDrawContext;
struct Channel;
struct Element;

// Draws over one time-bar row of a sound as the layout window shows it: the
// row's rectangle and the clip in the window, the time at the row's left
// edge and the pixels a second.
using SoundRowDraw = std::function<void(FWDrawContext& context, const FWRect& row, const FWRect& clip,
                                        double visibleStart, double pixelsPerSecond)>;

// What the scene asks of the layout window.
class LayoutServices {
 public:
  virtual ~LayoutServices() = default;
  // Marks the rows that show the channel for redrawing (with the flag also
  // its sub-channels and its element's own row).
  virtual void Layout_UpdateElement(Channel* channel, bool withElementRows) = 0;
  // Adds the element's rows.
  virtual void Layout_AddElement(Element* element) = 0;
  // Drops the element's rows (nothing while the window is closed).
  virtual void LayoutWindow_ForgetElement(Element* element) = 0;
  // Draws straight into the open layout window over each shown time-bar row
  // of the sound; false when none is shown.
  virtual bool Layout_DrawOverSoundRows(const Element* sound, const SoundRowDraw& draw) {
    (void)sound, (void)draw;
    return false;
  }
};

using Layout = ServiceSlot<LayoutServices>;
