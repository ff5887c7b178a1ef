/*
 * Runs the farm: it keeps the job and slave tables, the driver threads and the stitcher. Those
 * threads post to mainQueue_; Idle drains it, and the handlers update the tables, mirror them to
 * the display and give free slaves new frames through AssignFrames and Dispatch. A job whose
 * frames are all done goes to the stitcher. Jobs and slaves are referred to by index, and display
 * rows use the same indexes, so tables, rows and holders must change together.
 */
#include "farm/manager/control/rm_kestrova_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/files/fs_file_types.h"
#include "base/fourcc.h"
#include "farm/manager/job_folders.h"
#include "farm/manager/rm_render_master.h"

namespace {

constexpr std::uint16_t kDefaultSlavePort = 1616;

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

// The type the first scan verifies existing frames with: movies are
// rendered to TWDI frames.
std::uint32_t VerificationType(std::uint32_t outputType) {
  return outputType == Atlas::MakeFourCC("MooV") ? Atlas::MakeFourCC("TWDI") : outputType;
}

}  // namespace

Rm_KestrovaControl::Rm_KestrovaControl(Rm_ControlSetup setup)
    : display_(*setup.display),
      target_(*setup.target),
      makeRemote_(std::move(setup.makeRemote)),
      applySavedOrder_(std::move(setup.applySavedOrder)) {
  stitcher_ = std::make_unique<Rm_Stitcher>(mainQueue_, std::move(setup.media));
  stitcher_->Start();
  // During this scan ListFrames is given a type to verify existing frames with; later scans pass
  // 0.
  firstScan_ = true;
  ScanJobs();
  firstScan_ = false;
  // Either branch makes the local slave entry 0, which RemoveSlave and the preferences rely on.
  if (setup.localFailure.empty() && setup.makeLocal) {
    AddSlaveEntry("local", setup.makeLocal(mainQueue_));
  } else {
    AddLocalSlave(setup.localFailure);
  }
  display_.SetStatus("Go");
  Apply();
}

Rm_KestrovaControl::~Rm_KestrovaControl() {
  // Every driver is asked to stop before the first join, so they wind down side by side and not
  // one after another. The factories receive mainQueue_ by reference, so the threads have to end
  // before the members are destroyed.
  for (auto& d : drivers_)
    if (d) d->RequestStop();
  for (auto& r : retired_) r.driver->RequestStop();
  for (auto& d : drivers_)
    if (d) d->Join();
  for (auto& r : retired_) r.driver->Join();
  drivers_.clear();
  retired_.clear();
  stitcher_->PostEvent(std::make_unique<Rm_StitcherEventAbort>());
  stitcher_->RequestStop();
  stitcher_->Join();
}

void Rm_KestrovaControl::AddLocalSlave(std::string failure) {
  slaves_.emplace_back("local", nullptr);
  // A null driver keeps drivers_ parallel to slaves_; code that uses a slave's driver has to allow
  // for it.
  drivers_.push_back(nullptr);
  slaves_.back().SetState(kSlaveError);
  slaves_.back().SetDisabled(true);
  display_.AddSlaveRow({});
  display_.SetSlaveMark(0, false);
  RefreshSlave(0);
  Log("The local slave can't render: " + failure);
}

void Rm_KestrovaControl::AddSlaveEntry(std::string address, std::unique_ptr<Comm_QueueThread> driver) {
  // The entry holds the bare pointer, by which SlaveOf recognises the sender of an event;
  // ownership goes to drivers_ below.
  slaves_.emplace_back(std::move(address), driver.get());
  if (driver) driver->Start();
  drivers_.push_back(std::move(driver));
  display_.AddSlaveRow({});
  RefreshSlave(SlaveCount() - 1);
}

void Rm_KestrovaControl::Idle(std::uint64_t nowMs) {
  // The first call only starts both clocks, so the first drain and the first timed scan come a
  // full interval later.
  if (!timersStarted_) {
    timersStarted_ = true;
    lastDrain_ = lastScan_ = nowMs;
  }
  if (nowMs - lastDrain_ >= kDrainMs) {
    lastDrain_ = nowMs;
    DrainMainQueue();
  }
  if (nowMs - lastScan_ >= kScanMs) {
    lastScan_ = nowMs;
    ScanJobs();
  }
}

