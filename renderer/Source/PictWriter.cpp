// Frames as version-2 pictures (PICT): a 512-byte blank header, the picture
// header, one pixel-map opcode and one packed row per frame row.  One file
// per frame, written beside its path and kept only when it is complete.
//
// Rows follow the format's rules: a row whose row bytes are below 8 is
// stored unpacked, a packed row's byte count is one byte up to 250 row
// bytes and two above, and every row unpacks to exactly its row bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

// Also the offset of the picture's size field, which CloseOutputPict fills in.
constexpr std::int64_t kBlankHeader = 512;
constexpr std::int32_t kUnpackedBelow = 8;
constexpr std::int32_t kShortCountUpTo = 250;
// A 16.16 fixed-point number: 0x48 is 72 in the upper half, with a zero fraction.
constexpr std::uint32_t kResolution72 = 0x00480000;

// True only from a successful OpenOutputPict until CloseOutputPict. While it is false, Band and
// CloseOutputPict do nothing, so a failed open needs no further checks in the row writers.
bool gPictOpen = false;

std::int32_t FrameWidth() { return gRenderScene.options.width; }
std::int32_t FrameHeight() { return gRenderScene.options.height; }

// The row bytes of the pixel map (without the flag bit).
std::int32_t RowBytes(std::int32_t depth) {
  const std::int32_t w = FrameWidth();
  // One-bit rows round up to whole 16-bit words (width 17 gives 4 bytes) and 8-bit rows to an even
  // count (5 gives 6). A 24-bit row counts four bytes per pixel like a 32-bit one, although its
  // packed form leaves the first byte out.
  switch (depth) {
    case 1: return (w + 15) / 16 * 2;
    case 8: return (w + 1) & ~1;
    case 16: return w * 2;
    default: return w * 4;
  }
}

// The order is top, left, bottom, right, so height comes before width.
void WriteRect(UFFileRec* out) {
  WriteInt(out, 0);
  WriteInt(out, 0);
  WriteInt(out, FrameHeight());
  WriteInt(out, FrameWidth());
}

void WritePixMap(UFFileRec* out, std::int32_t depth) {
  const bool direct = depth >= 16;
  WriteInt(out, RowBytes(depth) | 0x8000);
  WriteRect(out);
  WriteInt(out, 0);                                  // version
  // This has to agree with how rows are packed: type 3 goes with the 16-bit units of WritePict16,
  // type 4 with the separate byte planes of DirectRow.
  WriteInt(out, direct ? (depth == 16 ? 3 : 4) : 0);  // pack type
  WriteLong(out, 0);                                 // pack size
  WriteUnsignedLong(out, kResolution72);
  WriteUnsignedLong(out, kResolution72);
  WriteInt(out, direct ? 16 : 0);  // pixel type
  WriteInt(out, direct ? (depth == 16 ? 16 : 32) : depth);
  // The component count separates 24 from 32 bits, since both declare a pixel size of 32.
  WriteInt(out, direct ? (depth == 32 ? 4 : 3) : 1);
  WriteInt(out, direct ? (depth == 16 ? 5 : 8) : depth);
  WriteLong(out, 0);
  WriteLong(out, 0);
  WriteLong(out, 0);
}

void WriteColourTable(UFFileRec* out, std::int32_t depth) {
  WriteLong(out, 0);
  WriteInt(out, 0);
  if (depth == 8) {
    // The count field holds the number of entries less one, here and in the two-entry table below.
    WriteInt(out, 255);
    for (std::int32_t i = 0; i < 256; ++i) {
      WriteInt(out, i);
      // The ramp runs from white at index 0 to black at 255, which is why WritePict8 stores 255
      // minus the grey. Multiplying by 257 spreads 8 bits over 16: 255 * 257 = 65535.
      const std::int32_t c = (255 - i) * 257;
      WriteInt(out, c);
      WriteInt(out, c);
      WriteInt(out, c);
    }
  } else {
    WriteInt(out, 1);
    const std::int32_t entries[2][4] = {{0, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 0, 0, 0}};
    for (const auto& e : entries)
      for (std::int32_t v : e) WriteInt(out, v);
  }
}

