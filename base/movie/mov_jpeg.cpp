/*
 * Wraps libjpeg for decoding line by line and for encoding whole frames, turning the library's
 * fatal errors into return values. Such an error jumps out of the library to the setjmp of the
 * call in progress, so each method that enters the library sets its own return point first. A
 * decoder goes through a start, line reads and an end; a failure destroys the library object and
 * clears `started_`, after which line reads give nothing. The free functions at the end raise
 * Mov_FormatX instead.
 */
#include "base/movie/mov_jpeg.h"

// jpeglib.h needs stdio and size_t first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace Atlas {

namespace {

// Progressive images keep every coefficient in memory; beyond this the
// library refuses instead of asking for more.
constexpr long kLibraryMemory = 1L << 30;

// The manager must stay the first member: the handlers get only a pointer to it and cast that to
// the whole trap.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Keeps the message instead of printing it, then returns to the call's
// return point.
[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  // libjpeg requires that this handler not return. The jump is valid only while the function that
  // called setjmp is still running.
  std::longjmp(trap->jump, 1);
}

// Reached for warnings, after which the library carries on; a later message overwrites an earlier
// one.
void KeepMessage(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
}

void InstallTrap(ErrorTrap& trap) {
  // Fills in every default handler, so the two replacements must follow it. Emptying the message
  // keeps an earlier picture's text from being reported.
  jpeg_std_error(&trap.manager);
  trap.manager.error_exit = ErrorExit;
  trap.manager.output_message = KeepMessage;
  trap.message[0] = '\0';
}

}  // namespace

// `created` tells whether `info` holds a live library object, and every destroy is paired with
// clearing it. `line` belongs to the library's image pool and goes when the object is destroyed.
// `file` and `data` are borrowed, and a null `file` selects memory.
struct Mov_JpegDecoder::Library {
  jpeg_decompress_struct info{};
  ErrorTrap trap{};
  bool created = false;
  JSAMPARRAY line = nullptr;
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

Mov_JpegDecoder::Mov_JpegDecoder() : library_(std::make_unique<Library>()) {}

Mov_JpegDecoder::~Mov_JpegDecoder() {
  if (library_->created) jpeg_destroy_decompress(&library_->info);
}

void Mov_JpegDecoder::Fail() {
  Library& lib = *library_;
  if (lib.created) jpeg_destroy_decompress(&lib.info);
  lib.created = false;
  started_ = false;
  failed_ = true;
  // Copied out of the trap, so the text must be there before this is called.
  message_ = lib.trap.message;
}

bool Mov_JpegDecoder::StartFile(std::FILE* file, const Mov_SizeLimits& limits) {
  library_->file = file;
  library_->data = nullptr;
  return Start(limits);
}

bool Mov_JpegDecoder::StartMemory(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits) {
  library_->file = nullptr;
  library_->data = data;
  library_->size = size;
  return Start(limits);
}

// May be called again on a used decoder: the old library object is destroyed and the counters
// reset first.
bool Mov_JpegDecoder::Start(const Mov_SizeLimits& limits) {
  Library& lib = *library_;
  if (lib.created) jpeg_destroy_decompress(&lib.info);
  lib.created = false;
  started_ = failed_ = false;
  linesRead_ = 0;
  line_ = nullptr;
  lib.info.err = &lib.trap.manager;
  InstallTrap(lib.trap);
  // Set before the create call, which can itself fail; `created` is still false then, so Fail has
  // nothing to destroy.
  if (setjmp(lib.trap.jump)) {
    Fail();
    return false;
  }
  jpeg_create_decompress(&lib.info);
  lib.created = true;
  if (lib.file) {
    jpeg_stdio_src(&lib.info, lib.file);
  } else {
    jpeg_mem_src(&lib.info, lib.data, static_cast<unsigned long>(lib.size));
  }
  jpeg_read_header(&lib.info, TRUE);
  // The header gives the size before jpeg_start_decompress allocates for it, so an oversized
  // picture is refused cheaply.
  if (!limits.Allows(lib.info.image_width, lib.info.image_height)) {
    std::strcpy(lib.trap.message, "image too large");
    Fail();
    return false;
  }
  lib.info.mem->max_memory_to_use = kLibraryMemory;
  // For plain RGB output the library is asked for bytes B, G, R, 0xFF, which a little-endian
  // machine reads as the word 0xFFRRGGBB, so no conversion is needed. This must be chosen before
  // decompression starts.
  words_ = lib.info.out_color_space == JCS_RGB && lib.info.num_components == 3;
  if (words_) lib.info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&lib.info);
  // The output width and component count are settled only by jpeg_start_decompress, so the line is
  // allocated after it.
  lib.line = (*lib.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&lib.info), JPOOL_IMAGE,
                                           lib.info.output_width * JDIMENSION(lib.info.output_components), 1);
  width_ = std::int32_t(lib.info.output_width);
  height_ = std::int32_t(lib.info.output_height);
  // Reports 3 for the word layout although its lines hold 4 bytes a pixel; LineToWords tests
  // `words_` first for that reason.
  components_ = words_ ? 3 : lib.info.output_components;
  cmyk_ = lib.info.out_color_space == JCS_CMYK;
  line_ = lib.line[0];
  started_ = true;
  return true;
}

