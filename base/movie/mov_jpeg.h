#pragma once
// JPEG through libjpeg: a decoder that hands out one scan line at a time,
// from a file or from memory, and an encoder of whole frames.  Every call
// into the library sets its own return point, so a library error anywhere
// ends that call cleanly: the decoder then answers no more lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/movie/mov_frame.h"

namespace Atlas {

class Mov_JpegDecoder {
 public:
  Mov_JpegDecoder();
  ~Mov_JpegDecoder();
  Mov_JpegDecoder(const Mov_JpegDecoder&) = delete;
  Mov_JpegDecoder& operator=(const Mov_JpegDecoder&) = delete;

  // Reads the header and starts decompression with the library's default
  // output; false, with the library's message, when that fails or the image
  // is a size the limits refuse.  The file stays the caller's.
  bool StartFile(std::FILE* file, const Mov_SizeLimits& limits);
  bool StartMemory(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits);
  // The next scan line (after the last one, the last one again); null when
  // not started or after an error.
  const std::uint8_t* NextLine();
  // The next line as words straight into `out` (Width() words); false when
  // not started or after an error.  Colour lines skip the copy.
  bool NextLineWords(std::uint32_t* out);
  // Finishes when every line was read, else aborts; frees the library state.
  void End();

  bool Started() const { return started_; }
  bool Failed() const { return failed_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Colour components of the picture: 1 grey, 3 colour, 4 CMYK or other.
  std::int32_t Components() const { return components_; }
  bool IsCMYK() const { return cmyk_; }
  std::int32_t LinesRead() const { return linesRead_; }
  const std::string& Message() const { return message_; }
  // A line as words with alpha 255: grey, red-green-blue, inverted CMYK
  // (each of C, M, Y times K / 255) or the first three of four others.
  void LineToWords(const std::uint8_t* line, std::int32_t width, std::uint32_t* out) const;

 private:
  struct Library;
  bool Start(const Mov_SizeLimits& limits);
  void Fail();

  std::unique_ptr<Library> library_;
  bool started_ = false;
  bool failed_ = false;
  std::int32_t width_ = 0, height_ = 0, components_ = 0;
  bool cmyk_ = false;
  // Colour pictures come from the library as blue, green, red, alpha bytes:
  // words already, converted by its own fast paths.
  bool words_ = false;
  std::int32_t linesRead_ = 0;
  const std::uint8_t* line_ = nullptr;
  std::string message_;
};

// A whole JPEG image into a frame; raises Mov_FormatX when it cannot.
void Mov_DecodeJpeg(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits, Mov_Frame& out);

// A JFIF image of the frame at quality 1..100: grey from 76 R + 149 G + 29 B
// when `grey`, else red, green, blue.  Raises Mov_FormatX when the library
// fails.
std::vector<std::uint8_t> Mov_EncodeJpeg(const Mov_Frame& frame, int quality, bool grey);

// The grey value the movie library makes of a colour.
inline std::uint8_t Mov_Grey(std::uint32_t word) {
  return std::uint8_t((76 * ((word >> 16) & 0xFF) + 149 * ((word >> 8) & 0xFF) + 29 * (word & 0xFF)) >> 8);
}

}  // namespace Atlas