void Rm_KestrovaControl::DrainMainQueue() {
  Comm_DrainQueue(mainQueue_, *this);
  // Comes after the drain, so that the last reports of a removed driver are counted before its
  // frame is judged.
  ReapRetired();
}

// ---- tables and rows

std::int32_t Rm_KestrovaControl::SlaveOf(const void* source) const {
  // The sender of a late event may have been removed already; -1 then sends some handlers on to
  // RetiredOf.
  for (std::size_t i = 0; i < slaves_.size(); ++i)
    if (slaves_[i].Driver() && slaves_[i].Driver() == source) return std::int32_t(i);
  return -1;
}

Rm_KestrovaControl::Retired* Rm_KestrovaControl::RetiredOf(const void* source) {
  for (Retired& r : retired_)
    if (r.driver.get() == source) return &r;
  return nullptr;
}

std::int32_t Rm_KestrovaControl::FindJob(const std::string& folder) const {
  for (std::size_t i = 0; i < jobs_.size(); ++i)
    if (jobs_[i].FolderName() == folder) return std::int32_t(i);
  return -1;
}

void Rm_KestrovaControl::RefreshJob(std::int32_t i) {
  const Rm_JobEntry& job = jobs_[std::size_t(i)];
  char completion[32];
  // With 3 of 8 frames done the fraction is 0.375 and the text "37.50 %".
  std::snprintf(completion, sizeof completion, "%.2f %%", double(job.FractionDone()) * 100);
  display_.SetJobRow(i, {job.Name(), job.OutputName(), Rm_JobStateText(job.State()), completion});
  display_.SetJobMark(i, !job.Disabled());
}

void Rm_KestrovaControl::RefreshSlave(std::int32_t i, const std::string* status) {
  const Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  std::string frame = "No Frame";
  // The job index is used only while the slave holds a job; without one there is no table entry to
  // look up.
  if ((slave.State() == kSlaveTransferring || slave.State() == kSlaveRendering) && slave.HasJob())
    frame = std::to_string(jobs_[std::size_t(slave.Job())].FrameNumber(slave.Frame()));
  display_.SetSlaveRow(i, {slave.Address(), frame, status ? *status : Rm_SlaveStateText(slave.State())});
  display_.SetSlaveMark(i, !slave.Disabled());
}

// ---- handing out frames

void Rm_KestrovaControl::AssignFrames() {
  for (std::size_t s = 0; s < slaves_.size(); ++s) {
    Rm_SlaveEntry& slave = slaves_[s];
    // A slave without a driver is passed over here, so Dispatch can use the driver unchecked.
    if (slave.State() != kSlaveIdle || slave.Disabled() || !slave.Driver()) continue;
    std::int32_t chosen = -1;
    for (std::size_t j = 0; j < jobs_.size() && chosen < 0; ++j) {
      Rm_JobEntry& job = jobs_[j];
      if (job.Disabled()) {
        // Disabling sets a job to Waiting, but a frame of it sent out later can mark it Rendering
        // again; this puts it back.
        if (job.State() == kJobRendering) {
          job.SetState(kJobWaiting);
          RefreshJob(std::int32_t(j));
        }
        continue;
      }
      if (job.State() == kJobStitching || job.State() == kJobError || job.State() == kJobDone) continue;
      // Jobs are taken in table order: a later job gets slaves only when the earlier ones have no
      // pending frame left.
      if (job.PendingCount() > 0) chosen = std::int32_t(j);
    }
    // The search does not depend on the slave, so if this one finds nothing the rest would not
    // either.
    if (chosen < 0) return;
    const Rm_JobEntry& job = jobs_[std::size_t(chosen)];
    // The search is bounded because PendingCount was above zero: with states done, rendering,
    // pending it stops at frame 2.
    std::int32_t frame = 0;
    while (job.FrameState(frame) != kFramePending) ++frame;
    slave.Assign(chosen, frame);
    // Marks the frame as rendering, which lowers the pending count, so the next slave in this loop
    // gets a different frame.
    Dispatch(std::int32_t(s), chosen, frame, 0);
    RefreshSlave(std::int32_t(s));
  }
}

