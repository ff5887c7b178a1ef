#pragma once
// The render manager's controller: the job table and the slave table, which
// frame each idle slave renders next, what the drivers and the stitcher
// report, and the rows and log lines of the display.  It lives on the main
// thread; other threads reach it only through its main queue, which Idle
// drains every 50 ms.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "farm/manager/comm_events.h"
#include "farm/manager/control/fwg_display_state.h"
#include "farm/manager/control/rm_job_entry.h"
#include "farm/manager/control/rm_slave_entry.h"
#include "farm/manager/control/rm_stitcher.h"
#include "farm/manager/rm_main_events.h"

struct Rm_ControlSetup {
  Fwg_DisplayState* display = nullptr;
  Fwg_DisplayTarget* target = nullptr;
  // The local driver; a non-empty `localFailure` (the block could not be
  // opened) leaves the local slave without one, disabled, in state Error.
  std::function<std::unique_ptr<Comm_QueueThread>(Comm_EventQueue&)> makeLocal;
  std::string localFailure;
  std::function<std::unique_ptr<Comm_QueueThread>(Comm_EventQueue&, const std::string& host, std::uint16_t port)>
      makeRemote;
  std::unique_ptr<Rm_StitchMedia> media;
  // Reorders the first scan's job folders by the saved order; true with one
  // enable mark per name when saved marks exist.
  std::function<bool(std::vector<std::string>& names, std::vector<bool>& marks)> applySavedOrder;
};

class Rm_KestrovaControl : public Rm_MainEventHandler {
 public:
  static constexpr std::uint64_t kDrainMs = 50;
  static constexpr std::uint64_t kScanMs = 5000;
  static constexpr std::int32_t kBusyRetryMs = 3000;

  explicit Rm_KestrovaControl(Rm_ControlSetup setup);
  // Stops every driver and the stitcher and waits for their threads.
  ~Rm_KestrovaControl() override;

  // The timers: drains the main queue every 50 ms and scans the job folders
  // every 5 s, by the monotonic clock's milliseconds.
  void Idle(std::uint64_t nowMs);
  void DrainMainQueue();
  void ScanJobs();

  // Commands.
  void StopGoButton();
  void RemoveJob(std::int32_t i);
  bool ReorderJobs(const std::vector<std::int32_t>& order);
  void ToggleJob(std::int32_t i) { SetJobEnable(i, jobs_[std::size_t(i)].Disabled()); }
  void SetJobEnable(std::int32_t i, bool enable);
  // False when the text names no usable slave.
  bool AddSlave(const std::string& text);
  void RemoveSlave(std::int32_t i);
  void ToggleSlave(std::int32_t i) { SetSlaveEnable(i, slaves_[std::size_t(i)].Disabled()); }
  void SetSlaveEnable(std::int32_t i, bool enable);
  void StitchFolder(const Atlas::FS_Locator& folder, const Atlas::FS_Locator& movie, std::int32_t rate);

  // For the preferences and the tests.
  bool Running() const { return running_; }
  std::int32_t SlaveCount() const { return std::int32_t(slaves_.size()); }
  const Rm_SlaveEntry& Slave(std::int32_t i) const { return slaves_[std::size_t(i)]; }
  std::int32_t JobCount() const { return std::int32_t(jobs_.size()); }
  const Rm_JobEntry& Job(std::int32_t i) const { return jobs_[std::size_t(i)]; }
  Comm_EventQueue& MainQueue() { return mainQueue_; }
  const Rm_Stitcher& Stitcher() const { return *stitcher_; }

  void HandleSlaveBusy(Rm_MainEventSlaveBusy& event) override;
  void HandleFile(Rm_MainEventFile& event) override;
  void HandleError(Rm_MainEventError& event) override;
  void HandleFolderStitching(Rm_MainEventFolderStitching& event) override;
  void HandleStitching(Rm_MainEventStitching& event) override;
  void HandleRendering(Rm_MainEventRendering& event) override;
  void HandleIdle(Rm_MainEventIdle& event) override;

 private:
  // A removed slave's driver, kept until its thread ends: its last frame is
  // counted rendered only when it finished, else it goes back to the pool.
  struct Retired {
    std::unique_ptr<Comm_QueueThread> driver;
    std::int32_t job = -1;
    std::int32_t frame = 0;
    bool finished = false;
  };

  std::int32_t SlaveOf(const void* source) const;
  Retired* RetiredOf(const void* source);
  void ReapRetired();
  void AssignFrames();
  void Dispatch(std::int32_t slave, std::int32_t job, std::int32_t frame, std::int32_t delayMs);
  void StartStitching(std::int32_t job);
  void FrameRendered(std::int32_t job, std::int32_t frame);
  void PutBack(std::int32_t job, std::int32_t frame);
  void AddLocalSlave(std::string failure);
  void AddSlaveEntry(std::string address, std::unique_ptr<Comm_QueueThread> driver);
  std::int32_t FindJob(const std::string& folder) const;
  void RefreshJob(std::int32_t i);
  void RefreshSlave(std::int32_t i, const std::string* status = nullptr);
  void Log(const std::string& line) { display_.AppendLog(line); }
  void Apply() { target_.Update(display_); }

  Fwg_DisplayState& display_;
  Fwg_DisplayTarget& target_;
  Comm_EventQueue mainQueue_;
  bool running_ = false;
  std::unique_ptr<Rm_Stitcher> stitcher_;
  bool firstScan_ = false;
  std::uint64_t lastDrain_ = 0, lastScan_ = 0;
  bool timersStarted_ = false;
  std::function<std::unique_ptr<Comm_QueueThread>(Comm_EventQueue&, const std::string&, std::uint16_t)> makeRemote_;
  std::function<bool(std::vector<std::string>&, std::vector<bool>&)> applySavedOrder_;
  std::vector<Rm_JobEntry> jobs_;
  std::vector<Rm_SlaveEntry> slaves_;
  std::vector<std::unique_ptr<Comm_QueueThread>> drivers_;  // parallel to slaves_; null for a failed local one
  std::vector<Retired> retired_;
};
