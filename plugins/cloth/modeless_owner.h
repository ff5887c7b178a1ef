#pragma once
// The registry of the modeless windows a cloth tag keeps open beside the
// host (the progress and error windows).  The windows themselves are the UI
// library's; the owner only needs to know whether one is shown and to
// destroy it.
#include <cstdint>

#include "plugins/kit/tvector.h"

class CModelessWindowBase {
 public:
  virtual ~CModelessWindowBase() = default;
  virtual bool IsShown() const = 0;
  virtual std::int32_t WindowId() const = 0;
  // Shows the window beside the host; false when it cannot be shown.
  virtual bool Run() { return false; }
  virtual void Hide() {}
};

class CModelessOwner {
 public:
  CModelessOwner() = default;
  CModelessOwner(const CModelessOwner&) : CModelessOwner() {}  // a copy starts with no windows
  CModelessOwner& operator=(const CModelessOwner&) { return *this; }
  // Destroys every window it keeps.
  virtual ~CModelessOwner();

  // Keeps the window and shows it.
  virtual void Add(CModelessWindowBase* window);
  // A push button of the window was hit: it hides.
  virtual void Close(CModelessWindowBase* window, std::int32_t windowId, std::int32_t itemId);
  virtual void Removed(CModelessWindowBase* window, std::int32_t windowId);

  // The first kept window of that id (shown only: the first shown one);
  // null when none.
  CModelessWindowBase* Find(std::int32_t windowId, bool shownOnly = false) const;
  // Destroys the windows that are no longer shown.
  void DeleteHidden();
  std::int32_t WindowCount() const { return windows_.Count(); }

 private:
  TVector<CModelessWindowBase*> windows_;
};