void Rm_KestrovaControl::Dispatch(std::int32_t slave, std::int32_t j, std::int32_t frame, std::int32_t delayMs) {
  Rm_JobEntry& job = jobs_[std::size_t(j)];
  // Marked before the event is posted. When a busy slave's frame is sent out again it is already
  // rendering, and the counts stay as they are.
  job.SetFrameState(frame, kFrameRendering);
  RefreshJob(j);
  auto render = std::make_unique<Rm_RenderEventRender>();
  render->jobName = job.Name();
  render->jobFolder = job.FolderName();
  ControlFileOf(job.FolderName(), job.FrameNumber(frame), render->controlFile);
  OutputFileOf(job.FolderName(), job.FrameNumber(frame), job.OutputType(), render->output);
  render->delayMs = delayMs;
  slaves_[std::size_t(slave)].Driver()->PostEvent(std::move(render));
}

void Rm_KestrovaControl::StartStitching(std::int32_t j) {
  Rm_JobEntry& job = jobs_[std::size_t(j)];
  Jf_JobRecord record;
  try {
    // Read from the folder again because the job entry does not keep the movie and strip settings
    // that choose the kind of stitch.
    ReadJobOfFolder(job.FolderName(), record);
  } catch (...) {
    job.SetState(kJobError);
    RefreshJob(j);
    Log("An error was encountered in job " + job.Name() + ": its job record couldn't be read");
    return;
  }
  std::unique_ptr<Comm_Event> event;
  // Output that is not a movie is only copied; isStrips matters for movies alone.
  if (!record.isMovie) event = std::make_unique<Rm_StitcherEventCopy>(job.FolderName());
  else if (record.isStrips) event = std::make_unique<Rm_StitcherEventSubframeStitch>(job.FolderName());
  else event = std::make_unique<Rm_StitcherEventStitch>(job.FolderName());
  stitcher_->PostEvent(std::move(event));
  // This state keeps FrameRendered and the Go button from queuing the same job a second time.
  job.SetState(kJobStitching);
  RefreshJob(j);
}

void Rm_KestrovaControl::FrameRendered(std::int32_t j, std::int32_t frame) {
  Rm_JobEntry& job = jobs_[std::size_t(j)];
  job.SetFrameState(frame, kFrameDone);
  // The state checks matter for a frame reported late: a job that is stitching, done or in error
  // is only redrawn.
  if (job.DoneCount() == job.FrameCount() && job.State() != kJobError && job.State() != kJobStitching &&
      job.State() != kJobDone)
    StartStitching(j);
  else
    RefreshJob(j);
}

void Rm_KestrovaControl::PutBack(std::int32_t j, std::int32_t frame) {
  // Covers the -1 of a slave that holds no job.
  if (j < 0 || j >= JobCount()) return;
  Rm_JobEntry& job = jobs_[std::size_t(j)];
  // Only a rendering frame returns to pending, where AssignFrames can find it; a frame already
  // done stays done.
  if (job.FrameState(frame) == kFrameRendering) job.SetFrameState(frame, kFramePending);
  RefreshJob(j);
}

// ---- the job scan

void Rm_KestrovaControl::ScanJobs() {
  std::vector<std::string> names;
  try {
    ListJobs(names);
  } catch (...) {
    // If the folders can't be listed, the tables stay as they are until the next scan.
    return;
  }
  std::vector<bool> marks;
  bool haveMarks = false;
  // The saved order applies only while the table is empty; jobs found later go to the end and do
  // not disturb the order in use.
  if (jobs_.empty() && applySavedOrder_) haveMarks = applySavedOrder_(names, marks);
  std::vector<Rm_JobEntry> found;
  bool skipped = false;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string& folder = names[n];
    // The scan only adds: a known job is neither read again nor dropped when its folder is gone.
    if (FindJob(folder) >= 0) continue;
    // Guarded per job, so one unreadable folder costs that job alone and the others still load.
    try {
      Jf_JobRecord record;
      ReadJobOfFolder(folder, record);
      Jf_FrameList frames;
      ListFrames(folder, firstScan_ ? VerificationType(record.output.Kind()) : 0, frames);
      std::vector<std::pair<std::uint32_t, bool>> list;
      for (const Jf_FrameEntry& f : frames) list.emplace_back(f.number, f.done);
      const std::string leaf = record.output.Count() ? Text(record.output.Leaf()) : "";
      found.emplace_back(folder, JobNameOf(folder), JobStampOf(folder), leaf, list, record.output.Kind());
      // The marks run parallel to names, not to found, which is shorter once a job has been
      // skipped; hence the index n.
      if (haveMarks && n < marks.size() && !marks[n]) found.back().SetDisabled(true);
    } catch (...) {
      skipped = true;
    }
  }
  if (!found.empty()) {
    // The first jobs keep the order they came in, saved or listed. Later finds are sorted by
    // stamp, and those with equal stamps keep their listing order.
    if (!jobs_.empty()) std::stable_sort(found.begin(), found.end(), Rm_JobEntry::StampLess);
    for (Rm_JobEntry& entry : found) {
      jobs_.push_back(std::move(entry));
      // An empty row is added first because RefreshJob writes only to a row that exists.
      display_.AddJobRow({}, !jobs_.back().Disabled());
      RefreshJob(JobCount() - 1);
    }
    Apply();
    if (running_) AssignFrames();
    Apply();
  }
  if (skipped)
    target_.ShowMessage(
        "There are errors in the Kestrova control files generated by TW.  "
        "You may wish to exit Kestrova, delete the Kestrova Jobs directory and regenerate "
        "the jobs in order to receive best performance.");
}

