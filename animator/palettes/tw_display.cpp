/*
 * Keeps two records of the display windows: a list of ids and file locators in creation order,
 * which gives the Window menu its positions, and a registry of the window objects themselves for
 * deletion at teardown. The constructor enters a window in both and the destructor takes it out,
 * and each of them posts the change notices. An id becomes a window again by a search through the
 * application's windows, so an entry without a live window simply finds none. Closing hides a
 * window and leaves it in both records; DisplayWindowsFree is what deletes. The class also gives
 * derived windows their placing, drag and tool-tip helpers, and DisplayHits answers the cursor's
 * questions by casting to the window types here.
 */
#include "animator/palettes/tw_display.h"

#include <algorithm>
#include <vector>

#include "animator/palettes/display_cursor_services.h"
#include "animator/palettes/tw_palette.h"
#include "animator/palettes/window_hit_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/startup_sequence.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "base/ticks.h"
#include "framework/window_system.h"

namespace {

constexpr std::int32_t kChangeRebuildMenu = 47, kChangeWindows = 42;
constexpr std::intptr_t kWindowMenu = 131;
constexpr std::uint32_t kEveryone = 0x7fffffff;

struct ListEntry {
  std::int32_t id;
  Atlas::FS_Locator locator;
};

// Built on first use, so the order in which static objects are constructed does not matter. A
// position in the vector plus 1 is the menu position, so removing an entry moves the later ones up
// by one.
std::vector<ListEntry>& List() {
  static std::vector<ListEntry> list;
  return list;
}

// Holds plain pointers to live windows. The constructor adds and the destructor erases, which is
// what lets DisplayWindowsFree delete until it is empty.
std::vector<TWDisplay*>& Registry() {
  static std::vector<TWDisplay*> registry;
  return registry;
}

// The Window menu lists the displays: it is rebuilt after each change.
void PostWindowChange() {
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(kWindowMenu), kEveryone);
  Element_PostChange(kChangeWindows, nullptr, kEveryone);
}

}  // namespace

// The rectangle is provisional; a derived constructor places the window once it knows its image. A
// failed creation throws before the id is listed, so there is nothing to take back. If a derived
// constructor throws later, this class's destructor still runs and undoes both entries.
TWDisplay::TWDisplay(const VideoImage::Vid_FileLocator& source, std::int16_t kind, bool closeBox)
    : FWWindow(0), source_(source) {
  (void)kind;
  SetCloseBoxEnabled(closeBox);
  if (!CreateInRect(nullptr, FWRect(50, 50, 150, 150))) throw std::bad_alloc();
  id_ = DisplayListNextId();
  DisplayListAdd(id_, source_.Locator());
  PostWindowChange();
  Registry().push_back(this);
}

bool TWDisplay::Resized() {
  UpdateClientRect();
  Relayout();
  InvalidateRect(nullptr);
  return false;
}

bool TWDisplay::PlacementChanged() {
  Relayout();
  return FWWindow::PlacementChanged();
}

// Takes the main window's size when it has one, else the screen's, else 1024 by 768, so callers
// that divide by it or centre in it get a positive size. The origin is 0, 0 whatever the main
// window's position.
FWRect TWDisplay::PlacementArea() {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWScreenInfo screen = ws.Screen();
  if (const FWNativeWindow main = ws.MainWindow()) {
    const FWPixelRect frame = ws.GetBounds(main);
    if (frame.Width() > 0 && frame.Height() > 0) screen.width = frame.Width(), screen.height = frame.Height();
  }
  if (screen.width <= 0 || screen.height <= 0) screen.width = 1024, screen.height = 768;
  return FWRect(0, 0, screen.width, screen.height);
}

void TWDisplay::PlaceContent(const FWRect& window, const FWRect& area) {
  MoveTo(window.left, window.top);
  SetSize(window.Width(), window.Height());
  UpdateClientRect();
  // The first SetSize sets the outer size, so the content comes out smaller by the frame. Adding
  // that difference once more makes the content the wanted size: 400 asked with 392 left inside
  // gives 2 * 400 - 392 = 408. A window as wide as the area keeps its outer size.
  if (window.Width() < area.Width()) {
    // The frame's title strip and edges come on top of the content.
    const FWRect content = GetContentRect();
    SetSize(2 * window.Width() - content.Width(), 2 * window.Height() - content.Height());
    UpdateClientRect();
  }
}

// Runs the whole drag before it returns, so a step may capture the caller's locals by reference.
// The step is called about every 5 ms even when the mouse rests; one whose work is costly must
// compare positions itself.
void TWDisplay::FollowMouse(const std::function<void(FWPoint)>& step) {
  while (FWIsMouseButtonDown()) {
    FWPoint now;
    GetMouse(now);
    step(now);
    // No event is taken until the button is let go: what the step changed
    // is painted here, so the drag shows as it goes.
    FWUpdateWindowNow(GetNativeWindow());
    FWSleepNanoseconds(5'000'000);
  }
}

bool TWDisplay::ControlHelp(FWPoint local, std::int32_t id, std::int32_t entry, FWString& text) {
  FWView* view = FindControl(id);
  if (!view || !view->GetFrame().Contains(local)) return false;
  text.SetFromStringList(25601, std::int16_t(entry));
  return true;
}

