/*
 * Opens a movie file, answers questions about its video track and decodes single pictures into
 * 32-bit images. FWOpenMovie builds one handle holding the stream, the reader over it and the
 * track; the query functions read that track, and a null handle gives zero or an empty box. The
 * handle also keeps the last decoded picture, so drawing the same frame again needs no new decode.
 * The caller ends the handle with FWDisposeMovie.
 */
#include "framework/quicktime_services.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_reader.h"
#include "framework/draw/image_buffer.h"
#include "framework/path_string.h"

struct FWMovieFile {
  // The reader works on this stream. Members are destroyed in reverse order, so the stream has to
  // stay declared before the reader.
  std::unique_ptr<Atlas::Strm_FileStream> stream;
  std::unique_ptr<Atlas::Mov_Reader> reader;
  const Atlas::Mov_Track* track = nullptr;
  FWRect box;
  Atlas::Mov_Frame frame;  // the last picture decoded
  // The sample held in frame; all bits set means that no usable picture is held.
  std::uint32_t frameIndex = 0xFFFFFFFFu;
};

namespace {

bool started = false;

// A preview never needs more than a screenful of a picture.
Atlas::Mov_SizeLimits Limits() {
  Atlas::Mov_SizeLimits limits;
  // A side also has to fit the 16-bit sides of FWRect, which end at 32767.
  limits.maxSide = 16384;
  limits.maxPixels = std::int64_t(1) << 26;
  return limits;
}

}  // namespace

// The movie library is part of the program: the services are always there.
bool FWStartQuickTime() {
  started = true;
  return started;
}

void FWStopQuickTime() { started = false; }
bool FWQuickTimeStarted() { return started; }

FWQuickTimePort FWAttachQuickTimePort(FWWindow*) { return nullptr; }
void FWDetachQuickTimePort(FWWindow*) {}
FWQuickTimePort FWGetQuickTimePort(FWWindow*) { return nullptr; }
FWQuickTimeWorld FWMakeQuickTimeWorld(ImageBuffer*) { return nullptr; }
void FWDisposeQuickTimeWorld(FWQuickTimeWorld) {}

FWMovie FWOpenMovie(const Atlas::FS_Locator& file) {
  // Opening a FIFO (or a device) to read waits for a writer that may never come.
  if (!FWPathString(file.PathString().c_str()).IsRegularFile()) return nullptr;
  try {
    auto movie = std::make_unique<FWMovieFile>();
    movie->stream = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
    movie->reader = std::make_unique<Atlas::Mov_Reader>(*movie->stream);
    const Atlas::Mov_Track* track = movie->reader->VideoTrack();
    // Later calls rely on this: FWMovieFrameTime subtracts 1 from the sample count, which would
    // wrap at 0.
    if (!track || track->ReachableSamples() == 0 || track->timeScale == 0) return nullptr;
    const Atlas::Mov_SampleDescription& d = movie->reader->DescriptionOf(*track, 0);
    if (!Limits().Allows(d.width, d.height)) return nullptr;
    movie->track = track;
    movie->box = FWRect(0, 0, d.width, d.height);
    return movie.release();
  } catch (...) {
    // Missing, unreadable or no movie: no movie.
    return nullptr;
  }
}

void FWDisposeMovie(FWMovie movie) { delete movie; }

void MovieFrameOfFile(const Atlas::FS_Locator& file, FWRect& result) {
  FWMovie movie = FWOpenMovie(file);
  if (!movie) return;
  result = movie->box;
  FWDisposeMovie(movie);
}

FWRect FWMovieBox(FWMovie movie) { return movie ? movie->box : FWRect(); }

std::uint64_t FWMovieDuration(FWMovie movie) {
  if (!movie) return 0;
  std::uint64_t total = 0;
  for (const auto& [count, duration] : movie->track->durations) total += std::uint64_t(count) * duration;
  return total;
}

std::uint32_t FWMovieTimeScale(FWMovie movie) { return movie ? movie->track->timeScale : 0; }

std::uint32_t FWMovieFrameAt(FWMovie movie, std::uint64_t time) {
  return movie ? Atlas::Mov_SampleAtTime(*movie->track, time) : 0;
}

std::uint32_t FWMovieFrameCount(FWMovie movie) { return movie ? movie->track->ReachableSamples() : 0; }

std::uint64_t FWMovieFrameTime(FWMovie movie, std::uint32_t frame) {
  if (!movie) return 0;
  frame = std::min(frame, FWMovieFrameCount(movie) - 1);
  std::uint64_t t = 0;
  // Each entry is a run of frames of equal duration. With runs (3, 10) and (2, 20), frame 4 skips
  // the first run (t = 30, frame = 1) and starts at 30 + 20 = 50.
  for (const auto& [count, duration] : movie->track->durations) {
    if (frame < count) return t + std::uint64_t(frame) * duration;
    t += std::uint64_t(count) * duration;
    frame -= count;
  }
  return t;
}

bool FWMovieDecodeInto(FWMovie movie, std::uint64_t time, ImageBuffer& image) {
  if (!movie || image.GetDepth() != 32 || !image.HasPixels()) return false;
  try {
    const std::uint32_t index = Atlas::Mov_SampleAtTime(*movie->track, time);
    if (index != movie->frameIndex) {
      // Cleared before decoding: if the decoder throws halfway, the damaged picture is not taken
      // for a valid one, and the next call decodes again.
      movie->frameIndex = 0xFFFFFFFFu;
      Atlas::Mov_DecodeFrameAt(*movie->reader, *movie->track, time, Limits(), movie->frame);
      movie->frameIndex = index;
    }
  } catch (...) {
    return false;
  }
  // Nearest picture pixel for each image pixel.
  const Atlas::Mov_Frame& f = movie->frame;
  const int w = image.Width(), h = image.Height();
  if (f.width < 1 || f.height < 1) return false;
  for (int y = 0; y < h; ++y) {
    // The 64-bit product cannot overflow. For a picture 400 high in an image 100 high, row 50
    // reads picture row 50 * 400 / 100 = 200.
    const std::uint32_t* from = f.Row(std::int32_t(std::int64_t(y) * f.height / h));
    std::uint32_t* to = image.Row32(y);
    for (int x = 0; x < w; ++x) to[x] = from[std::int64_t(x) * f.width / w];
  }
  return true;
}