// One row of the picture: `bytes` unpacked bytes (exactly the row bytes),
// packed as 8-bit units, or as 16-bit units when `units16`, with planes
// flushed separately at each multiple of `plane` bytes.
void PutRow(UFFileRec* out, std::int32_t rowBytes, const std::vector<unsigned char>& bytes, bool units16,
            std::size_t plane) {
  // Such a row carries no byte count at all.
  if (rowBytes < kUnpackedBelow) {
    WriteBlock(out, bytes.data(), bytes.size());
    return;
  }
  const bool shortCount = rowBytes <= kShortCountUpTo;
  // The packed size is known only after encoding, so a zero holds its place and is overwritten at
  // this position afterwards.
  const std::int64_t countAt = GetOutFilePos(out);
  if (shortCount) WriteByte(out, 0);
  else WriteInt(out, 0);
  if (units16) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      RLPackByteEncode16Bit(out, std::uint32_t(bytes[i]) << 8 | bytes[i + 1], 1);
    RLPackByteEncode16Bit(out, 0, 0);
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      RLPackByteEncode8Bit(out, bytes[i], 1);
      // Ending the run at each plane boundary keeps a run of equal bytes from spanning two colour
      // planes.
      if ((i + 1) % plane == 0) RLPackByteEncode8Bit(out, 0, 0);
    }
    RLPackByteEncode8Bit(out, 0, 0);
  }
  // The count leaves out its own field: starting at 1000 and ending at 1041, a one-byte count
  // gives 40 and a two-byte count 39.
  const std::int64_t packed = GetOutFilePos(out) - countAt - (shortCount ? 1 : 2);
  if (shortCount) InsertByte(out, static_cast<std::uint32_t>(packed), countAt);
  else InsertInt(out, static_cast<std::int32_t>(packed), countAt);
}

// An inverted band counts as empty instead of giving a negative width.
std::int32_t Width(const LRect& band) { return std::max(band.right - band.left, 0); }

// The band loop: each frame row becomes one row of the picture; rows of the
// other field come back from "Field.temp" in the second field.
template <class RowFn, class FieldFn>
void Band(UFFileRec* file, unsigned char** rows, const LRect& band, bool showProgress, const char* title, RowFn row,
          FieldFn fieldRow) {
  if (!gPictOpen) return;
  {
    // The inner block ends the status object's life before the preview rows are sent.
    BandStatus status(title, band, showProgress);
    for (std::int32_t r = band.top; r < band.bottom && !UEAborted(); ++r) {
      status.Row(r - band.top);
      // Checked again because the abort state may change during the status update, and no row
      // should be written after that.
      if (UEAborted()) break;
      // In the first pass the other field's rows are skipped. In the second they are read back in
      // sequence, so bands must arrive from top to bottom for both the field file and the picture
      // to stay in step.
      if (OtherFieldRow(r)) {
        if (SecondFieldPass()) fieldRow(file);
      } else {
        row(file, rows[r - band.top]);
      }
    }
  }
  // Sent after the loop because row callbacks can change the pixels in place, as WritePict8 does
  // with its greys; the preview then shows the converted rows.
  if (PreviewShown() && !UEAborted()) SendPreviewRows(rows, band.top, band.bottom);
}

// A direct row: packed as planes of the pixels' bytes (red, green, blue;
// alpha first at 32 bits); a row too short to pack is the pixels as they
// lie in a pixel map, four bytes each (the first unused at 24 bits).
void DirectRow(UFFileRec* out, const unsigned char* pixels, std::int32_t width, std::int32_t depth) {
  const std::int32_t rowBytes = RowBytes(depth);
  std::vector<unsigned char> bytes;
  // At four bytes per pixel, this is the case for a width of 1.
  if (rowBytes < kUnpackedBelow) {
    for (std::int32_t j = 0; j < width; ++j)
      for (std::int32_t c = 0; c < 4; ++c) bytes.push_back(c == 0 && depth == 24 ? 0 : pixels[4 * j + c]);
    PutRow(out, rowBytes, bytes, false, bytes.size());
    return;
  }
  // Collects one whole channel before the next, starting at 1 for 24 bits to leave out the first
  // byte. Two 24-bit pixels become R0 R1 G0 G1 B0 B1, with a plane length of 2.
  for (std::int32_t c = depth == 32 ? 0 : 1; c < 4; ++c)
    for (std::int32_t j = 0; j < width; ++j) bytes.push_back(pixels[4 * j + c]);
  PutRow(out, rowBytes, bytes, false, static_cast<std::size_t>(width));
}

}  // namespace

