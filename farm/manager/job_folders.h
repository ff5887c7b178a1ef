#pragma once
// The render manager learns about work only from the job folders that the
// animation program's hand-off publishes in the jobs root:
//
//   jobs root / job name + 14-digit stamp (%Y%m%d%H%M%S) /
//     Kestrova_temp.rtm          the job record ('RENT')
//     Control Files / CameraTemp0000012.ccn ...   one per frame ('TWDC')
//     Output / Frame0000012 ...  rendered frames
//       ExtraOut /  ExtraLoc /   extra outputs of slaves, of local renders
//
// Job arguments are job folder names.  File-system failures raise the base
// library's FS exceptions unless said otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/farm_job_record.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"

constexpr std::size_t kJobStampLength = 14;

struct Jf_FrameEntry {
  std::uint32_t number = 0;
  bool done = false;  // its output exists (and passed the check when one was asked)
  bool operator==(const Jf_FrameEntry&) const = default;
};
// Sorted by frame number, ascending.
using Jf_FrameList = std::vector<Jf_FrameEntry>;

void JobsRootFolder(Atlas::FS_Locator& out);
void JobControlFolder(const std::string& job, Atlas::FS_Locator& out);
void JobOutputFolder(const std::string& job, Atlas::FS_Locator& out);
void JobExtraOutFolder(const std::string& job, Atlas::FS_Locator& out);
void JobExtraLocFolder(const std::string& job, Atlas::FS_Locator& out);
void JobRecordFile(const std::string& job, Atlas::FS_Locator& out);
// All but the last 14 characters, and those 14 (empty for a shorter name).
std::string JobNameOf(const std::string& job);
std::string JobStampOf(const std::string& job);

// Every job folder of the jobs root: a folder whose name ends in 14 digits
// and that holds a job record file.  Nothing when the root does not exist.
void ListJobs(std::vector<std::string>& jobs);
// The frames of the job's control files, each done when its output file
// exists and, with a verification type (not 0), passes FrameFileIsValid for
// that type while the verification window counts it.  doneCount, when
// given, receives the number of done frames.
void ListFrames(const std::string& job, std::uint32_t verificationType, Jf_FrameList& frames,
                std::int32_t* doneCount = nullptr);
// The control file of frame n (kind 'TWDC').
void ControlFileOf(const std::string& job, std::uint32_t n, Atlas::FS_Locator& out);
// The output file of frame n: "Frame" and seven digits, of the job's output
// type, except that 'MooV' and types the registry does not know are 'TWDI'
// (movies are stitched from TWDI frames); 0 stays 0.
void OutputFileOf(const std::string& job, std::uint32_t n, std::uint32_t outputType, Atlas::FS_Locator& out);
// Appends the files of the extra-outputs folder when it exists.
void ListExtraOutputs(const std::string& job, std::vector<Atlas::FS_Locator>& out);
// Reads the job's record (Jf_ReadJobRecord).
void ReadJobOfFolder(const std::string& job, Jf_JobRecord& record);
bool JobIsSubFrame(const std::string& job);
// Removes the job folder with its files, in a fixed order; never raises for
// file-system failures (what cannot be deleted stays).
void DeleteJob(const std::string& job);
// The number of files in a folder (giving the verification window its
// chance to appear).
std::int32_t CountFiles(const Atlas::FS_Locator& folder);

// The folder walkers.
class ListJobsAction : public Atlas::FS_DirectoryAction {
 public:
  explicit ListJobsAction(std::vector<std::string>& jobs) : jobs_(jobs) {}
  void Visit(const Atlas::FS_Locator& folder) override;

 private:
  std::vector<std::string>& jobs_;
};

// Turns control files into frame entries (unsorted); clears the list and
// the count first.
class ListFramesAction : public Atlas::FS_FileAction {
 public:
  ListFramesAction(const std::string& job, std::uint32_t verificationType, Jf_FrameList& frames,
                   std::int32_t& doneCount);
  void Visit(const Atlas::FS_Locator& file) override;

 private:
  std::string job_;
  std::uint32_t verificationType_;
  Jf_FrameList& frames_;
  std::int32_t& done_;
};

class FileCounter : public Atlas::FS_FileAction {
 public:
  void Visit(const Atlas::FS_Locator& file) override;
  std::int32_t Count() const { return count_; }

 private:
  std::int32_t count_ = 0;
};

// Marks the frames below the count whose output file ("Frame" and seven
// digits) passes the TWDI check; the vector is sized to the count first.
class CheckFramesAction : public Atlas::FS_FileAction {
 public:
  CheckFramesAction(std::vector<bool>& present, std::uint32_t frameCount);
  void Visit(const Atlas::FS_Locator& file) override;
  std::int32_t Found() const { return found_; }

 private:
  std::vector<bool>& present_;
  std::uint32_t count_;
  std::int32_t found_ = 0;
};

// The name's frame number when it is the prefix and exactly seven digits.
bool Jf_NumberedName(const std::string& name, const char* prefix, std::uint32_t& number);
