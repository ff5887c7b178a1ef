/*
 * Compares a drawn picture with a stored PNG and reads PNGs into RGBA bytes, through libpng's
 * simplified API. Rows with alpha first are repacked to RGBA and passed on to the general
 * comparison with tolerance 0. With SUITE_UPDATE_GOLDEN set to 1, that comparison writes the
 * picture as the new golden and succeeds without comparing.
 */
#include "png_golden.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

::testing::AssertionResult MatchesGoldenFrame(const std::string& name, const unsigned char* const* rows, int width,
                                              int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = rows[y] + 4 * x;
      std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // Alpha moves from first to last: {255, 10, 20, 30} becomes {10, 20, 30, 255}.
      q[0] = p[1];
      q[1] = p[2];
      q[2] = p[3];
      q[3] = p[0];
    }
  return MatchesGoldenRGBA(name, rgba, width, height, 0);
}

::testing::AssertionResult MatchesGoldenRGBA(const std::string& name, const std::vector<std::uint8_t>& rgba,
                                             int width, int height, int tolerance) {
  // rgba must hold width * height * 4 bytes, rows packed without padding: the row stride of 0
  // passed to libpng means just that.
  const std::string path = std::string(TEST_DATA_DIR) + "/golden/" + name + ".png";
  const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (update && std::string(update) == "1") {
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
      return ::testing::AssertionFailure() << "cannot write " << path << ": " << image.message;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return ::testing::AssertionFailure() << path << ": " << image.message << " (SUITE_UPDATE_GOLDEN=1 writes it)";
  // Set between begin and finish: libpng converts whatever the file holds to this format, and
  // PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> golden(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr);
  if (!read) return ::testing::AssertionFailure() << path << ": " << image.message;
  // Must precede the loop, which indexes golden by rgba's size.
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
    return ::testing::AssertionFailure() << name << ": " << width << " x " << height << " drawn, golden is "
                                         << image.width << " x " << image.height;
  int differing = 0, first = -1;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    for (std::size_t k = i; k < i + 4; ++k)
      if (std::abs(int(rgba[k]) - int(golden[k])) > tolerance) {
        // A pixel counts once however many channels differ. first is a pixel index: 23 at width 10
        // is reported as (3, 2).
        if (differing++ == 0) first = static_cast<int>(i / 4);
        break;
      }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, the first at (" << first % width
                                       << ", " << first / width << ")";
}

// If the file can't be opened or its header read, the outputs stay untouched; if decoding fails
// later, they have already been changed.
bool ReadPngRGBA(const std::string& path, std::vector<std::uint8_t>* rgba, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(image));
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
}
