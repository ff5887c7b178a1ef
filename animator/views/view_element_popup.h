#pragma once
// The camera window's view element menu: every camera and light that can
// be looked through, in scene order, each with its name, label colour and
// kind icon; the current view element checked.  Command n makes the n-th
// listed element the view element.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"

class FWPopupMenu;
struct Element;

// The elements the menu lists, in scene order.
std::vector<Element*> ViewElementChoices();
// Fills the menu: the first element takes over the resource's first entry,
// the others follow it.  A scene with none leaves the menu as it is.
void ViewElementFillEntries(FWPopupMenu* popup);
// False, nothing changed, for a command that lists no element.
bool ViewElementChoose(std::int32_t command);
// Shows the menu at the global point (the mouse without one); whether an
// element was chosen.
bool ViewElementPopup(const FWPoint* at);
