/*
 * Keeps the registered idlers and tells them when the mouse has moved and over which view window.
 * Each idler carries the last point it was told, and CursorIdlers_Idle calls just those whose
 * point differs from the mouse. A running preview silences the moves and the drawing done on
 * adding and removing, but CursorIdlers_Redraw and CursorIdlers_Forget still reach every idler.
 */
#include "animator/views/cursor_idlers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/views/tw_window_view.h"
#include "framework/application.h"
#include "framework/platform_utilities.h"

namespace {

// A static inside the function is built at first use, so the list exists however early an idler is
// added.
std::vector<std::unique_ptr<TWWindowViewCursorIdler>>& Idlers() {
  static std::vector<std::unique_ptr<TWWindowViewCursorIdler>> idlers;
  return idlers;
}

bool gPreviewRunning = false;

FWPoint GlobalMouse() {
  FWPoint p;
  FWGetGlobalMouse(p);
  return p;
}

}  // namespace

TWWindowView* FindViewWindowAt(FWPoint mouse) {
  if (!FWHasApp()) return nullptr;
  auto* view = dynamic_cast<TWWindowView*>(FWGetApp()->FindWindowAt(mouse));
  if (!view || view->GetKind() < 1 || view->GetKind() > 4) return nullptr;
  FWPoint local = mouse;
  view->GlobalToLocal(local);
  return view->GetViewArea().Contains(local) ? view : nullptr;
}

void CursorIdlers_Idle() {
  if (gPreviewRunning || Idlers().empty()) return;
  const FWPoint mouse = GlobalMouse();
  // The window is searched for at most once per call, and only if some idler is behind. The flag
  // is separate because null is a valid result of the search.
  bool looked = false;
  TWWindowView* window = nullptr;
  for (const auto& idler : Idlers()) {
    if (idler->LastMouse() == mouse) continue;
    if (!looked) window = FindViewWindowAt(mouse), looked = true;
    idler->MouseMoved(window, mouse);
    idler->SetLastMouse(mouse);
  }
}

void CursorIdlers_Redraw(TWWindowView* window) {
  for (const auto& idler : Idlers()) idler->DrawFeedback(window);
}

TWWindowViewCursorIdler* CursorIdlers_Find(std::uint32_t code) {
  for (const auto& idler : Idlers())
    if (idler->Code() == code) return idler.get();
  return nullptr;
}

bool CursorIdlers_Add(TWWindowViewCursorIdler* idler) {
  if (!idler || CursorIdlers_Find(idler->Code())) return false;
  Idlers().emplace_back(idler);
  const FWPoint mouse = GlobalMouse();
  // Starting from the present mouse point keeps the next idle call from reporting a move that did
  // not happen.
  idler->SetLastMouse(mouse);
  if (!gPreviewRunning) idler->DrawFeedback(FindViewWindowAt(mouse));
  return true;
}

void CursorIdlers_Remove(std::uint32_t code) {
  auto& idlers = Idlers();
  auto it = std::find_if(idlers.begin(), idlers.end(), [code](const auto& i) { return i->Code() == code; });
  if (it == idlers.end()) return;
  const FWPoint mouse = GlobalMouse();
  (*it)->SetLastMouse(mouse);
  // The feedback call has to precede the erase, which destroys the idler; pointers got from
  // CursorIdlers_Find are dead after it.
  if (!gPreviewRunning) (*it)->DrawFeedback(FindViewWindowAt(mouse));
  idlers.erase(it);
}

void CursorIdlers_Forget(TWWindowView* window) {
  for (const auto& idler : Idlers()) idler->Forget(window);
}

void SetPreviewRunning(bool running) { gPreviewRunning = running; }
bool PreviewRunning() { return gPreviewRunning; }
