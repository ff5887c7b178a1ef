#include "animator/handoff/job_state.h"

#include <unordered_map>

namespace {

struct JobState {
  std::unordered_map<const Atlas::ObjectNode*, MapJobState> maps;
  std::unordered_map<const Element*, GroupJobState> groups;
  std::unordered_map<const Element*, LightJobState> lights;
  std::unordered_map<const Element*, std::int32_t> modelFiles;
  ImageFrameCountCache frameCounts;
};

JobState& State() {
  static JobState state;
  return state;
}

}  // namespace

MapJobState& MapState(const Atlas::ObjectNode* map) { return State().maps[map]; }
GroupJobState& GroupState(const Element* group) { return State().groups[group]; }
LightJobState& LightState(const Element* light) { return State().lights[light]; }

std::int32_t& ModelFileIndex(const Element* modelFile) {
  auto [at, added] = State().modelFiles.try_emplace(modelFile, -1);
  return at->second;
}

ImageFrameCountCache& JobFrameCounts() { return State().frameCounts; }

void ClearJobState() { State() = JobState{}; }