void OpenOutputPict(UFFileRec* file) {
  gPictOpen = false;
  if (UEAborted()) return;
  // The field file is opened before the output is created, so a failure here leaves no new picture
  // behind.
  if (SecondFieldPass() && !OpenInFile(gJob.fieldFile)) return;
  if (!CreateOutFile(file, Atlas::MakeFourCC("ttxt"), Atlas::MakeFourCC("PICT"))) return;
  gPictOpen = true;
  const std::int32_t depth = OutputDepth();
  WriteBlank(file, kBlankHeader);
  WriteInt(file, 0);  // the picture's size, set at the close
  WriteRect(file);
  WriteInt(file, 0x0011);
  WriteInt(file, 0x02FF);
  WriteInt(file, 0x0C00);
  gOutput.FrameStart = GetOutFilePos(file);
  WriteLong(file, -1);  // the header's version; stays -1
  // Unlike WriteRect, these go left, top, right, bottom, each as 16.16 fixed point, so a width of
  // 640 is written as 640 << 16.
  for (std::int32_t v : {0, 0, FrameWidth(), FrameHeight()}) WriteLong(file, v << 16);
  WriteLong(file, 0);
  WriteInt(file, 0x0001);
  // The clip region's size in bytes: this two-byte field plus the eight-byte rectangle that
  // follows.
  WriteInt(file, 10);
  WriteRect(file);
  // Direct pixels use another opcode, have an extra long before the pixel map and carry no colour
  // table. Rows of 8 and 1 bits are indices and need the table.
  if (depth >= 16) {
    WriteInt(file, 0x009A);
    WriteLong(file, 0x000000FF);
    WritePixMap(file, depth);
  } else {
    WriteInt(file, 0x0098);
    WritePixMap(file, depth);
    WriteColourTable(file, depth);
  }
  // Source and destination rectangles are the same, so the picture is drawn unscaled.
  WriteRect(file);
  WriteRect(file);
  WriteInt(file, 64);
  gOutput.MonoCarry = 0;
}

void WritePict1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress) {
  // bytes covers just the pixels and rowBytes includes the padding: width 17 needs 3 bytes of
  // pixels in a 4-byte row.
  const std::int32_t width = Width(*band), bytes = (width + 7) / 8, rowBytes = RowBytes(1);
  const std::int32_t grey = BackgroundGrey();
  std::vector<unsigned char> row(static_cast<std::size_t>(std::max(rowBytes, bytes)), 0);
  Band(
      file, rows, *band, showProgress, "Writing Pict",
      [&](UFFileRec* out, unsigned char* pixels) {
        // The buffer is reused from row to row, so clearing it keeps the padding bytes at zero.
        std::fill(row.begin(), row.end(), 0);
        PackOneBitRow(pixels, width, grey, row.data());
        PutRow(out, rowBytes, row, false, row.size());
      },
      [&](UFFileRec* out) {
        std::fill(row.begin(), row.end(), 0);
        // The field file holds rows without padding, so only the pixel bytes are read; reading
        // rowBytes would run into the next row.
        for (std::int32_t k = 0; k < bytes; ++k) row[static_cast<std::size_t>(k)] = static_cast<unsigned char>(RLRead8Bit(gJob.fieldFile));
        PutRow(out, rowBytes, row, false, row.size());
      });
}

void WritePict8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band), rowBytes = RowBytes(8), grey = BackgroundGrey();
  std::vector<unsigned char> row(static_cast<std::size_t>(std::max(rowBytes, width)), 0);
  Band(
      file, rows, *band, showProgress, "Writing Pict",
      [&](UFFileRec* out, unsigned char* pixels) {
        std::fill(row.begin(), row.end(), 0);
        for (std::int32_t j = 0; j < width; ++j) {
          // Without content the pixels are not read, and the row becomes the flat background grey.
          if (!hasContent) {
            row[static_cast<std::size_t>(j)] = static_cast<unsigned char>(255 - grey);
            continue;
          }
          unsigned char* p = pixels + 4 * j;
          const std::int32_t L = GreyOf(p, grey);
          const std::uint32_t g = GreyPixel(L);
          // The grey goes back into the pixel buffer so that the preview matches the file.
          std::memcpy(p, &g, 4);
          row[static_cast<std::size_t>(j)] = static_cast<unsigned char>(255 - L);
        }
        // The flat row above never touched the pixel buffer, so it is filled here, but only if a
        // preview will read it.
        if (!hasContent && PreviewShown())
          FillMemoryBlock(pixels, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(GreyPixel(grey)));
        PutRow(out, rowBytes, row, false, row.size());
      },
      [&](UFFileRec* out) {
        std::fill(row.begin(), row.end(), 0);
        for (std::int32_t j = 0; j < width; ++j) row[static_cast<std::size_t>(j)] = static_cast<unsigned char>(RLRead8Bit(gJob.fieldFile));
        PutRow(out, rowBytes, row, false, row.size());
      });
}

