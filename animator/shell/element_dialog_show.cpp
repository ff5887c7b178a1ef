/*
 * Flushes, rebinds, refills where needed, shows and fronts a dialog, then posts the change notice
 * last, so that listeners find the new element already bound.
 */
#include "animator/shell/element_dialog_show.h"

#include "animator/scene/change_queue.h"
#include "animator/shell/tw_dialog.h"

void ElementDialog_ShowFor(TWDialog* dialog, Element* element, const std::function<void()>& bind,
                           const std::function<void()>& refill) {
  dialog->FlushPendingControl();
  bind();
  if (!dialog->IsVisible() || Element_IsChangeSuppressed(kChangeShowInEditor)) refill();
  dialog->Show();
  dialog->BringToFront();
  Element_PostChange(kChangeShowInEditor, element, 0x7ffff0ff);
}
