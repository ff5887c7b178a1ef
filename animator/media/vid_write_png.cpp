/*
 * Encodes the whole image in memory first, then writes the bytes through a safe save, so a failed
 * encoding never opens the save.
 */
#include "animator/media/vid_write_png.h"

#include <string>
#include <vector>

#include "base/files/fs_safe_save.h"
#include "base/fourcc.h"
#include "framework/draw/image_buffer.h"
#include "framework/image_codec/png_file.h"

namespace VideoImage {

namespace {

bool Fail(FWString* errorText, const char* text) {
  if (errorText) *errorText = text;
  return false;
}

}  // namespace

bool WritePNG(const ImageBuffer& image, Atlas::FS_Locator& file, FWString* errorText) {
  // Set before anything can fail, so the locator keeps this kind even when false is returned.
  file.SetKind(Atlas::MakeFourCC("PNGf"));
  try {
    const FWRect& bounds = image.GetRect();
    if (image.GetDepth() != 32) return Fail(errorText, "Unknown error");
    std::string message;
    const std::vector<std::uint8_t> bytes =
        FWEncodePngBGRA(image.GetPixels(), bounds.Width(), bounds.Height(), image.GetRowBytes(), &message);
    // An empty result is the encoder's sign of failure.
    if (bytes.empty()) return Fail(errorText, message.empty() ? "File write error" : message.c_str());
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    save.Stream().Write(bytes.data(), std::uint32_t(bytes.size()));
    // Reached only when the write has not thrown.
    save.Commit();
    return true;
  } catch (...) {
    return Fail(errorText, "Unknown error");
  }
}

}  // namespace VideoImage
