#pragma once
// Channel views of 32-bit pixels (0xAARRGGBB) for display, and the
// centre-weighted luminance of high-dynamic-range images that chooses an
// exposure.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VideoImage {

// What Vid_ConvertRow shows of each pixel.
enum Vid_ChannelView : std::int32_t {
  kVid_ViewColour = 1,     // the colour over the background
  kVid_ViewLuminance = 2,  // grey from 76 R + 149 G + 29 B
  kVid_ViewRed = 3,
  kVid_ViewGreen = 4,
  kVid_ViewBlue = 5,
  kVid_ViewAlpha = 6,  // grey from alpha
  kVid_ViewRedGrey = 7,
  kVid_ViewGreenGrey = 8,
  kVid_ViewBlueGrey = 9,
};

// Converts rows of pixels in place.  With a background colour (0x..RRGGBB)
// each channel is first put over it by the pixel's alpha; results have alpha
// 0.  Other modes leave the pixels alone.
void Vid_ConvertRow(std::uint32_t* pixels, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t rows,
                    std::int32_t mode, const std::uint32_t* background);
void Vid_ConvertRowNoBackground(std::uint32_t* pixels, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t rows,
                                std::int32_t mode);

// Rows of float pixels (alpha, red, green, blue) are added top to bottom;
// the mean weights the image centre about 65536 times more than its edges.
class Vid_LuminanceStats {
 public:
  Vid_LuminanceStats(std::int32_t width, std::int32_t height);

  // Rows past the height are ignored.
  void AddRow(const float* row);
  float Mean() const;

  float minimum;
  float maximum;

 private:
  std::int32_t width_, height_;
  float exponent_ = -16.0f;
  std::vector<float> horizontalWeights_;
  float horizontalNorm_ = 0.0f;
  std::vector<float> verticalWeights_;
  float verticalNorm_ = 0.0f;
  std::vector<float> rowMeans_;
  std::int32_t rowsAdded_ = 0;
};

}  // namespace VideoImage
