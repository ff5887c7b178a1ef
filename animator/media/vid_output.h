#pragma once
// The writer of an image or movie file: the registry picks the engine by the
// locator's kind word (the movie engine writes every kind without an engine
// of its own).  Destroying the writer finishes a movie.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "animator/media/vid_engine.h"
#include "base/files/fs_locator.h"

class ImageBuffer;

namespace VideoImage {

class Vid_Output {
 public:
  // Raises Vid_ExceptionX when no engine is registered, or the engine's own
  // exception.  With dropAlpha, 32-bit images are written as 24-bit ones.
  explicit Vid_Output(const Atlas::FS_Locator& file, bool dropAlpha = false);
  Vid_Output(const Vid_Output&) = delete;
  Vid_Output& operator=(const Vid_Output&) = delete;
  virtual ~Vid_Output();

  virtual void SetBackgroundColor(const float bgra[4]);
  virtual void SetBackgroundColor(const std::uint8_t bgra[4]);
  // One frame from a whole 32-bit image; other images raise Vid_ExceptionX.
  virtual void WriteFrame(const ImageBuffer& image, float frameTime);
  virtual void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime);
  virtual void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep);
  virtual void EndWrite();

  Vid_Engine* Engine() const { return engine_.get(); }
  bool DropsAlpha() const { return dropAlpha_; }

 private:
  std::unique_ptr<Vid_Engine> engine_;
  bool dropAlpha_;
};

}  // namespace VideoImage
