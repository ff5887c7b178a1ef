/*
 * Keeps the frame states of one job together with running counts of done and pending frames, so
 * that progress and remaining work are known without a scan. SetFrameState must be the only way a
 * state changes, or the counts drift.
 */
#include "farm/manager/control/rm_job_entry.h"

const char* Rm_JobStateText(std::int32_t state) {
  static const char* const texts[] = {"Waiting", "Rendering", "Stitching", "Error", "Done"};
  return state >= 0 && state <= 4 ? texts[state] : "";
}

Rm_JobEntry::Rm_JobEntry(std::string folderName, std::string name, std::string stamp, std::string outputName,
                         const std::vector<std::pair<std::uint32_t, bool>>& frames, std::uint32_t outputType)
    : folderName_(std::move(folderName)),
      name_(std::move(name)),
      stamp_(std::move(stamp)),
      outputName_(std::move(outputName)),
      outputType_(outputType) {
  for (const auto& [number, exists] : frames) {
    frames_.emplace_back(number, exists ? kFrameDone : kFramePending);
    ++(exists ? done_ : pending_);
  }
}

void Rm_JobEntry::SetFrameState(std::int32_t i, std::int32_t state) {
  // Done ahead of the early return, so sending out a frame that is already rendering still marks
  // the job Rendering.
  if (state == kFrameRendering) state_ = kJobRendering;
  std::int32_t& current = frames_[std::size_t(i)].second;
  if (current == state) return;
  // A rendering frame is in neither count: pending to rendering lowers pending_, and rendering to
  // done raises done_.
  if (current == kFrameDone) --done_;
  if (current == kFramePending) --pending_;
  if (state == kFrameDone) ++done_;
  if (state == kFramePending) ++pending_;
  current = state;
}
