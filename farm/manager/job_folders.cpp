/*
 * Maps a job's folder name to the files and folders beneath it, lists jobs and frames by walking
 * those folders, and deletes jobs. Nothing is cached: each listing comes from the disk as it
 * stands, with frame numbers parsed out of file names. A verifying frame listing also drives one
 * process-wide status window, whose state sits behind a mutex. Only the call that opened the
 * window closes it, and file counting gives it a chance to appear.
 */
#include "farm/manager/job_folders.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/ticks.h"
#include "farm/manager/farm_services.h"
#include "farm/manager/folder_utils.h"
#include "farm/manager/frame_check.h"
#include "farm/manager/job_record.h"

namespace {

constexpr Atlas::FourCC kMovie = Atlas::MakeFourCC("MooV");
constexpr Atlas::FourCC kImage = Atlas::MakeFourCC("TWDI");
constexpr const char* kRecordName = "Kestrova_temp";
constexpr const char* kControlPrefix = "CameraTemp";
constexpr const char* kFramePrefix = "Frame";
constexpr std::uint32_t kShowAfterTicks = 30;

// Works on a copy and always sets the kind, so the parent folder's own kind never carries over to
// the child.
Atlas::FS_Locator Child(const Atlas::FS_Locator& folder, const std::string& name, std::uint32_t kind = 0) {
  Atlas::FS_Locator out = folder;
  out.Append(name.c_str());
  out.SetKind(kind);
  return out;
}

Atlas::FS_Locator JobFolder(const std::string& job) {
  Atlas::FS_Locator root;
  JobsRootFolder(root);
  return Child(root, job);
}

// Pads with zeros: "Frame" and 12 give "Frame0000012". Numbers above 9999999 come out longer, and
// Jf_NumberedName does not take such names.
std::string SevenDigits(const char* prefix, std::uint32_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%07u", prefix, n);
  return text;
}

std::string LeafText(const Atlas::FS_Locator& file) {
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

// True for an empty text as well, so callers check the length first.
bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The one status window of a verification: created hidden, shown once more
// than 30 ticks after it was opened.
class VerificationWindow {
 public:
  // False (and nothing done) while another verification has it open.
  static bool Open(const std::string& jobName, const Atlas::FS_Locator& outputFolder) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_) return false;
      open_ = true;
      shown_ = false;
      start_ = FWTickCount();
      if (FarmStatusWindowServices* windows = FarmStatusWindows::Get())
        window_ = windows->Create("Verifying Output Files");
    }
    // Counted without the lock: CountFiles visits each file through FileCounter, which calls
    // GiveChance, and that takes the same non-recursive mutex. Holding it here would deadlock.
    // open_ is already set, so a second verification is still turned away meanwhile.
    const std::int32_t files = Atlas::FS_DirectoryExists(outputFolder) ? CountFiles(outputFolder) : 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // window_ is null when no window service is installed; the verification then runs without a
    // display.
    if (window_) window_->AddProcess(jobName, files);
    return true;
  }
  static void Advance() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_) window_->Advance();
    ShowWhenDue();
  }
  static void GiveChance() {
    std::lock_guard<std::mutex> lock(mutex_);
    ShowWhenDue();
  }
  static void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    window_.reset();
    open_ = false;
  }

 private:
  static void ShowWhenDue() {
    // CountFiles gets here without any verification running too, so open_ is tested before start_
    // is used.
    if (!open_ || shown_ || FWTickCount() - start_ <= kShowAfterTicks) return;
    shown_ = true;
    if (window_) window_->Show();
  }

  static inline std::mutex mutex_;
  static inline bool open_ = false;
  static inline bool shown_ = false;
  static inline std::uint32_t start_ = 0;
  static inline std::unique_ptr<FarmStatusWindow> window_;
};

// Runs each step on its own: a file-system failure ends that step only.
void Guarded(const std::function<void()>& step) {
  // Exceptions other than FS_Exception still reach the caller.
  try {
    step();
  } catch (const Atlas::FS_Exception&) {
  }
}

}  // namespace

// The length test makes the match exact: for "Frame" a name must have 5 + 7 = 12 characters, so
// "Frame0000012" gives 12 and "Frame12" is refused. Seven digits reach at most 9999999, so the
// conversion cannot overflow. On false the number is left untouched.
bool Jf_NumberedName(const std::string& name, const char* prefix, std::uint32_t& number) {
  const std::string p(prefix);
  if (name.size() != p.size() + 7 || name.compare(0, p.size(), p) != 0) return false;
  const std::string digits = name.substr(p.size());
  if (!AllDigits(digits)) return false;
  number = std::uint32_t(std::stoul(digits));
  return true;
}

