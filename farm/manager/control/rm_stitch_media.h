#pragma once
// What the stitcher asks of the image and movie engines: frames read row by
// row, images and movies written row by row, and the movie settings.  The
// program uses the suite's media library; tests put doubles in its place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"

class Rm_StitchInput {
 public:
  virtual ~Rm_StitchInput() = default;
  virtual std::int32_t FrameCount() = 0;
  virtual std::int32_t Width() = 0;
  virtual std::int32_t Height() = 0;
  virtual bool IsDynamic() = 0;
  virtual void SetOption(bool on) = 0;
  virtual void Background(std::uint8_t rgb[3]) = 0;
  // Frames count from 0 here.
  virtual void BeginRead(std::int32_t frame, std::int32_t width) = 0;
  virtual void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowBytes) = 0;
  virtual void EndRead() = 0;
};

class Rm_StitchOutput {
 public:
  // Destroying it finishes and closes the file.
  virtual ~Rm_StitchOutput() = default;
  virtual void SetBackground(const std::uint8_t rgb[3]) = 0;
  virtual void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) = 0;
  virtual void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowBytes) = 0;
  virtual void EndWrite() = 0;
};

class Rm_StitchMedia {
 public:
  virtual ~Rm_StitchMedia() = default;
  virtual std::unique_ptr<Rm_StitchInput> OpenInput(const Atlas::FS_Locator& file) = 0;
  // The writer of the locator's kind.
  virtual std::unique_ptr<Rm_StitchOutput> CreateOutput(const Atlas::FS_Locator& file) = 0;
  // The ten movie settings of a job record, in the record's order.
  virtual void SetMovieSettings(const std::array<std::uint32_t, 10>& words) = 0;
};

// The suite's image and movie engines.
std::unique_ptr<Rm_StitchMedia> Rm_EngineMedia();