// ---- events

void Rm_KestrovaControl::HandleIdle(Rm_MainEventIdle& event) {
  const std::int32_t i = SlaveOf(event.source);
  if (i < 0) return;
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  // A driver announces itself once it runs; a frame handed to it before
  // that announcement arrived is still on its way and keeps the slave.
  if (slave.HasJob()) return;
  if (slave.State() != kSlaveIdle) {
    slave.SetState(kSlaveIdle);
    RefreshSlave(i);
    Apply();
  }
  if (running_ && !slave.Disabled()) {
    AssignFrames();
    Apply();
  }
}

void Rm_KestrovaControl::HandleRendering(Rm_MainEventRendering& event) {
  const std::int32_t i = SlaveOf(event.source);
  if (i < 0) {
    Retired* retired = RetiredOf(event.source);
    // A removed slave's last frame still counts if it was completed. The finished flag then stops
    // ReapRetired from putting that frame back.
    if (retired && event.progress >= 1000 && retired->job >= 0) {
      retired->finished = true;
      FrameRendered(retired->job, retired->frame);
      Apply();
    }
    return;
  }
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  slave.SetState(kSlaveRendering);
  // Progress is in thousandths; below 1000 the frame is still under way and only the row changes.
  if (event.progress < 1000) {
    RefreshSlave(i);
    Apply();
    return;
  }
  // A completion from a slave that holds no job has no frame to credit.
  if (!slave.HasJob()) {
    RefreshSlave(i);
    Apply();
    return;
  }
  const std::int32_t j = slave.Job();
  // Looked up while the slave still holds the job; the log line below needs the number after
  // Release.
  const std::uint32_t number = jobs_[std::size_t(j)].FrameNumber(slave.Frame());
  FrameRendered(j, slave.Frame());
  slave.Release();
  Log("Slave " + slave.Address() + " finished rendering frame " + std::to_string(number) + " of job " +
      jobs_[std::size_t(j)].Name());
  RefreshSlave(i);
  if (running_ && !slave.Disabled()) AssignFrames();
  Apply();
}

void Rm_KestrovaControl::HandleStitching(Rm_MainEventStitching& event) {
  const std::string name = JobNameOf(event.jobFolder);
  const std::int32_t j = FindJob(event.jobFolder);
  if (event.progress == 0) {
    Log("Started stitching job " + name);
  } else if (event.progress >= 1000) {
    // The job may have left the table while its stitch was running; then nothing is marked or
    // deleted.
    if (j >= 0) {
      Log("Finished stitching job " + name);
      jobs_[std::size_t(j)].SetState(kJobDone);
      RefreshJob(j);
      // Removes the job on disk; its entry stays in the table as Done.
      DeleteJob(event.jobFolder);
    }
  } else if (j >= 0) {
    char completion[32];
    // Thousandths to percent: 425 is shown as "42.50 %".
    std::snprintf(completion, sizeof completion, "%.2f %%", event.progress / 10.0);
    // Only the completion text is replaced, in a copy of the row; the next RefreshJob shows the
    // share of finished frames again.
    Fwg_DisplayState::JobRow row = display_.Job(j);
    row[3] = completion;
    display_.SetJobRow(j, row);
  }
  Apply();
}

void Rm_KestrovaControl::HandleFolderStitching(Rm_MainEventFolderStitching& event) {
  Log(event.text);
  Apply();
}

