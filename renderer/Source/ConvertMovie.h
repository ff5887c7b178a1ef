#pragma once
// The converted frames as a movie the renderer writes itself: one 'raw ' or
// 'rle ' sample of palette indexes per frame, the palette as the movie's
// colour table.  The caller creates and closes the output file; errors are
// reported and set the abort flag.
#include <cstdint>

#include "renderer/services/quicktime/QTMovieFile.h"

struct ConvertPalette;
struct UFFileRec;

class ConvertMovie {
 public:
  ConvertMovie() = default;
  ~ConvertMovie();
  ConvertMovie(const ConvertMovie&) = delete;
  ConvertMovie& operator=(const ConvertMovie&) = delete;

  // Starts the movie in the created output: false after an error (a frame
  // duration that is not positive, no memory for the frame table).
  bool Begin(UFFileRec* out, const ConvertPalette& palette, std::int32_t width, std::int32_t height,
             std::int32_t frames, bool raw, const UFFileRec* file);
  void BeginFrame();
  // A run of one index inside a row, and the end of each row.
  void Put(std::uint32_t index, std::uint32_t count);
  void EndRow();
  void EndFrame();
  // The movie atom behind the last sample.
  void Finish();

 private:
  UFFileRec* out_ = nullptr;
  QTMovieRecord record_;
  unsigned char colours_[256 * 4] = {};
  std::int64_t frameStart_ = 0;
  bool raw_ = false;
};
