#pragma once
// What loading a preset asks of the windows above the materials: the
// missing-image question and the load dialog, and the palette that browses
// preset folders.  Their owners install them at start-up; while a slot is
// empty its question counts as cancelled and nothing is browsed.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

class CFileIBL;
class ImageBuffer;
struct IBLLoadOptions;

class IBLMissingImageServices {
 public:
  virtual ~IBLMissingImageServices() = default;
  // The verify-file dialog for an image or shader a preset names: answers
  // 0 cancel, 1 located (into `located`), 2 skip, 3 skip all, 4 remove,
  // 5 remove all.
  virtual std::int32_t AskForMissingImage(const FWString& prompt, const Atlas::FS_Locator& missing,
                                          Atlas::FS_Locator& located) = 0;
};
using IBLMissingImages = ServiceSlot<IBLMissingImageServices>;

class IBLLoadDialogServices {
 public:
  virtual ~IBLLoadDialogServices() = default;
  // Shows the preset with its prepared map entries and icon (may be null);
  // on OK the user's choices are in the options and the answer is true.
  virtual bool RunLoadDialog(CFileIBL& preset, IBLLoadOptions& options, ImageBuffer* icon) = 0;
};
using IBLLoadDialogs = ServiceSlot<IBLLoadDialogServices>;

class IBLImageViewerServices {
 public:
  virtual ~IBLImageViewerServices() = default;
  // The image in the analysis window; false when it could not be shown.
  virtual bool ShowPresetImage(const Atlas::FS_Locator& image) = 0;
};
using IBLImageViewers = ServiceSlot<IBLImageViewerServices>;

class IBLPresetBrowserServices {
 public:
  virtual ~IBLPresetBrowserServices() = default;
  // The IBL palette shows the folder's presets.
  virtual void BrowsePresetFolder(const Atlas::FS_Locator& folder) = 0;
  // The shown folder's cells follow the disk (after a preset was saved).
  virtual void RefreshPresetFolder() = 0;
};
using IBLPresetBrowsers = ServiceSlot<IBLPresetBrowserServices>;
