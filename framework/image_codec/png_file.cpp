/*
 * Reads and writes PNG through libpng, with pixels as BGRA bytes in memory. Both readers open
 * their source with the simplified API and leave the size check and decoding to FinishRead.
 * FWWritePngBGRA has FWEncodePngBGRA build the whole file in memory before it touches the disk.
 * Failures come back as false with a text or, from the encoder, as an empty vector.
 */
#include <algorithm>
#include "framework/image_codec/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "base/files/fs_safe_save.h"

namespace {

struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen closes nothing.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Has to exist although it does nothing: given a null flush function, libpng would use its own,
// which treats the output pointer as a FILE.
void FlushNothing(png_structp) {}

// Keeps libpng's message for the caller instead of printing it.
void KeepError(png_structp png, png_const_charp text) {
  if (auto* message = static_cast<std::string*>(png_get_error_ptr(png))) *message = text ? text : "";
  // An error handler must not return to libpng; the jump lands at the setjmp in FWEncodePngBGRA.
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {
// The pixels of an image whose header was read; the size is checked before
// anything is allocated.
bool FinishRead(png_image& image, FWDecodedImage& out, const std::string& name, std::string& error) {
  // Set after the header is read, because that step fills in the file's own format. Images without
  // alpha come out opaque.
  image.format = PNG_FORMAT_BGRA;
  // Checked before the 16-bit rectangle takes the size, which would cut it.
  if (image.width > FWDecodedImage::kMaxSide || image.height > FWDecodedImage::kMaxSide ||
      !out.Allocate(FWRect(0, 0, int(image.width), int(image.height)))) {
    // Needed only on this path, where decoding is abandoned; png_image_finish_read releases
    // libpng's state itself, whether it succeeds or fails.
    png_image_free(&image);
    error = name + ": image too large";
    return false;
  }
  // BGRA bytes are 0xAARRGGBB words on this little-endian host.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    error = name + ": " + image.message;
    // Some rows may already have been written when decoding fails.
    out.Clear();
    return false;
  }
  return true;
}
}  // namespace

bool FWReadPng(const std::filesystem::path& path, FWDecodedImage& out, std::string& error) {
  out.Clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path.string();
    return false;
  }
  png_image image{};
  // libpng refuses the structure without this version; its other fields must start as zero.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file.get())) {
    error = path.string() + ": " + image.message;
    return false;
  }
  return FinishRead(image, out, path.string(), error);
}

bool FWDecodePng(const std::uint8_t* bytes, std::size_t length, FWDecodedImage& out, std::string& error) {
  out.Clear();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!bytes || length == 0 || !png_image_begin_read_from_memory(&image, bytes, length)) {
    error = std::string("PNG data: ") + (length ? image.message : "empty");
    return false;
  }
  return FinishRead(image, out, "PNG data", error);
}

// rowBytes is the distance between row starts in memory. It may exceed width * 4 for padded rows,
// or be negative when pixels points at the top row of a bottom-up image.
std::vector<std::uint8_t> FWEncodePngBGRA(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes,
                                          std::string* message) {
  std::vector<std::uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, KeepError, IgnoreWarning);
  if (!png) return bytes;
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below resumes here with a nonzero result, so it shares the cleanup
  // with a failed info structure and partial output is discarded.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    bytes.clear();
    return bytes;
  }
  png_set_write_fn(png, &bytes, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // PNG stores red first; this makes libpng swap red and blue as it takes each row, leaving the
  // caller's pixels unchanged.
  png_set_bgr(png);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + y * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool FWWritePngBGRA(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                    std::ptrdiff_t rowBytes, std::string& error) {
  const std::vector<std::uint8_t> bytes = FWEncodePngBGRA(pixels, width, height, rowBytes);
  if (bytes.empty()) {
    error = "cannot encode " + path.string();
    return false;
  }
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(std::filesystem::absolute(path).c_str()), Atlas::kStrmWrite);
    // The stream takes 32-bit counts; a huge image's bytes go in pieces.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
      save.Stream().Write(bytes.data() + at, std::uint32_t(std::min(kPiece, bytes.size() - at)));
    // Reached only after every piece is written; a write that throws goes to the handler without
    // committing.
    save.Commit();
    return true;
  } catch (const Atlas::Env_ExceptionX& e) {
    error = "cannot write " + path.string() + " (" + e.what() + ")";
    return false;
  }
}
