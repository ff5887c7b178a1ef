/*
 * Loads a crop of one frame by streaming rows from a reader through a resampler into a new image.
 * The two entry points differ in how they choose the destination rectangle, then share LoadInto,
 * which makes the image first and opens the file second. FeedCrop supplies exactly one row per
 * crop row, blank where the crop leaves the frame, so the resampler gets the row count it was
 * built for.
 */
#include "animator/media/vid_load_image.h"

#include <algorithm>
#include <vector>

#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_resample.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

namespace {

// Feeds the crop's rows to the resampler, reading the frame top down; crop
// pixels outside the frame are 0.
void FeedCrop(Vid_Input& input, std::int32_t frame, const FWRect& crop, Vid_RowResampler& resampler) {
  FWRect image;
  input.Bounds(image);
  const std::int32_t width = image.Width(), height = image.Height();
  const std::int32_t cropWidth = crop.Width();
  std::vector<std::uint32_t> row(std::size_t(width), 0u);
  std::vector<std::uint32_t> window(std::size_t(cropWidth), 0u);
  // Columns of the crop that lie in the frame, and where they start in it.
  const std::int32_t fromColumn = crop.left - image.left;
  // For a 100-wide frame at 0 and a 50-wide crop at -10, fromColumn is -10, first is 10 and last
  // is 50, so frame columns 0 to 39 land in window columns 10 to 49.
  const std::int32_t first = std::max(0, -fromColumn);
  const std::int32_t last = std::min(cropWidth, width - fromColumn);
  input.Open(frame, width);
  std::int32_t rowsRead = 0;
  for (std::int32_t y = 0; y < crop.Height(); ++y) {
    const std::int32_t imageRow = crop.top - image.top + y;
    // Cleared for each row, or a row below the frame would repeat the last one copied.
    std::fill(window.begin(), window.end(), 0u);
    if (imageRow >= 0 && imageRow < height) {
      // Rows arrive in order only, so those above the crop are read and dropped.
      while (rowsRead <= imageRow) {
        input.ReadRows(row.data(), 1, std::ptrdiff_t(width) * 4);
        ++rowsRead;
      }
      // A crop wholly beside the frame makes last no greater than first, and nothing is copied.
      if (first < last) std::copy(row.begin() + (fromColumn + first), row.begin() + (fromColumn + last), window.begin() + first);
    }
    resampler.AddRow(window.data());
  }
  input.Close();
}

// The crop of the frame scaled into a new image of the destination's size.
bool LoadInto(const Atlas::FS_Locator& file, std::int32_t frame, const FWRect& crop, const FWRect& dest,
              std::unique_ptr<ImageBuffer>& out) {
  // Vid_NewImage raises an exception for a refused size, and it is called outside the try block;
  // testing first turns that case into false.
  if (!Vid_ImageSizeAllowed(dest.Width(), dest.Height())) return false;
  out = Vid_NewImage(dest);
  if (!out) return false;
  try {
    Vid_Input input(file);
    Vid_RowResampler resampler(crop.Width(), crop.Height(), out->Row32(0), dest.Width(), dest.Height(),
                               out->GetRowBytes(), false);
    FeedCrop(input, frame, crop, resampler);
    return resampler.Finish();
  } catch (...) {
    // The image stays in out, holding whatever rows were finished before the failure.
    return false;
  }
}

}  // namespace

bool Vid_LoadImageBuffer(const Atlas::FS_Locator& file, std::int32_t frame, const FWRect& crop, const FWRect* fit,
                         std::unique_ptr<ImageBuffer>& out) {
  out.reset();
  if (!Vid_ImageSizeAllowed(crop.Width(), crop.Height())) return false;
  if (fit && !Vid_ImageSizeAllowed(fit->Width(), fit->Height())) return false;
  FWRect dest = crop;
  if (fit) dest.FitAspect(*fit, 0);
  return LoadInto(file, frame, crop, dest, out);
}

bool Vid_LoadImageStretched(const Atlas::FS_Locator& file, std::int32_t frame, const FWRect& crop,
                            const FWRect& target, std::unique_ptr<ImageBuffer>& out) {
  out.reset();
  if (!Vid_ImageSizeAllowed(crop.Width(), crop.Height())) return false;
  return LoadInto(file, frame, crop, target, out);
}

}  // namespace VideoImage