// Sorts an error by its sender. A removed driver's error only settles what happens to its frame; a
// sender in neither table can fail a job by folder name; a current slave fails either its job,
// when the frame's files are at fault, or itself.
void Rm_KestrovaControl::HandleError(Rm_MainEventError& event) {
  const std::int32_t i = SlaveOf(event.source);
  if (i < 0) {
    if (Retired* retired = RetiredOf(event.source)) {
      retired->finished = false;  // the frame goes back when the thread ends
      return;
    }
    Log("An error was encountered: " + event.text);
    const std::int32_t j = event.jobFolder.empty() ? -1 : FindJob(event.jobFolder);
    if (j >= 0) {
      jobs_[std::size_t(j)].SetState(kJobError);
      RefreshJob(j);
    }
    Apply();
    return;
  }
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  if (event.frameFiles && slave.HasJob()) {
    // The job cannot go on; the slave did nothing wrong.
    const std::int32_t j = slave.Job();
    // The frame goes back before the job is set to Error, so the counts stay right, and before
    // Release, while the slave still names it.
    PutBack(j, slave.Frame());
    jobs_[std::size_t(j)].SetState(kJobError);
    RefreshJob(j);
    slave.Release();
    RefreshSlave(i);
    Log("An error was encountered in job " + jobs_[std::size_t(j)].Name() + ": " + event.text);
    if (running_ && !slave.Disabled()) AssignFrames();
    Apply();
    return;
  }
  if (slave.HasJob()) PutBack(slave.Job(), slave.Frame());
  slave.ClearJob();
  slave.SetState(kSlaveError);
  // Disabled as well as in Error, so it gets no frames until it is enabled again, which also
  // clears the error.
  slave.SetDisabled(true);
  RefreshSlave(i);
  // Follows PutBack, so another idle slave can take over the frame at once.
  if (running_) AssignFrames();
  Log("An error was encountered at slave " + slave.Address() + ": " + event.text);
  Apply();
}

void Rm_KestrovaControl::HandleFile(Rm_MainEventFile& event) {
  const std::int32_t i = SlaveOf(event.source);
  if (i < 0) return;
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  slave.SetState(kSlaveTransferring);
  // A nonzero direction means that the slave receives the file, as the log text below says.
  const std::string status = (event.direction ? "-> " : "<- ") + event.name;
  // The transfer text stands in for the state's usual text in this one refresh; the next refresh
  // without it shows the state again.
  RefreshSlave(i, &status);
  if (event.perMille >= 1000)
    Log("Slave " + slave.Address() + (event.direction ? " finished receiving file " : " finished sending file ") +
        event.name);
  Apply();
}

// Decides what becomes of a frame whose slave was busy. While running, it moves to an idle slave
// if there is one; otherwise an enabled slave is sent it again after a delay, and a disabled one
// gives it up. When stopped, it goes back to pending.
void Rm_KestrovaControl::HandleSlaveBusy(Rm_MainEventSlaveBusy& event) {
  const std::int32_t i = SlaveOf(event.source);
  if (i < 0) {
    // The removed driver did not render its frame, so ReapRetired will put it back.
    if (Retired* retired = RetiredOf(event.source)) retired->finished = false;
    return;
  }
  Rm_SlaveEntry& busy = slaves_[std::size_t(i)];
  Log("Slave " + busy.Address() + " was busy with another job");
  auto abandon = [&] {
    if (busy.HasJob()) {
      Log(busy.Address() + " abandoned frame " +
          std::to_string(jobs_[std::size_t(busy.Job())].FrameNumber(busy.Frame())));
      PutBack(busy.Job(), busy.Frame());
    }
    busy.Release();
  };
  if (running_) {
    // Set before the search below, which looks for idle slaves and so can't pick this one.
    busy.SetState(kSlaveBusy);
    std::int32_t other = -1;
    for (std::size_t s = 0; s < slaves_.size() && other < 0; ++s)
      if (slaves_[s].State() == kSlaveIdle && !slaves_[s].Disabled() && slaves_[s].Driver()) other = std::int32_t(s);
    if (!busy.HasJob()) {
      busy.SetState(kSlaveIdle);
    } else if (other >= 0) {
      Rm_SlaveEntry& to = slaves_[std::size_t(other)];
      // The new holder takes job and frame from the busy slave, so ClearJob has to wait until
      // Dispatch has read them too.
      to.Assign(busy.Job(), busy.Frame());
      Dispatch(other, busy.Job(), busy.Frame(), 0);
      busy.ClearJob();
      Log("Frame was reassigned to " + to.Address());
      RefreshSlave(other);
    } else if (busy.Disabled()) {
      abandon();
    } else {
      // The slave keeps its job and the frame stays rendering, so no other slave is given it
      // during the delay.
      Dispatch(i, busy.Job(), busy.Frame(), kBusyRetryMs);
    }
  } else {
    abandon();
  }
  RefreshSlave(i);
  Apply();
}

