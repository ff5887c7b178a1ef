/*
 * Carries out one window command by the keys held and the window's present state, then marks the
 * project modified.
 */
#include "animator/views/window_commands.h"

#include "animator/scene/change_queue.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "framework/application.h"

namespace {

constexpr std::uint32_t kRedrawViewsMask = 0x7fffff00;

}  // namespace

void TWWindow_RunWindowCommand(TWWindow* window, bool resetKey, bool shift) {
  if (!window) return;
  if (resetKey && shift) {
    TWWindows_ResetPlacement(0);
  } else if (resetKey) {
    window->ResetPlacement(0);
  } else if (window->IsShown()) {
    // A shown window behind another is first brought to the front; only a second command hides it.
    if (FWFindWindowByLayer(0) == window)
      window->Hide();
    else
      FWSelectWindow(window);
  } else {
    window->Show();
    // A view window that could not prepare its display stays hidden.
    if (dynamic_cast<TWWindowView*>(window) && window->IsShown())
      Element_PostChange(kChangeRedrawViews, ChangeNumber(window->GetKind()), kRedrawViewsMask);
  }
  // Reached by every branch, but not for a null window.
  Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask);
}
