// The tag's progress window as the run polls it.
#include "plugins/cloth/progress_services.h"

#include "plugins/cloth/veltrix_tag.h"

CProgressDialog* GetProgressWindow(CVeltrixTag& tag) {
  return dynamic_cast<CProgressDialog*>(tag.Find(kProgressWindowId, true));
}

std::int32_t PollProgressWindow(CVeltrixTag& tag) {
  // A group replaced in this evaluation: the host's queue is not the
  // user's now.
  if (tag.GroupsRebuilt || tag.ProgressOff) return 0;
  CProgressDialog* window = GetProgressWindow(tag);
  if (!window) return 0;
  const std::int32_t event = window->Poll();
  if (event != kProgressClosed && event != kProgressCloseBox && event != kProgressStop) return 0;
  delete window;
  if (event == kProgressStop) tag.StopRequested = 1;
  return 1;
}