// ---- removed drivers

void Rm_KestrovaControl::ReapRetired() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    // Checked before the join, which would otherwise hold up this loop until the thread is
    // through.
    if (!it->driver->HasEnded()) {
      ++it;
      continue;
    }
    it->driver->Join();
    // Events it posted before ending were drained before this call.
    if (!mainQueue_.IsEmpty()) {
      // The thread may have posted a last event after the drain. The entry is kept for a later
      // pass, so a completion still in the queue is counted before the frame is put back.
      ++it;
      continue;
    }
    if (!it->finished && it->job >= 0) PutBack(it->job, it->frame);
    // erase gives the next entry, so this branch does not advance the iterator itself.
    it = retired_.erase(it);
    if (running_) AssignFrames();
    Apply();
  }
}

// ---- commands

void Rm_KestrovaControl::StopGoButton() {
  if (running_) {
    display_.SetStatus("Go");
    // Stops only the handing out of frames; those under way are finished and still counted.
    running_ = false;
  } else {
    display_.SetStatus("Stop");
    running_ = true;
    AssignFrames();
    // A job whose frames were all found finished gets no completion report to start its stitch, so
    // it is started here.
    for (std::int32_t j = 0; j < JobCount(); ++j) {
      const Rm_JobEntry& job = jobs_[std::size_t(j)];
      if (job.State() == kJobWaiting && !job.Disabled() && job.DoneCount() == job.FrameCount()) StartStitching(j);
    }
  }
  Apply();
}

void Rm_KestrovaControl::RemoveJob(std::int32_t i) {
  if (i < 0 || i >= JobCount()) return;
  bool held = running_;
  // A slave or a removed driver that still holds the job refers to it by index and would report to
  // the wrong entry once it was erased.
  for (const Rm_SlaveEntry& s : slaves_) held = held || s.Job() == i;
  for (const Retired& r : retired_) held = held || r.job == i;
  if (held) {
    target_.ShowMessage(
        "To remove a Kestrova job, you must stop rendering "
        "and, if necessary, wait till no slave machine is "
        "rendering from that job.");
    return;
  }
  // Uses the entry's folder name, so it has to precede the erase.
  DeleteJob(jobs_[std::size_t(i)].FolderName());
  jobs_.erase(jobs_.begin() + i);
  // Later jobs move up one place; their holders follow.
  for (Rm_SlaveEntry& s : slaves_)
    if (s.Job() > i) s.JobRemovedBefore();
  // Removing job 2 turns a holder's 4 into 3 and leaves a 1 alone.
  for (Retired& r : retired_)
    if (r.job > i) --r.job;
  display_.RemoveJobRow(i);
  Apply();
}

bool Rm_KestrovaControl::ReorderJobs(const std::vector<std::int32_t>& order) {
  bool held = running_;
  for (const Rm_SlaveEntry& s : slaves_) held = held || s.HasJob();
  // Any removed driver still ending blocks the reordering, since its stored job index would not be
  // renumbered.
  held = held || !retired_.empty();
  std::vector<std::int32_t> sorted = order;
  // Sorted, a valid order reads 0, 1, 2 and so on. {2, 0, 1} passes; {0, 0, 1} fails at place 1,
  // where 0 is found.
  std::sort(sorted.begin(), sorted.end());
  bool valid = std::int32_t(sorted.size()) == JobCount();
  for (std::size_t n = 0; valid && n < sorted.size(); ++n) valid = sorted[n] == std::int32_t(n);
  if (held || !valid) {
    // Nothing was moved, but the flag has the target rebuild its list from the unchanged rows.
    display_.RebuildJobList();
    Apply();
    if (held)
      target_.ShowMessage(
          "To reorder Kestrova jobs, you must stop rendering "
          "and, if necessary, wait till no one slave machine "
          "is rendering.");
    return false;
  }
  std::vector<Rm_JobEntry> reordered;
  for (std::int32_t old : order) reordered.push_back(jobs_[std::size_t(old)]);
  jobs_ = std::move(reordered);
  display_.ReorderJobRows(order);
  Apply();
  return true;
}

