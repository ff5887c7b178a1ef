#pragma once
// The preview settings dialogs: the motion-blurred frame's settings and the
// preview's.  Each edits the records of preview_settings.h.
#include <cstdint>

#include "base/service_slot.h"

enum PreviewDialogAnswer : std::int32_t {
  kPreviewDialogCancelled = 0,         // nothing changed
  kPreviewDialogCancelledChanged = 1,  // closed with the settings changed
  kPreviewDialogConfirmed = 2,
};

class PreviewDialogServices {
 public:
  virtual ~PreviewDialogServices() = default;
  // True when confirmed.
  virtual bool DFWModalPreblur() = 0;
  virtual PreviewDialogAnswer DFWModalPreview() = 0;
};

using PreviewDialogs = ServiceSlot<PreviewDialogServices>;
