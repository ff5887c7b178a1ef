#pragma once
// The image preview dialogs draw a file's picture with: the owner dialog
// says where it draws and redraws it when asked; the preview reads and
// scales the picture at idle time and draws it, or its own placeholder
// while it has none.  Until the preview is installed, dialogs make none and
// show their previews without the picture.
#include <cstdint>
#include <memory>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWDrawContext;
class FWWindow;

class PreviewImageOwner {
 public:
  virtual ~PreviewImageOwner() = default;
  virtual void InvalidatePreview() = 0;
  // The rectangle the preview draws in for the two selectors; false for a
  // pair the owner has none for.
  virtual bool GetPreviewRect(FWRect& out, std::int32_t selector1, std::int32_t selector2) = 0;
  virtual bool GetOption(std::int32_t selector) = 0;
};

class TWDialogImagePreview {
 public:
  virtual ~TWDialogImagePreview() = default;
  virtual void ShowFile(const VideoImage::Vid_FileLocator& file) = 0;
  virtual void Clear() = 0;
  virtual void Idle(FWWindow* window) = 0;
  // Area 1 is the picture (2 a second one some owners have).
  virtual void Draw(FWDrawContext* context, const FWRect& rect, std::int32_t area) = 0;
};

class ImagePreviewServices {
 public:
  virtual ~ImagePreviewServices() = default;
  // The preview lives no longer than its owner.
  virtual std::unique_ptr<TWDialogImagePreview> NewImagePreview(PreviewImageOwner& owner) = 0;
};
using ImagePreviews = ServiceSlot<ImagePreviewServices>;
