// The suite's own image format: a 6-byte file header (format code 5 and the
// number of frames, big-endian) and frames one after another.  A frame is a
// 28-byte header, a colour block and its pixels as one run-length stream in
// the own packet convention, flushed after every band.
//
// A job's first frame replaces the file (written beside it, renamed over it
// when complete); its later frames are appended after the last whole frame,
// and a failed append is cut back, so the frames written before stay.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

constexpr std::int16_t kFormatCode = 5;
constexpr std::int64_t kFileHeaderBytes = 6;
constexpr std::int64_t kFrameHeaderBytes = 28;
constexpr std::int64_t kLengthField = 24;
constexpr std::int64_t kSmallestAppendable = 40;

bool DepthImage() { return gRenderScene.DepthOutput && gRenderScene.RenderKind != 1; }

// The file the band writers write: "Field.temp" in the first field.
UFFileRec* Target(UFFileRec* file) { return FirstFieldPass() ? gJob.fieldFile : file; }

// The end of the last whole frame of an own-format file this job wrote, and
// how many frames precede it; false when the frame starts a new file.  A
// frame cut short (a renderer killed while writing it) is not counted.
bool FindAppendPoint(UFFileRec* file, std::int64_t* end, std::uint32_t* frames) {
  if (!UFJobWrote(file) || !UFCheck(file, 0, 0)) return false;
  const std::int64_t size = UFGetSize(file);
  if (size <= kSmallestAppendable) return false;
  UFOpenR(file);
  if (!file->isOpen) return false;
  unsigned char header[kFileHeaderBytes];
  std::uint32_t whole = 0;
  std::int64_t pos = kFileHeaderBytes;
  if (UFRead(file, header, sizeof header) == sizeof header && Atlas::LoadBE16(header) == kFormatCode) {
    const std::uint32_t count = Atlas::LoadBE32(header + 2);
    unsigned char frame[kFrameHeaderBytes + 4];
    while (whole < count && pos + std::int64_t(sizeof frame) <= size && !UEAborted()) {
      UFSetPos(file, pos);
      if (UFRead(file, frame, sizeof frame) != sizeof frame) break;
      const std::int64_t colours = Atlas::LoadBE16(frame + kFrameHeaderBytes);
      const std::int64_t next = pos + kFrameHeaderBytes + 4 + 3 * colours + Atlas::LoadBE32(frame + kLengthField);
      if (next > size) break;
      pos = next;
      ++whole;
    }
  }
  UFClose(file);
  if (whole == 0 || UEAborted()) return false;
  *end = pos;
  *frames = whole;
  return true;
}

void WriteRect(UFFileRec* out) {
  const FrameOptions& o = gRenderScene.options;
  WriteInt(out, 0);
  WriteInt(out, 0);
  WriteInt(out, o.height);
  WriteInt(out, o.width);
}

void WriteFrameHeader(UFFileRec* out) {
  const bool depthImage = DepthImage();
  const std::int32_t depth = OutputDepth();
  gOutput.FrameStart = GetOutFilePos(out);
  WriteReal(out, static_cast<float>(gRenderScene.camera.time));
  WriteRect(out);
  WriteByte(out, depthImage ? 32 : depth == 32 ? 24 : static_cast<std::uint32_t>(depth));
  WriteByte(out, depthImage ? 2 : depth == 1 || depth == 8 ? 1 : 0);
  WriteRect(out);
  WriteByte(out, 1);
  WriteByte(out, depth == 32 && !depthImage ? 8 : 0);
  WriteLong(out, 0);  // the pixel data's length, set at the close

  const std::int32_t grey = BackgroundGrey();
  if (depthImage) {
    WriteInt(out, 4);
    WriteInt(out, 0);
    WriteReal(out, std::numeric_limits<float>::infinity());
    gOutput.DepthRangePos = GetOutFilePos(out);
    WriteReal(out, 0);
    WriteReal(out, -std::numeric_limits<float>::infinity());
    gOutput.DepthMin = 0;
    gOutput.DepthMax = -std::numeric_limits<float>::infinity();
  } else if (depth == 1) {
    WriteInt(out, 2);
    WriteInt(out, grey != 255 ? 1 : 0);
    const unsigned char table[6] = {255, 255, 255, 0, 0, 0};
    WriteBlock(out, table, sizeof table);
  } else if (depth == 8) {
    WriteInt(out, 256);
    WriteInt(out, 255 - grey);
    unsigned char table[768];
    for (int i = 0; i < 256; ++i) std::memset(table + 3 * i, 255 - i, 3);
    WriteBlock(out, table, sizeof table);
  } else {
    WriteInt(out, 1);
    WriteInt(out, 0);
    const ARGB& c = gRenderScene.background.colour;
    WriteByte(out, c.red);
    WriteByte(out, c.green);
    WriteByte(out, c.blue);
  }
  gOutput.DataStart = GetOutFilePos(out);
  gOutput.MonoCarry = 0;
}

