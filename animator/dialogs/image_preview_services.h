#pragma once
// The image preview the element dialogs show of an image file: the owner
// dialog names the areas it shows pictures in; the preview reads the image
// at idle time (row by row when it must be reduced), keeps a picture of at
// most 1024 pixels a side and a grey picture of its alpha, and draws them or
// a status text into the owner's areas.  Until the preview is installed,
// dialogs make none and show their previews without the picture.
#include <cstdint>
#include <memory>

#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

class PreviewImageOwner {
 public:
  virtual ~PreviewImageOwner() = default;
  // The reader of the source, the caller's to delete; null when it cannot be
  // opened.
  virtual std::unique_ptr<VideoImage::Vid_Input> OpenInput(const VideoImage::Vid_FileLocator& source) {
    VideoImage::Vid_FileLocator copy = source;
    return copy.OpenInput();
  }
  // The colour picture (and the alpha picture, when wanted) is complete; the
  // input is still open.
  virtual void ImageReady(VideoImage::Vid_Input& /*input*/) {}
  // The window and rectangle of area n (0, 1, ...) of a kind (0 colour,
  // 1 alpha); false when the owner has no such area.
  virtual bool NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) = 0;
  // Whether the owner shows areas of the kind (0 colour, 1 alpha).
  virtual bool WantsArea(std::int32_t kind, std::int32_t unused) = 0;
};

class TWDialogImagePreview {
 public:
  virtual ~TWDialogImagePreview() = default;
  // Null: no source.  A source that cannot be opened leaves none.
  virtual void SetSource(const VideoImage::Vid_FileLocator* source) = 0;
  // False, doing nothing, for the source already shown (or none while none
  // is); else as SetSource.
  virtual bool SetSourceIfChanged(const VideoImage::Vid_FileLocator* source) = 0;
  virtual void Clear() = 0;
  // One step of loading; the owner calls it from its idle handler.
  virtual void Idle() = 0;
  // Kind 1 the colour picture, 2 the alpha picture.
  virtual void DrawArea(FWDrawContext* context, const FWRect& area, std::int32_t kind) = 0;
  // The colour picture once it is complete, else null.
  virtual const ImageBuffer* GetImage() const = 0;
};

class ImagePreviewServices {
 public:
  virtual ~ImagePreviewServices() = default;
  // The preview lives no longer than its owner.
  virtual std::unique_ptr<TWDialogImagePreview> NewImagePreview(PreviewImageOwner& owner) = 0;
};
using ImagePreviews = ServiceSlot<ImagePreviewServices>;

// Opens the source's file, when it exists, in an analysis window, and has
// the Window menu rebuilt and the project marked changed; false when no
// window opened.
bool ShowSourceInAnalysisWindow(const VideoImage::Vid_FileLocator& source);
bool ShowFileInAnalysisWindow(const Atlas::FS_Locator& file);
