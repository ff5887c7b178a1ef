// Frames added to a QuickTime movie that the renderer writes itself: each
// frame is one sample ('rle ' or 'raw ') written where the movie atom of the
// frames before it began, and a new movie atom behind it.
//
// An existing file is checked before it is opened for writing, so a file
// that is no movie of this frame's kind is never touched.  A frame that
// fails puts back the movie atom it wrote over, so the movie stays as it
// was; only a movie this frame created goes (and then nothing replaced
// what lay at the path).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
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
#include "renderer/services/quicktime/QTMovieFile.h"
#include "renderer/services/quicktime/QTSampleCoding.h"

namespace {

enum class MovieOpen { kNone, kRefused, kCreated, kExisting };

struct MovieFrame {
  QTMovieRecord record;
  MovieOpen open = MovieOpen::kNone;
  unsigned char head[8] = {};  // the file's first bytes before the frame
  bool raw = false;
};
MovieFrame gMovie;

bool Raw() { return gMovie.raw; }

void FillRecord() {
  QTMovieRecord& r = gMovie.record;
  ReleaseQTFrameTable(&r);
  ReleaseQTMovieAtom(&r);
  r = QTMovieRecord{};
  const double seconds = gRenderScene.camera.duration;
  const float duration = static_cast<float>(std::isfinite(seconds) && seconds > 0 ? seconds : 1.0 / 30);
  SetQTMovieTiming(&r, duration, gJob.startTime);
  r.width = gRenderScene.options.width;
  r.height = gRenderScene.options.height;
  r.depth = OutputDepth();
  r.codec = gMovie.raw ? kCodecRaw : kCodecRle;
  r.frameTableBytes = sizeof(QTFrameEntry);
  r.permanentAlloc = MovieAllocPerm;
  r.temporaryAlloc = MovieAllocTemp;
}

// Puts back what the failed frame wrote over: the first bytes and the movie
// atom at the end of the media data.  The abort flag is cleared for the
// writes and set again.
void RestoreMovie(UFFileRec* file) {
  const MovieFrame& m = gMovie;
  UESetAborted(false);
  UFOpenW(file);
  if (file->isOpen) {
    UFSetPos(file, 0);
    UFWrite(file, m.head, sizeof m.head);
    UFSetPos(file, gOutput.PreviousEnd);
    if (m.record.movieAtom) UFWrite(file, m.record.movieAtom, m.record.movieAtomBytes);
    UFSetSize(file, gOutput.PreviousEnd + m.record.movieAtomBytes);
    UFClose(file);
  }
  UESetAborted(true);
}

void EndFrame() {
  ReleaseQTFrameTable(&gMovie.record);
  ReleaseQTMovieAtom(&gMovie.record);
  gMovie.open = MovieOpen::kNone;
}

// The values of one frame row for the coder, by depth.
using Coder = void (*)(UFFileRec*, std::uint32_t, std::uint32_t, bool);

std::uint32_t Argb(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t NativeToArgb(std::uint32_t word) {
  unsigned char b[4];
  std::memcpy(b, &word, 4);
  return Argb(b);
}

std::int32_t Width(const LRect& band) { return std::max(band.right - band.left, 0); }

// The band loop: each frame row becomes one line; rows of the other field
// come back from "Field.temp" in the second field, unit by unit.
template <class RowFn, class FieldFn>
void Band(UFFileRec* file, unsigned char** rows, const LRect& band, bool showProgress, Coder code, RowFn row,
          FieldFn fieldRow) {
  {
    BandStatus status("Writing Image", band, showProgress);
    for (std::int32_t r = band.top; r < band.bottom && !UEAborted(); ++r) {
      status.Row(r - band.top);
      if (UEAborted()) break;
      if (OtherFieldRow(r)) {
        if (SecondFieldPass()) fieldRow(file);
      } else {
        row(file, rows[r - band.top]);
      }
      // Every line is ended, also one cut short, so the next starts clean.
      code(file, 0, 0, Raw());
    }
  }
  if (PreviewShown() && !UEAborted()) SendPreviewRows(rows, band.top, band.bottom);
}

}  // namespace

void OpenOutputQT(UFFileRec* file) {
  if (UEAborted()) return;
  gMovie.raw = ((gJob.header.flags >> 19) & 1) != 0;
  FillRecord();
  QTMovieRecord& r = gMovie.record;
  gMovie.open = MovieOpen::kRefused;
  if (SecondFieldPass() && !OpenInFile(gJob.fieldFile)) return;
  ResetQTMoviePixelCoders();
  std::uint32_t start = 0;
  if (UFCheck(file, 0, 0)) {
    // Read back before anything is written: a file that fails the check
    // keeps its bytes.
    UFOpenR(file);
    if (!file->isOpen) return;
    start = CheckQTMovieHeader(file, &r);
    UFSetPos(file, 0);
    if (start != 0) UFRead(file, gMovie.head, sizeof gMovie.head);
    UFClose(file);
    if (start == 0 || UEAborted()) return;
    // The sample goes where the movie atom began.  Should the job die
    // before the frame is done, the file is cut back there and the atom and
    // first bytes put back, as a failed frame does (RestoreMovie).
    const bool opened = AppendOutFile(file, start);
    if (!file->stream) return;
    gMovie.open = MovieOpen::kExisting;
    UFNoteAppendRestore(file->path, 0, gMovie.head, sizeof gMovie.head);
    if (r.movieAtom) UFNoteAppendRestore(file->path, start, r.movieAtom, r.movieAtomBytes);
    if (!opened) return;
  } else {
    if (!CreateOutFile(file, Atlas::MakeFourCC("TVOD"), Atlas::MakeFourCC("MooV"))) return;
    gMovie.open = MovieOpen::kCreated;
    WriteQTMovieStart(file);
    r.frameCount = 0;
    if (!AllocateFrameList(&r, 0, file)) return;
    start = 8;
  }
  gOutput.PreviousEnd = gOutput.FrameStart = start;
  if (!Raw()) WriteQTRleSampleHead(file, r.height);  // its length set at the close
  gOutput.MonoCarry = 0;
  gOutput.FramesInFile = r.frameCount + 1;
}

void WriteQT1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress) {
  const std::int32_t width = Width(*band), bytes = (width + 7) / 8;
  std::vector<unsigned char> packed(static_cast<std::size_t>(bytes));
  Band(
      file, rows, *band, showProgress, WriteQTMoviePixel1,
      [&](UFFileRec* out, unsigned char* row) {
        // The last byte's unused bits are 0 in a movie, whatever the background.
        PackOneBitRow(row, width, 255, packed.data());
        for (unsigned char b : packed) WriteQTMoviePixel1(out, b, 1, Raw());
      },
      [&](UFFileRec* out) {
        const std::uint32_t mask = width % 8 ? 0xFFu << (8 - width % 8) & 0xFF : 0xFF;
        for (std::int32_t k = 0; k < bytes; ++k) {
          std::uint32_t b = RLRead8Bit(gJob.fieldFile);
          if (k == bytes - 1) b &= mask;
          WriteQTMoviePixel1(out, b, 1, Raw());
        }
      });
}

