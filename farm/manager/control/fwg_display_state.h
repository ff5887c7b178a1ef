#pragma once
// What the manager's window shows, as the controller last wrote it: the job
// and slave rows with their enable marks, the log lines not yet shown and
// the Go/Stop title, with flags for what changed since the window applied it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Fwg_DisplayState {
 public:
  using JobRow = std::array<std::string, 4>;    // display name, output leaf, status, completion
  using SlaveRow = std::array<std::string, 3>;  // address, frame, status

  void AddJobRow(const JobRow& row, bool mark);
  void RemoveJobRow(std::int32_t i);
  // Row n of the new order is old row order[n].
  void ReorderJobRows(const std::vector<std::int32_t>& order);
  void SetJobRow(std::int32_t i, const JobRow& row);
  void SetJobMark(std::int32_t i, bool mark) { jobMarks_[std::size_t(i)] = mark; }
  void RebuildJobList() { jobListChanged_ = true; }

  void AddSlaveRow(const SlaveRow& row);
  void RemoveSlaveRow(std::int32_t i);
  // True when the texts were the row's already.
  bool SetSlaveRow(std::int32_t i, const SlaveRow& row);
  void SetSlaveMark(std::int32_t i, bool mark) { slaveMarks_[std::size_t(i)] = mark; }

  void AppendLog(const std::string& line) { log_.push_back(line); }
  void SetStatus(const std::string& text) {
    status_ = text;
    statusChanged_ = true;
  }
  // Every flag false, no pending lines, empty status; rows and marks stay.
  void ClearChanges();

  std::int32_t JobCount() const { return std::int32_t(jobRows_.size()); }
  const JobRow& Job(std::int32_t i) const { return jobRows_[std::size_t(i)]; }
  bool JobChanged(std::int32_t i) const { return jobChanged_[std::size_t(i)]; }
  bool JobMark(std::int32_t i) const { return jobMarks_[std::size_t(i)]; }
  bool JobListChanged() const { return jobListChanged_; }
  std::int32_t SlaveCount() const { return std::int32_t(slaveRows_.size()); }
  const SlaveRow& Slave(std::int32_t i) const { return slaveRows_[std::size_t(i)]; }
  bool SlaveChanged(std::int32_t i) const { return slaveChanged_[std::size_t(i)]; }
  bool SlaveMark(std::int32_t i) const { return slaveMarks_[std::size_t(i)]; }
  bool SlaveListChanged() const { return slaveListChanged_; }
  const std::vector<std::string>& PendingLog() const { return log_; }
  bool StatusChanged() const { return statusChanged_; }
  const std::string& Status() const { return status_; }

 private:
  bool jobListChanged_ = false;
  std::vector<bool> jobChanged_;
  std::vector<JobRow> jobRows_;
  std::vector<bool> jobMarks_;
  bool slaveListChanged_ = false;
  std::vector<bool> slaveChanged_;
  std::vector<SlaveRow> slaveRows_;
  std::vector<bool> slaveMarks_;
  std::vector<std::string> log_;
  bool statusChanged_ = false;
  std::string status_;
};

// Where the controller's changes go: the window, or the headless run's
// standard output.  Update applies the state and then clears its changes.
class Fwg_DisplayTarget {
 public:
  virtual ~Fwg_DisplayTarget() = default;
  virtual void Update(Fwg_DisplayState& state) = 0;
  // A message for the user (a message box, or standard error).
  virtual void ShowMessage(const std::string& text) = 0;
};
