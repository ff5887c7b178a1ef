/*
 * Owns the modeless windows in an array and deletes them in its destructor or in DeleteHidden.
 * Close only hides a window, so it stays in the array until then. Both deleting paths take the
 * pointer off first, because a window's destructor may call Removed, which then finds nothing to
 * erase.
 */
#include "plugins/cloth/modeless_owner.h"

CModelessOwner::~CModelessOwner() {
  // A window's destructor tells Removed, which takes it off the array.
  while (windows_.Count() > 0) {
    CModelessWindowBase* window = windows_.At(windows_.Count() - 1);
    windows_.Truncate(windows_.Count() - 1);
    delete window;
  }
  windows_.Free();
}

void CModelessOwner::Add(CModelessWindowBase* window) {
  if (!window) return;
  *windows_.ElemNew() = window;
  window->Run();
}

void CModelessOwner::Close(CModelessWindowBase* window, std::int32_t, std::int32_t) {
  if (window) window->Hide();
}

void CModelessOwner::Removed(CModelessWindowBase* window, std::int32_t) {
  for (std::int32_t i = 0; i < windows_.Count(); ++i)
    if (windows_.At(i) == window) {
      windows_.Erase(i, 1);
      return;
    }
}

CModelessWindowBase* CModelessOwner::Find(std::int32_t windowId, bool shownOnly) const {
  for (std::int32_t i = 0; i < windows_.Count(); ++i)
    if (windows_.At(i)->WindowId() == windowId && (!shownOnly || windows_.At(i)->IsShown())) return windows_.At(i);
  return nullptr;
}

void CModelessOwner::DeleteHidden() {
  for (std::int32_t i = windows_.Count() - 1; i >= 0; --i) {
    // Going backwards leaves unvisited entries in place; the bound is checked again because a
    // deletion may shorten the array further.
    if (i >= windows_.Count() || windows_.At(i)->IsShown()) continue;
    CModelessWindowBase* window = windows_.At(i);
    windows_.Erase(i, 1);
    delete window;
  }
}
