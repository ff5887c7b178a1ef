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
                   bool (*emit)(void* target, const unsigned char* bytes), void* target) {
  const bool alpha = OutputDepth() == 32;
  const std::int32_t width = band.right - band.left;
  const std::uint64_t bytes = std::uint64_t(width > 0 ? width : 0) * (alpha ? 4 : 3);
  auto* line = static_cast<unsigned char*>(AllocateMemoryBlock(bytes ? bytes : 1));
  if (!line) {
    UEMemoryError(0, -1, static_cast<std::int64_t>(bytes), nullptr);
    return false;
  }
  const std::uint32_t background = BackgroundPixel();
  const bool preview = PreviewShown();
  unsigned char emptyPixel[4] = {0, 0, 0, 0};
  if (!alpha) std::memcpy(emptyPixel, &background, 4);
  {
    BandStatus status("Writing Image", band, showProgress);
    for (std::int32_t r = band.top; r < band.bottom && !UEAborted(); ++r) {
      status.Row(r - band.top);
      if (UEAborted()) break;
      unsigned char* row = rows[r - band.top];
      bool content = hasContent;
      if (OtherFieldRow(r) && SecondFieldPass()) {
        // Single-file formats are written in the second field only.
        UFFileRec* field = gJob.fieldFile;
        for (std::int32_t j = 0; j < width; ++j) {
          const std::uint32_t v = alpha ? RLReadARGB(field) : RLReadRGB(field);
          std::memcpy(row + 4 * j, &v, 4);
        }
        Convert(row, width, alpha, order, line);
        content = true;
      } else if (hasContent) {
        if (!alpha) StripAlpha(row, background, width);
        Convert(row, width, alpha, order, line);
      } else {
        // Every row without content is written afresh: the line may hold a field row.
        for (std::int32_t j = 0; j < width; ++j) Convert(emptyPixel, 1, alpha, order, line + (alpha ? 4 : 3) * j);
      }
      if (UEAborted() || !emit(target, line)) break;
      if (preview) {
        if (!content) {
          FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(background));
        } else if (alpha) {
          StripAlpha(row, background, width);
        }
      }
    }
  }
  ReleaseMemoryBlock(line);
  if (preview && !UEAborted()) WriteThumbnail(rows, &band);
  return !UEAborted();
}

void FinishFrameFile(UFFileRec* file) {
  if (SecondFieldPass()) DeleteInFile(gJob.fieldFile);
  // Nothing was opened: whatever lies at the path is not this frame's.
  if (!file || !file->stream) return;
  if (UEAborted()) {
    DeleteOutFile(file);
    return;
  }
  const std::int64_t bytes = GetOutFilePos(file);
  CloseOutFile(file);
  if (UEAborted()) return;
  gOutput.jobBytes += bytes;
  ++gOutput.filesWritten;
  StampOutput(file, gOutput.filesWritten);
}
