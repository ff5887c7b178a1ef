// The engine's one connection to the shell during a run.
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/progress_services.h"
#include "plugins/cloth/substeps_channel.h"
#include "plugins/cloth/veltrix_tag.h"

// The tag's run settings in the integrator's order (the tag keeps them
// under the names its stored form gives them).
SimSettings* VeltrixToTW::GetSettings(SimSettings* out) {
  const CVeltrixTag& tag = *owner;
  out->substeps = EngineSubSteps(tag);
  out->maxRefinement = tag.WorldCount2;
  out->gravity = {0, -tag.Gravity, 0};
  out->collisionDistance = tag.WorldValue1;
  out->tolerance = tag.WorldValue2;
  out->collisionCheck = tag.WorldCount1;
  out->reserved = 0;
  out->scale = tag.WorldValue3;
  return out;
}

void VeltrixToTW::ShowMessage(const char* text) {
  if (CProgressDialog* window = GetProgressWindow(*owner)) window->SetMessage(text);
}

void VeltrixToTW::SetSubstepRange(std::int32_t first, std::int32_t last) {
  if (CProgressDialog* window = GetProgressWindow(*owner)) window->SetFrameRange(first, last);
}

void VeltrixToTW::SetSubstep(std::int32_t i) {
  if (CProgressDialog* window = GetProgressWindow(*owner)) window->SetSubstep(i);
}

void VeltrixToTW::ShowCollisionCount(std::int32_t n) {
  if (CProgressDialog* window = GetProgressWindow(*owner)) window->SetCollisionCount(n);
}

void VeltrixToTW::ShowIterationCount(std::int32_t n) {
  if (CProgressDialog* window = GetProgressWindow(*owner)) window->SetIterationCount(n);
}

bool VeltrixToTW::IsStopRequested() { return PollProgressWindow(*owner) != 0; }
