// TIFF pictures through libtiff's RGBA reader, and RGBA TIFF files written
// through libtiff onto the safe-save path.
#include <tiffio.h>

#include <cstring>
#include <memory>

#include "base/movie/mov_stills.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_stream.h"

namespace Atlas {

namespace {

// The library's largest single allocation; no picture the program takes
// needs more.
constexpr tmsize_t kLibraryAllocation = tmsize_t(1) << 30;

// Returning 1 tells libtiff that the message is dealt with, so its global handlers print nothing.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// With a handle, the file goes through the given procedures and the name is only a label; without
// one, libtiff opens the name itself. The options are needed only during the opening and can be
// freed at once. On failure the result is empty.
TiffFile Open(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
              TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFF* tif = handle ? TIFFClientOpenExt(name, mode, handle, read, write, seek, close, size, nullptr, nullptr, options)
                     : TIFFOpenExt(name, mode, options);
  TIFFOpenOptionsFree(options);
  return TiffFile(tif);
}

// Client procedures over a base stream.
Strm_Stream& StreamOf(thandle_t h) { return *static_cast<Strm_Stream*>(h); }
// The stream is only written, but libtiff refuses to open with a null procedure.
tmsize_t NoRead(thandle_t, void*, tmsize_t) { return 0; }
// Exceptions stop here, since they must not pass through libtiff's C code; a count of 0 tells it
// that the write failed.
tmsize_t StreamWrite(thandle_t h, void* data, tmsize_t n) {
  try {
    StreamOf(h).Write(data, std::uint32_t(n));
    return n;
  } catch (...) {
    return 0;
  }
}
toff_t StreamSeek(thandle_t h, toff_t offset, int whence) {
  try {
    Strm_Stream& s = StreamOf(h);
    // Offsets are unsigned, so a step back arrives as a huge number and the sum wraps to the right
    // place: 100 with an offset of -20 gives 80.
    const toff_t base = whence == SEEK_CUR ? s.GetPosition() : whence == SEEK_END ? s.GetSize() : 0;
    // Positions are handed to the stream in 32 bits; a larger one is refused instead of being cut
    // off.
    if (base + offset > 0xFFFFFFFFu) return toff_t(-1);
    s.SetPosition(std::uint32_t(base + offset));
    return s.GetPosition();
  } catch (...) {
    return toff_t(-1);
  }
}
// The stream belongs to the `FS_SafeSave`, which still needs it after the TIFF is closed.
int NoClose(thandle_t) { return 0; }
toff_t StreamSize(thandle_t h) { return StreamOf(h).GetSize(); }

}  // namespace

void Mov_DecodeTiff(const FS_Locator& file, const Mov_SizeLimits& limits, Mov_Still& out) {
  TiffFile tif = Open(file.PathString().c_str(), "r", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!tif) throw Mov_FormatX();
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1, extra = 0;
  std::uint16_t* extraTypes = nullptr;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  // Checked before the raster is allocated, as the file alone decides these numbers.
  if (!limits.Allows(width, height)) throw Mov_SizeX();
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif.get(), message)) throw Mov_FormatX();
  std::vector<std::uint32_t> raster(std::size_t(width) * height);
  // Top-left order puts the raster's rows in the frame's order. The final 0 lets libtiff carry on
  // past damaged data.
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    throw Mov_FormatX();
  const bool alpha = extra > 0;
  const bool associated = alpha && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
  out.frame.Allocate(std::int32_t(width), std::int32_t(height));
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    std::uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
    const std::uint32_t a = TIFFGetA(p);
    // The reader premultiplies unassociated alpha; the frame keeps it straight.
    if (alpha && !associated && a != 0 && a != 255) {
      r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
    }
    out.frame.pixels[i] = a << 24 | r << 16 | g << 8 | b;
  }
  // Extra samples do not count as colour: three 8-bit colour samples give 24, 16-bit grey gives 16
  // and a 1-bit picture 1.
  const std::int32_t colourBits = std::int32_t(samples - extra) * bits;
  out.depth = alpha ? 32 : colourBits >= 24 ? 24 : std::min(colourBits, 16);
}

void Mov_WriteTiff(const Mov_Frame& frame, const FS_Locator& file) {
  try {
    FS_SafeSave save(file, kStrmWrite);
    // Set inside the block and tested after it: closing the TIFF can still write to the stream, so
    // that has to happen before `Commit`.
    bool written = false;
    {
      TiffFile tif = Open(file.PathString().c_str(), "w", &save.Stream(), NoRead, StreamWrite, StreamSeek, NoClose,
                          StreamSize);
      if (!tif) throw Mov_FormatX();
      TIFF* t = tif.get();
      const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(frame.width));
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(frame.height));
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      // libtiff works this out from the width, samples and depth, so those tags must be set first.
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
      std::vector<std::uint8_t> row(std::size_t(frame.width) * 4);
      bool good = true;
      for (std::int32_t y = 0; y < frame.height && good; ++y) {
        const std::uint32_t* in = frame.Row(y);
        for (std::int32_t x = 0; x < frame.width; ++x) {
          std::uint8_t* p = &row[std::size_t(x) * 4];
          // The pixel 0x80112233 becomes the bytes 11 22 33 80.
          p[0] = std::uint8_t(in[x] >> 16);
          p[1] = std::uint8_t(in[x] >> 8);
          p[2] = std::uint8_t(in[x]);
          p[3] = std::uint8_t(in[x] >> 24);
        }
        good = TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) == 1;
      }
      // `TIFFClose` returns nothing, so the flush is what reveals a failure to write out the last
      // strip.
      written = good && TIFFFlush(t) == 1;
    }
    if (!written) throw Mov_FormatX();
    save.Commit();
  } catch (const Mov_FormatX&) {
    throw;
  } catch (...) {
    throw Mov_FormatX();
  }
}

}  // namespace Atlas