void Rm_KestrovaControl::SetJobEnable(std::int32_t i, bool enable) {
  Rm_JobEntry& job = jobs_[std::size_t(i)];
  if (job.Disabled() == !enable) return;
  job.SetDisabled(!enable);
  if (enable) {
    // Comes before the stitch check, so a job enabled with pending frames gets slaves right away.
    if (running_) AssignFrames();
    // A job with every frame rendered (a stitch that failed) is stitched
    // again, as Go does.
    if (running_ && job.State() == kJobWaiting && job.DoneCount() == job.FrameCount()) {
      StartStitching(i);
      Apply();
      return;
    }
  } else if (job.State() != kJobDone && job.State() != kJobStitching) {
    // A stitch under way goes on: its job is not waiting.
    job.SetState(kJobWaiting);
  }
  RefreshJob(i);
  Apply();
}

bool Rm_KestrovaControl::AddSlave(const std::string& text) {
  std::string host = text, address;
  std::uint16_t port = kDefaultSlavePort;
  // "node7:1700" gives host node7 and port 1700; "node7" alone takes the default port and is
  // stored as "node7:1616".
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 10);
    // Refuses "node7:", "node7:12x", port 0 and anything above 65535; the value is checked before
    // it is narrowed to 16 bits.
    if (digits.empty() || *end != '\0' || value == 0 || value > 65535) return false;
    port = std::uint16_t(value);
    address = text;
  } else {
    address = host + ":" + std::to_string(port);
  }
  if (host.empty() || !makeRemote_) return false;
  std::unique_ptr<Comm_QueueThread> driver;
  try {
    // An exception or a null result refuses the slave before any table or row has changed.
    driver = makeRemote_(mainQueue_, host, port);
  } catch (...) {
    return false;
  }
  if (!driver) return false;
  AddSlaveEntry(address, std::move(driver));
  Apply();
  return true;
}

void Rm_KestrovaControl::RemoveSlave(std::int32_t i) {
  if (i == 0) {
    target_.ShowMessage("You can't remove the local slave.  Please disable it instead.");
    return;
  }
  if (i < 0 || i >= SlaveCount()) return;
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  // The driver may be writing the frame's file: it is stopped, and its
  // frame stays assigned until its thread has ended.
  Retired retired;
  // The driver, job and frame are taken over before the erase below, which ends the use of the
  // slave reference.
  retired.driver = std::move(drivers_[std::size_t(i)]);
  retired.job = slave.Job();
  retired.frame = slave.Frame();
  // Only asks; the thread is joined later by ReapRetired, so the caller does not wait for it.
  retired.driver->RequestStop();
  retired_.push_back(std::move(retired));
  slaves_.erase(slaves_.begin() + i);
  drivers_.erase(drivers_.begin() + i);
  display_.RemoveSlaveRow(i);
  Apply();
}

void Rm_KestrovaControl::SetSlaveEnable(std::int32_t i, bool enable) {
  Rm_SlaveEntry& slave = slaves_[std::size_t(i)];
  if (slave.Disabled() == !enable) return;
  if (enable && !slave.Driver()) {
    // A local slave without its block cannot render.
    RefreshSlave(i);
    Apply();
    return;
  }
  slave.SetDisabled(!enable);
  if (enable) {
    // Enabling is how the user clears an error. The state must be Idle before AssignFrames, which
    // skips the others.
    if (slave.State() == kSlaveError) slave.SetState(kSlaveIdle);
    if (running_) AssignFrames();
  }
  RefreshSlave(i);
  Apply();
}

void Rm_KestrovaControl::StitchFolder(const Atlas::FS_Locator& folder, const Atlas::FS_Locator& movie,
                                      std::int32_t rate) {
  // Goes straight to the stitcher without a job entry, so it works whether or not frames are being
  // handed out.
  auto event = std::make_unique<Rm_StitcherEventFolderStitch>();
  event->folder = folder;
  event->movie = movie;
  event->rate = rate;
  stitcher_->PostEvent(std::move(event));
}
