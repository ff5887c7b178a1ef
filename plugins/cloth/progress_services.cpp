// The tag's progress window as the run polls it.
#include "plugins/cloth/progress_services.h"

#include "plugins/cloth/veltrix_tag.h"

CProgressDialog* GetProgressWindow(CVeltrixTag& tag) { return tag.ProgressWindow; }

std::int32_t PollProgressWindow(CVeltrixTag& tag) {
  if (tag.ProgressOff || !tag.ProgressWindow) return 0;
  const std::int32_t event = tag.ProgressWindow->Poll();
  if (event != kProgressClosed && event != kProgressCloseBox && event != kProgressStop) return 0;
  delete tag.ProgressWindow;
  tag.ProgressWindow = nullptr;
  if (event == kProgressStop) tag.StopRequested = 1;
  return 1;
}
