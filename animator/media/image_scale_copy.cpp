#include "animator/media/image_scale_copy.h"

#include "animator/media/vid_resample.h"
#include "framework/draw/image_buffer.h"

// The images' own two-pass box resampler, so textures and loaded frames
// scale alike; equal sizes are a plain copy.
bool ImageScaleCopy(const ImageBuffer* source, std::uint32_t* block, std::int32_t width, std::int32_t height,
                    std::ptrdiff_t rowBytes, bool flip) {
  if (!source || !source->HasPixels() || source->GetDepth() != 32 || !block || width < 1 || height < 1 ||
      rowBytes < std::ptrdiff_t(width) * 4 || rowBytes % 4 != 0)
    return false;
  try {
    return VideoImage::Vid_ResampleBlock(reinterpret_cast<const std::uint32_t*>(source->GetPixels()),
                                         source->GetRowBytes(), source->Width(), source->Height(), block,
                                         rowBytes, width, height, flip);
  } catch (...) {
    return false;
  }
}