std::uint32_t Word(const unsigned char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

using Encoder = void (*)(UFFileRec*, std::uint32_t, std::uint32_t);
using Reader = std::uint32_t (*)(UFFileRec*);

// The band loop of the writers, each with its packet encoder and the reader
// of the same units: rows of the other field are skipped in the first field
// and copied unit by unit from "Field.temp" in the second; the others go to
// `row`.  The band's packets end with it; the preview gets its rows.
template <class RowFn>
void Band(UFFileRec* file, unsigned char** rows, const LRect& band, bool showProgress, Encoder encode, Reader read,
          std::int32_t unitsPerRow, RowFn row) {
  UFFileRec* out = Target(file);
  {
    BandStatus status("Writing Image", band, showProgress);
    for (std::int32_t r = band.top; r < band.bottom && !UEAborted(); ++r) {
      status.Row(r - band.top);
      if (UEAborted()) break;
      if (OtherFieldRow(r)) {
        if (SecondFieldPass())
          for (std::int32_t k = 0; k < unitsPerRow; ++k) encode(out, read(gJob.fieldFile), 1);
        continue;
      }
      row(out, rows[r - band.top]);
    }
    if (!UEAborted()) encode(out, 0, 0);
  }
  if (PreviewShown() && !UEAborted()) SendPreviewRows(rows, band.top, band.bottom);
}

// A row of a band without content: `value` in every column; the preview
// shows `shown` there.
void EmptyRow(UFFileRec* out, unsigned char* row, Encoder encode, std::uint32_t value, std::int32_t width,
              std::uint32_t shown) {
  encode(out, value, static_cast<std::uint32_t>(width));
  if (PreviewShown()) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(shown));
}

std::int32_t Width(const LRect& band) { return std::max(band.right - band.left, 0); }

}  // namespace

void OpenOutputImage(UFFileRec* file) {
  if (UEAborted()) return;
  if (FirstFieldPass() || SecondFieldPass()) {
    if (!gJob.fieldFile) {
      UEInternalError(kOutputTag, 2, 0, file);
      return;
    }
  }
  if (FirstFieldPass()) {
    CreateOutFile(gJob.fieldFile, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("TWDT"));
    return;
  }
  if (SecondFieldPass() && !OpenInFile(gJob.fieldFile)) return;
  gOutput.PreviousEnd = 0;
  gOutput.FramesInFile = 1;
  std::int64_t end = 0;
  std::uint32_t frames = 0;
  if (FindAppendPoint(file, &end, &frames)) {
    if (!AppendOutFile(file, end)) return;
    gOutput.PreviousEnd = end;
    gOutput.FramesInFile = frames + 1;
  } else {
    const std::uint32_t creator = Atlas::MakeFourCC(gJob.temporaryOutput ? "TWAR" : "TWAM");
    if (!CreateOutFile(file, creator, Atlas::MakeFourCC("TWDI"))) return;
    WriteInt(file, kFormatCode);
    WriteLong(file, 1);
  }
  WriteFrameHeader(file);
}

void WriteImage1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress) {
  const std::int32_t width = Width(*band), grey = BackgroundGrey();
  std::vector<unsigned char> bytes(static_cast<std::size_t>((width + 7) / 8));
  Band(file, rows, *band, showProgress, RLEncode8Bit, RLRead8Bit, (width + 7) / 8,
       [&](UFFileRec* out, unsigned char* row) {
         const std::int32_t n = PackOneBitRow(row, width, grey, bytes.data());
         for (std::int32_t k = 0; k < n; ++k) RLEncode8Bit(out, bytes[static_cast<std::size_t>(k)], 1);
       });
}