const std::uint8_t* Mov_JpegDecoder::NextLine() {
  if (!started_) return nullptr;
  Library& lib = *library_;
  if (setjmp(lib.trap.jump)) {
    Fail();
    return nullptr;
  }
  // Past the last line nothing is read, and the buffer still holding that line is returned again.
  if (lib.info.output_scanline < lib.info.output_height) {
    jpeg_read_scanlines(&lib.info, lib.line, 1);
    ++linesRead_;
  }
  return line_;
}

bool Mov_JpegDecoder::NextLineWords(std::uint32_t* out) {
  if (!started_) return false;
  Library& lib = *library_;
  // The last line stays in the decoder's buffer: later lines repeat it.
  const bool direct = words_ && lib.info.output_scanline + 1 < lib.info.output_height;
  if (!direct) {
    const std::uint8_t* line = NextLine();
    if (!line) return false;
    LineToWords(line, width_, out);
    return true;
  }
  if (setjmp(lib.trap.jump)) {
    Fail();
    return false;
  }
  JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
  jpeg_read_scanlines(&lib.info, &row, 1);
  ++linesRead_;
  return true;
}

void Mov_JpegDecoder::End() {
  Library& lib = *library_;
  if (!lib.created) return;
  started_ = false;
  // An error while closing down is dropped without marking the decoder failed.
  if (setjmp(lib.trap.jump)) {
    jpeg_destroy_decompress(&lib.info);
    lib.created = false;
    return;
  }
  // jpeg_finish_decompress raises an error when lines are left unread, so a picture given up early
  // is aborted instead.
  if (lib.info.output_scanline >= lib.info.output_height) {
    jpeg_finish_decompress(&lib.info);
  } else {
    jpeg_abort_decompress(&lib.info);
  }
  jpeg_destroy_decompress(&lib.info);
  lib.created = false;
}

