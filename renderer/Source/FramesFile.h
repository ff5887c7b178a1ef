#pragma once
// Frames files of the own image format as the sequence effects read them
// (frame blending and glow): the header checks, the per-depth row readers
// into 32-bit pixels (bytes alpha, red, green, blue), and the writing of the
// effect's one output frame.  Failures carry the module tag "MBLR".
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"

struct UFFileRec;

constexpr ModuleTag kBlurTag = Atlas::MakeFourCC("MBLR");

// One frame's layout.  Width, height and depth 0 are taken from the first
// frame read; once set, every later frame must match them.  The depth counts
// the alpha bits (24 + 8 gives 32).
struct FramesLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  // An 8-bit frame's colour table: value v stands for colours[v].  The own
  // format stores 255 - grey, so this is what turns a value into its grey.
  unsigned char colours[256][3] = {};
  std::int64_t nextFrame = 0;  // where the frame after this one begins
};

// Reads the file header and the first frame header up to its pixel rows;
// false after a report (the codes of the checks, with the offending value).
bool ReadHeader(UFFileRec* stream, std::int32_t* frameCount, FramesLayout* layout);
// Moves to the next frame and reads its header with the same checks; its
// size and depth must be the first frame's.
bool ReadNextFrameHeader(UFFileRec* stream, FramesLayout* layout);

// One row of `layout.width` pixels: stored as they are converted, or blended
// into the row as frame weight d over the earlier frames' weight c.
void ReadFastScan(UFFileRec* stream, const FramesLayout& layout, unsigned char* row);
void ReadBlurScan(UFFileRec* stream, const FramesLayout& layout, unsigned char* row, std::int32_t d, std::int32_t c);

// The image of one effect command: height rows of width 32-bit pixels,
// cleared; null after the memory report (the code given).
unsigned char** AllocateEffectImage(std::int32_t width, std::int32_t height, std::int32_t code);
void ReleaseEffectImage(unsigned char** rows);

// The output frame of a sequence command, set up as a rendered frame's
// (size, output kinds) and written to `destination`, or for a movie job whose
// frames go through the host to a temporary file of the given name in the
// job's temporary folder, which End hands to the movie and deletes.
class EffectOutput {
 public:
  EffectOutput(UFFileRec* destination, std::int32_t width, std::int32_t height, const char* movieTemp);
  ~EffectOutput();
  EffectOutput(const EffectOutput&) = delete;
  EffectOutput& operator=(const EffectOutput&) = delete;
  UFFileRec* file() const { return file_; }
  // Closes the output; the movie's temporary file goes to the movie unless
  // the command failed, and is deleted either way.
  void End();

 private:
  UFFileRec* destination_;
  UFFileRec* file_;
  UFFileRec* movieFrame_ = nullptr;
  bool open_ = false;
};
