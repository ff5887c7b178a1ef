// The band loop of the single-file writers and the end of their files.
#include <cstring>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/PNG/ImageFileOutput.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

// Reads pixels stored as alpha, red, green, blue and moves alpha, when kept, to the end. The bytes
// 255, 10, 20, 30 become 10, 20, 30, 255 for kRGB and 30, 20, 10, 255 for kBGR.
void Convert(const unsigned char* row, std::int32_t width, bool alpha, FileRowOrder order, unsigned char* out) {
  for (std::int32_t j = 0; j < width; ++j, row += 4) {
    if (order == FileRowOrder::kRGB) {
      *out++ = row[1];
      *out++ = row[2];
      *out++ = row[3];
    } else {
      *out++ = row[3];
      *out++ = row[2];
      *out++ = row[1];
    }
    if (alpha) *out++ = row[0];
  }
}

}  // namespace

bool WriteFileRows(unsigned char** rows, const LRect& band, bool hasContent, bool showProgress, FileRowOrder order,
                   const FileRowSink& sink) {
  const bool alpha = OutputDepth() == 32;
  const std::int32_t width = band.right - band.left;
  // A negative width counts as zero; cast to unsigned as it stands, it would wrap to a huge row
  // size.
  const std::uint64_t bytes = std::uint64_t(width > 0 ? width : 0) * (alpha ? 4 : 3);
  // Rows are converted a chunk at a time, so that the sink can look at a
  // chunk's file rows together before they are emitted one by one.
  constexpr std::int32_t kChunkRows = 64;
  // An empty row still asks for one byte, so that a null result can only mean a failed allocation.
  auto* lines = static_cast<unsigned char*>(AllocateMemoryBlock(bytes ? bytes * kChunkRows : 1));
  if (!lines) {
    UEMemoryError(0, -1, static_cast<std::int64_t>(bytes * kChunkRows), nullptr);
    return false;
  }
  const std::uint32_t background = BackgroundPixel();
  const bool preview = PreviewShown();
  unsigned char emptyPixel[4] = {0, 0, 0, 0};
  if (!alpha) std::memcpy(emptyPixel, &background, 4);
  {
    BandStatus status("Writing Image", band, showProgress);
    bool content[kChunkRows];
    bool stopped = false;
    for (std::int32_t first = band.top; first < band.bottom && !stopped && !UEAborted();) {
      std::int32_t count = 0;
      for (std::int32_t r = first; r < band.bottom && count < kChunkRows && !UEAborted(); ++r, ++count) {
        status.Row(r - band.top);
        if (UEAborted()) break;
        unsigned char* row = rows[r - band.top];
        unsigned char* line = lines + bytes * std::uint64_t(count);
        content[count] = hasContent;
        // This test comes before `hasContent`: a band without content of its own still carries the
        // first field's rows. They are read from one stream in sequence, so rows must be visited
        // top to bottom and each read to its full width.
        if (OtherFieldRow(r) && SecondFieldPass()) {
          // Single-file formats are written in the second field only.
          UFFileRec* field = gJob.fieldFile;
          for (std::int32_t j = 0; j < width; ++j) {
            const std::uint32_t v = alpha ? RLReadARGB(field) : RLReadRGB(field);
            std::memcpy(row + 4 * j, &v, 4);
          }
          Convert(row, width, alpha, order, line);
          content[count] = true;
        } else if (hasContent) {
          // Flattened in the frame row itself, so at depth 24 the preview below needs no second
          // pass.
          if (!alpha) StripAlpha(row, background, width);
          Convert(row, width, alpha, order, line);
        } else {
          for (std::int32_t j = 0; j < width; ++j) Convert(emptyPixel, 1, alpha, order, line + (alpha ? 4 : 3) * j);
        }
      }
      // An abort can leave the chunk partly filled; none of it reaches the sink.
      if (UEAborted()) break;
      if (sink.chunk) sink.chunk(sink.target, lines, count, std::size_t(bytes));
      for (std::int32_t k = 0; k < count; ++k) {
        if (UEAborted() || !sink.row(sink.target, lines + bytes * std::uint64_t(k))) {
          stopped = true;
          break;
        }
        // `rows` starts at the band's top: with band.top 100, first 164 and k 2, this is rows[66].
        unsigned char* row = rows[first + k - band.top];
        if (preview) {
          // Empty rows were converted from `emptyPixel` without touching the frame row, so the
          // preview's background is filled in here. Alpha is stripped only now because the file
          // row needed it.
          if (!content[k]) {
            FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
          } else if (alpha) {
            StripAlpha(row, background, width);
          }
        }
      }
      // A band of 150 rows goes out as chunks of 64, 64 and 22.
      first += count;
    }
  }
  ReleaseMemoryBlock(lines);
  if (preview && !UEAborted()) WriteThumbnail(rows, &band);
  // Only the abort flag decides the result, so a sink that returns false must have raised an error
  // for the caller to notice.
  return !UEAborted();
}

void FinishFrameFile(UFFileRec* file) {
  // Comes before the early return, so the field file goes even when no output file was opened.
  if (SecondFieldPass()) DeleteInFile(gJob.fieldFile);
  // Nothing was opened: whatever lies at the path is not this frame's.
  if (!file || !file->stream) return;
  if (UEAborted()) {
    DeleteOutFile(file);
    return;
  }
  // The position is the file's length, and must be read while the file is still open.
  const std::int64_t bytes = GetOutFilePos(file);
  CloseOutFile(file);
  // Closing can itself fail; such a file is neither counted nor stamped.
  if (UEAborted()) return;
  gOutput.jobBytes += bytes;
  ++gOutput.filesWritten;
  StampOutput(file, gOutput.filesWritten);
}
