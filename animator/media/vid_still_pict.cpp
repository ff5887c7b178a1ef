// PICT files: a 512-byte header that readers skip, then a version 2
// picture, read by the framework's picture reader.
#include <span>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_stills.h"
#include "base/movie/mov_picture_reader.h"

namespace VideoImage {

void Vid_DecodePICT(const std::vector<std::uint8_t>& bytes, Vid_Still& out) {
  constexpr std::size_t kFileHeader = 512;
  if (bytes.size() <= kFileHeader) throw Vid_QuickTimeX();
  FWDecodedImage image;
  if (!FWReadPicture(std::span<const std::uint8_t>(bytes).subspan(kFileHeader), image) || !image.HasPixels())
    throw Vid_QuickTimeX();
  if (!Vid_MovieLimits().Allows(image.Width(), image.Height())) throw Vid_ParsingX();
  out.frame.Allocate(image.Width(), image.Height());
  out.frame.pixels = std::move(image.pixels);
  out.depth = 24;
}

}  // namespace VideoImage
