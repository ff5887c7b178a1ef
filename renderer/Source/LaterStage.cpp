/*
 * Reports an internal error for a stage that is not ready and returns the negated readiness.
 */
#include "renderer/Source/LaterStage.h"

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"

bool StageMissing(bool ready, const UFFileRec* file) {
  if (!ready) UEInternalError(Atlas::MakeFourCC("CTRL"), 51, 0, file);
  return !ready;
}
