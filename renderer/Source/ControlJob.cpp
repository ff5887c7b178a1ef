#include "renderer/Source/ControlJob.h"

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
