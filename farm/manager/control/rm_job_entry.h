#pragma once
// One render job of the manager's job table: its names, its output, and the
// state of each of its frames with the counters the job list shows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum Rm_FrameState : std::int32_t { kFrameDone = 0, kFrameRendering = 1, kFramePending = 2 };
enum Rm_JobState : std::int32_t { kJobWaiting = 0, kJobRendering = 1, kJobStitching = 2, kJobError = 3, kJobDone = 4 };

const char* Rm_JobStateText(std::int32_t state);

class Rm_JobEntry {
 public:
  // Frames as (number, output exists), in the order given.
  Rm_JobEntry(std::string folderName, std::string name, std::string stamp, std::string outputName,
              const std::vector<std::pair<std::uint32_t, bool>>& frames, std::uint32_t outputType);

  const std::string& FolderName() const { return folderName_; }
  const std::string& Name() const { return name_; }
  const std::string& Stamp() const { return stamp_; }
  const std::string& OutputName() const { return outputName_; }
  std::uint32_t OutputType() const { return outputType_; }
  std::int32_t FrameCount() const { return std::int32_t(frames_.size()); }
  std::int32_t DoneCount() const { return done_; }
  std::int32_t PendingCount() const { return pending_; }
  std::int32_t State() const { return state_; }
  void SetState(std::int32_t state) { state_ = state; }
  bool Disabled() const { return disabled_; }
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  std::uint32_t FrameNumber(std::int32_t i) const { return frames_[std::size_t(i)].first; }
  std::int32_t FrameState(std::int32_t i) const { return frames_[std::size_t(i)].second; }
  float FractionDone() const { return frames_.empty() ? 0.0f : float(done_) / float(frames_.size()); }
  // Moves frame i to the new state, keeping the counters; a frame set to
  // rendering marks the job Rendering.
  void SetFrameState(std::int32_t i, std::int32_t state);

  static bool StampLess(const Rm_JobEntry& a, const Rm_JobEntry& b) { return a.stamp_ < b.stamp_; }

 private:
  std::string folderName_, name_, stamp_, outputName_;
  std::uint32_t outputType_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> frames_;
  std::int32_t done_ = 0;
  std::int32_t pending_ = 0;
  std::int32_t state_ = kJobWaiting;
  bool disabled_ = false;
};