void WritePict16(UFFileRec* file, unsigned char** rows, const LRect* band, bool, bool showProgress) {
  const std::int32_t width = Width(*band), rowBytes = RowBytes(16);
  const std::uint32_t background = BackgroundPixel();
  // Seeded once for each call, not for each row, so each band starts again from the same
  // expression.
  std::uint32_t state = DitherSeed() + 13;
  std::vector<unsigned char> row(static_cast<std::size_t>(std::max(rowBytes, 2 * width)), 0);
  auto put = [&](std::int32_t j, std::uint32_t v) {
    // High byte first, the order in which PutRow joins byte pairs into 16-bit units; rows too
    // short to pack are written in this order directly.
    row[static_cast<std::size_t>(2 * j)] = static_cast<unsigned char>(v >> 8);
    row[static_cast<std::size_t>(2 * j + 1)] = static_cast<unsigned char>(v);
  };
  Band(
      file, rows, *band, showProgress, "Writing Image",
      [&](UFFileRec* out, unsigned char* pixels) {
        StripAlpha(pixels, background, width);
        for (std::int32_t j = 0; j < width; ++j) put(j, Pixel16(pixels + 4 * j, state));
        PutRow(out, rowBytes, row, true, row.size());
      },
      [&](UFFileRec* out) {
        for (std::int32_t j = 0; j < width; ++j) put(j, RLRead16Bit(gJob.fieldFile));
        PutRow(out, rowBytes, row, true, row.size());
      });
}

void WritePict24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  std::vector<std::uint32_t> field(static_cast<std::size_t>(width));
  Band(
      file, rows, *band, showProgress, "Writing Image",
      [&](UFFileRec* out, unsigned char* pixels) {
        // Without content the buffer is overwritten with the background first, so whatever it held
        // before does not reach the file.
        if (!hasContent) FillMemoryBlock(pixels, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
        StripAlpha(pixels, background, width);
        DirectRow(out, pixels, width, 24);
      },
      [&](UFFileRec* out) {
        for (std::uint32_t& w : field) w = RLReadRGB(gJob.fieldFile);
        DirectRow(out, reinterpret_cast<unsigned char*>(field.data()), width, 24);
      });
}

void WritePict32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  const bool preview = PreviewShown();
  std::vector<std::uint32_t> field(static_cast<std::size_t>(width));
  Band(
      file, rows, *band, showProgress, "Writing Image",
      [&](UFFileRec* out, unsigned char* pixels) {
        // Empty rows are zero in all four channels, alpha included, where WritePict24 uses the
        // background colour.
        if (!hasContent) FillMemoryBlock(pixels, static_cast<std::uint64_t>(width), 0);
        DirectRow(out, pixels, width, 32);
        // Must follow DirectRow: the file keeps the alpha, and only the preview gets the pixels
        // laid over the background.
        if (preview) StripAlpha(pixels, background, width);
      },
      [&](UFFileRec* out) {
        for (std::uint32_t& w : field) w = RLReadARGB(gJob.fieldFile);
        DirectRow(out, reinterpret_cast<unsigned char*>(field.data()), width, 32);
      });
}

void CloseOutputPict(UFFileRec* file) {
  if (!gPictOpen) return;
  gPictOpen = false;
  if (!UEAborted()) {
    // Pads an odd position with a zero byte so that the closing opcode starts on an even offset.
    if (GetOutFilePos(file) % 2 != 0) WriteByte(file, 0);
    WriteInt(file, 0x00FF);
    // Counted from the size field onwards, without the blank header. A length of 0x10400 is stored
    // as 0x0400.
    const std::int64_t length = GetOutFilePos(file) - kBlankHeader;
    // The low 16 bits of the length; the version field at the header stays -1.
    InsertInt(file, static_cast<std::int32_t>(length & 0xFFFF), kBlankHeader);
  }
  // Tested again because writing the end of the picture can itself fail; an incomplete file is
  // deleted and not counted.
  if (UEAborted()) {
    DeleteOutFile(file);
    return;
  }
  // The position has to be read while the file is still open.
  const std::int64_t bytes = GetOutFilePos(file);
  CloseOutFile(file);
  // A failure while closing also leaves the frame count and the job's byte total unchanged.
  if (UEAborted()) return;
  ++gOutput.FramesInFile;
  gOutput.jobBytes += bytes;
  StampOutput(file, gOutput.FramesInFile);
}
