/*
 * Holds the running job's state, resets it to the sequence defaults and skips bytes of the control
 * stream within the file's end.
 */
#include "renderer/Source/ControlJob.h"

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

ControlJobState gJob{};
UFFileRec* gControlFile = nullptr;

void ResetControlJob() {
  gJob = ControlJobState{};
  gJob.firstFrame = 1;
  gJob.frameCount = 0;
  gJob.sequence1 = 1;
  gJob.sequence2 = 0;
  gJob.frameStep = 1;
  gJob.frameDuration = 1.0 / 30.0;
}

void SkipControlBytes(std::int64_t n) {
  if (UEAborted() || n == 0) return;
  // Compared with the remainder, since position plus a huge n could overflow.
  if (n < 0 || n > GetInFileSize(gControlFile) - GetInFilePos(gControlFile)) {
    UEInternalError(Atlas::MakeFourCC("CTRL"), 55, static_cast<std::int32_t>(n), gControlFile);
    return;
  }
  SkipBytes(gControlFile, n);
}