void WriteQT8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band), grey = BackgroundGrey();
  Band(
      file, rows, *band, showProgress, WriteQTMoviePixel8,
      [&](UFFileRec* out, unsigned char* row) {
        if (!hasContent) {
          WriteQTMoviePixel8(out, static_cast<std::uint32_t>(255 - grey), static_cast<std::uint32_t>(width), Raw());
          if (PreviewShown()) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(GreyPixel(grey)));
          return;
        }
        for (std::int32_t j = 0; j < width; ++j) {
          unsigned char* p = row + 4 * j;
          const std::int32_t L = GreyOf(p, grey);
          const std::uint32_t g = GreyPixel(L);
          std::memcpy(p, &g, 4);
          WriteQTMoviePixel8(out, static_cast<std::uint32_t>(255 - L), 1, Raw());
        }
      },
      [&](UFFileRec* out) {
        for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel8(out, RLRead8Bit(gJob.fieldFile), 1, Raw());
      });
}

void WriteQT16(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  std::uint32_t state = DitherSeed() + 13;
  Band(
      file, rows, *band, showProgress, WriteQTMoviePixel16,
      [&](UFFileRec* out, unsigned char* row) {
        if (!hasContent) {
          unsigned char b[4];
          std::memcpy(b, &background, 4);
          for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel16(out, Pixel16(b, state), 1, Raw());
          if (PreviewShown()) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
          return;
        }
        StripAlpha(row, background, width);
        for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel16(out, Pixel16(row + 4 * j, state), 1, Raw());
      },
      [&](UFFileRec* out) {
        for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel16(out, RLRead16Bit(gJob.fieldFile), 1, Raw());
      });
}

