/*
 * Holds the two program-wide preview records and hands them out by reference, so a reset, done by
 * assignment, shows through references taken earlier.
 */
#include "animator/handoff/preview_settings.h"

namespace {
PreviewSettings gPreview;
PreblurSettings gPreblur;
}  // namespace

PreviewSettings& GetPreviewSettings() { return gPreview; }
PreblurSettings& GetPreblurSettings() { return gPreblur; }

void InitPreviewSettings() {
  gPreview = PreviewSettings{};
  gPreblur = PreblurSettings{};
}
