/*
 * Streams two images in step, scales both to a common size and writes the colour of one with the
 * brightness of the other as alpha. Each ScaledSource keeps two source rows and one output row, so
 * no whole image is held here. Rows must be asked for from the top down, because the readers go
 * forward only. Both sources and the writer therefore advance together, one output row per pass.
 */
#include "animator/media/vid_merge_matte.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

constexpr std::int32_t kFractionBits = 14;
// Positions and weights are fixed-point: 16384 stands for one whole source pixel.
constexpr std::int64_t kOne = std::int64_t(1) << kFractionBits;
constexpr std::int64_t kFractionMask = kOne - 1;

// Blends two pixels per byte channel by the fraction f of the second.
std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::int64_t f) {
  // The common case of an exact hit returns the pixel unchanged.
  if (f == 0) return p;
  std::uint32_t out = 0;
  for (int c = 0; c < 32; c += 8) {
    const std::int64_t a = (p >> c) & 0xFF, b = (q >> c) & 0xFF;
    // The weights add up to 16384, so a channel cannot leave 0 to 255. Mixing 10 and 20 with f =
    // 8192 gives 245760 >> 14 = 15.
    out |= std::uint32_t(((kOne - f) * a + f * b) >> kFractionBits) << c;
  }
  return out;
}

// One source read forward a row at a time and scaled to the output size,
// keeping the two rows around the current vertical position.
class ScaledSource {
 public:
  // The steps map the last output pixel onto the last source pixel: 3 columns spread over 5 give 2
  // * 16384 / 4 = 8192, so the samples fall at 0, 0.5, 1, 1.5 and 2. Division rounds down, so a
  // position cannot pass the last column. The input is opened here at its own width and must not
  // be read by others meanwhile.
  ScaledSource(Vid_Input& input, std::int32_t outWidth, std::int32_t outHeight)
      : input_(input),
        width_(input.Width()),
        height_(input.Height()),
        // One pixel wide (or high) has no step: its one column (row) is copied.
        xStep_(outWidth > 1 ? std::int64_t(width_ - 1) * kOne / (outWidth - 1) : 0),
        yStep_(outHeight > 1 ? std::int64_t(height_ - 1) * kOne / (outHeight - 1) : 0),
        upper_(std::size_t(width_), 0u),
        lower_(std::size_t(width_), 0u),
        line_(std::size_t(outWidth), 0u) {
    input_.Open(1, width_);
  }

  // Output row y, interpolated.
  const std::vector<std::uint32_t>& Row(std::int32_t y) {
    const std::int64_t position = y * yStep_;
    const std::int32_t top = std::int32_t(position >> kFractionBits);
    const std::int64_t f = position & kFractionMask;
    ReadThrough(std::min(top + 1, height_ - 1));
    // On the last source row there is no row below: with height 3 and top = 2 the buffers hold
    // rows 1 and 2, so a is lower_ and b falls back to a.
    const std::vector<std::uint32_t>& a = top == upperIndex_ ? upper_ : lower_;
    const std::vector<std::uint32_t>& b = top + 1 <= lowerIndex_ ? lower_ : a;
    for (std::size_t x = 0; x < line_.size(); ++x) {
      const std::int64_t at = std::int64_t(x) * xStep_;
      const std::int32_t left = std::int32_t(at >> kFractionBits);
      const std::int32_t right = std::min(left + 1, width_ - 1);
      const std::int64_t g = at & kFractionMask;
      line_[x] = Blend(Blend(a[std::size_t(left)], a[std::size_t(right)], g),
                       Blend(b[std::size_t(left)], b[std::size_t(right)], g), f);
    }
    return line_;
  }

 private:
  // Reads forward until source row `index` is the lower of the two rows.
  void ReadThrough(std::int32_t index) {
    while (lowerIndex_ < index) {
      // The swap keeps the old lower row as the new upper one without a copy and frees the other
      // buffer for reading.
      std::swap(upper_, lower_);
      upperIndex_ = lowerIndex_;
      input_.ReadRows(lower_.data(), 1, std::ptrdiff_t(width_) * 4);
      ++lowerIndex_;
    }
    // After a single read there is no row above yet, as with a source one pixel high, so the row
    // stands in for both.
    if (upperIndex_ < 0) upperIndex_ = 0, upper_ = lower_;
  }

  Vid_Input& input_;
  std::int32_t width_, height_;
  std::int64_t xStep_, yStep_;
  std::vector<std::uint32_t> upper_, lower_, line_;
  std::int32_t upperIndex_ = -1, lowerIndex_ = -1;
};

}  // namespace

void Vid_MergeMatte(const Atlas::FS_Locator& colour, const Atlas::FS_Locator& matte, const Atlas::FS_Locator& output) {
  Vid_Input colourInput(colour);
  Vid_Input matteInput(matte);
  const std::int32_t width = std::max(colourInput.Width(), matteInput.Width());
  const std::int32_t height = std::max(colourInput.Height(), matteInput.Height());
  // Two accepted sources can still give a refused output: 32767 x 8192 with 8192 x 32767 would
  // need 32767 x 32767. Checked before the writer is made.
  Vid_CheckImageSize(width, height);
  Vid_Output writer(output);
  ScaledSource colours(colourInput, width, height);
  ScaledSource mattes(matteInput, width, height);
  writer.BeginWrite(width, height, 32, 0.0f);
  std::vector<std::uint32_t> row(std::size_t(width), 0u);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::vector<std::uint32_t>& c = colours.Row(y);
    const std::vector<std::uint32_t>& m = mattes.Row(y);
    for (std::size_t x = 0; x < row.size(); ++x) {
      const std::uint32_t r = (m[x] >> 16) & 0xFF, g = (m[x] >> 8) & 0xFF, b = m[x] & 0xFF;
      // The weights sum to 65536, so white gives 255 and pure red gives 76.
      const std::uint32_t alpha = (r * 19595 + g * 38470 + b * 7471) >> 16;
      // The colour image's own alpha is discarded.
      row[x] = (c[x] & 0x00FFFFFFu) | alpha << 24;
    }
    writer.WriteRows(row.data(), 1, std::ptrdiff_t(width) * 4);
  }
  writer.EndWrite();
  colourInput.Close();
  matteInput.Close();
}

void Vid_MergeAlphaImage(const Vid_FileLocator& image, const Vid_FileLocator& alpha, const Vid_FileLocator& output) {
  // A copy, because the kind is changed and the caller's output source must keep its own.
  Atlas::FS_Locator target = output.Locator();
  target.SetKind(Atlas::MakeFourCC("TWDI"));
  Vid_MergeMatte(image.Locator(), alpha.Locator(), target);
}

}  // namespace VideoImage