void JobsRootFolder(Atlas::FS_Locator& out) { Atlas::FS_FarmJobsFolder(out); }

void JobControlFolder(const std::string& job, Atlas::FS_Locator& out) { out = Child(JobFolder(job), "Control Files"); }

void JobOutputFolder(const std::string& job, Atlas::FS_Locator& out) { out = Child(JobFolder(job), "Output"); }

void JobExtraOutFolder(const std::string& job, Atlas::FS_Locator& out) {
  JobOutputFolder(job, out);
  out.Append("ExtraOut");
}

void JobExtraLocFolder(const std::string& job, Atlas::FS_Locator& out) {
  JobOutputFolder(job, out);
  out.Append("ExtraLoc");
}

void JobRecordFile(const std::string& job, Atlas::FS_Locator& out) {
  out = Child(JobFolder(job), Atlas::FS_NameWithExtension(kRecordName, kFileTypeJobRecord, "rtm"), kFileTypeJobRecord);
}

std::string JobNameOf(const std::string& job) {
  // A 20-character folder name gives its first 6 characters here and the last 14 as the stamp; a
  // name of exactly 14 gives an empty job name.
  return job.size() < kJobStampLength ? std::string() : job.substr(0, job.size() - kJobStampLength);
}

std::string JobStampOf(const std::string& job) {
  return job.size() < kJobStampLength ? std::string() : job.substr(job.size() - kJobStampLength);
}

void ListJobsAction::Visit(const Atlas::FS_Locator& folder) {
  const std::string name = LeafText(folder);
  // The length is tested first because JobStampOf returns an empty text for a short name, and
  // AllDigits would accept that.
  if (name.size() < kJobStampLength || !AllDigits(JobStampOf(name))) return;
  Atlas::FS_Locator record;
  JobRecordFile(name, record);
  // A folder without its record is passed over, however well its name fits.
  if (Atlas::FS_FileExists(record)) jobs_.push_back(name);
}

void ListJobs(std::vector<std::string>& jobs) {
  jobs.clear();
  Atlas::FS_Locator root;
  JobsRootFolder(root);
  if (root.IsEmpty() || !Atlas::FS_DirectoryExists(root)) return;
  ListJobsAction action(jobs);
  Atlas::FS_ForEachDirectory(root, action);
}

ListFramesAction::ListFramesAction(const std::string& job, std::uint32_t verificationType, Jf_FrameList& frames,
                                   std::int32_t& doneCount)
    : job_(job), verificationType_(verificationType), frames_(frames), done_(doneCount) {
  frames_.clear();
  done_ = 0;
}

void ListFramesAction::Visit(const Atlas::FS_Locator& file) {
  std::string name = LeafText(file);
  const std::size_t dot = name.rfind('.');
  // Jf_NumberedName allows nothing after the digits, so the extension goes first:
  // "CameraTemp0000012.ccn" becomes "CameraTemp0000012" and yields 12.
  if (dot != std::string::npos) name.resize(dot);
  Jf_FrameEntry entry;
  if (!Jf_NumberedName(name, kControlPrefix, entry.number)) return;
  Atlas::FS_Locator output;
  OutputFileOf(job_, entry.number, kImage, output);
  if (Atlas::FS_FileExists(output)) {
    if (verificationType_ == 0) {
      entry.done = true;
    } else {
      entry.done = FrameFileIsValid(output, verificationType_);
      // The window advances for an invalid output as well, since it counts files checked and not
      // files passed.
      VerificationWindow::Advance();
    }
  }
  if (entry.done) ++done_;
  // A frame whose output is missing or invalid is still listed, with done false.
  frames_.push_back(entry);
}

void ListFrames(const std::string& job, std::uint32_t verificationType, Jf_FrameList& frames,
                std::int32_t* doneCount) {
  Atlas::FS_Locator outputs;
  JobOutputFolder(job, outputs);
  // When another verification holds the window, opened is false but the frames are checked all the
  // same.
  const bool opened = verificationType != 0 && VerificationWindow::Open(JobNameOf(job), outputs);
  // Closes the window on every way out, exceptions included. Without it a failed walk would leave
  // open_ set and no later verification could open the window. It does nothing when this call did
  // not open it, so another call's window stays up.
  struct Closer {
    bool opened;
    ~Closer() {
      if (opened) VerificationWindow::Close();
    }
  } closer{opened};

  std::int32_t done = 0;
  // The action holds references to frames and done, and its constructor clears both, so they must
  // outlive the walk.
  ListFramesAction action(job, verificationType, frames, done);
  Atlas::FS_Locator controls;
  JobControlFolder(job, controls);
  Atlas::FS_ForEachFile(controls, action);
  // The walk adds entries in the order it meets them; this establishes the ascending order that
  // Jf_FrameList promises.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const Jf_FrameEntry& a, const Jf_FrameEntry& b) { return a.number < b.number; });
  if (doneCount) *doneCount = done;
}

