#pragma once
// Opening a modeless element dialog on an element.
#include <functional>

class TWDialog;
struct Element;

// Shows `dialog` on `element`: a field still being typed goes to the element
// shown before, `bind` makes `element` the shown one, and `refill` runs when
// the dialog was hidden or editor notices are held back (no notice will fill
// it then); the dialog comes to the front and the editors hear it opened.
void ElementDialog_ShowFor(TWDialog* dialog, Element* element, const std::function<void()>& bind,
                           const std::function<void()>& refill);
