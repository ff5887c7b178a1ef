/*
 * Streams frames of palette indexes into an already created output file and ends them with the
 * movie header. Begin fills one movie record from the job's timing, the size and the palette, then
 * writes the start of the file. After that each frame runs BeginFrame, Put and EndRow row by row,
 * then EndFrame, and Finish writes the header from the same record. The destructor releases what
 * the record holds, also after a Begin that failed.
 */
#include "renderer/Source/ConvertMovie.h"

#include <cmath>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/ConvertImage.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTSampleCoding.h"

ConvertMovie::~ConvertMovie() {
  ReleaseQTFrameTable(&record_);
  ReleaseQTMovieAtom(&record_);
}

bool ConvertMovie::Begin(UFFileRec* out, const ConvertPalette& palette, std::int32_t width, std::int32_t height,
                         std::int32_t frames, bool raw, const UFFileRec* file) {
  const double seconds = gJob.frameDuration;
  // The time scale divides by the frame duration: none, or one the scale
  // cannot hold, is refused before anything is written.
  if (!(std::isfinite(seconds) && seconds > 0 && 100.0 / seconds < 4294967295.0)) {
    UEInternalError(kConvertTag, kConvertFrameRate, 0, file);
    return false;
  }
  out_ = out;
  raw_ = raw;
  QTMovieRecord& r = record_;
  const float duration = static_cast<float>(seconds);
  SetQTMovieTiming(&r, duration, gJob.startTime);
  r.width = width;
  r.height = height;
  r.depth = -8;
  r.codec = raw ? kCodecRaw : kCodecRle;
  for (int i = 0; i < 256; ++i) {
    // Four bytes an entry, the first zero: entry 5 fills bytes 20 to 23 with 0 and its three
    // channels.
    colours_[4 * i] = 0;
    for (int c = 0; c < 3; ++c) colours_[4 * i + 1 + c] = palette.rgb[i][c];
  }
  // The record points into this object, so the object must stay in place while the record is used.
  r.colourTable = colours_;
  r.permanentAlloc = MovieAllocPerm;
  r.temporaryAlloc = MovieAllocTemp;
  r.frameTable = static_cast<QTFrameEntry*>(MovieAllocPerm(sizeof(QTFrameEntry) * std::uint64_t(frames)));
  if (!r.frameTable) {
    UEMemoryError(kConvertTag, 11, std::int64_t(sizeof(QTFrameEntry)) * frames, file);
    return false;
  }
  r.frameTableBytes = sizeof(QTFrameEntry) * std::uint64_t(frames);
  WriteQTMovieStart(out);
  ResetQTMoviePixelCoders();
  return !UEAborted();
}

void ConvertMovie::BeginFrame() {
  frameStart_ = GetOutFilePos(out_);
  if (!raw_) WriteQTRleSampleHead(out_, record_.height);  // its length set at its end
}

void ConvertMovie::Put(std::uint32_t index, std::uint32_t count) { WriteQTMoviePixel8(out_, index, count, raw_); }

// A zero index with a zero count marks the row's end, so Put(0, 0) would end a row too.
void ConvertMovie::EndRow() { WriteQTMoviePixel8(out_, 0, 0, raw_); }

void ConvertMovie::EndFrame() {
  std::int64_t end = 0;
  EndQTMovieSample(out_, &record_, frameStart_, raw_, &end);
}

void ConvertMovie::Finish() {
  if (!UEAborted()) WriteQTMovieHeader(out_, &record_);
}