void WriteImage8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band), grey = BackgroundGrey();
  Band(file, rows, *band, showProgress, RLEncode8Bit, RLRead8Bit, width, [&](UFFileRec* out, unsigned char* row) {
    if (!hasContent) return EmptyRow(out, row, RLEncode8Bit, static_cast<std::uint32_t>(255 - grey), width, GreyPixel(grey));
    for (std::int32_t j = 0; j < width; ++j) {
      unsigned char* p = row + 4 * j;
      const std::int32_t L = GreyOf(p, grey);
      const std::uint32_t g = GreyPixel(L);
      std::memcpy(p, &g, 4);
      RLEncode8Bit(out, static_cast<std::uint32_t>(255 - L), 1);
    }
  });
}

void WriteImage16(UFFileRec* file, unsigned char** rows, const LRect* band, bool, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  std::uint32_t state = DitherSeed() + 13;
  Band(file, rows, *band, showProgress, RLEncode16Bit, RLRead16Bit, width, [&](UFFileRec* out, unsigned char* row) {
    StripAlpha(row, background, width);
    for (std::int32_t j = 0; j < width; ++j) RLEncode16Bit(out, Pixel16(row + 4 * j, state), 1);
  });
}

void WriteImage24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  Band(file, rows, *band, showProgress, RLEncodeRGB, RLReadRGB, width, [&](UFFileRec* out, unsigned char* row) {
    if (!hasContent) return EmptyRow(out, row, RLEncodeRGB, background, width, background);
    StripAlpha(row, background, width);
    for (std::int32_t j = 0; j < width; ++j) RLEncodeRGB(out, Word(row + 4 * j), 1);
  });
}

void WriteImage32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  const bool preview = PreviewShown();
  Band(file, rows, *band, showProgress, RLEncodeARGB, RLReadARGB, width, [&](UFFileRec* out, unsigned char* row) {
    if (!hasContent) return EmptyRow(out, row, RLEncodeARGB, 0, width, background);
    for (std::int32_t j = 0; j < width; ++j) RLEncodeARGB(out, Word(row + 4 * j), 1);
    if (preview) StripAlpha(row, background, width);
  });
}

void WriteImageZBuffer(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const bool preview = PreviewShown();
  Band(file, rows, *band, showProgress, RLEncode32Bit, RLRead32Bit, width, [&](UFFileRec* out, unsigned char* row) {
    if (!hasContent) {
      EmptyRow(out, row, RLEncode32Bit, 0, width, 0);
    } else {
      for (std::int32_t j = 0; j < width; ++j) RLEncode32Bit(out, Word(row + 4 * j), 1);
    }
    if (preview) DepthRowToGrey(row, width, gOutput.DepthMin, gOutput.DepthMax);
  });
}

void CloseOutputImage(UFFileRec* file) {
  if (FirstFieldPass()) {
    if (UEAborted()) {
      DeleteOutFile(gJob.fieldFile);
    } else {
      CloseOutFile(gJob.fieldFile);
    }
    return;
  }
  // Nothing was opened: whatever lies at the path is not this frame's.
  if (!file || !file->stream) return;
  if (!UEAborted()) {
    // The pixels reach the file before the header and the frame count say
    // the frame is there.
    FlushOutFile(file);
    const std::int64_t end = GetOutFilePos(file);
    // The frame's length field holds 32 bits: a frame past it is refused, not wrapped.
    if (!UEAborted() && end - gOutput.DataStart > 0xFFFFFFFFll)
      UEInternalError(kOutputTag, 6, static_cast<std::int32_t>((end - gOutput.DataStart) >> 32), file);
    InsertLong(file, static_cast<std::int32_t>(end - gOutput.DataStart), gOutput.FrameStart + kLengthField);
    if (DepthImage()) {
      InsertReal(file, gOutput.DepthMin, gOutput.DepthRangePos);
      InsertReal(file, gOutput.DepthMax, gOutput.DepthRangePos + 4);
    }
    InsertLong(file, static_cast<std::int32_t>(gOutput.FramesInFile), 2);
    if (!UEAborted()) {
      // A close that fails takes the frame back by itself.
      CloseOutFile(file);
      if (UEAborted()) return;
      gOutput.jobBytes += end - gOutput.PreviousEnd;
      gOutput.PreviousEnd = end;
      StampOutput(file, gOutput.FramesInFile);
      return;
    }
  }
  // A failed frame: an append is taken back, keeping the frames before it;
  // a new file is discarded (what lay at the path stays), and a temporary
  // file goes.
  if (gOutput.FramesInFile > 1 && !gJob.temporaryOutput) {
    CutBackOutFile(file);
  } else {
    DeleteOutFile(file);
  }
}
