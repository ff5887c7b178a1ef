/*
 * Wraps the framework's handling of events and idle passes with the program's own work before and
 * after it. Dispatch first empties the change queue, reacts to presses, moves and keys, hands the
 * event on, and then looks at what its handling left behind: a noted double click or a request to
 * quit. Pointer moves start a timer whose firing asks the window under the pointer for a help
 * text. The splash, editor and snapshot services are tested for null before use, so dispatching
 * goes on without them.
 */
#include "animator/palettes/tw_event_dispatcher.h"

#include "animator/files/project_state.h"
#include "animator/palettes/tw_display.h"
#include "animator/palettes/tw_palette.h"
#include "animator/scene/element.h"
#include "animator/scene/selection.h"
#include "animator/shell/app_services.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/event_dispatcher_services.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/tw_app.h"
#include "animator/shell/tw_dialog.h"
#include "framework/application.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/popup_menu.h"

namespace {

constexpr std::uint8_t kSpace = 32;
constexpr std::uint32_t kToolTipMaxLength = 255;

void HideSplash() {
  if (SplashServices* splash = Splash::Get()) splash->App_HideSplash();
}

// The bit of an element kind in the set of kinds already served, or -1 for
// kinds without an editor.
int EditorBit(std::int32_t kind) {
  // The twelve kinds fill bits 0 to 11, one each. Two kinds sharing a bit would keep the second
  // one's editor from opening.
  switch (kind) {
    case 1: return 4;
    case 3: return 0;
    case 4: return 2;
    case 5: return 3;
    case 6: return 6;
    case 8: return 7;
    case 10: return 5;
    case 13: return 1;
    case 16: return 8;
    case 21: return 9;
    case 22: return 10;
    case 30: return 11;
    default: return -1;
  }
}

// One editor per kind, for the first selected element of that kind.
void OpenEditorsOfSelection(const FWEvent* event) {
  ElementEditorServices* editors = ElementEditors::Get();
  std::uint32_t served = 0;
  const std::uint32_t request = GetEventModifierState(event, true);
  // With two elements of kind 4 and then one of kind 8 selected, the first sets bit 2, the second
  // is skipped and the third sets bit 7, leaving served at 0x84.
  for (SelectionNode* node = Selection_Head(); node; node = static_cast<SelectionNode*>(node->next)) {
    Element* element = node->element;
    if (!element) continue;
    const int bit = EditorBit(element->kind);
    if (bit < 0 || (served & (1u << bit))) continue;
    served |= 1u << bit;
    if (editors) editors->Element_OpenEditor(element, request);
  }
}

class DispatcherMaker : public EventDispatcherServices {
 public:
  // The pointer is not kept here because the constructor installs the object as the framework's
  // dispatcher.
  void App_CreateEventDispatcher() override { new TWEventDispatcher(); }
};

}  // namespace

std::uint32_t GetEventModifierState(const FWEvent* event, bool withSpace) {
  std::uint32_t state = event->modifiers;
  if (!withSpace) state &= ~std::uint32_t(kSpaceModifier);
  return state;
}

void ToolTipTimer::Fire() {
  if (!App_ToolTipsEnabled()) return;
  FWPopupInfo& popup = FWGetPopupInfo();
  if (popup.IsShowing() || IsPopupMenuShowing() || !FWHasApp()) return;
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  FWWindow* window = FWGetApp()->FindWindowAt(mouse);
  if (!window) return;
  // FindWindowAt needed the global point; the help lookups below take a window-local one, so the
  // conversion comes between them.
  window->GlobalToLocal(mouse);
  FWDynamicString text;
  bool found = false;
  // Dialogs answer through their tool tips, image displays and palettes
  // with their help texts; view windows ask their own once they exist.
  if (auto* dialog = dynamic_cast<TWDialog*>(window))
    found = dialog->GetToolTip(mouse, text);
  else if (auto* display = dynamic_cast<TWDisplay*>(window))
    found = display->GetHelpText(mouse, text);
  else if (auto* palette = dynamic_cast<TWPalette*>(window))
    found = palette->GetHelpText(mouse, text);
  if (found && text.Length() > kToolTipMaxLength) text.Erase(kToolTipMaxLength, text.Length());
  if (found && FWIsHoverHelpEnabled()) popup.Show(text);
}

TWEventDispatcher::TWEventDispatcher() {
  FWSetEventDispatcher(this);
  App_SetQuitRequested(false);
  FWSetIdleTimeBudget(1);
  toolTips_ = std::make_unique<ToolTipTimer>();
}

TWEventDispatcher::~TWEventDispatcher() = default;

void TWEventDispatcher::Dispatch(FWEvent* event) {
  App_ProcessAllChangeMessages();
  switch (event->kind) {
    case kMouseDownEvent:
      Selection_SetEventTime(event->when);
      HideSplash();
      break;
    case kMouseMovedEvent:
      FWGetPopupInfo().Hide();
      if (toolTips_) FWIdleTimer::Start(toolTips_.get(), kToolTipPeriodMs);
      break;
    case kKeyDownEvent:
      // A space pressed before the idle pass reaches the pending link file drops it, so DoIdle
      // finds nothing to open.
      if (event->GetKeyChar() == kSpace) LinkFile_ClearPending();
      HideSplash();
      break;
    default: break;
  }
  FWEventDispatcher::Dispatch(event);
  if (SplashServices* splash = Splash::Get()) splash->App_DestroySplash();
  if (Selection_TakeDoubleClick()) OpenEditorsOfSelection(event);
  // Asked last, so the event that requested the end is still handled in full, its double click
  // included.
  if (App_QuitRequested()) FWGetEventDispatcher()->Quit();
}

void TWEventDispatcher::DoIdle(FWEvent* event) {
  App_ProcessAllChangeMessages();
  FWEventDispatcher::DoIdle(event);
  // With a project open the pending file is left alone and stays pending.
  if (!Project_State().open && LinkFile_HasPending()) {
    HideSplash();
    LinkFile_OpenPending();
  }
  if (SnapshotServices* snapshots = Snapshots::Get()) {
    snapshots->SnapshotIdleIndicator();
    snapshots->SnapshotIdleDisplay();
  }
}

void TWEventDispatcher_Install() {
  // Static because Install is given its address, which has to stay good after this function
  // returns.
  static DispatcherMaker maker;
  EventDispatchers::Install(&maker);
}