void WriteQT24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  Band(
      file, rows, *band, showProgress, WriteQTMoviePixel24,
      [&](UFFileRec* out, unsigned char* row) {
        if (!hasContent) {
          WriteQTMoviePixel24(out, NativeToArgb(background), static_cast<std::uint32_t>(width), Raw());
          if (PreviewShown()) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
          return;
        }
        StripAlpha(row, background, width);
        for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel24(out, Argb(row + 4 * j), 1, Raw());
      },
      [&](UFFileRec* out) {
        for (std::int32_t j = 0; j < width; ++j)
          WriteQTMoviePixel24(out, NativeToArgb(RLReadRGB(gJob.fieldFile)), 1, Raw());
      });
}

void WriteQT32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  const std::int32_t width = Width(*band);
  const std::uint32_t background = BackgroundPixel();
  const bool preview = PreviewShown();
  Band(
      file, rows, *band, showProgress, WriteQTMoviePixel32,
      [&](UFFileRec* out, unsigned char* row) {
        if (!hasContent) {
          WriteQTMoviePixel32(out, 0, static_cast<std::uint32_t>(width), Raw());
          if (preview) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
          return;
        }
        for (std::int32_t j = 0; j < width; ++j) WriteQTMoviePixel32(out, Argb(row + 4 * j), 1, Raw());
        if (preview) StripAlpha(row, background, width);
      },
      [&](UFFileRec* out) {
        for (std::int32_t j = 0; j < width; ++j)
          WriteQTMoviePixel32(out, NativeToArgb(RLReadARGB(gJob.fieldFile)), 1, Raw());
      });
}

void CloseOutputQT(UFFileRec* file) {
  QTMovieRecord& r = gMovie.record;
  const MovieOpen open = gMovie.open;
  if (open == MovieOpen::kNone || open == MovieOpen::kRefused) {
    // Nothing was opened for writing: whatever lies at the path stays.
    EndFrame();
    return;
  }
  if (!UEAborted()) {
    std::int64_t end = 0;
    if (EndQTMovieSample(file, &r, gOutput.FrameStart, Raw(), &end)) {
      WriteQTMovieHeader(file, &r);
      const std::int64_t fileEnd = GetOutFilePos(file);
      // The movie atom ends the file, also where an unfinished movie was longer.
      if (open == MovieOpen::kExisting) SetOutFileSize(file, fileEnd);
      if (!UEAborted()) CloseOutFile(file);
      if (!UEAborted()) {
        gOutput.jobBytes += end - gOutput.PreviousEnd;
        gOutput.PreviousEnd = fileEnd;
        EndFrame();
        StampOutput(file, gOutput.FramesInFile);
        return;
      }
    }
  }
  // A failed frame.  A movie this frame started goes with it (nothing it
  // would have replaced is touched); an existing movie gets back what the
  // frame wrote over.
  if (open == MovieOpen::kCreated || gJob.temporaryOutput) {
    DeleteOutFile(file);
  } else {
    if (file->stream) CutBackOutFile(file);
    RestoreMovie(file);
  }
  EndFrame();
}