void Mov_JpegDecoder::LineToWords(const std::uint8_t* line, std::int32_t width, std::uint32_t* out) const {
  // One loop a layout: this runs for every pixel of every picture.
  const std::uint8_t* p = line;
  const std::int32_t components = components_;
  if (words_) {
    std::memcpy(out, line, std::size_t(width) * 4);
  } else if (components == 1) {
    // The factor copies the grey into all three channels: 0x80 gives 0xFF808080.
    for (std::int32_t x = 0; x < width; ++x) out[x] = 0xFF000000u | std::uint32_t(p[x]) * 0x010101u;
  } else if (components == 3) {
    for (std::int32_t x = 0; x < width; ++x, p += 3)
      out[x] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  } else if (cmyk_) {
    // The library delivers Adobe's inverted CMYK.
    for (std::int32_t x = 0; x < width; ++x, p += components) {
      // Inverted, 255 means no ink, so each colour is scaled by the black value: 200 with a black
      // of 128 gives 200 * 128 / 255 = 100.
      const std::uint32_t k = p[3];
      out[x] = 0xFF000000u | (p[0] * k / 255) << 16 | (p[1] * k / 255) << 8 | (p[2] * k / 255);
    }
  } else {
    for (std::int32_t x = 0; x < width; ++x, p += components)
      out[x] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
}

void Mov_DecodeJpeg(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits, Mov_Frame& out) {
  Mov_JpegDecoder decoder;
  if (!decoder.StartMemory(data, size, limits)) throw Mov_FormatX();
  // Two components are refused because LineToWords would read a third byte, past the end of the
  // line at the last pixel.
  if (decoder.Components() != 1 && decoder.Components() < 3) throw Mov_FormatX();
  out.Allocate(decoder.Width(), decoder.Height());
  for (std::int32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* line = decoder.NextLine();
    if (!line) throw Mov_FormatX();
    decoder.LineToWords(line, out.width, out.Row(y));
  }
  decoder.End();
}

namespace {

// Owned by the caller of Compress, so that its fields keep their values across a jump back.
struct Compression {
  jpeg_compress_struct info{};
  ErrorTrap trap{};
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
};

// Only C calls past the return point.
bool Compress(Compression& c, const std::uint8_t* samples, std::int32_t width, std::int32_t height, int components,
              int quality) {
  c.info.err = &c.trap.manager;
  InstallTrap(c.trap);
  if (setjmp(c.trap.jump)) {
    jpeg_destroy_compress(&c.info);
    return false;
  }
  jpeg_create_compress(&c.info);
  jpeg_mem_dest(&c.info, &c.bytes, &c.size);
  c.info.image_width = JDIMENSION(width);
  c.info.image_height = JDIMENSION(height);
  c.info.input_components = components;
  c.info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space set above and include a quality, so the
  // requested quality has to come after them.
  jpeg_set_defaults(&c.info);
  jpeg_set_quality(&c.info, quality, TRUE);
  jpeg_start_compress(&c.info, TRUE);
  const std::size_t stride = std::size_t(width) * std::size_t(components);
  while (c.info.next_scanline < c.info.image_height) {
    // The library takes rows as non-const but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(samples + std::size_t(c.info.next_scanline) * stride);
    jpeg_write_scanlines(&c.info, &row, 1);
  }
  jpeg_finish_compress(&c.info);
  jpeg_destroy_compress(&c.info);
  return true;
}

}  // namespace

// Alpha is dropped. The pixel count must equal width times height, since Compress steps through
// the samples by those sizes.
std::vector<std::uint8_t> Mov_EncodeJpeg(const Mov_Frame& frame, int quality, bool grey) {
  const int components = grey ? 1 : 3;
  std::vector<std::uint8_t> samples(frame.pixels.size() * std::size_t(components));
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t w = frame.pixels[i];
    if (grey) {
      samples[i] = Mov_Grey(w);
    } else {
      samples[i * 3] = std::uint8_t(w >> 16);
      samples[i * 3 + 1] = std::uint8_t(w >> 8);
      samples[i * 3 + 2] = std::uint8_t(w);
    }
  }
  Compression c;
  const bool done = Compress(c, samples.data(), frame.width, frame.height, components, quality);
  std::vector<std::uint8_t> out;
  // The library allocates its buffer with malloc, so the finished bytes are copied into a vector.
  if (done) out.assign(c.bytes, c.bytes + c.size);
  std::free(c.bytes);
  if (!done) throw Mov_FormatX();
  return out;
}

}  // namespace Atlas
