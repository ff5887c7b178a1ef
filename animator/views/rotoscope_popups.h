#pragma once
// The camera window's rotoscope control menus that need a view element:
// the source menu (512) and the context menu (511) of the element's
// rotoscope display mode.
#include <cstdint>

#include "base/fw_rect.h"

// Command n (1-3) gives the view element rotoscope mode n - 1; false, with
// nothing changed, without a view element that has a mode or for another
// command.
bool RotoscopeModeChoose(std::int32_t command);
// Shows the menu at the global point with the current mode checked under
// it; whether a mode was chosen.  False at once without a view element.
bool RotoscopePopupB(const FWPoint* at);

// Command 1 turns the view element's picture off, n >= 2 shows the
// (n - 1)-th source its menu lists; false, with nothing changed, without a
// view element that has sources or for a command past them.
bool RotoscopeSourceChoose(std::int32_t command);
// Shows the source menu at the global point, the shown source checked;
// whether a source was chosen.  False at once without a view element.
bool RotoscopePopup(const FWPoint* at);
