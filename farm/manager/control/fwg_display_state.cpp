/*
 * Holds the window's rows, enable marks and change flags in parallel vectors, so an insertion,
 * removal or reordering has to touch all three at the same index. Writers set the flags as they
 * change rows, and ClearChanges resets them after the target has applied the state. Row indexes
 * are not checked here; callers pass valid ones.
 */
#include "farm/manager/control/fwg_display_state.h"

namespace {

template <class T>
void EraseAt(std::vector<T>& v, std::int32_t i) {
  v.erase(v.begin() + i);
}

}  // namespace

void Fwg_DisplayState::AddJobRow(const JobRow& row, bool mark) {
  jobRows_.push_back(row);
  jobMarks_.push_back(mark);
  jobChanged_.push_back(true);
  jobListChanged_ = true;
}

void Fwg_DisplayState::RemoveJobRow(std::int32_t i) {
  EraseAt(jobRows_, i);
  EraseAt(jobMarks_, i);
  EraseAt(jobChanged_, i);
  jobListChanged_ = true;
}

void Fwg_DisplayState::ReorderJobRows(const std::vector<std::int32_t>& order) {
  std::vector<JobRow> rows;
  std::vector<bool> marks, changed;
  // With order {2, 0, 1}, old row 2 comes first, then old rows 0 and 1, each with its own mark.
  for (std::int32_t old : order) {
    rows.push_back(jobRows_[std::size_t(old)]);
    marks.push_back(jobMarks_[std::size_t(old)]);
    changed.push_back(true);
  }
  jobRows_ = std::move(rows);
  jobMarks_ = std::move(marks);
  jobChanged_ = std::move(changed);
  jobListChanged_ = true;
}

void Fwg_DisplayState::SetJobRow(std::int32_t i, const JobRow& row) {
  jobRows_[std::size_t(i)] = row;
  jobChanged_[std::size_t(i)] = true;
}

void Fwg_DisplayState::AddSlaveRow(const SlaveRow& row) {
  slaveRows_.push_back(row);
  slaveMarks_.push_back(true);
  slaveChanged_.push_back(true);
  slaveListChanged_ = true;
}

void Fwg_DisplayState::RemoveSlaveRow(std::int32_t i) {
  EraseAt(slaveRows_, i);
  EraseAt(slaveMarks_, i);
  EraseAt(slaveChanged_, i);
  slaveListChanged_ = true;
}

bool Fwg_DisplayState::SetSlaveRow(std::int32_t i, const SlaveRow& row) {
  // Compared before the old texts are overwritten; the row is flagged as changed either way.
  const bool same = slaveRows_[std::size_t(i)] == row;
  slaveRows_[std::size_t(i)] = row;
  slaveChanged_[std::size_t(i)] = true;
  return same;
}

void Fwg_DisplayState::ClearChanges() {
  jobListChanged_ = slaveListChanged_ = statusChanged_ = false;
  // Refilled at the same size, not emptied, so the flags stay parallel to the rows.
  jobChanged_.assign(jobChanged_.size(), false);
  slaveChanged_.assign(slaveChanged_.size(), false);
  log_.clear();
  status_.clear();
}
