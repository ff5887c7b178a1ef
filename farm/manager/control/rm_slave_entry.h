#pragma once
// One slave of the manager's slave table: its address text, the driver
// thread that talks to it, and what it is doing.
#include <cstdint>
#include <string>

class Comm_QueueThread;

enum Rm_SlaveState : std::int32_t {
  kSlaveTransferring = 0,
  kSlaveRendering = 1,
  kSlaveIdle = 2,
  kSlaveError = 3,
  kSlaveBusy = 4
};

inline const char* Rm_SlaveStateText(std::int32_t state) {
  static const char* const texts[] = {"Transferring File", "Rendering", "Idle", "Error", "Busy"};
  return state >= 0 && state <= 4 ? texts[state] : "";
}

class Rm_SlaveEntry {
 public:
  // The driver is not owned: the controller creates and deletes it.
  Rm_SlaveEntry(std::string address, Comm_QueueThread* driver) : address_(std::move(address)), driver_(driver) {}

  const std::string& Address() const { return address_; }
  std::int32_t State() const { return state_; }
  Comm_QueueThread* Driver() const { return driver_; }
  std::int32_t Frame() const { return frame_; }
  std::int32_t Job() const { return job_; }
  bool HasJob() const { return job_ != -1; }
  bool Disabled() const { return disabled_; }

  void Assign(std::int32_t job, std::int32_t frame) {
    job_ = job;
    frame_ = frame;
    state_ = kSlaveRendering;
  }
  void Release() {
    job_ = -1;
    state_ = kSlaveIdle;
  }
  void ClearJob() { job_ = -1; }
  void SetState(std::int32_t state) { state_ = state; }
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  // A job before this one left the table: the index follows.
  void JobRemovedBefore() { --job_; }

 private:
  std::string address_;
  std::int32_t state_ = kSlaveIdle;
  Comm_QueueThread* driver_;
  std::int32_t frame_ = 0;  // index in the job's frame list
  std::int32_t job_ = -1;
  bool disabled_ = false;
};
