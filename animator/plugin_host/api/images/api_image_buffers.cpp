// The six image-buffer functions, in a library of their own: the front end
// defines its own six and links the rest of the host API.
#include <memory>

#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/plugin_host/api/file_refs.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/draw/image_buffer.h"

using namespace HostApi;

namespace {

// The handle table calls this when a buffer's handle is destroyed. Dialogs must let go of the
// image before the delete, or a list still showing it would draw freed memory.
void DeleteImageBuffer(void* object) {
  auto* image = static_cast<ImageBuffer*>(object);
  TW_ForgetImageInDialogs(image);
  delete image;
}

const ImageBuffer* BufferOf(TW_ImageBuffer buffer) { return Object<ImageBuffer>(kImageBufferKind, buffer); }

// The table becomes the owner only once it has given an id. On id 0 the unique_ptr keeps the image
// and frees it on return, and the caller gets a null handle, as it does for an image without
// pixels.
TW_ImageBuffer Register(std::unique_ptr<ImageBuffer> image) {
  if (!image || !image->HasPixels()) return nullptr;
  const std::uint32_t id = HostHandleAdd(kImageBufferKind, image.get(), DeleteImageBuffer);
  if (id != 0) image.release();
  return ToHandle<TW_ImageBuffer>(id);
}

enum LoadError : std::int32_t { kLoaded = 0, kCancelled = -1, kNoInput = -4, kNoVariable = -5, kEmptyImage = -6 };

}  // namespace

extern "C" {

TW_ImageBuffer TW_MakeImageBuffer(const TW_Rect* bounds) {
  return Guarded<TW_ImageBuffer>(nullptr, [&]() -> TW_ImageBuffer {
    if (!bounds) return nullptr;
    return Register(std::make_unique<ImageBuffer>(ToFW(*bounds), 32));
  });
}

void TW_DestroyImageBuffer(TW_ImageBuffer buffer) { DestroyObject(Id(buffer)); }

void* TW_GetBufferBaseAddress(TW_ImageBuffer buffer) {
  const ImageBuffer* image = BufferOf(buffer);
  return image ? image->GetPixels() : nullptr;
}

void TW_GetBufferBounds(TW_ImageBuffer buffer, TW_Rect* out) {
  const ImageBuffer* image = BufferOf(buffer);
  if (image && out) *out = FromFW(image->GetRect());
}

std::int32_t TW_GetBufferRowBytes(TW_ImageBuffer buffer) {
  const ImageBuffer* image = BufferOf(buffer);
  return image ? std::int32_t(image->GetRowBytes()) : 0;
}

TW_ImageBuffer TW_LoadImageBuffer(TW_FileRef* file, std::int32_t, std::int32_t* error) {
  // This must start as something other than kCancelled, since the test after the dialog branch
  // uses that value to decide whether to open anything.
  std::int32_t status = kEmptyImage;
  TW_ImageBuffer result = nullptr;
  try {
    if (!file) {
      status = kNoVariable;
    } else {
      VideoImage::Vid_FileLocator source;
      bool fromDialog = false;
      if (*file) {
        const FileRefRecord* f = FileOf(*file);
        if (f) source = LocatorOf(*f);
      } else {
        ImageFileDialogServices* dialog = ImageFileDialog::Get();
        fromDialog = true;
        if (!dialog || !dialog->AskForImageFile(source)) status = kCancelled;
      }
      if (status != kCancelled) {
        std::unique_ptr<VideoImage::Vid_Input> input;
        // A throwing open is caught here so that it answers kNoInput (-4); the outer catch would
        // turn it into kEmptyImage (-6).
        try {
          input = source.OpenInput();
        } catch (...) {
          input.reset();
        }
        if (!input) {
          status = kNoInput;
        } else {
          FWRect bounds;
          input->Bounds(bounds);
          std::unique_ptr<ImageBuffer> image;
          if (bounds.Width() > 0 && bounds.Height() > 0) {
            image = std::make_unique<ImageBuffer>(bounds, 32);
            if (image->HasPixels()) input->ReadFrame(0, *image);
          }
          input->Close();
          // With an empty rectangle, image is still null here, so Register answers null and the
          // status becomes kEmptyImage.
          result = Register(std::move(image));
          status = result ? kLoaded : kEmptyImage;
          // Only a file chosen in the dialog is written back; a reference the caller passed in
          // stays as it was. For a choice of /pics/a.png the record holds the directory /pics and
          // the name a.png.
          if (result && fromDialog) {
            Atlas::FS_Locator chosen;
            source.GetLocator(chosen);
            FileRefRecord record;
            record.directory = chosen;
            record.directory.RemoveLeaf();
            record.name = chosen.Leaf().CString();
            *file = NewFileRef(std::move(record));
          }
        }
      }
    }
  } catch (...) {
    // An exception while the file reference is made comes after registration. The caller will get
    // null, so the buffer has to be destroyed here or nobody could free it.
    if (result) DestroyObject(Id(result));
    result = nullptr;
    status = kEmptyImage;
  }
  if (error) *error = status;
  return result;
}

}  // extern "C"