void ControlFileOf(const std::string& job, std::uint32_t n, Atlas::FS_Locator& out) {
  Atlas::FS_Locator controls;
  JobControlFolder(job, controls);
  out = Child(controls, Atlas::FS_NameWithExtension(SevenDigits(kControlPrefix, n), kFileTypeControl, "ccn"),
              kFileTypeControl);
}

void OutputFileOf(const std::string& job, std::uint32_t n, std::uint32_t outputType, Atlas::FS_Locator& out) {
  Atlas::FS_Locator outputs;
  JobOutputFolder(job, outputs);
  // The condition of ?: is the whole || expression, so either half selects kImage.
  const std::uint32_t kind = outputType == kMovie || !Atlas::FS_IsKnownFileType(outputType) ? kImage : outputType;
  out = Child(outputs, SevenDigits(kFramePrefix, n), kind);
}

void ListExtraOutputs(const std::string& job, std::vector<Atlas::FS_Locator>& out) {
  Atlas::FS_Locator extras;
  JobExtraOutFolder(job, extras);
  if (!Atlas::FS_DirectoryExists(extras)) return;
  Atlas::ListFilesAction collect(out);
  Atlas::FS_ForEachFile(extras, collect);
}

void ReadJobOfFolder(const std::string& job, Jf_JobRecord& record) {
  Atlas::FS_Locator file;
  JobRecordFile(job, file);
  Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
  Jf_ReadJobRecord(record, stream);
}

// Reads the whole record for one flag, so a missing or malformed record raises here. The flag can
// be true only for a movie record, as the reader clears it otherwise.
bool JobIsSubFrame(const std::string& job) {
  Jf_JobRecord record;
  ReadJobOfFolder(job, record);
  return record.isStrips;
}

// Works from the inside out, because each folder is emptied before its removal is tried. Every
// step is guarded separately, so one that fails does not stop the later ones from being tried.
void DeleteJob(const std::string& job) {
  const Atlas::FS_Locator folder = JobFolder(job);
  Atlas::FS_Locator controls, outputs, extras, locals;
  JobControlFolder(job, controls);
  JobOutputFolder(job, outputs);
  JobExtraOutFolder(job, extras);
  JobExtraLocFolder(job, locals);
  std::vector<Atlas::FS_Locator> files;
  Guarded([&] {
    Atlas::ListFilesAction collect(files);
    // The job folder comes last, which puts the record file at the end of the list. If an earlier
    // delete fails, the record survives and ListJobs still finds the job, so it can be deleted
    // again.
    for (const Atlas::FS_Locator& f : {controls, outputs, folder}) Atlas::FS_ForEachFile(f, collect);
  });
  Guarded([&] {
    // The first file that cannot be deleted ends this step and leaves the files after it.
    for (const Atlas::FS_Locator& file : files) Atlas::FS_DeleteFile(file);
  });
  Guarded([&] { Atlas::FS_RemoveDirectory(controls); });
  // Both extra folders lie inside the output folder, so they have to go before it.
  Guarded([&] {
    RemoveFolderWithFiles(extras);
    RemoveFolderWithFiles(locals);
    Atlas::FS_RemoveDirectory(outputs);
  });
  Guarded([&] { Atlas::FS_RemoveDirectory(folder); });
}

void FileCounter::Visit(const Atlas::FS_Locator&) {
  ++count_;
  VerificationWindow::GiveChance();
}

std::int32_t CountFiles(const Atlas::FS_Locator& folder) {
  FileCounter counter;
  Atlas::FS_ForEachFile(folder, counter);
  return counter.Count();
}

CheckFramesAction::CheckFramesAction(std::vector<bool>& present, std::uint32_t frameCount)
    : present_(present), count_(frameCount) {
  present_.assign(frameCount, false);
}

void CheckFramesAction::Visit(const Atlas::FS_Locator& file) {
  std::uint32_t n = 0;
  // The leaf is matched whole, so a name with an extension is not counted here. Numbers start at
  // 0: a count of 10 admits 0 to 9. The range test must precede present_[n], which is unchecked. A
  // frame already marked is skipped, which keeps found_ equal to the number of marked frames.
  if (!Jf_NumberedName(LeafText(file), kFramePrefix, n) || n >= count_ || present_[n]) return;
  if (!TwdiFileIsValid(file)) return;
  present_[n] = true;
  ++found_;
}