// A null sender or one that is not a view fails the cast and gives 0, which a switch over item ids
// leaves to its default case.
std::int32_t TWDisplay::ControlItem(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// The entries go before the notice is posted, so a menu rebuilt from the list no longer shows this
// window.
TWDisplay::~TWDisplay() {
  auto& registry = Registry();
  if (auto it = std::find(registry.begin(), registry.end(), this); it != registry.end()) registry.erase(it);
  DisplayListRemove(id_);
  PostWindowChange();
}

bool TWDisplay::HitImage(FWPoint) { return false; }

bool TWDisplay::GetHelpText(FWPoint, FWString&) { return false; }

bool TWDisplay::CanClose() {
  Hide();
  return true;
}

void TWDisplay::DoIdle() {
  if (!IsVisible()) return;
  IdleShown();
  if (DisplayCursorServices* cursor = DisplayCursor::Get()) cursor->UpdateCursorUnderMouse();
}

void TWDisplay::GetFileName(FWString& out) const { source_.Locator().GetLeaf(out); }

// One more than the highest listed id, so ids start at 1 and 0 can stand for no window. With 1 and
// 3 listed the next is 4; gaps are not filled.
std::int32_t DisplayListNextId() {
  std::int32_t most = 0;
  for (const ListEntry& e : List()) most = std::max(most, e.id);
  return most + 1;
}

void DisplayListAdd(std::int32_t id, const Atlas::FS_Locator& locator) {
  try {
    List().push_back(ListEntry{id, locator});
  } catch (...) {
    // The window then works without a Window menu item.
  }
}

std::int32_t DisplayListIndexOf(std::int32_t id) {
  const auto& list = List();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return std::int32_t(i + 1);
  return 0;
}

// An id that is not listed gives position 0 and nothing is erased. That covers a window whose
// entry could not be added and one deleted after DisplayWindowsCloseAll emptied the list.
void DisplayListRemove(std::int32_t id) {
  if (const std::int32_t at = DisplayListIndexOf(id)) List().erase(List().begin() + (at - 1));
}

std::int32_t DisplayWindowCount() { return std::int32_t(List().size()); }

std::int32_t DisplayWindowIdAt(std::int16_t n) {
  if (n <= 0 || n > DisplayWindowCount()) return 0;
  return List()[std::size_t(n - 1)].id;
}

TWDisplay* FindDisplayWindow(std::int32_t id) {
  if (!FWHasApp()) return nullptr;
  for (FWWindow* w : FWGetApp()->Windows())
    if (auto* display = dynamic_cast<TWDisplay*>(w); display && display->DisplayId() == id) return display;
  return nullptr;
}

std::int32_t DisplayWindowsOpenCount() {
  if (!FWHasApp()) return 0;
  std::int32_t n = 0;
  for (FWWindow* w : FWGetApp()->Windows())
    if (dynamic_cast<TWDisplay*>(w)) ++n;
  return n;
}

void DisplayWindowsCloseAll() {
  // Works on a copy, so a change to the list while the windows are being hidden cannot upset the
  // loop.
  const std::vector<ListEntry> list = List();
  for (const ListEntry& e : list)
    if (TWDisplay* display = FindDisplayWindow(e.id)) display->CanClose();
  List().clear();
}

// Each delete runs the destructor, which erases the window from the registry; that is what moves
// the loop on and ends it.
void DisplayWindowsFree() {
  auto& registry = Registry();
  while (!registry.empty()) delete registry.front();
}

TWDisplay* FrontDisplayWindow() {
  FWWindow* front = FWFindWindowByLayer(0);
  return dynamic_cast<TWDisplay*>(front ? front : FWGetFrontWindow());
}

bool DisplayWindowSelectAt(std::int32_t n) {
  // A position outside the list gives id 0, which no display receives from DisplayListNextId, so
  // the search returns null and the call fails without touching a window.
  TWDisplay* display = FindDisplayWindow(DisplayWindowIdAt(std::int16_t(n)));
  if (!display) return false;
  display->Show();
  display->Select();
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->SetTargetWindow(display);
  return true;
}

namespace {

// The casts turn a null pointer or another kind of window into null, so these answer false or 0
// for both.
class DisplayHits final : public WindowHitServices {
 public:
  bool IsPalette(FWWindow* window) override { return dynamic_cast<TWPalette*>(window) != nullptr; }
  bool PaletteHitTest(FWWindow* palette, FWPoint local) override {
    auto* p = dynamic_cast<TWPalette*>(palette);
    return p && p->HitContent(local);
  }
  bool IsDisplay(FWWindow* window) override { return dynamic_cast<TWDisplay*>(window) != nullptr; }
  bool DisplayHitTest(FWWindow* display, FWPoint local) override {
    auto* d = dynamic_cast<TWDisplay*>(display);
    return d && d->HitImage(local);
  }
  std::int32_t DisplayProbeMode(FWWindow* display) override {
    auto* d = dynamic_cast<TWDisplay*>(display);
    return d ? d->CurrentTool() : 0;
  }
};

}  // namespace

// The static object lives until the program ends, so the pointer handed to the service slot stays
// valid. The displays are deleted as teardown work rather than left to static destruction.
void DisplayWindows_Install() {
  static DisplayHits hits;
  WindowHits::Install(&hits);
  App_AddTeardownWork(DisplayWindowsFree);
}
