#include "animator/handoff/handoff_job.h"

HandOffJobState& HandOffJob() {
  static HandOffJobState state;
  return state;
}
